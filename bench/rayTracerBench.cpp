// Frame and tree-build timings of the fence scene, traced without a window.
//
//   RayTracerBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// "rays/s" counts every ray the tracer follows: shading calls (primary and
// reflected rays) plus shadow rays.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <set>
#include <thread>

#include "batch/run/settingRenderer.h"
#include "output/progressLine.h"
#include "scenes/fence.h"
#include "bench/benchScene.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "tracer/rayTracer.h"

namespace {

// One scene per panel count, built on first use outside any timed region and
// shared by every benchmark that asks for it.
std::map<int, std::unique_ptr<CFenceScene>>& scenes()
{
    static std::map<int, std::unique_ptr<CFenceScene>> built;
    return built;
}

const CFenceScene& benchScene(int panels)
{
    std::unique_ptr<CFenceScene>& scene = scenes()[panels];
    if (!scene)
        scene = quietFenceScene(panels);
    return *scene;
}

CRayTracer* sceneTracer(int panels) { return benchScene(panels).tracer; }

void traceFrames(benchmark::State& state, int width, int height, int panels, int threads,
                 CPixelCounting counting = CPixelCounting::off)
{
    CRayTracer* tracer = sceneTracer(panels);
    CFrameStatistics last;
    long long rays = 0;
    for (auto _ : state) {
        CRendering rendering = renderOffscreen(camera, tracer, width, height, threads, counting);
        benchmark::DoNotOptimize(rendering.image.rgb.data());
        last = rendering.statistics;
        rays += last.shadeRays + last.shadowTestRays;
    }
    state.counters["rays/s"] = benchmark::Counter(double(rays), benchmark::Counter::kIsRate);
    state.counters["Mrays/s"] = benchmark::Counter(double(rays) / 1e6, benchmark::Counter::kIsRate);
    state.counters["shade/frame"] = double(last.shadeRays);
    state.counters["shadow/frame"] = double(last.shadowTestRays);
    state.counters["leafs/frame"] = double(last.leafsVisited);
}

// A full frame on the calling thread alone.
void BM_Frame(benchmark::State& state)
{
    traceFrames(state, int(state.range(0)), int(state.range(1)), int(state.range(2)), 1);
}
BENCHMARK(BM_Frame)
    ->ArgNames({"width", "height", "panels"})
    ->Args({300, 200, 500})
    ->Args({300, 200, 50000})
    ->Args({1920, 1080, 500})
    ->Args({1920, 1080, 50000})
    ->Unit(benchmark::kMillisecond);

// The same frames with each pixel's leaf visits and tests kept (counting 1) or
// not (counting 0), side by side: what the per-pixel counts cost.
void BM_FramePixelCounts(benchmark::State& state)
{
    traceFrames(state, int(state.range(0)), int(state.range(1)), int(state.range(2)), 1,
                state.range(3) != 0 ? CPixelCounting::on : CPixelCounting::off);
}
BENCHMARK(BM_FramePixelCounts)
    ->ArgNames({"width", "height", "panels", "counting"})
    ->Args({300, 200, 500, 0})
    ->Args({300, 200, 500, 1})
    ->Args({1920, 1080, 500, 0})
    ->Args({1920, 1080, 500, 1})
    ->Unit(benchmark::kMillisecond);

// The 500-panel frame with its rows shared among worker threads: wall-clock time.
void BM_FrameThreads(benchmark::State& state)
{
    traceFrames(state, int(state.range(0)), int(state.range(1)), 500, int(state.range(2)));
}

// RayTracerBatch's frames, through its pixel loop (the packet tracer, or the
// reference loop with reference 1), with its progress line drawn (progress 1)
// or not (progress 0), side by side: rows counted by the workers and the line
// redrawn five times a second from the first moment of the frame, to
// /dev/null as if it were a terminal. Wall-clock time, since the drawing has
// a thread of its own.
void BM_FrameProgress(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const int threads = int(state.range(2));
    const CFenceScene& scene = benchScene(500);
    CTreeBuild build;
    build.maxNumObjInLeaf = benchLeafSize;
    build.maxTreeDepth = benchTreeDepth;
    std::unique_ptr<CSettingRenderer> built;
    {
        CSilentStandardOutput silence;
        built = std::make_unique<CSettingRenderer>(scene.head, 1, scene.lights, build, camera, state.range(3) != 0);
    }
    const CSettingRenderer& renderer = *built;
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    CProgressLine progress(sink, state.range(4) != 0, std::chrono::milliseconds(0));
    progress.setLabel("[1/1] fence 500 leaf 5 depth 20");
    for (auto _ : state) {
        progress.beginFrame(1, 1, height);
        CRendering rendering = renderer.renderFrame(width, height, threads, CPixelCounting::off, progress.rowsDone());
        progress.endFrame();
        benchmark::DoNotOptimize(rendering.image.rgb.data());
    }
    close(sink);
}
BENCHMARK(BM_FrameProgress)
    ->ArgNames({"width", "height", "threads", "reference", "progress"})
    ->Args({1920, 1080, 1, 0, 0})
    ->Args({1920, 1080, 1, 0, 1})
    ->Args({1920, 1080, 8, 0, 0})
    ->Args({1920, 1080, 8, 0, 1})
    ->Args({1920, 1080, 1, 1, 0})
    ->Args({1920, 1080, 1, 1, 1})
    // A frame of narrow rows: the fixed cost per frame (the drawing thread) and per row.
    ->Args({16, 1080, 1, 0, 0})
    ->Args({16, 1080, 1, 0, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Construction of the tracer over an existing fence: object list, scene box and tree.
void BM_BuildTree(benchmark::State& state)
{
    const int panels = int(state.range(0));
    CObject* head = buildFence(panels);
    CLight* lights = buildLights();
    {
        CSilentStandardOutput silence;
        for (auto _ : state) {
            CRayTracer* tracer = new CRayTracer(head, 1, lights, benchLeafSize, benchTreeDepth);
            benchmark::DoNotOptimize(tracer->root);
            state.PauseTiming();
            delete tracer;
            state.ResumeTiming();
        }
    }
    freeFence(head);
    delete[] lights;
}
BENCHMARK(BM_BuildTree)->ArgName("panels")->Arg(500)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Thread counts depend on the machine, so these are registered here.
    std::set<int> threadCounts{1, 2, 4};
    const unsigned hardware = std::thread::hardware_concurrency();
    if (hardware > 0)
        threadCounts.insert(int(hardware));
    benchmark::internal::Benchmark* scaling = benchmark::RegisterBenchmark("BM_FrameThreads", BM_FrameThreads);
    scaling->ArgNames({"width", "height", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
    for (int size : {0, 1})
        for (int threads : threadCounts)
            scaling->Args({size == 0 ? 300 : 1920, size == 0 ? 200 : 1080, threads});

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scenes().clear();
    return 0;
}
