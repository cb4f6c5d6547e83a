#pragma once

// Whether the process was started by an MPI launcher (mpirun, mpiexec or a
// PMI/PMIx-aware scheduler), read from the environment it sets for its
// processes, before any MPI call.
bool startedByMpiLauncher();
