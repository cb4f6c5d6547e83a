#pragma once

#include <string>
#include <vector>

#include "support/childProcess.h"

// A child started by mpirun, as the tests start RayTracerBatch on several ranks.

// Sets in options the environment Open MPI needs on a test machine.
void prepareMpirunChild(CChildOptions& options);

// mpirun's arguments that start program with arguments on ranks processes.
std::vector<std::string> mpirunArguments(int ranks, const std::string& program,
                                         const std::vector<std::string>& arguments);
