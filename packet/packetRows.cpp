#include "packet/packetRows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "bsp/bspLeaf.h"
#include "geometry/object.h"
#include "packet/packetStack.h"
#include "tracer/rayTracer.h"
#include "tracer/shading.h"

namespace {

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

const float background[3] = {shadeBackground.r, shadeBackground.g, shadeBackground.b};

// Lane k at place k, for a packet whose every lane hit.
constexpr int everyLane[] = {0, 1, 2, 3, 4, 5, 6, 7};
static_assert(sizeof everyLane == sizeof(int) * maxPacketWidth, "a place for every lane");

// A packet's colours, channel by channel: r, g, b.
struct CLaneColours {
    float channel[3][maxPacketWidth];
};

// What each ray of a packet cost, to be added to its pixel.
struct CLaneCounts {
    long long leafsVisited[maxPacketWidth];
    long long intersectionTests[maxPacketWidth];
};

// The packet's lanes [0, count) that hit a square, with their materials.
struct CHitLanes : CShadeLanes {
    std::int32_t place[maxPacketWidth];  // of a hit lane's material in the scene's table
    int count;
    int lane[maxPacketWidth];  // the packet lane of hit k
};

// Room for a thread's walk paths, one for each kind of ray that has one, grown
// to the deepest tree it has traced.
std::int32_t* threadPathRoom(int depth)
{
    thread_local std::vector<std::int32_t> room;
    if (room.size() < 2 * (std::size_t(depth) + 1))
        room.resize(2 * (std::size_t(depth) + 1));
    return room.data();
}

class CPacketShader {
public:
    CPacketShader(const CPacketScene& packetScene, const CPacketKernel& packetKernel)
        : scene(packetScene), view(packetScene.view()), kernel(packetKernel),
          stack(threadPacketStack(view)), eyePath{threadPathRoom(view.depth), view.depth, 0, {}, {}},
          shadowPath{threadPathRoom(view.depth) + view.depth + 1, view.depth, 0, {}, {}}
    {
    }

    // CRayTracer::shade for each ray of the packet; adds each ray's leaf visits
    // and tests, with those of the rays it spawns, to its lane of counts
    // (unless counts is null).
    void shade(const CRayPacket& rays, int depth, CLaneColours& colours, CLaneCounts* counts)
    {
        NumShadeRays += rays.count;
        CPacketHits hits;
        trace(rays, depth == 0 ? CRayKind::camera : CRayKind::reflected, hits, nullptr, counts);
        CHitLanes hit;
        gatherHits(rays, hits, hit);
        if (hit.count == 0) {
            for (int c = 0; c < 3; ++c)
                for (float& channel : colours.channel[c])
                    channel = background[c];
            return;
        }
        kernel.hitPoints(rays, surfaceOffset, background, hit);
        for (const CShadeLight& light : scene.lights)
            addLight(light, rays, hit, counts);
        std::memcpy(colours.channel, hit.colour, sizeof colours.channel);
        if (depth < maxReflectionDepth)
            addReflections(rays, hit, depth, colours, counts);
    }

    // Adds what the shader's packets cost, by kind of ray, to the thread's
    // counters (once for all of them: nothing reads those in between).
    void addCounts() const
    {
        CTraversalCounts total{0, 0, 0};
        for (int k = 0; k < rayKindCount; ++k) {
            addRayKindCounts(CRayKind(k), kinds[k]);
            total.leafsVisited += kinds[k].leafsVisited;
            total.intersectionTests += kinds[k].intersectionTests;
            total.hitTests += kinds[k].hitTests;
        }
        addTraversalCounts(total);
    }

private:
    // The lanes that hit, their t, normals and materials.
    void gatherHits(const CRayPacket& rays, const CPacketHits& hits, CHitLanes& hit) const
    {
        const std::int32_t shared =
            kernel.gatherHits(hits, rays.count, scene.normals.data(), scene.materialOf.data(), hit, hit.place);
        if (hit.hitBits == (1 << rays.count) - 1) {
            // Every lane hit, as in most packets: hit k is lane k.
            hit.count = rays.count;
            std::memcpy(hit.lane, everyLane, sizeof hit.lane);
        } else {
            hit.count = 0;
            for (int b = hit.hitBits; b != 0; b &= b - 1)
                hit.lane[hit.count++] = __builtin_ctz(unsigned(b));
        }
        hit.material = shared >= 0 ? &scene.materials[std::size_t(shared)] : nullptr;
        if (hit.count == 0 || shared >= 0)
            return;
        for (int k = 0; k < hit.count; ++k) {
            const int i = hit.lane[k];
            const CShadeMaterial& m = materialOf(hit, i);
            for (int c = 0; c < 3; ++c) {
                hit.ambient[c][i] = m.ambient[c];
                hit.diffuse[c][i] = m.diffuse[c];
                hit.specular[c][i] = m.specular[c];
            }
            hit.shininess[i] = m.shininess;
        }
    }

