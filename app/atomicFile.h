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

// Why path cannot take an output file, found before anything is traced: a
// missing or unwritable folder, a directory in the way, a name too long.
// Returns an error text as above, or an empty string.
std::string outputPathProblem(const std::string& path);

// One output of a run: the option that names it, and its path.
struct COutputRequest {
    std::string option;
    std::string path;
};

// The first output that cannot be written, or that names the same file as an
// earlier one (also through a symlink or another spelling of the path), as
// "option: error text"; or an empty string.
std::string outputsProblem(const std::vector<COutputRequest>& outputs);
