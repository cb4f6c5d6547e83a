/*
 * Starts a program with fork and execve, leads its standard output and error into pipes or
 * pseudo-terminals, and gathers what it writes into two strings. The waits are loops over two
 * steps: pump moves the available bytes from the descriptors into the strings, and collect reaps
 * the process once and records how it ended. No background thread reads, so output advances only
 * during a wait or stop. A descriptor of -1 means a stream that is not captured or has ended. Once
 * collected is set the pid may belong to another process, so it must not be signalled any more.
 */
#include "support/childProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting for ever. Fractions are cut
// off, so 0.9 ms left already counts as 0.
int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<long long>(0, left));
}

// Reads errno when called, so no call that may change it can come between the failure and this.
std::runtime_error systemError(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// The inherited environment with the overrides put in and the unset names left out.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& overrides,
                                          const std::vector<std::string>& unset)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // An overridden name is dropped here and added below, so it appears once. A name both
        // overridden and unset ends up set.
        if (overrides.count(name) == 0 && std::find(unset.begin(), unset.end(), name) == unset.end())
            entries.push_back(text);
    }
    for (const auto& [name, value] : overrides)
        entries.push_back(name + "=" + value);
    return entries;
}

// execve does not search PATH, and the child may not do much after fork.
std::string resolveProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // With "/usr/bin:/bin" (13 characters) the first end is 8 and the next start 9; then no colon
    // is found, end becomes 13 and start 14, which ends the loop.
    while (start <= directories.size()) {
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        const std::string candidate = directories.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    // Nothing found: execve gets the bare name, and its failure is what the constructor reports.
    return program;
}

// The result points into the strings' own buffers, so texts must outlive it unchanged. The closing
// null is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

void closeIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    // Makes a second call harmless, and tells pump and the waits that the stream is over.
    fd = -1;
}

// A pseudo-terminal in raw mode, so that the child's bytes arrive unchanged,
// 80 columns wide.
void openTerminal(int& master, int& slave, int columns)
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw systemError("pseudo-terminal");
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0)
        throw systemError("ptsname_r");
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        throw systemError(std::string("open ") + name);
    termios mode;
    if (tcgetattr(slave, &mode) != 0)
        throw systemError("tcgetattr");
    // Without this the terminal would turn each "\n" the child writes into "\r\n".
    cfmakeraw(&mode);
    if (tcsetattr(slave, TCSANOW, &mode) != 0)
        throw systemError("tcsetattr");
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    if (ioctl(slave, TIOCSWINSZ, &size) != 0)
        throw systemError("TIOCSWINSZ");
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CExitStatus& status)
{
    if (status.exited)
        return out << "exit code " << status.code;
    if (status.signalled)
        return out << "signal " << status.signal << " (" << strsignal(status.signal) << ")";
    return out << "still running";
}

int countOccurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    // Matches do not overlap: "aa" is counted once in "aaa" and twice in "aaaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