    const CShadeMaterial& materialOf(const CHitLanes& hit, int lane) const
    {
        return scene.materials[std::size_t(hit.place[lane])];
    }

    // One light's ambient term for every hit lane, and its diffuse and
    // specular terms where the shadow ray reaches it.
    void addLight(const CShadeLight& light, const CRayPacket& rays, CHitLanes& hit, CLaneCounts* counts)
    {
        CRayPacket towards;
        if (!kernel.towardsLight(hit, light, towards))
            normaliseZeroLength();
        // The shadow rays of the hits, in their order, as one packet.
        CRayPacket shadowRays;
        const bool allHit = hit.count == rays.count;
        if (!allHit) {
            for (int k = 0; k < hit.count; ++k) {
                const int i = hit.lane[k];
                shadowRays.ox[k] = towards.ox[i];
                shadowRays.oy[k] = towards.oy[i];
                shadowRays.oz[k] = towards.oz[i];
                shadowRays.dx[k] = towards.dx[i];
                shadowRays.dy[k] = towards.dy[i];
                shadowRays.dz[k] = towards.dz[i];
            }
        }
        CRayPacket& shadow = allHit ? towards : shadowRays;
        shadow.count = hit.count;
        shadow.fromEye = false;
        shadow.anyHit = true;
        numShadowTestRays += hit.count;
        CPacketHits shadowHits;
        trace(shadow, CRayKind::shadow, shadowHits, hit.lane, counts);

        // The shadow rays that reached the light, then their hits' lanes.
        int reached = 0;
        for (int k = 0; k < hit.count; ++k)
            reached |= int(shadowHits.object[k] < 0) << k;
        int litBits = reached;
        if (!allHit) {
            litBits = 0;
            for (int b = reached; b != 0; b &= b - 1)
                litBits |= 1 << hit.lane[__builtin_ctz(unsigned(b))];
        }
        if (!kernel.addLight(rays, towards, light, litBits, hit))
            normaliseZeroLength();
    }

    // The reflected rays of the mirroring hit lanes, shaded one level deeper,
    // their colours weighted and their counts added to their lanes.
    void addReflections(const CRayPacket& rays, const CHitLanes& hit, int depth, CLaneColours& colours,
                        CLaneCounts* counts)
    {
        if (hit.material != nullptr && !(hit.material->reflectivity > 0.0f))
            return;
        CRayPacket reflected;
        reflected.count = 0;
        reflected.fromEye = false;
        reflected.anyHit = false;
        int reflectedLanes[maxPacketWidth];
        for (int k = 0; k < hit.count; ++k) {
            const int i = hit.lane[k];
            if (!(materialOf(hit, i).reflectivity > 0.0f))
                continue;
            const float N[3] = {hit.N[0][i], hit.N[1][i], hit.N[2][i]};
            const float d[3] = {rays.dx[i], rays.dy[i], rays.dz[i]};
            const float twice = 2.0f * dot(d, N);
            const int r = reflected.count++;
            reflectedLanes[r] = i;
            reflected.ox[r] = hit.O[0][i];
            reflected.oy[r] = hit.O[1][i];
            reflected.oz[r] = hit.O[2][i];
            reflected.dx[r] = d[0] - N[0] * twice;
            reflected.dy[r] = d[1] - N[1] * twice;
            reflected.dz[r] = d[2] - N[2] * twice;
        }
        if (reflected.count == 0)
            return;
        CLaneColours seen;
        CLaneCounts reflectedCounts{};
        shade(reflected, depth + 1, seen, counts != nullptr ? &reflectedCounts : nullptr);
        for (int r = 0; r < reflected.count; ++r) {
            const int i = reflectedLanes[r];
            const float reflectivity = materialOf(hit, i).reflectivity;
            for (int c = 0; c < 3; ++c)
                colours.channel[c][i] += reflectivity * seen.channel[c][r];
            if (counts != nullptr) {
                counts->leafsVisited[i] += reflectedCounts.leafsVisited[r];
                counts->intersectionTests[i] += reflectedCounts.intersectionTests[r];
            }
        }
    }

