#include "packet/packetRows.h"
#include "packet/packetRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "bsp/automaticDepth.h"
#include "display/frameStatistics.h"
#include "geometry/object.h"
#include "support/frameStatisticsEqual.h"
#include "support/quietBuild.h"
#include "tests/packet/quietScene.h"
#include "tracer/rayTracer.h"

namespace {

// Every colour as it arrives, with its place, and each pixel's counts when
// the sink asks for them.
class CCollectingSink : public CPixelSink {
public:
    struct CPixel {
        int column, row;
        CColour colour;
    };
    struct CCounts {
        int column, row;
        long long leafsVisited, intersectionTests;
        bool operator==(const CCounts& o) const
        {
            return column == o.column && row == o.row && leafsVisited == o.leafsVisited &&
                   intersectionTests == o.intersectionTests;
        }
    };
    explicit CCollectingSink(bool wantsCounts) : counting(wantsCounts) {}
    std::vector<CPixel> pixels;
    std::vector<CCounts> counts;
    std::vector<int> rowsBegun, rowsEnded;

    void beginRow(int row) override { rowsBegun.push_back(row); }
    void pixel(int column, int row, const CColour& colour) override { pixels.push_back({column, row, colour}); }
    void endRow(int row) override { rowsEnded.push_back(row); }
    bool wantsPixelCounts() const override { return counting; }
    void pixelCounts(int column, int row, long long leafsVisited, long long intersectionTests) override
    {
        counts.push_back({column, row, leafsVisited, intersectionTests});
    }

private:
    bool counting;
};

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct CTraced {
    explicit CTraced(CPixelCounting counting) : sink(counting == CPixelCounting::on) {}
    CCollectingSink sink;
    CFrameStatistics statistics;
};

CTraced traceReference(CRayTracer* tracer, const CFrame& frame, int firstRow, int endRow,
                       CPixelCounting counting = CPixelCounting::off)
{
    CTraced traced(counting);
    resetFrameStatistics();
    camera.traceRows(frame, tracer, firstRow, endRow, traced.sink);
    traced.statistics = frameStatistics();
    return traced;
}

CTraced tracePackets(const CPacketScene& scene, const CPacketKernel& kernel, const CFrame& frame, int firstRow,
                     int endRow, CPixelCounting counting = CPixelCounting::off)
{
    CTraced traced(counting);
    resetFrameStatistics();
    tracePacketRows(scene, kernel, camera, frame, firstRow, endRow, traced.sink);
    traced.statistics = frameStatistics();
    return traced;
}

// Every pixel's three channels bit for bit, in the same order.
void expectSamePixels(const CTraced& traced, const CTraced& reference)
{
    ASSERT_EQ(traced.sink.pixels.size(), reference.sink.pixels.size());
    int different = 0;
    for (std::size_t p = 0; p < reference.sink.pixels.size(); ++p) {
        const auto& a = traced.sink.pixels[p];
        const auto& b = reference.sink.pixels[p];
        const bool same = a.column == b.column && a.row == b.row && sameBits(a.colour.r, b.colour.r) &&
                          sameBits(a.colour.g, b.colour.g) && sameBits(a.colour.b, b.colour.b);
        if (!same && ++different <= 3)
            ADD_FAILURE() << "pixel (" << b.column << ", " << b.row << "): " << a.colour.r << " " << a.colour.g << " "
                          << a.colour.b << " instead of " << b.colour.r << " " << b.colour.g << " " << b.colour.b;
    }
    EXPECT_EQ(different, 0);
}

// Every pixel's three channels bit for bit, in the same order, the four
// counts and those of each kind of ray, and each pixel's counts when they
// were asked for.
void expectIdentical(const CTraced& packets, const CTraced& reference)
{
    ASSERT_EQ(packets.sink.counts.size(), reference.sink.counts.size());
    int differentCounts = 0;
    for (std::size_t p = 0; p < reference.sink.counts.size(); ++p) {
        const auto& a = packets.sink.counts[p];
        const auto& b = reference.sink.counts[p];
        if (!(a == b) && ++differentCounts <= 3)
            ADD_FAILURE() << "counts of pixel (" << b.column << ", " << b.row << "): " << a.leafsVisited << " "
                          << a.intersectionTests << " instead of " << b.leafsVisited << " " << b.intersectionTests;
    }
    EXPECT_EQ(differentCounts, 0);
    EXPECT_EQ(packets.statistics.shadeRays, reference.statistics.shadeRays);
    EXPECT_EQ(packets.statistics.shadowTestRays, reference.statistics.shadowTestRays);
    EXPECT_EQ(packets.statistics.intersectionTests, reference.statistics.intersectionTests);
    EXPECT_EQ(packets.statistics.leafsVisited, reference.statistics.leafsVisited);
    for (int k = 0; k < rayKindCount; ++k)
        EXPECT_EQ(packets.statistics.kinds[std::size_t(k)], reference.statistics.kinds[std::size_t(k)])
            << rayKindName(CRayKind(k)) << " rays";
    EXPECT_EQ(packets.sink.rowsBegun, reference.sink.rowsBegun);
    EXPECT_EQ(packets.sink.rowsEnded, reference.sink.rowsEnded);
    expectSamePixels(packets, reference);
}

// The counts of the three kinds of ray make the frame's totals: a camera ray
// per pixel, the shading calls' other rays reflected, and no test counted twice.
void expectKindsMakeTheTotals(const CFrameStatistics& s, long long pixels)
{
    const CRayKindCounts& cameraRays = s.kind(CRayKind::camera);
    EXPECT_EQ(cameraRays.rays, pixels);
    EXPECT_EQ(cameraRays.rays + s.kind(CRayKind::reflected).rays, s.shadeRays);
    EXPECT_EQ(s.kind(CRayKind::shadow).rays, s.shadowTestRays);
    long long leafs = 0, tests = 0;
    for (const CRayKindCounts& k : s.kinds) {
        leafs += k.leafsVisited;
        tests += k.intersectionTests;
        EXPECT_LE(k.raysThroughBox, k.rays);
        EXPECT_LE(k.raysThroughBox, k.leafsVisited);
        EXPECT_LE(k.hitTests, k.intersectionTests);
    }
    EXPECT_EQ(leafs, s.leafsVisited);
    EXPECT_EQ(tests, s.intersectionTests);
}

struct CFrameCase {
    int fence, leaf, depth, width, height;
    bool heavy;  // skipped by the sanitizer build
    CSceneCase scene;
};

std::ostream& operator<<(std::ostream& out, const CFrameCase& c)
{
    return out << c.scene << " " << c.fence << " leaf " << c.leaf << " depth " << c.depth << " at " << c.width << "x"
               << c.height;
}

class PacketFrameTest : public testing::TestWithParam<CFrameCase> {};

bool sanitizerBuild()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

TEST_P(PacketFrameTest, EveryKernelTracesTheReferenceFrame)
{
    const CFrameCase& c = GetParam();
    if (c.heavy && sanitizerBuild())
        GTEST_SKIP() << "frame too large for the sanitizer build; the normal builds compare it";
    const std::unique_ptr<CTracedScene> scene = quietScene(c.scene, c.fence, c.leaf, c.depth);
    const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, camera.eye);
    ASSERT_TRUE(packets);
    const CFrame frame = makeFrame(camera.fov, c.width, c.height);
    const CTraced reference = traceReference(scene->tracer, frame, 0, frame.rows, CPixelCounting::on);
    EXPECT_GT(reference.statistics.leafsVisited, 0);
    EXPECT_EQ(reference.sink.counts.size(), reference.sink.pixels.size());
    expectKindsMakeTheTotals(reference.statistics, (long long)c.width * c.height);
    for (const CPacketKernel* kernel : availablePacketKernels()) {
        SCOPED_TRACE(kernel->name);
        expectIdentical(tracePackets(*packets, *kernel, frame, 0, frame.rows, CPixelCounting::on), reference);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PacketFrameTest,
    testing::Values(
        // The program's defaults at the window's size, and tiny images.
        CFrameCase{500, 5, 20, 300, 200, false, {}}, CFrameCase{500, 5, 20, 1, 1, false, {}},
        CFrameCase{500, 5, 20, 1, 7, false, {}}, CFrameCase{500, 5, 20, 13, 1, false, {}},
        // Odd sizes, so the last packet of a row is partly filled.
        CFrameCase{500, 5, 20, 37, 23, false, {}}, CFrameCase{30, 3, 8, 101, 67, false, {}},
        // One packet short of a lane, and a row one lane past one and two packets.
        CFrameCase{500, 5, 20, 7, 4, false, {}}, CFrameCase{500, 5, 20, 9, 5, false, {}},
        CFrameCase{500, 5, 20, 17, 3, false, {}},
        // Tiny and huge fences; one leaf; leaf sizes from -1 (split while depth lasts) to 20.
        CFrameCase{1, 5, 20, 64, 48, false, {}}, CFrameCase{2, 0, 16, 64, 48, false, {}},
        CFrameCase{500, 5, 0, 40, 30, false, {}}, CFrameCase{500, -1, 12, 80, 60, false, {}},
        CFrameCase{500, 0, 20, 80, 60, false, {}}, CFrameCase{500, 1, 20, 80, 60, false, {}},
        CFrameCase{500, 2, 30, 80, 60, false, {}}, CFrameCase{500, 20, 20, 80, 60, false, {}},
        CFrameCase{500, 10, 40, 80, 60, false, {}}, CFrameCase{100000, 5, 20, 120, 80, true, {}},
        CFrameCase{100000, 5, 40, 60, 40, true, {}}, CFrameCase{20, -1, 20, 64, 48, true, {}},
        // Full sizes.
        CFrameCase{500, 5, 20, 1920, 1080, true, {}}, CFrameCase{500, 1, 20, 641, 479, true, {}},
        // Every scene under both rules: the textbook's costs and the cheaper
        // tests of its newer edition, no empty bonus, leaf sizes and depths
        // the heuristic alone stops.
        CFrameCase{500, 5, 20, 120, 80, false, {CSceneKind::fence, sahRule()}},
        CFrameCase{500, 1, 30, 80, 60, false, {CSceneKind::fence, sahRule(1, 5, 0.5)}},
        CFrameCase{20, -1, 40, 64, 48, false, {CSceneKind::fence, sahRule()}},
        CFrameCase{500, 5, 20, 120, 80, false, {CSceneKind::scatter, {}}},
        CFrameCase{500, 5, 20, 120, 80, false, {CSceneKind::scatter, sahRule()}},
        CFrameCase{2000, 2, 22, 90, 60, false, {CSceneKind::scatter, sahRule(1, 5, 0.5)}},
        CFrameCase{300, 0, 12, 77, 51, false, {CSceneKind::scatter, sahRule(2, 1, 0)}},
        CFrameCase{500, 5, 20, 120, 80, false, {CSceneKind::clusters, {}}},
        CFrameCase{500, 5, 20, 120, 80, false, {CSceneKind::clusters, sahRule()}},
        CFrameCase{2000, 1, 30, 90, 60, false, {CSceneKind::clusters, sahRule(1, 5, 0.5)}},
        CFrameCase{3, -1, 16, 64, 48, false, {CSceneKind::clusters, sahRule()}},
        CFrameCase{100000, 5, 37, 160, 90, true, {CSceneKind::clusters, sahRule()}},
        CFrameCase{100000, 5, 37, 160, 90, true, {CSceneKind::scatter, sahRule()}},
        CFrameCase{500, 5, 20, 640, 360, true, {CSceneKind::scatter, sahRule(1, 5, 0.5)}}));

// A band of rows gives the rows of the whole frame, whether it starts on an
// even or an odd row and holds an even or an odd number of them (rows are
// traced two at a time where they can be, and a row left over alone).
// The image does not depend on the tree: under the surface area heuristic,
// whose leaves list an object only on its own side of a plane that is its
// face, every pixel is the midpoint tree's, for each scene and size, at the
// heuristic's own settings (leaf 1, the automatic depth) and the midpoint
// rule's, with and without the empty bonus. The packet kernels trace the
// heuristic's frame as the reference does.
struct CRuleImageCase {
    CSceneKind kind;
    int count;
};

std::ostream& operator<<(std::ostream& out, const CRuleImageCase& c)
{
    return out << sceneKindName(c.kind) << " " << c.count;
}

class SplitRuleImageTest : public testing::TestWithParam<CRuleImageCase> {};

TEST_P(SplitRuleImageTest, TheHeuristicsImageIsTheMidpointTreesImage)
{
    const CRuleImageCase& c = GetParam();
    const CFrame frame = makeFrame(camera.fov, 96, 64);
    const std::unique_ptr<CTracedScene> midpoint = quietScene({c.kind, CSplitRule()}, c.count, 5, 20);
    const CTraced expected = traceReference(midpoint->tracer, frame, 0, frame.rows);
    const int automaticDepth = automaticTreeDepth(c.count + 1LL);
    const struct {
        int leaf, depth;
        CSplitRule rule;
    } settings[] = {
        {1, automaticDepth, sahRule()},
        {5, 20, sahRule()},
        {1, automaticDepth, sahRule(1, 80, 0)},
        {1, automaticDepth, sahRule(1, 80, 0.9)},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(testing::Message() << "leaf " << setting.leaf << " depth " << setting.depth << " empty bonus "
                                        << setting.rule.costs.emptyBonus);
        const std::unique_ptr<CTracedScene> sah = quietScene({c.kind, setting.rule}, c.count, setting.leaf,
                                                             setting.depth);
        const CTraced traced = traceReference(sah->tracer, frame, 0, frame.rows, CPixelCounting::on);
        expectSamePixels(traced, expected);
        const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*sah->tracer, camera.eye);
        ASSERT_TRUE(packets);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(kernel->name);
            expectIdentical(tracePackets(*packets, *kernel, frame, 0, frame.rows, CPixelCounting::on), traced);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SplitRuleImageTest,
                         testing::Values(CRuleImageCase{CSceneKind::fence, 500}, CRuleImageCase{CSceneKind::fence, 5000},
                                         CRuleImageCase{CSceneKind::scatter, 500},
                                         CRuleImageCase{CSceneKind::scatter, 5000},
                                         CRuleImageCase{CSceneKind::clusters, 500},
                                         CRuleImageCase{CSceneKind::clusters, 5000}));

TEST(PacketRowsTest, BandOfRowsIsTheReferenceBand)
{
    const std::unique_ptr<CFenceScene> scene = quietFence(50, 3, 20);
    const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, camera.eye);
    ASSERT_TRUE(packets);
    const CFrame frame = makeFrame(camera.fov, 90, 60);
    const struct {
        int firstRow, endRow;
    } bands[] = {{17, 41}, {5, 5}, {17, 42}, {16, 41}, {6, 7}, {59, 60}, {0, 60}};
    for (const auto& band : bands)
        for (const CPixelCounting counting : {CPixelCounting::off, CPixelCounting::on}) {
            SCOPED_TRACE(testing::Message() << "rows " << band.firstRow << " to " << band.endRow << ", counts "
                                            << (counting == CPixelCounting::on ? "on" : "off"));
            const CTraced reference = traceReference(scene->tracer, frame, band.firstRow, band.endRow, counting);
            for (const CPacketKernel* kernel : availablePacketKernels()) {
                SCOPED_TRACE(kernel->name);
                expectIdentical(tracePackets(*packets, *kernel, frame, band.firstRow, band.endRow, counting),
                                reference);
            }
        }
}

