#include <signal.h>

#include <iostream>
#include <new>
#include <string>

#include "app/batch/batchOptions.h"
#include "app/batch/batchRun.h"
#include "app/batch/interruptCleanup.h"
#include "app/batch/standardOutput.h"
#include "app/displayMessage.h"
#include "app/stackReserve.h"
#include "app/standardStreams.h"

namespace {

const char* const program = "RayTracerBatch: ";

int run(int argc, char** argv)
{
    CBatchSettings settings;
    std::string error = parseBatchOptions(argc, argv, settings);
    if (error.empty() && settings.help) {
        std::cout << batchUsage();
        return 0;
    }
    if (error.empty() && settings.version) {
        std::cout << batchVersion();
        return 0;
    }
    if (error.empty())
        error = outputPathsProblem(settings);
    if (!error.empty()) {
        std::cerr << error << std::endl;
        return 2;
    }
    return runBatch(settings);
}

}  // namespace

// RayTracerBatch: the fence scene without a window, for one tree setting or a sweep.
int main(int argc, char** argv)
{
    reserveStandardStreams();
    reserveStack();
    useBatchMessages();
    // A closed pipe or a file size limit is a failed write to report, not an
    // end without a word (or with a core dump).
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    installInterruptCleanup();

    int status = 0;
    try {
        status = run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << program << "out of memory" << std::endl;
        status = 1;
    }
    const std::string outputError = finishStandardOutput();
    if (!outputError.empty()) {
        std::cerr << program << outputError << std::endl;
        if (status == 0)
            status = 1;
    }
    return status;
}
