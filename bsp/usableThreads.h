#pragma once

// The hardware threads this process may run on: those of its CPU affinity
// (taskset, a container's cpuset), or the machine's when the affinity cannot
// be read; at least 1. The default number of worker threads everywhere.
int usableThreads();
