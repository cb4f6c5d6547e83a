// The packet kernels trace models as the reference does: every pixel bit for
// bit and every count, over a table of models, split rules, tree settings and
// views, on every kernel, from the tracer's tree and from the flat build.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bsp/bspLeaf.h"
#include "display/camera.h"
#include "display/frame.h"
#include "display/frameStatistics.h"
#include "packet/packetKernel.h"
#include "packet/packetRows.h"
#include "packet/packetScene.h"
#include "packet/packetStack.h"
#include "scenes/modelFile.h"
#include "scenes/modelScenes.h"
#include "support/assimpModels.h"
#include "support/frameStatisticsEqual.h"
#include "tests/packet/quietScene.h"
#include "tracer/rayTracer.h"

namespace {

// A box of ten triangles open at its front, its faces on the planes that cut
// it, and a slab of two triangles inside sharing an edge, tilted: faces on
// planes, shared edges and corners, a shadow cast inside.
const char* const boxObj = "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
                           "v 1 1 1\nv 3 1.5 1\nv 3 3 3\nv 1 2.5 3\n"
                           "f 1 3 2\nf 1 4 3\nf 1 2 6\nf 1 6 5\nf 4 8 7\nf 4 7 3\n"
                           "f 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\nf 9 10 11\nf 9 11 12\n";

// Four triangles lying on one plane, y = 2, meeting at a point, over a wider
// triangle that takes their shadow.
const char* const fanObj = "v 0 2 0\nv 2 2 0\nv 2 2 2\nv 0 2 2\nv 1 2 1\nv -2 0 -2\nv 4 0 -2\nv 1 0 5\n"
                           "f 1 5 2\nf 2 5 3\nf 3 5 4\nf 4 5 1\nf 6 8 7\n";

CSceneKind modelKind(const std::string& source)
{
    const bool written = source.rfind("obj:", 0) == 0;
    const std::string name = written ? source.substr(4) : source;
    // A name of this process's own: the table's rows run as processes of their own, at once.
    const std::string path = written ? (std::filesystem::temp_directory_path() /
                                        ("corvelPacketModel-" + std::to_string(getpid()) + "-" + name + ".obj"))
                                           .string()
                                     : assimpModels + "/" + source;
    CSceneKind kind;
    if (modelSceneOfPath(path, kind))
        return kind;
    if (written)
        std::ofstream(path) << (name == "box" ? boxObj : fanObj);
    auto mesh = std::make_shared<CModelMesh>();
    std::string problem;
    EXPECT_TRUE(readModelFile(path, *mesh, problem)) << problem;
    if (written)
        std::filesystem::remove(path);  // read: the scene is known by its path from now on
    return addModelScene(std::move(mesh));
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The colours and each pixel's counts of a frame, in the order they come.
class CFrameSink : public CPixelSink {
public:
    std::vector<float> values;
    void pixel(int column, int row, const CColour& colour) override
    {
        values.insert(values.end(), {float(column), float(row), colour.r, colour.g, colour.b});
    }
    bool wantsPixelCounts() const override { return true; }
    void pixelCounts(int column, int row, long long leafsVisited, long long intersectionTests) override
    {
        values.insert(values.end(), {float(column), float(row), float(leafsVisited), float(intersectionTests)});
    }
};

struct CModelCase {
    const char* model;
    CSplitRule rule;
    int leaf, depth, width, height;
    bool otherView;  // from beside and above the model instead of the window's start view
};

std::ostream& operator<<(std::ostream& out, const CModelCase& c)
{
    return out << c.model << (c.rule.kind == CSplitRule::CKind::sah ? " sah" : " midpoint") << " leaf " << c.leaf
               << " depth " << c.depth << " at " << c.width << "x" << c.height << (c.otherView ? " other view" : "");
}

class PacketModelTest : public testing::TestWithParam<CModelCase> {};

void expectSameFrame(const CFrameSink& traced, const CFrameStatistics& statistics, const CFrameSink& reference,
                     const CFrameStatistics& referenceStatistics)
{
    ASSERT_EQ(traced.values.size(), reference.values.size());
    int different = 0;
    for (std::size_t i = 0; i < reference.values.size(); ++i)
        if (!sameBits(traced.values[i], reference.values[i]) && ++different <= 3)
            ADD_FAILURE() << "value " << i << ": " << traced.values[i] << " instead of " << reference.values[i];
    EXPECT_EQ(different, 0);
    EXPECT_EQ(statistics, referenceStatistics);
}

TEST_P(PacketModelTest, EveryKernelTracesTheReferenceFrame)
{
    const CModelCase& c = GetParam();
    const CSceneKind kind = modelKind(c.model);
    ASSERT_TRUE(isModelScene(kind));
    const CCamera view = c.otherView ? CCamera(CVec3df(26.0f, 17.0f, 21.0f), CVec3df(0.0f, 4.0f, 0.0f), 40.0f)
                                     : startCamera();
    const std::unique_ptr<CTracedScene> scene = quietScene({kind, c.rule}, 0, c.leaf, c.depth);
    const CFrame frame = makeFrame(view.fov, c.width, c.height);

    CFrameSink reference;
    resetFrameStatistics();
    view.traceRows(frame, scene->tracer, 0, frame.rows, reference);
    const CFrameStatistics referenceStatistics = frameStatistics();
    ASSERT_GT(referenceStatistics.kind(CRayKind::camera).hitTests, 0);
    ASSERT_GT(referenceStatistics.kind(CRayKind::shadow).hitTests, 0);  // some pixels lie in shadow

    // From the tracer's tree, and built flat from the chain as the batch tool builds it.
    CTreeBuild build;
    build.maxNumObjInLeaf = c.leaf;
    build.maxTreeDepth = c.depth;
    build.split = c.rule;
    CTreeTotals totals;
    std::unique_ptr<CPacketScene> compiled = CPacketScene::compile(*scene->tracer, view.eye, 3);
    std::unique_ptr<CPacketScene> flat = quietly([&] {
        return CPacketScene::build(scene->head, 1, scene->lights, view.eye, build, totals);
    });
    ASSERT_TRUE(compiled);
    ASSERT_TRUE(flat);
    EXPECT_FALSE(compiled->triangles.empty());
    for (const CPacketScene* packets : {compiled.get(), flat.get()}) {
        SCOPED_TRACE(packets == compiled.get() ? "compiled" : "built flat");
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(kernel->name);
            CFrameSink traced;
            resetFrameStatistics();
            tracePacketRows(*packets, *kernel, view, frame, 0, frame.rows, traced);
            expectSameFrame(traced, frameStatistics(), reference, referenceStatistics);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, PacketModelTest,
    testing::Values(CModelCase{"PLY/Wuson.ply", {}, 5, 20, 96, 64, false},
                    CModelCase{"PLY/Wuson.ply", sahRule(), 1, 24, 96, 64, true},
                    CModelCase{"PLY/Wuson.ply", sahRule(1, 5, 0.5), 2, 30, 67, 41, false},
                    CModelCase{"OBJ/spider.obj", {}, 3, 18, 80, 60, true},
                    CModelCase{"OBJ/spider.obj", sahRule(), 1, 22, 80, 60, false},
                    CModelCase{"Collada/duck.dae", sahRule(1, 80, 0), 1, 26, 73, 49, true},
                    CModelCase{"3DS/fels.3ds", {}, 0, 12, 64, 48, true},
                    CModelCase{"obj:box", {}, 1, 20, 64, 48, true},
                    CModelCase{"obj:box", sahRule(), 1, 20, 64, 48, true},
                    CModelCase{"obj:box", sahRule(), -1, 10, 37, 23, false},
                    CModelCase{"obj:fan", {}, 1, 16, 64, 48, true},
                    CModelCase{"obj:fan", sahRule(1, 5, 0.5), 1, 16, 64, 48, true}));

// Rays aimed exactly at the triangles' corners, at the points of their
// edges and at their centres, from random points and along their planes, and
// from the eye the scene was made for as rays from the eye (which read the
// terms of the triangle test that the scene computed for the eye): each
// kernel's lane, nearest and any hit, finds the reference's hit at its cost.
TEST(PacketModelRaysTest, RaysAtCornersAndEdgesGetTheReferenceHits)
{
    const CVec3df eye = startCamera().eye;
    for (const char* model : {"obj:box", "obj:fan", "PLY/Wuson.ply"}) {
        SCOPED_TRACE(model);
        const std::unique_ptr<CTracedScene> scene = quietScene({modelKind(model), sahRule()}, 0, 1, 20);
        const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, eye);
        ASSERT_TRUE(packets);
        const CModelMesh& mesh = *modelOfScene(modelKind(model));
        std::mt19937 random(5u);
        std::uniform_real_distribution<float> spread(-25.0f, 25.0f);
        struct CQuery {
            float o[3], d[3];
            const CObject* object;
            float t;
            long long leafs, tests, hits;
        };
        // The first randomQueries from random points, the rest from the eye.
        constexpr int randomQueries = 4000, eyeQueries = 2000;
        static_assert(randomQueries % maxPacketWidth == 0, "a packet of rays from the eye holds no other");
        std::vector<CQuery> queries;
        int hitsSeen = 0, eyeHitsSeen = 0;
        for (int i = 0; i < randomQueries + eyeQueries; ++i) {
            const std::size_t k = std::size_t(random() % mesh.triangleCount());
            const float* a = &mesh.vertices[3 * std::size_t(mesh.triangles[3 * k])];
            const float* b = &mesh.vertices[3 * std::size_t(mesh.triangles[3 * k + 1])];
            const float* c = &mesh.vertices[3 * std::size_t(mesh.triangles[3 * k + 2])];
            float target[3];
            for (int axis = 0; axis < 3; ++axis) {
                const float ends[6] = {a[axis], b[axis], (a[axis] + b[axis]) * 0.5f, (b[axis] + c[axis]) * 0.5f,
                                       (a[axis] + b[axis] + c[axis]) / 3.0f, c[axis]};
                target[axis] = ends[i % 6];
            }
            CQuery q{};
            for (int axis = 0; axis < 3; ++axis)
                q.o[axis] = i >= randomQueries ? eye[axis]
                            : i % 7 == 0     ? target[axis] + (b[axis] - a[axis]) * 2.0f
                                             : spread(random);
            for (int axis = 0; axis < 3; ++axis)
                q.d[axis] = target[axis] - q.o[axis];
            CRay ray(CVec3df(q.o[0], q.o[1], q.o[2]), CVec3df(q.d[0], q.d[1], q.d[2]));
            CHitList hits;
            const CTraversalCounts before = traversalCounts();
            scene->tracer->intersect(ray, hits);
            const CTraversalCounts after = traversalCounts();
            q.object = hits.count > 0 ? hits.hits[0].object : nullptr;
            q.t = hits.count > 0 ? hits.hits[0].t : 0.0f;
            q.leafs = after.leafsVisited - before.leafsVisited;
            q.tests = after.intersectionTests - before.intersectionTests;
            q.hits = after.hitTests - before.hitTests;
            (i >= randomQueries ? eyeHitsSeen : hitsSeen) += q.object != nullptr;
            queries.push_back(q);
        }
        EXPECT_GT(hitsSeen, 1000);
        EXPECT_GT(eyeHitsSeen, 1000);
        const CPacketSceneView view = packets->view();
        void* const stack = threadPacketStack(view);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(kernel->name);
            for (const bool anyHit : {false, true}) {
                int wrong = 0;
                // Packets of either kind only: randomQueries is a multiple of every width.
                for (std::size_t first = 0; first < queries.size(); first += std::size_t(kernel->width)) {
                    CRayPacket packet;
                    packet.fromEye = first >= std::size_t(randomQueries);
                    packet.anyHit = anyHit;
                    packet.count = int(std::min<std::size_t>(std::size_t(kernel->width), queries.size() - first));
                    for (int l = 0; l < packet.count; ++l) {
                        const CQuery& q = queries[first + std::size_t(l)];
                        packet.ox[l] = q.o[0], packet.oy[l] = q.o[1], packet.oz[l] = q.o[2];
                        packet.dx[l] = q.d[0], packet.dy[l] = q.d[1], packet.dz[l] = q.d[2];
                    }
                    CPacketHits hits;
                    kernel->trace(view, packet, hits, stack, nullptr);
                    for (int l = 0; l < packet.count; ++l) {
                        const CQuery& q = queries[first + std::size_t(l)];
                        const bool hit = hits.object[l] >= 0;
                        bool same = hit == (q.object != nullptr) && hits.leafsVisited[l] == q.leafs &&
                                    hits.intersectionTests[l] == q.tests && hits.hitTests[l] == q.hits;
                        if (same && hit && !anyHit)
                            same = packets->objects[std::size_t(hits.object[l])] == q.object && sameBits(hits.t[l], q.t);
                        if (!same && ++wrong <= 3)
                            ADD_FAILURE() << (anyHit ? "any-hit" : "nearest") << " query " << first + std::size_t(l);
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

}  // namespace
