#include "packet/packetScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "scenes/fenceScene.h"
#include "scenes/fence.h"
#include "scenes/sceneChoice.h"
#include "bsp/bspInternalNode.h"
#include "bsp/treeTooLarge.h"
#include "display/camera.h"
#include "packet/packetKernel.h"
#include "support/stubObject.h"
#include "tests/packet/quietScene.h"
#include "support/quietBuild.h"

namespace {

// The flat copy holds the tree as it is: every node, every leaf's list in its
// order, every square once.
TEST(PacketSceneTest, FlatTreeHoldsEveryNodeAndListedObject)
{
    const std::unique_ptr<CFenceScene> fence = quietFence(25, 2, 9);
    const std::unique_ptr<CPacketScene> scene = CPacketScene::compile(*fence->tracer, camera.eye);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->nodes.size(), std::size_t(2 * fence->tracer->totals.leaves - 1));
    EXPECT_EQ(scene->leafObjects.size(), std::size_t(fence->tracer->totals.objectRefs));
    EXPECT_EQ(scene->squares.size(), 26u);

    // Leaves in the order a walk of the tree meets them, back before front.
    const std::vector<CLeafAt> leaves = leavesOf(fence->tracer->root);
    std::size_t leaf = 0;
    for (const CPacketNode& node : scene->nodes) {
        if (node.objectCount < 0)
            continue;
        ASSERT_LT(leaf, leaves.size());
        const CObjectList& objects = *leaves[leaf++].leaf->objects;
        ASSERT_EQ(std::size_t(node.objectCount), objects.size());
        for (std::size_t k = 0; k < objects.size(); ++k)
            EXPECT_EQ(scene->objects[std::size_t(scene->leafObjects[std::size_t(node.firstObject) + k])], objects[k]);
    }
    EXPECT_EQ(leaf, leaves.size());
}

// Several threads write the same flat tree as one.
TEST(PacketSceneTest, EveryThreadCountCompilesTheSameFlatTree)
{
    const struct {
        int fence, leaf, depth;
    } cases[] = {{20000, 5, 20}, {3000, 1, 30}, {500, 5, 0}, {9000, -1, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fence << " " << c.leaf << " " << c.depth);
        const std::unique_ptr<CFenceScene> fence = quietFence(c.fence, c.leaf, c.depth);
        const std::unique_ptr<CPacketScene> serial = CPacketScene::compile(*fence->tracer, camera.eye, 1);
        ASSERT_TRUE(serial);
        for (int threads : {2, 7, 15}) {
            SCOPED_TRACE(threads);
            const std::unique_ptr<CPacketScene> parallel = CPacketScene::compile(*fence->tracer, camera.eye, threads);
            ASSERT_TRUE(parallel);
            ASSERT_EQ(parallel->nodes.size(), serial->nodes.size());
            EXPECT_EQ(std::memcmp(parallel->nodes.data(), serial->nodes.data(), serial->nodes.size() * sizeof(CPacketNode)),
                      0);
            EXPECT_EQ(parallel->leafObjects, serial->leafObjects);
            ASSERT_EQ(parallel->squares.size(), serial->squares.size());
            EXPECT_EQ(std::memcmp(parallel->squares.data(), serial->squares.data(),
                                  serial->squares.size() * sizeof(CPacketSquare)),
                      0);
            EXPECT_EQ(parallel->objects, serial->objects);
            EXPECT_EQ(parallel->bottomRows, serial->bottomRows);
            EXPECT_EQ(parallel->normals, serial->normals);
            EXPECT_EQ(parallel->depth, serial->depth);
        }
    }
}

