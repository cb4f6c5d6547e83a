/*
 * Asks the socket under the X connection whether the other end has closed. The constructor takes
 * its descriptor from the current GL context; lost() polls it when a check is due and records a
 * loss in gone, which all threads share.
 */
#include "app/displayWatch.h"

#include <GL/glx.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

long long nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An ended connection polls as readable (or hung up) and then reads nothing;
// events waiting to be read are only peeked at.
bool connectionEnded(int fd)
{
    pollfd connection{fd, POLLIN, 0};
    if (poll(&connection, 1, 0) <= 0)
        return false;
    if (connection.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    char byte;
    // Zero means the peer closed; with nothing waiting recv returns -1, which does not count as an
    // end.
    return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

int endQuietly(Display*) { _exit(1); }

}  // namespace

void CDisplayWatch::endQuietlyOnFailure() { XSetIOErrorHandler(endQuietly); }

CDisplayWatch::CDisplayWatch()
{
    Display* display = glXGetCurrentDisplay();
    fd = display != nullptr ? ConnectionNumber(display) : -1;
}

bool CDisplayWatch::lost()
{
    if (gone.load(std::memory_order_relaxed) || fd < 0)
        return gone.load(std::memory_order_relaxed);
    const long long now = nowNanoseconds();
    long long due = nextCheck.load(std::memory_order_relaxed);
    // When several threads find the check due, the one whose exchange succeeds polls; the others
    // return false and learn of a loss from gone later.
    if (now < due || !nextCheck.compare_exchange_strong(due, now + std::chrono::nanoseconds(checkInterval).count()))
        return false;
    if (connectionEnded(fd))
        gone = true;
    return gone.load(std::memory_order_relaxed);
}
