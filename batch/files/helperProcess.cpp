#include "batch/files/helperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "output/interruptCleanup.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The helper's error stream: what it has written, its first helperErrorBytes
// (a helper that writes on must not block on a full pipe).
struct CErrorStream {
    int fd = -1;
    bool ended = false;  // read to its end; poll then passes it over
    std::string text;

    int pollable() const { return ended ? -1 : fd; }

    void gather()
    {
        char buffer[4096];
        while (!ended) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, std::min(std::size_t(n), helperErrorBytes - std::min(helperErrorBytes, text.size())));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            ended = n == 0;
            return;  // nothing more for now, or the end
        }
    }

    // Waits up to milliseconds for more, and takes what came.
    void wait(int milliseconds)
    {
        pollfd ready{pollable(), POLLIN, 0};
        if (poll(&ready, 1, milliseconds) > 0)
            gather();
    }
};

// Writes the input into the helper's standard input, giving up at the deadline
// (a helper that stops reading must not stop this process).
void sendInput(int fd, CErrorStream& errors, const std::string& input, Clock::time_point deadline)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    while (written < input.size()) {
        const ssize_t n = write(fd, input.data() + written, input.size() - written);
        if (n > 0) {
            written += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return;  // it has gone; its exit status tells the rest
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        pollfd ready[2] = {{fd, POLLOUT, 0}, {errors.pollable(), POLLIN, 0}};
        if (poll(ready, 2, int(std::min<long long>(left, 100))) > 0 && ready[1].revents != 0)
            errors.gather();
    }
}

// Waits until the child has ended or the deadline passes, leaving it to be
// collected: while it is unreaped, its id still names its process group.
// False if it is still running at the deadline.
bool waitUntil(pid_t child, CErrorStream& errors, Clock::time_point deadline)
{
    for (;;) {
        siginfo_t info{};
        const int got = waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT);
        if (got == 0 && info.si_pid == child)
            return true;
        if (got < 0 && errno != EINTR)
            return true;  // already collected: nothing left to wait for
        if (Clock::now() >= deadline)
            return false;
        errors.wait(10);
    }
}

}  // namespace

CHelperRun runHelperProcess(const char* program, const std::string& input, int timeLimitSeconds)
{
    CHelperRun run;
    int pipeEnds[2];
    int errorEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        run.startError = errno;
        return run;
    }
    if (pipe2(errorEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        run.startError = errno;
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return run;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    // What it prints is no part of this program's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // What it says of errors is passed on by the caller, with this program's name before each line.
    posix_spawn_file_actions_adddup2(&actions, errorEnds[1], STDERR_FILENO);
    // It starts with the signal handling a program expects, whatever this one ignores or holds.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults = stopSignals();
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigset_t noneHeld;
    sigemptyset(&noneHeld);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noneHeld);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    char* const arguments[] = {const_cast<char*>(program), nullptr};
    pid_t child = 0;
    int spawnError = 0;
    {
        // Registered before a stop signal could find it running unknown.
        CInterruptBlock block;
        spawnError = posix_spawnp(&child, program, &actions, &attributes, arguments, environ);
        if (spawnError == 0)
            registerHelperProcess(child);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    close(errorEnds[1]);
    if (spawnError != 0) {
        close(pipeEnds[1]);
        close(errorEnds[0]);
        run.startError = spawnError;
        return run;
    }

    const auto deadline = Clock::now() + std::chrono::seconds(timeLimitSeconds);
    CErrorStream errors;
    errors.fd = errorEnds[0];
    sendInput(pipeEnds[1], errors, input, deadline);
    close(pipeEnds[1]);

    // Whatever it started ends with it, whether it finished or ran out of time.
    run.timedOut = !waitUntil(child, errors, deadline);
    kill(-child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    {
        CInterruptBlock block;
        registerHelperProcess(0);
    }
    // What is left in the pipe; a process that left the group and holds it open is not waited for.
    errors.gather();
    close(errorEnds[0]);
    run.errors = errors.text;
    if (!run.timedOut && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}
