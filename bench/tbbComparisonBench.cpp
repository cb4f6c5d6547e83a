// The project's own threads against oneTBB's, in one process: the packet
// frame with its rows handed out by the band renderer's kept workers (today)
// or by tbb::parallel_for in a tbb::task_arena of the same thread count, and
// the packet tracer's tree build (the flat tree straight from the chain) with
// its parallel tasks and forks on deep-stack threads (today) or on
// tbb::parallel_for and tbb::task_group.
//
//   RayTracerTbbBench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
//
// Arguments: width, height, panels, threads (0: every CPU the process may run
// on, so 13 under `taskset -c 2-14`); for the builds panels, threads and the
// tree (0: midpoint, leaf 5, depth 20; 1: SAH, leaf 1, the automatic depth).
// Wall-clock times. Every row first checks that oneTBB's image and counts, or
// tree, are byte for byte today's, and fails when they are not.
//
// The oneTBB build replaces nothing in the library: the program is linked with
// the library's calls of runTasks and of CDeepStackThread::start and ::join
// wrapped (ld --wrap), and the wrappers send them to oneTBB while a oneTBB
// build runs and to the library's own code otherwise. runOnDeepStack, which
// calls its thread from its own file, keeps the build's first thread a
// deep-stack one either way. oneTBB's workers get the deep stack
// (CDeepStackThread::stackBytes) through tbb::global_control, as a build's
// helpers must hold the deepest subtree.

#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <sched.h>

#include "bench/benchScene.h"
#include "bsp/automaticDepth.h"
#include "bsp/deepStackThread.h"
#include "bsp/parallelTasks.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "output/silentStandardOutput.h"
#include "packet/packetRenderer.h"
#include "packet/packetRows.h"
#include "scenes/fence.h"
#include "tracer/rayTracer.h"

namespace {

// Every CPU the process may run on.
int allThreads()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int threadsArgument(long long argument) { return argument > 0 ? int(argument) : allThreads(); }

// One arena per thread count, made at its first use and kept, as the band
// renderer keeps its workers.
tbb::task_arena& arenaOf(int threads)
{
    static std::mutex guard;
    static std::map<int, std::unique_ptr<tbb::task_arena>> arenas;
    const std::lock_guard<std::mutex> lock(guard);
    std::unique_ptr<tbb::task_arena>& arena = arenas[threads];
    if (!arena)
        arena = std::make_unique<tbb::task_arena>(threads);
    return *arena;
}

// ---- The frame ----

// Stores a band's colours at the band's own rows (no counts: the frames
// measured keep none).
class CBandImageSink : public CPixelSink {
public:
    CBandImageSink(CImage& target, int bandFirstRow) : image(target), firstRow(bandFirstRow) {}

    void pixel(int column, int row, const CColour& colour) override { image.setPixel(column, row - firstRow, colour); }
    void pixels(int firstColumn, int row, int count, const CColour* colours) override
    {
        image.setPixels(firstColumn, row - firstRow, count, colours);
    }
    void pixelChannels(int firstColumn, int row, int count, const float* red, const float* green,
                       const float* blue) override
    {
        image.setPixelChannels(firstColumn, row - firstRow, count, red, green, blue);
    }

private:
    CImage& image;
    int firstRow;
};

// renderBand's frame with oneTBB handing the rows out: ranges of row pairs
// (the band's first row alone when it is odd), as the project's hand-out
// gives, so that the row tracer pairs rows the same way.
CRendering renderBandWithTbb(const CCamera& camera, const CRowTracer& traceRows, const CBand& band, int threads)
{
    CRendering rendering;
    rendering.band = band;
    rendering.image = CImage::unset(band.width, band.rows());
    rendering.threads = threads;
    const CFrame frame = makeFrame(camera.fov, band.width, band.height);
    const int pairBase = band.firstRow & ~1;
    const int pairs = (band.endRow - pairBase + 1) / 2;
    tbb::enumerable_thread_specific<CFrameStatistics> perThread;
    arenaOf(threads).execute([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, pairs), [&](const tbb::blocked_range<int>& range) {
            const int first = std::max(band.firstRow, pairBase + 2 * range.begin());
            const int end = std::min(band.endRow, pairBase + 2 * range.end());
            resetFrameStatistics();
            CBandImageSink sink(rendering.image, band.firstRow);
            traceRows(frame, first, end, sink);
            perThread.local() += frameStatistics();
        });
    });
    for (const CFrameStatistics& statistics : perThread)
        rendering.statistics += statistics;
    return rendering;
}

struct CFrameScene {
    std::unique_ptr<CFenceScene> fence;
    std::unique_ptr<CPacketScene> packets;
};

CFrameScene& frameScene(int panels)
{
    static std::map<int, CFrameScene> scenes;
    CFrameScene& scene = scenes[panels];
    if (!scene.fence) {
        scene.fence = quietFenceScene(panels);
        scene.packets = CPacketScene::compile(*scene.fence->tracer, camera.eye);
    }
    return scene;
}

