#pragma once

#include <cstddef>
#include <functional>
#include <string>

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

// Makes a temporary file in folder and removes it again, as a write there
// would make one. Returns 0 or the errno value of why none can be made.
int makeTemporaryIn(const std::string& folder);
