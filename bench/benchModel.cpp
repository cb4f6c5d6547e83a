/*
 * Prepares models for the benchmarks through the batch tool's own functions, so that camera,
 * light, chain and tree follow from settings as they do there. benchModel looks in its cache
 * first, then has modelKind register the file as a scene, and builds both trees in one go.
 * Finished models stay cached until the program ends, so the pointers handed out remain good and
 * callers must not delete them.
 */
#include "bench/benchModel.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>
#include <tuple>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/sceneView.h"
#include "batch/options/sweep.h"
#include "batch/run/settingRun.h"
#include "output/silentStandardOutput.h"
#include "packet/packetScene.h"
#include "scenes/fence.h"
#include "scenes/modelFile.h"
#include "scenes/modelMesh.h"
#include "scenes/modelScenes.h"
#include "tracer/rayTracer.h"

CBenchModel::~CBenchModel()
{
    // The trees go before the chain and lights they were built over; left to the members' own
    // destructors, they would outlive both.
    packets.reset();
    tracer.reset();
    freeFence(head);
    delete[] lights;
}

namespace {

// The model's scene kind, read once per path; false, with the problem, when it cannot be read.
bool modelKind(const std::string& path, CSceneKind& kind, std::string& problem)
{
    // Remembers failures only, since a model that was read is found by modelSceneOfPath. A path
    // that failed once gives the same text again without another look at the disk.
    static std::map<std::string, std::string> problems;
    if (modelSceneOfPath(path, kind))
        return true;
    if (problems.count(path) != 0) {
        problem = problems[path];
        return false;
    }
    std::error_code error;
    // The error_code form reports a path that cannot be examined as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        problem = "no model file '" + path + "' (Debian's assimp-testmodels): the model benchmarks are skipped";
    } else {
        auto mesh = std::make_shared<CModelMesh>();
        std::string why;
        if (readModelFile(path, *mesh, why)) {
            kind = addModelScene(std::move(mesh));
            return true;
        }
        problem = "model '" + path + "': " + why;
    }
    problems[path] = problem;
    return false;
}

}  // namespace

const CBenchModel* benchModel(const std::string& path, int width, int height, std::string& problem)
{
    static std::map<std::tuple<std::string, int, int>, std::unique_ptr<CBenchModel>> models;
    // Makes an empty slot on first use. A failure leaves it empty, so the next call comes through
    // here again and gets its problem text too.
    std::unique_ptr<CBenchModel>& model = models[{path, width, height}];
    if (model)
        return model.get();
    CSceneKind kind;
    if (!modelKind(path, kind, problem))
        return nullptr;
    // The batch tool's settings for --scene path --split sah --size WxH, and
    // its camera, light, chain and tree from them.
    CBatchSettings settings;
    settings.width = width;
    settings.height = height;
    settings.scenes = {kind};
    settings.splits = {CSplitRule::CKind::sah};
    // One scene and one split are set, and the first setting of that sweep is the one used.
    const CTreeSetting setting = sweepSettings(settings).front();
    auto made = std::make_unique<CBenchModel>();
    made->camera = settingCamera(setting, settings);
    made->head = buildSceneChain(sceneChoice(setting, settings));
    made->lights = buildLights();
    made->lights[0].position = settingLight(setting, settings);
    made->triangles = setting.fenceSize;
    made->depth = setting.depth;
    CTreeBuild build = settingTreeBuild(setting, settings);
    build.threads = int(std::max(1u, std::thread::hardware_concurrency()));  // the same tree on any number
    CTreeTotals totals;
    {
        const CSilentStandardOutput silence;
        made->packets = CPacketScene::build(made->head, 1, made->lights, made->camera.eye, build, totals, {},
                                            &made->tracer);
    }
    if (!made->packets || !made->tracer) {
        problem = "model '" + path + "': the packet tracer cannot trace it";
        return nullptr;
    }
    // Only a complete model reaches the cache; on the return above, made frees the partial one.
    model = std::move(made);
    return model.get();
}
