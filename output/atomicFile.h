#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Output files appear whole or not at all. A regular file (or a new one) is
// written to a temporary beside it that is then renamed over it, with symlinks
// followed to the file they name; a device or pipe (/dev/null, a FIFO) and the
// process's own standard streams are written in place. No temporary outlives
// the call, nor a stop signal during it (see interruptCleanup.h).

// The error text of every writer: "cannot write 'path': reason".
std::string cannotWrite(const std::string& path, const std::string& reason);

// Writes the bytes to path. Returns an error text (as cannotWrite words it),
// or an empty string.
std::string writeFileAtomically(const std::string& path, const void* data, std::size_t size);

// For tools that write a file themselves (gnuplot, cairo): given the name of a
// new, empty regular file, fills it and returns an empty string, or why the
// file is not good. Only a good file reaches the target.
using CFileWriter = std::function<std::string(const std::string& temporaryPath)>;

// Has writer make the file and puts it at path. Returns an error text as above.
std::string writeFileWith(const std::string& path, const CFileWriter& writer);

// From now on each file that either function writes whole is told to
// reporter, by its path as given; an empty reporter tells no one.
void reportWrittenFiles(std::function<void(const std::string& path)> reporter);

// The folder for files on their way elsewhere: TMPDIR when it is an absolute
// path a message can quote, else /tmp.
std::string scratchFolder();

// Why path cannot take an output file, found before anything is traced: a
// missing or unwritable folder, a directory in the way, a name too long.
// Returns an error text as above, or an empty string.
std::string outputPathProblem(const std::string& path);

// The outputs of a run, checked one by one before anything is traced: each
// must be writable, and no two may name the same file (also through a symlink
// or another spelling of the path), nor both standard output.
class COutputCheck {
public:
    COutputCheck();
    ~COutputCheck();
    COutputCheck(const COutputCheck&) = delete;
    COutputCheck& operator=(const COutputCheck&) = delete;

    // Why this output cannot be written, as "option: error text", or "". An
    // output whose folder is made only when the run starts (inNewFolder) has
    // its name checked against the folder that will hold that one.
    std::string add(const std::string& option, const std::string& path, bool inNewFolder = false);

    // Names made by one rule: a fixed beginning (its folder and the start of
    // the name), a part of no slash that differs from name to name, and a
    // fixed ending.
    struct CPattern {
        std::string option;
        std::string before;
        std::string after;
        bool inNewFolder = false;
    };

    // The middles of the patterns' names.
    struct CMiddles {
        std::function<bool(const std::string&)> accepts;
        std::size_t longest = 0;
        std::string lastCharacters;  // those a middle may end in
        std::string added;           // the one whose names were added
    };

    // Whether every name before + middle + after of the patterns, for each
    // middle but the one added, is sure to pass add() without being added: a
    // writable folder, no name too long, nothing in the folder by such a
    // name but plain files other than the standard streams, and no name that
    // another pattern or an added output could also make. False when it
    // cannot be sure: add the names one by one.
    bool coversPatterns(const std::vector<CPattern>& patterns, const CMiddles& middles);

private:
    struct CState;
    CState* state;
};
