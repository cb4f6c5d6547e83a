#pragma once

#include <cstddef>
#include <string>

// Output files appear whole or not at all: the bytes go to a temporary file in
// the target's directory, which is then renamed into place.

// Writes all the bytes to fd, resuming after interruptions. Returns 0, or the
// errno value of the failure.
int writeAll(int fd, const void* data, std::size_t size);

// Writes the bytes to path. Returns an error text ("cannot write 'path': reason"),
// or an empty string; on failure no file is left behind.
std::string writeFileAtomically(const std::string& path, const void* data, std::size_t size);

// Why path cannot take an output file even before anything is traced (its
// directory is missing, or path names a directory), or an empty string.
std::string outputPathProblem(const std::string& path);

// A new, empty temporary file beside path, for tools that write it themselves.
// Returns its name, or an empty string with the reason in error.
std::string createTemporaryBeside(const std::string& path, std::string& error);

// Renames the temporary file into place, or removes it. Returns an error text or "".
std::string commitTemporary(const std::string& temporary, const std::string& path);
