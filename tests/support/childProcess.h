#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// How long a wait may take before the harness gives up on it.
using CTimeout = std::chrono::milliseconds;

// How a child process ended.
struct CExitStatus {
    bool exited = false;     // returned from main or called exit
    int code = -1;           // its exit code, when it exited
    bool signalled = false;  // ended by a signal
    int signal = 0;
};

std::ostream& operator<<(std::ostream& out, const CExitStatus& status);

// A resource limit the child starts under (setrlimit: RLIMIT_AS, RLIMIT_FSIZE, ...).
struct CResourceLimit {
    int resource = 0;
    unsigned long long value = 0;
};

// Where the child's standard output goes, when it is not captured.
enum class CChildOutput {
    captured,    // a pipe (or a pseudo-terminal) that the test reads
    closed,      // descriptor 1 not open at all
    file,        // the file stdoutFile, opened for writing (/dev/full, a regular file)
    readerGone,  // a pipe whose reading end is already closed
};

struct CChildOptions {
    // Set in, or replaced in, the environment the child inherits from the test.
    std::map<std::string, std::string> environment;
    // Left out of the environment the child inherits.
    std::vector<std::string> unset;
    // Standard output on a pseudo-terminal instead of a pipe, so that the C
    // library writes it line by line rather than in blocks.
    bool stdoutIsTerminal = false;
    // Standard error on a pseudo-terminal (80 columns) instead of a pipe, for
    // what a program shows only on a terminal.
    bool stderrIsTerminal = false;
    // The pseudo-terminals' width in columns.
    int terminalColumns = 80;
    // Whether standard error is captured; otherwise it is the test's own.
    bool captureStderr = true;
    CChildOutput stdoutMode = CChildOutput::captured;
    std::string stdoutFile;  // for CChildOutput::file
    // Limits set in the child before it starts the program.
    std::vector<CResourceLimit> limits;
    // The child's working directory, when not the test's own.
    std::string workingDirectory;
};

// A program started by the test with its arguments, its standard output and
// error captured and standard input empty. The process is ended, by its pid,
// when the object goes; it is also killed if the test process dies first.
class CChildProcess {
public:
    CChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const CChildOptions& options = {});
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    pid_t pid() const { return processId; }

    // Reads output until `done` holds for the standard output read so far.
    // False if the timeout passes or the standard output ends first.
    bool waitForOutput(const std::function<bool(const std::string&)>& done, CTimeout timeout);

    // Reads output until the standard output holds `text` at least `count` times.
    bool waitForText(const std::string& text, CTimeout timeout, int count = 1);

    // Waits for the process to end, reading its output meanwhile and then all
    // that is left of it. False if it is still running when the timeout passes.
    bool waitForExit(CTimeout timeout);

    // Whether the process is still running; collects its status once it ended.
    bool running();

    // The names of its threads, as /proc shows them; libraries name their workers.
    std::vector<std::string> threadNames() const;

    const std::string& output() const { return stdoutText; }
    const std::string& errors() const { return stderrText; }
    const CExitStatus& status() const { return exitStatus; }

    // Ends the process: SIGTERM, then SIGKILL if it outlives a grace period.
    void stop();

    // Sends the process a signal, by its pid, unless it has already been collected.
    void sendSignal(int signal);

private:
    void pump(int timeoutMs);
    bool collect(bool block);
    void closeStreams();

    pid_t processId = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
    std::string stdoutText;
    std::string stderrText;
    CExitStatus exitStatus;
    bool collected = false;
};

int countOccurrences(const std::string& text, const std::string& what);
