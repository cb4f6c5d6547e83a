// The two split rules side by side: the build of each over 10^3 to 2^22
// objects, and a 1920x1080 frame of the packet tracer on each scene, with
// the leaf visits and tests per ray, the cost the tree predicts per camera
// ray and the memory of the tree and its flat copy as counters.
//
//   RayTracerSplitBench --benchmark_enable_random_interleaving=true --benchmark_repetitions=3
//
// One thread throughout, so that the two rules compare on equal terms on a
// shared machine. Memory-heavy at 2^22 objects (about 2.5 GB): run those rows
// one program at a time.

#include <benchmark/benchmark.h>

#include <memory>

#include "scenes/fence.h"
#include "scenes/sceneChoice.h"
#include "output/silentStandardOutput.h"
#include "bench/benchScene.h"
#include "bsp/treeStatistics.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "packet/packetKernel.h"
#include "packet/packetRenderer.h"
#include "packet/packetScene.h"
#include "tracer/rayTracer.h"

namespace {

CTreeBuild benchBuild(int rule)
{
    CTreeBuild build;
    build.maxNumObjInLeaf = benchLeafSize;
    build.maxTreeDepth = benchTreeDepth;
    build.split.kind = rule == 0 ? CSplitRule::CKind::midpoint : CSplitRule::CKind::sah;
    return build;
}

CSceneChoice benchScene(int scene, int objects)
{
    CSceneChoice choice;
    choice.kind = CSceneKind(scene);
    choice.count = objects;
    return choice;
}

// A scene's chain and light, built outside the timings.
struct CBenchChain {
    CObject* head;
    CLight* lights;
    CBenchChain(int scene, int objects) : head(buildSceneChain(benchScene(scene, objects))), lights(buildLights()) {}
    ~CBenchChain()
    {
        freeFence(head);
        delete[] lights;
    }
    CBenchChain(const CBenchChain&) = delete;
    CBenchChain& operator=(const CBenchChain&) = delete;
};

void BM_SplitBuild(benchmark::State& state)
{
    const CBenchChain chain(int(state.range(1)), int(state.range(2)));
    const CTreeBuild build = benchBuild(int(state.range(0)));
    CTreeStatistics statistics;
    CSilentStandardOutput silence;
    for (auto _ : state) {
        auto tracer = std::make_unique<CRayTracer>(chain.head, 1, chain.lights, build);
        benchmark::DoNotOptimize(tracer->root);
        state.PauseTiming();
        statistics = treeStatistics(pointerTreeCells(tracer->root), build.split.costs);
        tracer.reset();
        state.ResumeTiming();
    }
    state.counters["leaves"] = double(statistics.leaves);
    state.counters["treeMB"] = double(statistics.memoryBytes) / 1048576.0;
    state.counters["predVisits"] = statistics.predictedLeafVisits;
    state.counters["predTests"] = statistics.predictedTests;
}

void buildArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sah", "scene", "objects"})->Unit(benchmark::kMillisecond);
    for (const int objects : {1000, 10000, 100000, 1000000, 1 << 22})
        for (const int scene : {0, 1, 2})
            for (const int rule : {0, 1})
                b->Args({rule, scene, objects});
}
BENCHMARK(BM_SplitBuild)->Apply(buildArguments);

void BM_SplitFrame(benchmark::State& state)
{
    const CBenchChain chain(int(state.range(1)), int(state.range(2)));
    const CTreeBuild build = benchBuild(int(state.range(0)));
    std::unique_ptr<CRayTracer> tracer;
    {
        CSilentStandardOutput silence;
        tracer = std::make_unique<CRayTracer>(chain.head, 1, chain.lights, build);
    }
    const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*tracer, camera.eye);
    const CPacketKernel& kernel = bestPacketKernel();
    CFrameStatistics last;
    for (auto _ : state) {
        const CRendering frame =
            renderBandInPackets(camera, *packets, kernel, CBand::wholeFrame(1920, 1080), 1, CPixelCounting::off);
        benchmark::DoNotOptimize(frame.image.rgb.data());
        last = frame.statistics;
    }
    const CTreeStatistics statistics = treeStatistics(pointerTreeCells(tracer->root), build.split.costs);
    const double rays = double(last.shadeRays + last.shadowTestRays);
    state.counters["visits/ray"] = double(last.leafsVisited) / rays;
    state.counters["tests/ray"] = double(last.intersectionTests) / rays;
    const CRayKindCounts& cameraRays = last.kind(CRayKind::camera);
    state.counters["camVisits"] = double(cameraRays.leafsVisited) / double(cameraRays.raysThroughBox);
    state.counters["camTests"] = double(cameraRays.intersectionTests) / double(cameraRays.raysThroughBox);
    state.counters["predVisits"] = statistics.predictedLeafVisits;
    state.counters["predTests"] = statistics.predictedTests;
    state.counters["treeMB"] = double(statistics.memoryBytes) / 1048576.0;
    state.counters["flatMB"] = double(packets->memoryBytes()) / 1048576.0;
}

void frameArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sah", "scene", "objects"})->Unit(benchmark::kMillisecond);
    for (const int objects : {500, 100000})
        for (const int scene : {0, 1, 2})
            for (const int rule : {0, 1})
                b->Args({rule, scene, objects});
}
BENCHMARK(BM_SplitFrame)->Apply(frameArguments);

}  // namespace

BENCHMARK_MAIN();