CRendering todaysFrame(const CFrameScene& scene, int width, int height, int threads)
{
    return renderBandInPackets(camera, *scene.packets, bestPacketKernel(), CBand::wholeFrame(width, height), threads);
}

CRendering tbbFrame(const CFrameScene& scene, int width, int height, int threads)
{
    const CPacketKernel& kernel = bestPacketKernel();
    const CRowTracer rows = [&](const CFrame& frame, int firstRow, int endRow, CPixelSink& sink) {
        tracePacketRows(*scene.packets, kernel, camera, frame, firstRow, endRow, sink);
    };
    return renderBandWithTbb(camera, rows, CBand::wholeFrame(width, height), threads);
}

bool sameStatistics(const CFrameStatistics& a, const CFrameStatistics& b)
{
    if (a.shadeRays != b.shadeRays || a.shadowTestRays != b.shadowTestRays ||
        a.intersectionTests != b.intersectionTests || a.leafsVisited != b.leafsVisited)
        return false;
    return std::memcmp(&a.kinds, &b.kinds, sizeof a.kinds) == 0;
}

// Whether oneTBB's frame is today's, byte for byte, counters and all; checked
// once per setting.
bool framesAgree(const CFrameScene& scene, int width, int height, int threads)
{
    static std::map<std::array<int, 4>, bool> checked;
    const std::array<int, 4> key{width, height, int(scene.packets->squares.size()), threads};
    const auto found = checked.find(key);
    if (found != checked.end())
        return found->second;
    const CRendering today = todaysFrame(scene, width, height, threads);
    const CRendering tbb = tbbFrame(scene, width, height, threads);
    const bool same = today.image.rgb.size() == tbb.image.rgb.size() &&
                      std::memcmp(today.image.rgb.data(), tbb.image.rgb.data(), today.image.rgb.size()) == 0 &&
                      sameStatistics(today.statistics, tbb.statistics);
    checked[key] = same;
    return same;
}

template <class Render>
void frames(benchmark::State& state, Render render)
{
    const int width = int(state.range(0)), height = int(state.range(1)), threads = threadsArgument(state.range(3));
    const CFrameScene& scene = frameScene(int(state.range(2)));
    if (!framesAgree(scene, width, height, threads)) {
        state.SkipWithError("oneTBB's frame differs from today's");
        return;
    }
    for (auto _ : state) {
        const CRendering rendering = render(scene, width, height, threads);
        benchmark::DoNotOptimize(rendering.image.rgb.data());
    }
    state.counters["threads"] = threads;
}

void BM_FrameToday(benchmark::State& state) { frames(state, todaysFrame); }
void BM_FrameTbb(benchmark::State& state) { frames(state, tbbFrame); }

void frameArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"width", "height", "panels", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
    for (const auto& size : {std::array<int, 2>{1920, 1080}, std::array<int, 2>{300, 200}})
        for (const int panels : {500, 100000})
            for (const int threads : {1, 0})
                b->Args({size[0], size[1], panels, threads});
}
BENCHMARK(BM_FrameToday)->Apply(frameArguments);
BENCHMARK(BM_FrameTbb)->Apply(frameArguments);

// ---- The build ----

// While true, the wrapped calls go to oneTBB.
bool buildWithTbb = false;

void tbbTasks(int count, int threads, const std::function<void(int)>& task)
{
    if (count <= 0)
        return;
    arenaOf(std::max(1, std::min(threads, count))).execute([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), [&](const tbb::blocked_range<int>& range) {
            for (int i = range.begin(); i < range.end(); ++i)
                task(i);
        });
    });
}

// A fork's task group, by the CDeepStackThread that stands for it.
std::mutex forkGuard;
std::map<const CDeepStackThread*, std::unique_ptr<tbb::task_group>> forks;

struct CBuildScene {
    CObject* head = nullptr;
    CLight* lights = nullptr;
};

CBuildScene& buildScene(int panels)
{
    static std::map<int, CBuildScene> scenes;
    CBuildScene& scene = scenes[panels];
    if (scene.head == nullptr) {
        scene.head = buildFence(panels);
        scene.lights = buildLights();
    }
    return scene;
}

CTreeBuild treeOf(int panels, int threads, int tree)
{
    CTreeBuild build;
    build.threads = threads;
    if (tree == 0) {
        build.maxNumObjInLeaf = benchLeafSize;
        build.maxTreeDepth = benchTreeDepth;
    } else {
        build.split.kind = CSplitRule::CKind::sah;
        build.maxNumObjInLeaf = 1;
        build.maxTreeDepth = automaticTreeDepth(panels);
    }
    return build;
}