// Mirrors: reflected rays are shaded to the depth limit in packets as well,
// in every scene.
TEST(PacketRowsTest, ReflectiveSceneIsTheReferenceFrame)
{
    for (const CSceneCase& sceneCase : {CSceneCase{CSceneKind::fence, {}}, CSceneCase{CSceneKind::scatter, sahRule()},
                                        CSceneCase{CSceneKind::clusters, sahRule(1, 5, 0.5)}}) {
        SCOPED_TRACE(testing::Message() << sceneCase);
        const std::unique_ptr<CTracedScene> scene = quietScene(sceneCase, 40, 4, 20);
        int k = 0;
        for (CObject* object = scene->head; object != nullptr; object = object->next, ++k)
            object->material.reflectivity = k % 3 == 0 ? 0.0f : 0.25f * float(k % 3) + 0.3f;
        const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, camera.eye);
        ASSERT_TRUE(packets);
        const CFrame frame = makeFrame(camera.fov, 120, 80);
        const CTraced reference = traceReference(scene->tracer, frame, 0, frame.rows, CPixelCounting::on);
        EXPECT_GT(reference.statistics.shadeRays, 120 * 80) << "some rays should be reflected";
        expectKindsMakeTheTotals(reference.statistics, 120 * 80);
        EXPECT_GT(reference.statistics.kind(CRayKind::reflected).hitTests, 0);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(kernel->name);
            expectIdentical(tracePackets(*packets, *kernel, frame, 0, frame.rows, CPixelCounting::on), reference);
        }
    }
}

