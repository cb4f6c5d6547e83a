// The packet tracer against the reference pixel loop and, where Embree 3 is
// installed, against Embree tracing the same squares one ray at a time and in
// packets of eight.
//
//   RayTracerCompareBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Arguments: width, height, panels, threads (0: every CPU the process may run
// on, so that under `taskset -c 8-14` it is 7). Times are wall-clock per frame. Instructions per frame, steadier on a shared
// machine: run one iteration under callgrind, e.g. (one command line)
//   valgrind --tool=callgrind --toggle-collect='CEmbreeFrame::render*' RayTracerCompareBench
//       --benchmark_filter='BM_Embree/width:300/height:200/panels:500/threads:1' --benchmark_min_time=0.000001
// (BM_Embree and BM_EmbreePackets trace three frames with threads:1: one that touches the image
// they keep, the timed one and the tracer's that it is compared with; on one thread Embree's frames
// run on the calling thread.) They report the pixels whose bytes differ from the tracer's image and
// the largest difference of a channel, and fail when too many differ.
//
// The *Engine benchmarks trace the engine of Debian's assimp-testmodels as
// `RayTracerBatch --scene FILE --split sah --size WxH` does (leaf 1, the
// automatic depth 29, the model's fitted camera and light for the size), and
// are skipped, with the reason, when the file is not there. Arguments: width,
// height, threads. The packet tracer against Embree's triangle packets, side
// by side and interleaved, e.g. (one command line)
//   taskset -c 8-14 RayTracerCompareBench --benchmark_filter='BM_(PacketEngine|EmbreePacketsEngine)/'
//       --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.5
//       --benchmark_report_aggregates_only=true
// and their instructions per frame with --toggle-collect='tracePacketRows*' (the packet tracer's
// frame runs on a thread of its own) or 'CEmbreeFrame::render*' as above. Valgrind runs no
// AVX-512, so there Embree takes its AVX2 code, not the AVX-512 it runs on such a machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include "bench/benchModel.h"
#include "bench/benchScene.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "packet/packetRenderer.h"
#include "packet/packetRows.h"
#include "packet/packetScene.h"
#include "tracer/rayTracer.h"
#if defined(CORVEL_HAVE_EMBREE)
#include "bench/embreeFrame.h"
#endif