// What a tree's flat arrays come to, compared bit for bit.
void expectSameArrays(const CPacketScene& built, const CPacketScene& copied)
{
    ASSERT_EQ(built.nodes.size(), copied.nodes.size());
    EXPECT_EQ(std::memcmp(built.nodes.data(), copied.nodes.data(), copied.nodes.size() * sizeof(CPacketNode)), 0);
    EXPECT_EQ(built.leafObjects, copied.leafObjects);
    ASSERT_EQ(built.squares.size(), copied.squares.size());
    EXPECT_EQ(std::memcmp(built.squares.data(), copied.squares.data(), copied.squares.size() * sizeof(CPacketSquare)),
              0);
    EXPECT_EQ(built.objects, copied.objects);
    EXPECT_EQ(built.normals, copied.normals);
    EXPECT_EQ(built.bottomRows, copied.bottomRows);
    EXPECT_EQ(built.depth, copied.depth);
    EXPECT_EQ(std::memcmp(built.box, copied.box, sizeof built.box), 0);
    ASSERT_EQ(built.lights.size(), copied.lights.size());
    EXPECT_EQ(std::memcmp(built.lights.data(), copied.lights.data(), copied.lights.size() * sizeof(CShadeLight)), 0);
}

// Built straight from the chain without the tracer's tree, the flat arrays
// are those copied from the tree, for either rule, on any scene and any
// number of threads, with the tree's totals.
TEST(PacketSceneTest, FlatBuildFromTheChainGivesTheCopiedArrays)
{
    const struct {
        CSceneKind scene;
        int count, leaf, depth;
        CSplitRule::CKind rule;
    } cases[] = {
        {CSceneKind::fence, 20000, 5, 20, CSplitRule::CKind::midpoint},
        {CSceneKind::fence, 3000, 1, 30, CSplitRule::CKind::sah},
        {CSceneKind::fence, 500, 5, 0, CSplitRule::CKind::midpoint},
        {CSceneKind::scatter, 6000, 5, 20, CSplitRule::CKind::midpoint},
        {CSceneKind::scatter, 6000, 5, 20, CSplitRule::CKind::sah},
        {CSceneKind::clusters, 6000, 3, 24, CSplitRule::CKind::sah},
        // Large enough for nodes split in chunks and parts built on several threads.
        {CSceneKind::clusters, 70000, 5, 20, CSplitRule::CKind::midpoint},
    };
    CLight* lights = buildLights();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.scene) << " " << c.count << " " << c.leaf << " " << c.depth << " "
                                        << (c.rule == CSplitRule::CKind::sah ? "sah" : "midpoint"));
        CObject* head = sceneChain(c.scene, c.count);
        CTreeBuild build = treeBuild(c.leaf, c.depth, c.rule);
        for (int threads : {1, 3, 15}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            build.threads = threads;
            const auto tracer = quietly([&] { return std::make_unique<CRayTracer>(head, 1, lights, build); });
            const std::unique_ptr<CPacketScene> copied = CPacketScene::compile(*tracer, camera.eye, threads);
            CTreeTotals totals;
            std::size_t counted = 0;
            const std::unique_ptr<CPacketScene> built = CPacketScene::build(
                head, 1, lights, camera.eye, build, totals, [&](std::size_t objects) { counted = objects; });
            ASSERT_TRUE(copied && built);
            expectSameArrays(*built, *copied);
            EXPECT_EQ(totals, tracer->totals);
            EXPECT_EQ(counted, built->objects.size());
            // Built with the pointer tree in one build, both are the tracer's.
            std::unique_ptr<CRayTracer> builtTracer;
            CTreeTotals bothTotals;
            const std::unique_ptr<CPacketScene> withTree =
                CPacketScene::build(head, 1, lights, camera.eye, build, bothTotals, {}, &builtTracer);
            ASSERT_TRUE(withTree && builtTracer);
            expectSameArrays(*withTree, *copied);
            EXPECT_EQ(bothTotals, tracer->totals);
            EXPECT_EQ(builtTracer->totals, tracer->totals);
            EXPECT_EQ(std::memcmp(&builtTracer->root->box, &tracer->root->box, sizeof(CBoundingBox)), 0);
            const std::unique_ptr<CPacketScene> copiedAgain = CPacketScene::compile(*builtTracer, camera.eye, threads);
            ASSERT_TRUE(copiedAgain);
            expectSameArrays(*copiedAgain, *copied);
        }
        freeFence(head);
    }
    delete[] lights;
}