// Neighbouring squares of other materials in one packet, shininess from 0 to
// large and fractional, mirrors, and lights on every side: far off, low beside
// the squares, under the floor, at the eye, so that kd and hn clamp at 0 and
// lanes of one packet are lit and shadowed apart.
TEST(PacketRowsTest, MixedMaterialsAndLightsAreTheReferenceFrame)
{
    const CMaterial materials[] = {
        CMaterial(CColour(0.1f, 0.2f, 0.3f), CColour(0.7f, 0.5f, 0.3f), CColour(0.9f, 0.8f, 0.7f), 0.0f),
        CMaterial(CColour(0.3f, 0.1f, 0.2f), CColour(0.2f, 0.9f, 0.4f), CColour(0.3f, 0.3f, 0.3f), 1.0f),
        CMaterial(CColour(0.05f, 0.4f, 0.1f), CColour(0.6f, 0.6f, 0.9f), CColour(1.0f, 0.5f, 0.25f), 0.5f),
        CMaterial(CColour(0.2f, 0.2f, 0.2f), CColour(0.3f, 0.4f, 0.5f), CColour(0.7f, 0.9f, 1.0f), 50.0f),
        CMaterial(CColour(0.0f, 0.3f, 0.6f), CColour(0.9f, 0.1f, 0.2f), CColour(0.6f, 0.6f, 0.6f), 200.25f),
    };
    const float reflectivity[] = {0.0f, 0.0f, 0.4f, 0.0f, 0.7f};
    const CLight far(CVec3df(1000000.0f, 1000000.0f, 0.0f), CColour(0.3f, 0.3f, 0.3f), CColour(1.0f, 1.0f, 1.0f),
                     CColour(1.0f, 1.0f, 1.0f));
    const CLight side(CVec3df(-30.0f, 0.5f, -20.0f), CColour(0.1f, 0.05f, 0.2f), CColour(0.6f, 0.3f, 0.2f),
                      CColour(0.5f, 0.7f, 0.2f));
    const CLight below(CVec3df(3.0f, -20.0f, -40.0f), CColour(0.2f, 0.1f, 0.0f), CColour(0.4f, 0.8f, 0.3f),
                       CColour(0.9f, 0.2f, 0.6f));
    const CLight atEye(camera.eye, CColour(0.0f, 0.1f, 0.1f), CColour(0.5f, 0.5f, 0.5f), CColour(0.25f, 0.5f, 1.0f));
    const std::vector<std::vector<CLight>> lightSets = {{side}, {far, side, below, atEye}, {below, atEye}};
    for (const CSceneCase& sceneCase : {CSceneCase{CSceneKind::fence, {}}, CSceneCase{CSceneKind::scatter, sahRule()},
                                        CSceneCase{CSceneKind::clusters, {}}}) {
        const std::unique_ptr<CTracedScene> scene = quietScene(sceneCase, 60, 4, 20);
        int k = 0;
        for (CObject* object = scene->head; object != nullptr; object = object->next, ++k) {
            const int m = (k * 7 + k / 3) % 5;
            object->material = materials[m];
            object->material.reflectivity = reflectivity[m];
        }
        for (std::size_t set = 0; set < lightSets.size(); ++set) {
            SCOPED_TRACE(testing::Message() << sceneCase << ", lights " << set);
            std::vector<CLight> lights = lightSets[set];
            scene->tracer->numLights = int(lights.size());
            scene->tracer->lights = lights.data();
            const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, camera.eye);
            ASSERT_TRUE(packets);
            const CFrame frame = makeFrame(camera.fov, 96, 64);
            const CTraced reference = traceReference(scene->tracer, frame, 0, frame.rows, CPixelCounting::on);
            for (const CPacketKernel* kernel : availablePacketKernels()) {
                SCOPED_TRACE(kernel->name);
                expectIdentical(tracePackets(*packets, *kernel, frame, 0, frame.rows, CPixelCounting::on), reference);
            }
        }
    }
}