CChildProcess::CChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const CChildOptions& options)
{
    // All strings and pointer lists are built before the fork, since the child may not allocate
    // memory. The first argument is the program as the caller named it, not the resolved path.
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = childEnvironment(options.environment, options.unset);
    const std::string path = resolveProgram(program);
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);

    // The read ends stay with the test and the write ends go to the child; -1 marks an end that
    // was not opened.
    int outRead = -1, outWrite = -1, errRead = -1, errWrite = -1, failRead = -1, failWrite = -1;
    switch (options.stdoutMode) {
    case CChildOutput::captured:
        if (options.stdoutIsTerminal) {
            openTerminal(outRead, outWrite, options.terminalColumns);
        } else {
            int ends[2];
            if (pipe2(ends, O_CLOEXEC) != 0)
                throw systemError("pipe");
            outRead = ends[0], outWrite = ends[1];
        }
        break;
    case CChildOutput::closed:
        break;
    case CChildOutput::file:
        outWrite = open(options.stdoutFile.c_str(), O_WRONLY | O_CLOEXEC);
        if (outWrite < 0)
            throw systemError("open " + options.stdoutFile);
        break;
    case CChildOutput::readerGone: {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw systemError("pipe");
        // With no reader left, the child's writes raise SIGPIPE, or fail with EPIPE if it ignores
        // that signal.
        close(ends[0]);
        outWrite = ends[1];
        break;
    }
    }
    if (options.stderrIsTerminal) {
        openTerminal(errRead, errWrite, options.terminalColumns);
    } else if (options.captureStderr) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw systemError("pipe");
        errRead = ends[0], errWrite = ends[1];
    }
    {
        // Carries errno back when exec fails; closes by itself when it succeeds.
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw systemError("pipe");
        failRead = ends[0], failWrite = ends[1];
    }
    const int nullInput = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = getpid();

    processId = fork();
    if (processId < 0)
        throw systemError("fork");
    if (processId == 0) {
        // Only async-signal-safe calls from here to exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, its death signal would never come; a
        // changed parent pid shows that.
        if (getppid() != parent)
            _exit(127);
        // A group of its own: whatever the program signals as its group
        // (mpirun ending a job, a helper's clean-up) cannot reach the test run.
        setpgid(0, 0);
        // The copies dup2 makes do not carry close-on-exec, so they survive execve while the
        // original descriptors close.
        dup2(nullInput, 0);
        if (outWrite >= 0)
            dup2(outWrite, 1);
        else
            close(1);
        if (errWrite >= 0)
            dup2(errWrite, 2);
        for (const CResourceLimit& limit : options.limits) {
            // Soft and hard limit are the same, so an unprivileged program cannot raise its own
            // limit again.
            const rlimit value{rlim_t(limit.value), rlim_t(limit.value)};
            if (setrlimit(limit.resource, &value) != 0)
                _exit(126);
        }
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
            _exit(126);
        // Returns only on failure. A relative path containing a slash is looked up from the
        // working directory set just above.
        execve(path.c_str(), argv.data(), envp.data());
        const int error = errno;
        (void)!write(failWrite, &error, sizeof error);
        _exit(127);
    }

    close(nullInput);
    // The test must give up its own copies of the write ends, or its reads would never see the end
    // of a stream.
    closeIfOpen(outWrite);
    closeIfOpen(errWrite);
    close(failWrite);
    int error = 0;
    ssize_t got;
    // Blocks until execve succeeds, which gives 0 bytes, or fails, which gives a whole errno. A
    // child that left with 126 or 127 before execve also gives 0 bytes, so that shows only later,
    // as its exit code.
    do {
        got = read(failRead, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(failRead);

    stdoutFd = outRead;
    stderrFd = errRead;
    // pump reads until nothing is left, which on a blocking descriptor would hang.
    for (int fd : {stdoutFd, stderrFd})
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

    // The destructor does not run when the constructor throws, so the child is reaped and the
    // streams are closed here. errno is set afterwards because those calls may change it.
    if (got == ssize_t(sizeof error)) {
        collect(true);
        closeStreams();
        errno = error;
        throw systemError("cannot start " + path);
    }
}

CChildProcess::~CChildProcess() { stop(); }

void CChildProcess::pump(int timeoutMs)
{
    pollfd fds[2];
    std::string* texts[2];
    // Points at the members themselves, so that closing a stream below also sets its member to -1.
    int* owners[2];
    nfds_t count = 0;
    if (stdoutFd >= 0)
        fds[count] = {stdoutFd, POLLIN, 0}, texts[count] = &stdoutText, owners[count++] = &stdoutFd;
    if (stderrFd >= 0)
        fds[count] = {stderrFd, POLLIN, 0}, texts[count] = &stderrText, owners[count++] = &stderrFd;

    // With no stream open this merely sleeps for the timeout, which keeps the callers' loops from
    // spinning. A timeout or an interrupting signal returns early, and the callers try again.
    if (poll(count > 0 ? fds : nullptr, count, timeoutMs) <= 0)
        return;
    for (nfds_t i = 0; i < count; ++i) {
        // Any event counts, not just POLLIN: a hang-up is reported unasked and must lead to the
        // read that finds the end.
        if (fds[i].revents == 0)
            continue;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(*owners[i], buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, std::size_t(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && errno == EAGAIN)
                break;
            // End of the stream; a pseudo-terminal reports EIO once the child has gone.
            closeIfOpen(*owners[i]);
            break;
        }
    }
}

bool CChildProcess::collect(bool block)
{
    if (collected)
        return true;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(processId, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    // Without blocking, waitpid gives 0 while the child still runs.
    if (got != processId)
        return false;
    collected = true;
    if (WIFEXITED(status)) {
        exitStatus.exited = true;
        exitStatus.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exitStatus.signalled = true;
        exitStatus.signal = WTERMSIG(status);
    }
    return true;
}

bool CChildProcess::waitForOutput(const std::function<bool(const std::string&)>& done, CTimeout timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Tested before the deadline and the end of the stream, so text already read counts even
        // with a zero timeout, and so do the last bytes.
        if (done(stdoutText))
            return true;
        const int left = millisecondsLeft(deadline);
        if (stdoutFd < 0 || left == 0)
            return false;
        pump(std::min(left, 100));
    }
}

bool CChildProcess::waitForText(const std::string& text, CTimeout timeout, int count)
{
    // Counts over all output since the start: to wait for a second "ready", pass 2, not 1 again.
    return waitForOutput([&](const std::string& out) { return countOccurrences(out, text) >= count; }, timeout);
}

bool CChildProcess::waitForExit(CTimeout timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!collect(false)) {
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            return false;
        // The short step is needed because a process can end without any event on its streams.
        pump(std::min(left, 20));
    }
    // What the child wrote last may still be in the pipes.
    const auto drained = Clock::now() + std::chrono::seconds(5);
    // Bounded, because a descendant that inherited a stream can hold it open after the child has
    // ended. This time comes on top of the caller's timeout.
    while ((stdoutFd >= 0 || stderrFd >= 0) && Clock::now() < drained)
        pump(50);
    return true;
}

// Reads no output, so a child blocked on a full pipe stays running while a caller polls only this.
bool CChildProcess::running() { return !collect(false); }

std::vector<std::string> CChildProcess::threadNames() const
{
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(processId) + "/task";
    // With the error code given, a process that is gone yields an empty list instead of an
    // exception.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name))
            names.push_back(name);
    }
    return names;
}

void CChildProcess::stop()
{
    if (processId > 0 && !collected) {
        kill(processId, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        // Pumping meanwhile lets a child blocked on a full pipe go on and act on SIGTERM.
        while (!collect(false) && Clock::now() < deadline)
            pump(20);
        if (!collected) {
            kill(processId, SIGKILL);
            // May block, since SIGKILL cannot be caught or ignored.
            collect(true);
        }
    }
    closeStreams();
}

void CChildProcess::sendSignal(int signal)
{
    // An ended process keeps its pid until it is collected, so until then the signal cannot reach
    // a stranger.
    if (processId > 0 && !collected)
        kill(processId, signal);
}

void CChildProcess::closeStreams()
{
    closeIfOpen(stdoutFd);
    closeIfOpen(stderrFd);
}