    // Traces the packet, rays of one kind, and adds its counts to its kind's
    // and to the lanes of counts, if any (lane k to lanes[k], or to lane k
    // itself).
    void trace(const CRayPacket& rays, CRayKind kind, CPacketHits& hits, const int* lanes, CLaneCounts* counts)
    {
        CWalkPath* const path =
            kind == CRayKind::camera ? &eyePath : kind == CRayKind::shadow ? &shadowPath : nullptr;
        kernel.trace(view, rays, hits, stack, path);
        if (counts != nullptr)
            for (int k = 0; k < rays.count; ++k) {
                const int lane = lanes != nullptr ? lanes[k] : k;
                counts->leafsVisited[lane] += hits.leafsVisited[k];
                counts->intersectionTests[lane] += hits.intersectionTests[k];
            }
        // The walk has just stored each total alone: read one by one, they
        // come straight from those stores, where a load of two at once (as
        // the compiler would pair them) waits until both have reached the cache.
        const volatile CPacketCounts& total = hits.total;
        CRayKindCounts& packets = kinds[int(kind)];
        packets.rays += rays.count;
        packets.raysThroughBox += total.raysThroughBox;
        packets.leafsVisited += total.leafsVisited;
        packets.intersectionTests += total.intersectionTests;
        packets.hitTests += total.hitTests;
    }

    const CPacketScene& scene;
    const CPacketSceneView view;
    const CPacketKernel& kernel;
    void* const stack;  // the thread's
    // The camera packets' and the shadow packets' paths, each handed from one
    // packet to the next of its kind: shading a packet moves them on.
    CWalkPath eyePath, shadowPath;
    CRayKindTable kinds;  // of the packets traced so far
};

// Two rows' colours, channel by channel, and, when the sink wants them, their
// pixels' counts, gathered from the tiles that cover both before the rows go
// to the sink. One per thread, grown to the widest frame it has traced, with
// room for a tile past a row's end.
struct CRowPair {
    std::vector<float> channel[2][3];
    std::vector<long long> leafsVisited[2], intersectionTests[2], nanoseconds[2];
};

CRowPair& threadRowPair(int columns, bool counting)
{
    thread_local CRowPair pair;
    const std::size_t size = std::size_t(columns) + maxPacketWidth;
    for (int r = 0; r < 2; ++r) {
        for (std::vector<float>& channel : pair.channel[r])
            if (channel.size() < size)
                channel.resize(size);
        if (counting && pair.leafsVisited[r].size() < size) {
            pair.leafsVisited[r].resize(size);
            pair.intersectionTests[r].resize(size);
            pair.nanoseconds[r].resize(size);
        }
    }
    return pair;
}

// The rows of the frame in packets: two rows at a time, tiles of half a
// packet's width by two rows, whose rays keep closer together through the
// tree; a row left over, and every row of a one-lane kernel, in packets of
// pixels side by side. Either way each pixel's ray, colour and counts are
// those of the reference loop, and the sink gets the rows one after the
// other, as the reference loop hands them over.
class CPacketRows {
public:
    CPacketRows(const CPacketScene& scene, const CPacketKernel& packetKernel, const CCamera& camera,
                const CFrame& rowsFrame, CPixelSink& rowSink)
        : shader(scene, packetKernel), kernel(packetKernel), frame(rowsFrame), sink(rowSink),
          width(packetKernel.width), counting(rowSink.wantsPixelCounts())
    {
        for (int a = 0; a < 3; ++a) {
            setup.eye[a] = camera.eye[a];
            setup.minusW[a] = -camera.w[a];
            setup.u[a] = camera.u[a];
            setup.v[a] = camera.v[a];
        }
        setup.invW = frame.invW;
        setup.A = frame.A;
    }

    void trace(int firstRow, int endRow)
    {
        int row = firstRow;
        if (width > 1)
            for (; row + 1 < endRow; row += 2) {
                if (width == 8)
                    traceTiles<4>(row);
                else if (width == 4)
                    traceTiles<2>(row);
                else
                    traceTiles<1>(row);
            }
        for (; row < endRow; ++row)
            traceRow(row);
        shader.addCounts();
    }

private:
    // width camera rays of the row from column first on.
    void cameraRays(int row, int first, CRayPacket& rays)
    {
        setup.ys = frame.rowY(row);
        rays.count = width;
        rays.fromEye = true;
        rays.anyHit = false;
        if (!kernel.cameraRays(setup, first, rays))
            normaliseZeroLength();
    }

    void traceRow(int row)
    {
        sink.beginRow(row);
        for (int first = 0; first < frame.cols; first += width) {
            CRayPacket rays;
            cameraRays(row, first, rays);
            rays.count = std::min(width, frame.cols - first);
            CLaneColours colours;
            CLaneCounts counts;
            long long nanoseconds[maxPacketWidth];
            shadeCounted(rays, colours, counts, nanoseconds);
            const float* const channels[3] = {colours.channel[0], colours.channel[1], colours.channel[2]};
            giveRow(row, first, rays.count, channels, counts.leafsVisited, counts.intersectionTests, nanoseconds);
        }
        sink.endRow(row);
    }