// The shader's power of 0 is 1 without the library's call: the library must
// say so too, for every base.
TEST(PacketRowsTest, TheLibrarysPowerOfZeroIsOne)
{
    const float bases[] = {0.0f, -0.0f, 1.0f, 0.5f, 1e-40f, 3.0e38f, -2.0f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (const float base : bases)
        for (const float zero : {0.0f, -0.0f})
            EXPECT_TRUE(sameBits(std::pow(base, zero), 1.0f)) << base << " to the power " << zero;
}

// A light in the floor's plane, beyond its edge: L.N is a rounding error
// either side of 0, so kd clamps in about half the lanes, and with no ambient
// and no specular term the clamp alone decides the colour's bits.
TEST(PacketRowsTest, LightInTheFloorsPlaneIsTheReferenceFrame)
{
    const std::unique_ptr<CTracedScene> scene = quietScene({}, 20, 4, 20);
    for (CObject* object = scene->head; object != nullptr; object = object->next)
        object->material = CMaterial(CColour(), CColour(0.5f, 0.75f, 1.0f), CColour(), 1.0f);
    CLight light(CVec3df(30.0f, 0.0f, -20.0f), CColour(), CColour(1.0f, 1.0f, 1.0f), CColour());
    scene->tracer->numLights = 1;
    scene->tracer->lights = &light;
    const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, camera.eye);
    ASSERT_TRUE(packets);
    const CFrame frame = makeFrame(camera.fov, 96, 64);
    const CTraced reference = traceReference(scene->tracer, frame, 0, frame.rows);
    for (const CPacketKernel* kernel : availablePacketKernels()) {
        SCOPED_TRACE(kernel->name);
        expectIdentical(tracePackets(*packets, *kernel, frame, 0, frame.rows), reference);
    }
}