// A flat build past a budget fails with the tracer's message; one over other
// objects gives nothing.
TEST(PacketSceneTest, FlatBuildFailsAsTheTracerDoes)
{
    CSceneChoice choice;
    choice.count = 20000;
    CObject* head = buildSceneChain(choice);
    CTreeBuild build;
    build.maxNumObjInLeaf = 1;
    build.maxTreeDepth = 30;
    build.leafBudget = 4000;
    std::string tracerFailure;
    try {
        quietly([&] { return std::make_unique<CRayTracer>(head, 0, nullptr, build); });
    } catch (const CTreeTooLarge& tooLarge) {
        tracerFailure = tooLarge.what();
    }
    EXPECT_NE(tracerFailure, "");
    for (const bool withTracer : {false, true})
        for (int threads : {1, 4, 15}) {
            SCOPED_TRACE(testing::Message() << threads << " threads" << (withTracer ? ", with the tracer" : ""));
            build.threads = threads;
            CTreeTotals totals;
            std::unique_ptr<CRayTracer> tracer;
            try {
                CPacketScene::build(head, 0, nullptr, camera.eye, build, totals, {}, withTracer ? &tracer : nullptr);
                ADD_FAILURE() << "built";
            } catch (const CTreeTooLarge& tooLarge) {
                EXPECT_EQ(tooLarge.what(), tracerFailure);
            }
            EXPECT_EQ(tracer, nullptr);
        }
    freeFence(head);

    CStubScene stubs;
    stubs.add(makeBox(0, 1, 0, 1, 0, 1));
    CTreeTotals totals;
    bool counted = false;
    std::unique_ptr<CRayTracer> tracer;
    EXPECT_EQ(CPacketScene::build(stubs.head(), 0, nullptr, camera.eye, CTreeBuild(), totals,
                                  [&](std::size_t) { counted = true; }, &tracer),
              nullptr);
    EXPECT_FALSE(counted);
    EXPECT_EQ(tracer, nullptr);
}

// Objects the kernels cannot test give no packet scene.
TEST(PacketSceneTest, TreeWithOtherObjectsGivesNoPacketScene)
{
    CStubScene stubs;
    stubs.add(makeBox(0, 1, 0, 1, 0, 1));
    stubs.add(makeBox(2, 3, 0, 1, 0, 1));
    const std::unique_ptr<CRayTracer> tracer =
        quietly([&] { return std::make_unique<CRayTracer>(stubs.head(), 0, nullptr, 1, 4); });
    EXPECT_EQ(CPacketScene::compile(*tracer, camera.eye), nullptr);
}

// A cut whose plane is not at right angles to an axis, which the kernels do
// not walk, gives no flat copy of the tree: as the root of the one subtree a
// single thread copies, and as a node of the top that several threads share.
// (The batch tool builds its flat tree from the chain, whose cuts are all at
// right angles to an axis.)
TEST(PacketSceneTest, CutOffTheAxesLeavesTheReferenceLoop)
{
    const struct {
        float nx, ny, nz;
    } planes[] = {{0.6f, 0.8f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1e-30f}, {0.0f, 0.0f, 0.0f}};
    for (const auto& p : planes) {
        SCOPED_TRACE(testing::Message() << p.nx << " " << p.ny << " " << p.nz);
        const std::unique_ptr<CFenceScene> fence = quietFence(25, 2, 9);
        auto* root = dynamic_cast<CBSPInternalNode*>(fence->tracer->root);
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(CPacketScene::compile(*fence->tracer, camera.eye));
        root->plane.nx = p.nx;
        root->plane.ny = p.ny;
        root->plane.nz = p.nz;
        for (int threads : {1, 4})
            EXPECT_EQ(CPacketScene::compile(*fence->tracer, camera.eye, threads), nullptr) << threads << " threads";
    }
}


// The names a user can give are those of the kernels of every build; the
// processor decides which of them can run.
TEST(PacketSceneTest, KernelNamesCoverTheAvailableKernels)
{
    const std::vector<const char*>& names = packetKernelNames();
    for (const CPacketKernel* kernel : availablePacketKernels()) {
        EXPECT_NE(std::find_if(names.begin(), names.end(), [&](const char* n) { return std::string(n) == kernel->name; }),
                  names.end()) << kernel->name;
        EXPECT_EQ(availablePacketKernel(kernel->name), kernel);
    }
    EXPECT_EQ(availablePacketKernel("avx512"), nullptr);
    EXPECT_EQ(availablePacketKernel(""), nullptr);
}

}  // namespace
