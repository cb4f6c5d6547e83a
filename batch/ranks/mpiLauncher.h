#pragma once

// Whether the process was started by an MPI launcher (mpirun, mpiexec or a
// PMI/PMIx-aware scheduler), read from the environment it sets for its
// processes, before any MPI call.
bool startedByMpiLauncher();

// The error a write to the launcher's own standard output meets, when the
// process that started this one (mpirun, which hands on what rank 0 prints)
// has it closed or open only for reading; 0 when it takes writes or cannot be seen.
int launcherStandardOutputError();