// The band renderer: image, counts and per-pixel counts of the reference
// renderer, for any thread count and any band: odd and even first rows and
// row counts, a single row, and more threads than rows.
TEST(PacketRendererTest, BandsAndThreadsGiveTheReferenceRendering)
{
    const std::unique_ptr<CFenceScene> scene = quietFence(60, 3, 20);
    const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, camera.eye);
    ASSERT_TRUE(packets);
    const CBand bands[] = {CBand::wholeFrame(77, 45), CBand{77, 45, 10, 31}, CBand{77, 45, 7, 30}, CBand{77, 45, 44, 45},
                           CBand{77, 45, 20, 20},     CBand{77, 45, -5, 500}};
    for (const CBand& band : bands) {
        const CRendering reference = renderBand(camera, scene->tracer, band, 1, CPixelCounting::on);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            for (const int threads : {1, 2, 5, 16}) {
                SCOPED_TRACE(testing::Message() << kernel->name << ", rows " << band.firstRow << " to " << band.endRow
                                                << ", " << threads << " threads");
                const CRendering packetRendering =
                    renderBandInPackets(camera, *packets, *kernel, band, threads, CPixelCounting::on);
                EXPECT_EQ(packetRendering.band.firstRow, reference.band.firstRow);
                EXPECT_EQ(packetRendering.band.endRow, reference.band.endRow);
                EXPECT_EQ(packetRendering.image.rgb, reference.image.rgb);
                EXPECT_EQ(packetRendering.counts.leafsVisited, reference.counts.leafsVisited);
                EXPECT_EQ(packetRendering.counts.intersectionTests, reference.counts.intersectionTests);
                EXPECT_EQ(packetRendering.statistics.shadeRays, reference.statistics.shadeRays);
                EXPECT_EQ(packetRendering.statistics.shadowTestRays, reference.statistics.shadowTestRays);
                EXPECT_EQ(packetRendering.statistics.intersectionTests, reference.statistics.intersectionTests);
                EXPECT_EQ(packetRendering.statistics.leafsVisited, reference.statistics.leafsVisited);
                // Without counts the pixels reach the sink a packet at a time.
                EXPECT_EQ(renderBandInPackets(camera, *packets, *kernel, band, threads).image.rgb,
                          reference.image.rgb);
            }
        }
    }
    // Counting off keeps no counts, as the reference does.
    EXPECT_TRUE(renderBandInPackets(camera, *packets, bestPacketKernel(), CBand::wholeFrame(8, 8), 2).counts.empty());
}

TEST(PacketKernelTest, ScalarAndBaselineKernelsAreAlwaysThere)
{
    const std::vector<const CPacketKernel*>& kernels = availablePacketKernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(kernels.front()->width, 1);
#if defined(__x86_64__)
    ASSERT_NE(packetKernelOfWidth(4), nullptr);
    EXPECT_STREQ(packetKernelOfWidth(4)->name, "sse2");
    EXPECT_EQ(packetKernelOfWidth(8) != nullptr, __builtin_cpu_supports("avx2") != 0);
#endif
    EXPECT_EQ(&bestPacketKernel(), kernels.back());
    EXPECT_EQ(packetKernelOfWidth(3), nullptr);
}

}  // namespace
