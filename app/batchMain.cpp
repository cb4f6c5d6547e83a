#include <iostream>
#include <string>

#include "app/batch/batchOptions.h"
#include "app/batch/batchRun.h"

// RayTracerBatch: the fence scene without a window, for one tree setting or a sweep.
int main(int argc, char** argv)
{
    CBatchSettings settings;
    std::string error = parseBatchOptions(argc, argv, settings);
    if (error.empty() && settings.help) {
        std::cout << batchUsage();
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
