// The tree build over fences of 10^3 to 2^22 panels on 1 to 15 threads (the
// default tree, 5 20), with the peak memory beyond the fence itself, in four
// forms: the pointer tree alone (form 0), the pointer tree and the packet
// tracer's flat tree made in one build (1), the flat tree built straight from
// the chain (2), and the pointer tree with the flat tree copied from it (3);
// and the pointer tree by each split rule (midpoint 0, sah 1).
//
//   RayTracerBuildBench --benchmark_filter='BM_TreeBuild/panels:4194304/'
//
// Memory-heavy at the top (2.3 GB with the fence at 2^22 panels): run those
// rows one program at a time. Wall-clock times.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <string>

#include "scenes/fence.h"
#include "output/silentStandardOutput.h"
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

// Gives freed memory back to the system, so that what a build takes shows as
// resident again, and sets the peak back to what is resident now.
void resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_TreeBuild(benchmark::State& state)
{
    const int panels = int(state.range(0));
    CTreeBuild build;
    build.maxNumObjInLeaf = benchLeafSize;
    build.maxTreeDepth = benchTreeDepth;
    build.threads = int(state.range(1));
    const int form = int(state.range(2));
    build.split.kind = state.range(3) == 0 ? CSplitRule::CKind::midpoint : CSplitRule::CKind::sah;
    CObject* head = buildFence(panels);
    CLight* lights = buildLights();
    long long peak = 0;
    {
        CSilentStandardOutput silence;
        for (auto _ : state) {
            state.PauseTiming();
            resetPeak();
            const long long before = statusKilobytes("VmRSS");
            state.ResumeTiming();
            std::unique_ptr<CRayTracer> tracer;
            std::unique_ptr<CPacketScene> packets;
            CTreeTotals totals;
            if (form == 1)
                packets = CPacketScene::build(head, 1, lights, camera.eye, build, totals, {}, &tracer);
            else if (form == 2)
                packets = CPacketScene::build(head, 1, lights, camera.eye, build, totals);
            else
                tracer = std::make_unique<CRayTracer>(head, 1, lights, build);
            if (form == 3)
                packets = CPacketScene::compile(*tracer, camera.eye, build.threads);
            benchmark::DoNotOptimize(packets.get());
            benchmark::DoNotOptimize(tracer.get());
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
    b->ArgNames({"panels", "threads", "form", "sah"})->UseRealTime()->Unit(benchmark::kMillisecond);
    for (const int panels : {1000, 10000, 100000, 1000000, 1 << 22}) {
        for (const int threads : {1, 2, 4, 8, 15})
            for (const int form : {0, 1, 2, 3})
                b->Args({panels, threads, form, 0});
        for (const int threads : {1, 15})
            b->Args({panels, threads, 0, 1});
    }
}
BENCHMARK(BM_TreeBuild)->Apply(buildArguments);

}  // namespace

BENCHMARK_MAIN();
