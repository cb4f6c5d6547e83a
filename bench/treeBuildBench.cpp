// The tree build and the packet tracer's flat copy of it, over fences of 10^3
// to 2^22 panels and 1 to 15 threads (the default tree, 5 20), with the peak
// memory the two take beyond the fence itself.
//
//   RayTracerBuildBench --benchmark_filter='BM_TreeBuild/panels:4194304/'
//
// Memory-heavy at the top (2.3 GB with the fence at 2^22 panels): run those
// rows one program at a time. Wall-clock times.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "app/scene.h"
#include "app/silentStandardOutput.h"
#include "bench/benchScene.h"
#include "display/camera.h"
#include "packet/packetScene.h"
#include "tracer/rayTracer.h"

namespace {

// The process's resident set (VmRSS) or its peak (VmHWM), in kB.
long long statusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stoll(line.substr(field.size() + 1));
    return 0;
}

// Sets the peak back to what is resident now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_TreeBuild(benchmark::State& state)
{
    const int panels = int(state.range(0));
    CTreeBuild build;
    build.maxNumObjInLeaf = benchLeafSize;
    build.maxTreeDepth = benchTreeDepth;
    build.threads = int(state.range(1));
    const bool flat = state.range(2) != 0;
    CObject* head = buildFence(panels);
    CLight* lights = buildLights();
    long long peak = 0;
    {
        CSilentStandardOutput silence;
        for (auto _ : state) {
            state.PauseTiming();
            const long long before = statusKilobytes("VmRSS");
            resetPeak();
            state.ResumeTiming();
            auto tracer = std::make_unique<CRayTracer>(head, 1, lights, build);
            std::unique_ptr<CPacketScene> packets;
            if (flat)
                packets = CPacketScene::compile(*tracer, camera.eye, build.threads);
            benchmark::DoNotOptimize(tracer->root);
            state.PauseTiming();
            peak = std::max(peak, statusKilobytes("VmHWM") - before);
            packets.reset();
            tracer.reset();
            state.ResumeTiming();
        }
    }
    freeFence(head);
    delete[] lights;
    state.counters["peakMB"] = double(peak) / 1024.0;
}

void buildArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"panels", "threads", "flat"})->UseRealTime()->Unit(benchmark::kMillisecond);
    for (const int panels : {1000, 10000, 100000, 1000000, 1 << 22})
        for (const int threads : {1, 2, 4, 8, 15})
            for (const int flat : {0, 1})
                b->Args({panels, threads, flat});
}
BENCHMARK(BM_TreeBuild)->Apply(buildArguments);

}  // namespace

BENCHMARK_MAIN();