    // A packet's colours, and when the frame counts, its lanes' counts and
    // their shares of its time.
    void shadeCounted(const CRayPacket& rays, CLaneColours& colours, CLaneCounts& counts, long long* nanoseconds)
    {
        if (counting)
            counts = CLaneCounts{};
        const auto start = counting ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
        shader.shade(rays, 0, colours, counting ? &counts : nullptr);
        if (counting)
            shareTime(std::chrono::steady_clock::now() - start, rays.count, nanoseconds);
    }

    // A packet's time on the steady clock shared among its count lanes, the
    // nanoseconds left over one each to the first lanes, so that the lanes
    // add up to the packet.
    static void shareTime(std::chrono::steady_clock::duration took, int count, long long* nanoseconds)
    {
        const long long total = std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
        for (int k = 0; k < count; ++k)
            nanoseconds[k] = total / count + (k < total % count ? 1 : 0);
    }

    // count pixels of a row from column first on to the sink: their colours
    // channel by channel, and, when the sink wants them, each pixel's counts
    // and time.
    void giveRow(int row, int first, int count, const float* const channel[3], const long long* leafsVisited,
                 const long long* intersectionTests, const long long* nanoseconds)
    {
        if (!counting) {
            sink.pixelChannels(first, row, count, channel[0], channel[1], channel[2]);
            return;
        }
        for (int k = 0; k < count; ++k) {
            sink.pixel(first + k, row, CColour(channel[0][k], channel[1][k], channel[2][k]));
            sink.pixelCounts(first + k, row, leafsVisited[k], intersectionTests[k]);
            sink.pixelTime(first + k, row, nanoseconds[k]);
        }
    }

    // Rows upper and upper + 1 in tiles of tileWidth columns, the lanes of
    // the upper row first.
    template <int tileWidth>
    void traceTiles(int upper)
    {
        CRowPair& pair = threadRowPair(frame.cols, counting);
        setup.ys = frame.rowY(upper);
        const float nextYs = frame.rowY(upper + 1);
        // The camera rays of a few tiles at a time, made one after the other,
        // so that their square roots and divisions overlap.
        constexpr int tilesAtOnce = 4;
        CRayPacket tiles[tilesAtOnce];
        for (int left = 0; left < frame.cols; left += tileWidth) {
            const int t = (left / tileWidth) % tilesAtOnce;
            if (t == 0)
                for (int k = 0; k < tilesAtOnce; ++k) {
                    const int tileLeft = left + k * tileWidth;
                    // A tile at the row's end may be narrower, and one past
                    // it has rays that continue the rows, traced by none.
                    if (!kernel.cameraTile(setup, nextYs, tileLeft, std::clamp(frame.cols - tileLeft, 1, tileWidth),
                                           tiles[k]))
                        normaliseZeroLength();
                }
            // The lanes of a narrower tile past 2 n are left out of the packet.
            const int n = std::min(tileWidth, frame.cols - left);
            CRayPacket& tile = tiles[t];
            tile.count = 2 * n;
            tile.fromEye = true;
            tile.anyHit = false;
            CLaneColours colours;
            CLaneCounts counts;
            long long nanoseconds[maxPacketWidth];
            shadeCounted(tile, colours, counts, nanoseconds);
            const std::size_t column = std::size_t(left);
            for (int r = 0; r < 2; ++r) {
                for (int c = 0; c < 3; ++c)
                    std::memcpy(pair.channel[r][c].data() + column, colours.channel[c] + r * n,
                                sizeof(float) * tileWidth);
                if (counting)
                    for (int k = 0; k < n; ++k) {
                        pair.leafsVisited[r][column + std::size_t(k)] = counts.leafsVisited[r * n + k];
                        pair.intersectionTests[r][column + std::size_t(k)] = counts.intersectionTests[r * n + k];
                        pair.nanoseconds[r][column + std::size_t(k)] = nanoseconds[r * n + k];
                    }
            }
        }
        for (int r = 0; r < 2; ++r) {
            const int row = upper + r;
            sink.beginRow(row);
            const float* const channels[3] = {pair.channel[r][0].data(), pair.channel[r][1].data(),
                                              pair.channel[r][2].data()};
            giveRow(row, 0, frame.cols, channels, pair.leafsVisited[r].data(), pair.intersectionTests[r].data(),
                    pair.nanoseconds[r].data());
            sink.endRow(row);
        }
    }

    CPacketShader shader;  // its paths and counts change with every packet
    const CPacketKernel& kernel;
    const CFrame& frame;
    CPixelSink& sink;
    const int width;
    const bool counting;
    CCameraRowSetup setup;
};

}  // namespace

void tracePacketRows(const CPacketScene& scene, const CPacketKernel& kernel, const CCamera& camera,
                     const CFrame& frame, int firstRow, int endRow, CPixelSink& sink)
{
    CPacketRows(scene, kernel, camera, frame, sink).trace(firstRow, endRow);
}