std::unique_ptr<CPacketScene> buildPackets(const CBuildScene& scene, const CTreeBuild& build, bool tbb,
                                           CTreeTotals& totals)
{
    buildWithTbb = tbb;
    std::unique_ptr<CPacketScene> packets;
    try {
        packets = CPacketScene::build(scene.head, 1, scene.lights, camera.eye, build, totals);
    } catch (...) {
        buildWithTbb = false;
        throw;
    }
    buildWithTbb = false;
    return packets;
}

template <class T, class A>
bool sameArray(const std::vector<T, A>& a, const std::vector<T, A>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Whether oneTBB's tree is today's, byte for byte; checked once per setting.
bool treesAgree(const CBuildScene& scene, const CTreeBuild& build, int panels, int tree)
{
    static std::map<std::array<int, 3>, bool> checked;
    const std::array<int, 3> key{panels, build.threads, tree};
    const auto found = checked.find(key);
    if (found != checked.end())
        return found->second;
    CTreeTotals todayTotals, tbbTotals;
    const std::unique_ptr<CPacketScene> today = buildPackets(scene, build, false, todayTotals);
    const std::unique_ptr<CPacketScene> tbb = buildPackets(scene, build, true, tbbTotals);
    const bool same = today && tbb && todayTotals == tbbTotals && today->depth == tbb->depth &&
                      today->ownSide == tbb->ownSide && sameArray(today->nodes, tbb->nodes) &&
                      sameArray(today->leafObjects, tbb->leafObjects) && sameArray(today->bottomRows, tbb->bottomRows) &&
                      sameArray(today->materialOf, tbb->materialOf) && sameArray(today->normals, tbb->normals);
    checked[key] = same;
    return same;
}

void builds(benchmark::State& state, bool tbb)
{
    const int panels = int(state.range(0)), threads = threadsArgument(state.range(1)), tree = int(state.range(2));
    const CBuildScene& scene = buildScene(panels);
    const CTreeBuild build = treeOf(panels, threads, tree);
    CSilentStandardOutput silence;
    if (!treesAgree(scene, build, panels, tree)) {
        state.SkipWithError("oneTBB's tree differs from today's");
        return;
    }
    for (auto _ : state) {
        CTreeTotals totals;
        std::unique_ptr<CPacketScene> packets = buildPackets(scene, build, tbb, totals);
        benchmark::DoNotOptimize(packets.get());
        state.PauseTiming();
        packets.reset();
        state.ResumeTiming();
    }
    state.counters["threads"] = threads;
}

void BM_BuildToday(benchmark::State& state) { builds(state, false); }
void BM_BuildTbb(benchmark::State& state) { builds(state, true); }

void buildArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"panels", "threads", "tree"})->UseRealTime()->Unit(benchmark::kMillisecond);
    for (const int threads : {1, 0}) {
        b->Args({1 << 20, threads, 0});
        b->Args({100000, threads, 1});
    }
}
BENCHMARK(BM_BuildToday)->Apply(buildArguments);
BENCHMARK(BM_BuildTbb)->Apply(buildArguments);

}  // namespace

// The wrapped calls (see the top of the file). Their names are the library's
// symbols with __wrap_ or __real_ before them.
extern "C" {
void __real__Z8runTasksiiRKSt8functionIFviEE(int count, int threads, const std::function<void(int)>& task);
bool __real__ZN16CDeepStackThread5startESt8functionIFvvEE(CDeepStackThread* self, std::function<void()> work);
void __real__ZN16CDeepStackThread4joinEv(CDeepStackThread* self);

void __wrap__Z8runTasksiiRKSt8functionIFviEE(int count, int threads, const std::function<void(int)>& task)
{
    if (buildWithTbb)
        tbbTasks(count, threads, task);
    else
        __real__Z8runTasksiiRKSt8functionIFviEE(count, threads, task);
}

bool __wrap__ZN16CDeepStackThread5startESt8functionIFvvEE(CDeepStackThread* self, std::function<void()> work)
{
    if (!buildWithTbb)
        return __real__ZN16CDeepStackThread5startESt8functionIFvvEE(self, std::move(work));
    auto group = std::make_unique<tbb::task_group>();
    group->run(std::move(work));
    const std::lock_guard<std::mutex> lock(forkGuard);
    forks[self] = std::move(group);
    return true;
}

void __wrap__ZN16CDeepStackThread4joinEv(CDeepStackThread* self)
{
    std::unique_ptr<tbb::task_group> group;
    {
        const std::lock_guard<std::mutex> lock(forkGuard);
        const auto found = forks.find(self);
        if (found != forks.end()) {
            group = std::move(found->second);
            forks.erase(found);
        }
    }
    if (group)
        group->wait();  // raises what the work threw
    else
        __real__ZN16CDeepStackThread4joinEv(self);
}
}

int main(int argc, char** argv)
{
    // oneTBB's workers with the deep-stack threads' stack: a build's helper
    // holds the deepest subtree.
    const tbb::global_control stack(tbb::global_control::thread_stack_size, CDeepStackThread::stackBytes);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