namespace {

struct CPreparedScene {
    std::unique_ptr<CFenceScene> fence;
    std::unique_ptr<CPacketScene> packets;
#if defined(CORVEL_HAVE_EMBREE)
    std::unique_ptr<CEmbreeFrame> embree;          // the tracer's squares
    std::unique_ptr<CEmbreeFrame> embreeInPlanes;  // the same, their corners in their planes
#endif
};

CPreparedScene& prepared(int panels)
{
    static std::map<int, CPreparedScene> scenes;
    CPreparedScene& scene = scenes[panels];
    if (!scene.fence) {
        scene.fence = quietFenceScene(panels);
        scene.packets = CPacketScene::compile(*scene.fence->tracer, camera.eye);
#if defined(CORVEL_HAVE_EMBREE)
        scene.embree = std::make_unique<CEmbreeFrame>(*scene.fence->tracer, scene.fence->head);
        scene.embreeInPlanes = std::make_unique<CEmbreeFrame>(*scene.fence->tracer, scene.fence->head,
                                                              CEmbreeFrame::CCorners::inPlanes);
#endif
    }
    return scene;
}

// The threads argument; 0 is every CPU the process may run on (all the
// machine's hardware threads unless it is pinned to some, by taskset say).
int threadsOf(const benchmark::State& state, int argument = 3)
{
    const int threads = int(state.range(argument));
    if (threads > 0)
        return threads;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

template <class Render>
void frames(benchmark::State& state, Render render, int threadsArgument = 3)
{
    long long rays = 0;
    const int threads = threadsOf(state, threadsArgument);
    for (auto _ : state) {
        const CRendering rendering = render(int(state.range(0)), int(state.range(1)), threads);
        benchmark::DoNotOptimize(rendering.image.rgb.data());
        rays += rendering.statistics.shadeRays + rendering.statistics.shadowTestRays;
    }
    if (rays > 0)
        state.counters["Mrays/s"] = benchmark::Counter(double(rays) / 1e6, benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
}

void BM_Reference(benchmark::State& state)
{
    CPreparedScene& scene = prepared(int(state.range(2)));
    frames(state, [&](int w, int h, int threads) { return renderOffscreen(camera, scene.fence->tracer, w, h, threads); });
}

void BM_Packet(benchmark::State& state)
{
    CPreparedScene& scene = prepared(int(state.range(2)));
    frames(state, [&](int w, int h, int threads) {
        return renderBandInPackets(camera, *scene.packets, bestPacketKernel(), CBand::wholeFrame(w, h), threads);
    });
}

// Where a frame on many threads spends its wall time: each worker's rows are
// timed as the band renderer hands them out. Workers are told apart by the
// frame they last traced in, so that the renderer's threads need no names.
class CWorkerClocks {
public:
    using CClock = std::chrono::steady_clock;

    void startFrame()
    {
        ++frameNumber;
        workersSeen = 0;
        switchesAtStart = involuntarySwitches();
        faultsAtStart = pageFaults();
        frameStart = CClock::now();
    }

    // traceRows, timed for the worker that runs it.
    template <class TraceRows>
    void time(TraceRows&& traceRows)
    {
        thread_local long long lastFrame = 0;
        thread_local int slot = 0;
        const CClock::time_point start = CClock::now();
        if (lastFrame != frameNumber) {
            lastFrame = frameNumber;
            slot = std::min(workersSeen++, int(workers.size()) - 1);
            workers[std::size_t(slot)] = {seconds(start), 0.0, 0.0, threadCpuSeconds(), 0.0};
        }
        traceRows();
        // One CPU clock reading per range: the CPU time from the worker's first
        // range to the end of its last, hand-outs between ranges included.
        const double cpuEnd = threadCpuSeconds();
        const CClock::time_point end = CClock::now();
        CWorker& worker = workers[std::size_t(slot)];
        worker.busy += std::chrono::duration<double>(end - start).count();
        worker.cpuEnd = cpuEnd;
        worker.lastEnd = seconds(end);
    }

    // Adds the finished frame's figures: the wall time, the workers' busy
    // time (on the wall clock and on their own CPU clocks), the last worker's
    // start, the first worker's finish and the times the system took a CPU
    // from the process.
    void endFrame()
    {
        const double wall = seconds(CClock::now());
        const int seen = std::min(workersSeen.load(), int(workers.size()));
        double busy = 0.0, cpu = 0.0, latestStart = 0.0, earliestEnd = wall;
        for (int w = 0; w < seen; ++w) {
            busy += workers[std::size_t(w)].busy;
            cpu += workers[std::size_t(w)].cpuEnd - workers[std::size_t(w)].cpuStart;
            latestStart = std::max(latestStart, workers[std::size_t(w)].firstStart);
            earliestEnd = std::min(earliestEnd, workers[std::size_t(w)].lastEnd);
        }
        totals.wall += wall;
        totals.busy += busy;
        totals.cpu += cpu;
        totals.preemptions += double(involuntarySwitches() - switchesAtStart);
        totals.pageFaults += double(pageFaults() - faultsAtStart);
        totals.startLag += latestStart;
        totals.endIdle += wall - earliestEnd;
        totals.frames += 1;
    }

    struct CTotals {
        double wall = 0.0, busy = 0.0, cpu = 0.0, startLag = 0.0, endIdle = 0.0, preemptions = 0.0, pageFaults = 0.0;
        long long frames = 0;
    } totals;

private:
    struct alignas(64) CWorker {
        double firstStart = 0.0, lastEnd = 0.0, busy = 0.0, cpuStart = 0.0, cpuEnd = 0.0;
    };

    static double threadCpuSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    }
    static rusage processUsage()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage;
    }
    static long involuntarySwitches() { return processUsage().ru_nivcsw; }
    static long pageFaults()
    {
        const rusage usage = processUsage();
        return usage.ru_minflt + usage.ru_majflt;
    }

    double seconds(CClock::time_point t) const { return std::chrono::duration<double>(t - frameStart).count(); }

    std::array<CWorker, 64> workers{};
    std::atomic<int> workersSeen{0};
    // Counted over every benchmark's frames, as the calling thread may trace
    // rows of frames of several.
    inline static long long frameNumber = 0;
    long switchesAtStart = 0;
    long faultsAtStart = 0;
    CClock::time_point frameStart;
};

// The packet tracer's speed-up with threads (the machine's hardware threads at
// most), and where the frame's wall time goes beyond the workers' busy time:
// busy% is the workers' time tracing rows over threads x wall time (cpu% the
// same on their CPU clocks: lower when the system ran something else on their
// CPUs), preempted the times per frame it did so, pageFaults the process's
// page faults per frame (the image's and the threads' first touches), startLag
// the time until the last worker traces its first row, endIdle the time from
// the first worker's last row to the end of the frame.
void BM_PacketScaling(benchmark::State& state)
{
    CPreparedScene& scene = prepared(int(state.range(2)));
    const CPacketKernel& kernel = bestPacketKernel();
    CWorkerClocks clocks;
    const CRowTracer rows = [&](const CFrame& frame, int firstRow, int endRow, CPixelSink& sink) {
        clocks.time([&] { tracePacketRows(*scene.packets, kernel, camera, frame, firstRow, endRow, sink); });
    };
    frames(state, [&](int w, int h, int threads) {
        clocks.startFrame();
        CRendering rendering = renderBand(camera, rows, CBand::wholeFrame(w, h), threads, CPixelCounting::off,
                                          nullptr, CWorkerStack::shallow);
        clocks.endFrame();
        return rendering;
    });
    const CWorkerClocks::CTotals& t = clocks.totals;
    if (t.frames > 0) {
        state.counters["busy%"] = 100.0 * t.busy / (double(threadsOf(state)) * t.wall);
        state.counters["cpu%"] = 100.0 * t.cpu / (double(threadsOf(state)) * t.wall);
        state.counters["preempted"] = t.preemptions / double(t.frames);
        state.counters["pageFaults"] = t.pageFaults / double(t.frames);
        state.counters["startLag_ms"] = 1e3 * t.startLag / double(t.frames);
        state.counters["endIdle_ms"] = 1e3 * t.endIdle / double(t.frames);
    }
}

// The packet tracer with its baseline kernel (four rays in SSE2).
void BM_PacketSse2(benchmark::State& state)
{
    CPreparedScene& scene = prepared(int(state.range(2)));
    const CPacketKernel* kernel = packetKernelOfWidth(4);
    if (kernel == nullptr) {
        state.SkipWithError("no SSE2 kernel in this build");
        return;
    }
    frames(state, [&](int w, int h, int threads) {
        return renderBandInPackets(camera, *scene.packets, *kernel, CBand::wholeFrame(w, h), threads);
    });
}

// The engine model as RayTracerBatch traces it with --scene FILE --split sah
// (leaf 1, automatic depth) at the benchmark's size, with its fitted camera
// and light; null, with the benchmark skipped, when the file is missing.
// Arguments: width, height, threads (0 as above).
const CBenchModel* engineOrSkip(benchmark::State& state)
{
    std::string problem;
    const CBenchModel* model = benchModel(engineModelPath, int(state.range(0)), int(state.range(1)), problem);
    if (model == nullptr) {
        state.SkipWithError(problem.c_str());
        return nullptr;
    }
    state.counters["triangles"] = double(model->triangles);
    state.counters["depth"] = model->depth;
    return model;
}

void BM_ReferenceEngine(benchmark::State& state)
{
    const CBenchModel* model = engineOrSkip(state);
    if (model == nullptr)
        return;
    frames(
        state,
        [&](int w, int h, int threads) { return renderOffscreen(model->camera, model->tracer.get(), w, h, threads); },
        2);
}

void BM_PacketEngine(benchmark::State& state)
{
    const CBenchModel* model = engineOrSkip(state);
    if (model == nullptr)
        return;
    frames(
        state,
        [&](int w, int h, int threads) {
            return renderBandInPackets(model->camera, *model->packets, bestPacketKernel(), CBand::wholeFrame(w, h),
                                       threads);
        },
        2);
}

#if defined(CORVEL_HAVE_EMBREE)
// The most pixels of a frame whose bytes may differ from the tracer's image:
// with the tracer's squares, Embree's own ray-quad test and the float
// normalisation may move a pixel at a square's edge onto the next square or
// the background (1 pixel of the full-HD frame at 100,000 panels, none of the
// others); with the corners in their planes, the floor is no longer tilted, and
// pixels along the fence's foot and its shadow's edges change too (7 of the
// full-HD frame's at 500 panels, 1,360 at 100,000, 47 of 300 x 200's).
constexpr long long embreeDifferingPixels = 10;
constexpr double embreeInPlanesDifferingShare = 0.001;

// Traces frames with embree into one image, kept from frame to frame and
// touched once before the timing, then counts the pixels whose bytes differ
// from the packet tracer's image of packets, whose pixels are the reference
// loop's (the packet tests prove it); more than allowed fails the benchmark.
void embreeFrames(benchmark::State& state, const CEmbreeFrame& embree, const CPacketScene& packets,
                  const CCamera& view, int threads, CEmbreeFrame::CMode mode, long long allowed)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    CImage image;
    embree.render(view, width, height, threads, mode, image);
    for (auto _ : state) {
        embree.render(view, width, height, threads, mode, image);
        benchmark::DoNotOptimize(image.rgb.data());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;

    // The tracer's frame on one thread, so that under callgrind this is one more frame.
    const CRendering ours =
        renderBandInPackets(view, packets, bestPacketKernel(), CBand::wholeFrame(width, height), 1);
    long long differing = 0;
    int largest = 0;
    for (std::size_t p = 0; p + 2 < ours.image.rgb.size(); p += 3) {
        int most = 0;
        for (std::size_t c = p; c < p + 3; ++c)
            most = std::max(most, std::abs(int(ours.image.rgb[c]) - int(image.rgb[c])));
        differing += most > 0;
        largest = std::max(largest, most);
    }
    state.counters["pixelsDiffering"] = double(differing);
    state.counters["largestChannelStep"] = largest;
    if (differing > allowed)
        state.SkipWithError("Embree's image differs from the tracer's in more pixels than allowed");
}

void embreeFrames(benchmark::State& state, CEmbreeFrame::CMode mode, CEmbreeFrame::CCorners corners)
{
    CPreparedScene& scene = prepared(int(state.range(2)));
    const CEmbreeFrame& embree =
        corners == CEmbreeFrame::CCorners::transformed ? *scene.embree : *scene.embreeInPlanes;
    const int width = int(state.range(0)), height = int(state.range(1));
    const long long allowed = corners == CEmbreeFrame::CCorners::transformed
                                  ? embreeDifferingPixels
                                  : (long long)(embreeInPlanesDifferingShare * double(width) * double(height));
    embreeFrames(state, embree, *scene.packets, camera, threadsOf(state), mode, allowed);
}

// Embree one ray at a time (rtcIntersect1, rtcOccluded1), over the tracer's squares.
void BM_Embree(benchmark::State& state)
{
    embreeFrames(state, CEmbreeFrame::CMode::singleRays, CEmbreeFrame::CCorners::transformed);
}

// Embree's 8-wide packets over neighbouring pixels of a row (rtcIntersect8,
// rtcOccluded8, coherent rays), over the tracer's squares.
void BM_EmbreePackets(benchmark::State& state)
{
    embreeFrames(state, CEmbreeFrame::CMode::packetsOf8, CEmbreeFrame::CCorners::transformed);
}

// The packets with the eight lanes' vectors normalised at once with SSE.
void BM_EmbreePacketsSimdShading(benchmark::State& state)
{
    embreeFrames(state, CEmbreeFrame::CMode::packetsOf8SimdShading, CEmbreeFrame::CCorners::transformed);
}

// The same two with the squares' corners in their planes.
void BM_EmbreeInPlanes(benchmark::State& state)
{
    embreeFrames(state, CEmbreeFrame::CMode::singleRays, CEmbreeFrame::CCorners::inPlanes);
}
void BM_EmbreePacketsInPlanes(benchmark::State& state)
{
    embreeFrames(state, CEmbreeFrame::CMode::packetsOf8, CEmbreeFrame::CCorners::inPlanes);
}

// The most pixels of an engine frame whose bytes may differ from the tracer's
// image: where a ray meets an edge that two triangles share, the tracer's
// test (Moller and Trumbore's, in single precision) may let it through both
// and hit a face behind, or hit the other one, where Embree's watertight test
// hits one of them. 2 pixels of the full-HD frame differ so (one through a
// crack onto a face turned from the light, one on the neighbour of another
// normal), none of 300 x 200's.
constexpr long long embreeEngineDifferingPixels = 10;

// The engine's triangles (and floor) for Embree, one per image size, as its
// camera and light are.
const CEmbreeFrame& embreeEngine(const CBenchModel& model)
{
    static std::map<const CBenchModel*, std::unique_ptr<CEmbreeFrame>> frames;
    std::unique_ptr<CEmbreeFrame>& frame = frames[&model];
    if (!frame)
        frame = std::make_unique<CEmbreeFrame>(*model.tracer, model.head);
    return *frame;
}

void embreeEngineFrames(benchmark::State& state, CEmbreeFrame::CMode mode)
{
    const CBenchModel* model = engineOrSkip(state);
    if (model == nullptr)
        return;
    embreeFrames(state, embreeEngine(*model), *model->packets, model->camera, threadsOf(state, 2), mode,
                 embreeEngineDifferingPixels);
}

// Embree one ray at a time over the engine's triangles.
void BM_EmbreeEngine(benchmark::State& state) { embreeEngineFrames(state, CEmbreeFrame::CMode::singleRays); }

// Embree's 8-wide packets over the engine's triangles (rtcIntersect8, rtcOccluded8).
void BM_EmbreePacketsEngine(benchmark::State& state) { embreeEngineFrames(state, CEmbreeFrame::CMode::packetsOf8); }
#endif

void frameArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"width", "height", "panels", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
    for (const int panels : {500, 100000})
        for (const int threads : {1, 0}) {
            b->Args({300, 200, panels, threads});
            b->Args({1920, 1080, panels, threads});
        }
}

void modelArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"width", "height", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
    for (const int threads : {1, 0}) {
        b->Args({300, 200, threads});
        b->Args({1920, 1080, threads});
    }
}

void scalingArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"width", "height", "panels", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    for (const int panels : {500, 100000})
        for (const int threads : {1, 2, 4, 8, 12, 15})
            if (threads <= cores)
                b->Args({1920, 1080, panels, threads});
}

BENCHMARK(BM_Reference)->Apply(frameArguments);
BENCHMARK(BM_Packet)->Apply(frameArguments);
BENCHMARK(BM_PacketSse2)->Apply(frameArguments);
BENCHMARK(BM_PacketScaling)->Apply(scalingArguments);
BENCHMARK(BM_ReferenceEngine)->Apply(modelArguments);
BENCHMARK(BM_PacketEngine)->Apply(modelArguments);
#if defined(CORVEL_HAVE_EMBREE)
BENCHMARK(BM_Embree)->Apply(frameArguments);
BENCHMARK(BM_EmbreePackets)->Apply(frameArguments);
BENCHMARK(BM_EmbreePacketsSimdShading)->Apply(frameArguments);
BENCHMARK(BM_EmbreeInPlanes)->Apply(frameArguments);
BENCHMARK(BM_EmbreePacketsInPlanes)->Apply(frameArguments);
BENCHMARK(BM_EmbreeEngine)->Apply(modelArguments);
BENCHMARK(BM_EmbreePacketsEngine)->Apply(modelArguments);
#endif

}  // namespace

BENCHMARK_MAIN();
