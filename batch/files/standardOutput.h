#pragma once

#include <string>

// Failures of the standard output (a full disk, a closed stream, a reader that
// went away), kept so that a run can finish its files and still end with a
// message and exit status 1.

// Looks at the stream after a flush and keeps the reason of its first failure.
void noteStandardOutput();

// Keeps a failure found elsewhere: the launcher that hands on what this
// process prints cannot write it (0: none).
void noteStandardOutputError(int error);

// Flushes the standard output and checks that it took everything. Returns
// "cannot write standard output: reason", or an empty string.
std::string finishStandardOutput();
