#pragma once

#include <sys/types.h>

#include <string>

// The file name that stands for this process's standard output.
inline const std::string standardOutputName = "-";

// Where an output path leads, and so how a file is written there.
enum class COutputKind {
    replaced,        // a regular file or none yet: a temporary beside it is renamed over it
    inPlace,         // a device or a pipe: opened and written as it is
    standardStream,  // this process's own standard output or error: written through that stream
};

struct COutputTarget {
    COutputKind kind = COutputKind::replaced;
    std::string path;       // the path to write; for replaced, the file at the end of any symlinks
    bool exists = false;    // for replaced: whether there is a file to replace
    mode_t mode = 0;        // its permissions, which the new file keeps
    int streamFd = -1;      // for standardStream: 1 or 2
};

// Follows the path to its target. Returns the reason it cannot take a file
// (a directory, a socket, a symlink loop, ...), or an empty string.
std::string resolveOutputTarget(const std::string& path, COutputTarget& target);

// The folder of a path: "." for a bare name, "/" for a name in the root.
std::string folderOf(const std::string& path);

// The last component of a path.
std::string nameOf(const std::string& path);
