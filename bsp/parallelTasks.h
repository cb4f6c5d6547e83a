#pragma once

#include <functional>

// Runs task(0) to task(count - 1), each once, on up to `threads` threads (the
// calling thread waits; deep-stack threads, or the calling thread alone when
// the system gives none). Raises the first failure of a task once all have
// ended; after a failure no further task starts.
void runTasks(int count, int threads, const std::function<void(int)>& task);
