#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Why path cannot take an output file, found before anything is traced: a
// missing or unwritable folder, a directory in the way, a name too long.
// Returns an error text as cannotWrite (output/atomicFile.h) words it, or "".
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
