#include "packet/packetRows.h"

#include <cmath>

#include "app/displayMessage.h"
#include "bsp/bspLeaf.h"
#include "geometry/object.h"
#include "packet/packetStack.h"
#include "tracer/rayTracer.h"
#include "tracer/shading.h"

namespace {

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// What each ray of a packet cost, to be added to its pixel.
struct CLaneCounts {
    long long leafsVisited[maxPacketWidth];
    long long intersectionTests[maxPacketWidth];
};

// The lanes of a packet whose rays hit a square, with what shading them needs.
struct CHitLanes {
    int count = 0;
    int lane[maxPacketWidth];               // the packet lane of hit k
    float P[maxPacketWidth][3];             // hit point, by packet lane
    float O[maxPacketWidth][3];             // where secondary rays start, by packet lane
    const float* N[maxPacketWidth];         // the square's normal, by packet lane
    const CMaterial* material[maxPacketWidth];
};

class CPacketShader {
public:
    CPacketShader(const CPacketScene& packetScene, const CPacketKernel& packetKernel)
        : scene(packetScene), view(packetScene.view()), kernel(packetKernel),
          stack(threadPacketStack(view))
    {
    }

    // CRayTracer::shade for each ray of the packet; adds each ray's leaf visits
    // and tests, with those of the rays it spawns, to its lane of counts.
    void shade(const CRayPacket& rays, int depth, CColour* colours, CLaneCounts& counts) const
    {
        NumShadeRays += rays.count;
        CPacketHits hits;
        trace(rays, depth == 0 ? CRayKind::camera : CRayKind::reflected, hits, nullptr, counts);
        const CHitLanes hit = hitLanes(rays, hits, colours);
        if (hit.count == 0)
            return;
        for (int l = 0; l < scene.numLights; ++l)
            addLight(scene.lights[l], rays, hit, colours, counts);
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
    // The background for the lanes that missed, black to add to for the others.
    CHitLanes hitLanes(const CRayPacket& rays, const CPacketHits& hits, CColour* colours) const
    {
        CHitLanes hit;
        for (int i = 0; i < rays.count; ++i) {
            if (hits.object[i] < 0) {
                colours[i] = shadeBackground;
                continue;
            }
            colours[i] = CColour(0.0f, 0.0f, 0.0f);
            const std::size_t square = std::size_t(hits.object[i]);
            const float t = hits.t[i];
            const float* N = &scene.normals[3 * square];
            hit.N[i] = N;
            hit.material[i] = &scene.objects[square]->material;
            hit.P[i][0] = rays.ox[i] + rays.dx[i] * t;
            hit.P[i][1] = rays.oy[i] + rays.dy[i] * t;
            hit.P[i][2] = rays.oz[i] + rays.dz[i] * t;
            for (int c = 0; c < 3; ++c)
                hit.O[i][c] = hit.P[i][c] + N[c] * surfaceOffset;
            hit.lane[hit.count++] = i;
        }
        return hit;
    }

    // One light's ambient term for every hit lane, and its diffuse and
    // specular terms where the shadow ray reaches it.
    // The normalisations are the kernel's, all lanes at once.
    void addLight(const CLight& light, const CRayPacket& rays, const CHitLanes& hit, CColour* colours,
                  CLaneCounts& counts) const
    {
        // Towards the light, by hit k.
        CLaneVectors toLight, L;
        for (int k = 0; k < hit.count; ++k) {
            const int i = hit.lane[k];
            toLight.x[k] = light.position[0] - hit.P[i][0];
            toLight.y[k] = light.position[1] - hit.P[i][1];
            toLight.z[k] = light.position[2] - hit.P[i][2];
        }
        normalise(toLight, hit.count, L);
        CRayPacket shadowRays;
        shadowRays.count = hit.count;
        shadowRays.fromEye = false;
        shadowRays.anyHit = true;
        for (int k = 0; k < hit.count; ++k) {
            const int i = hit.lane[k];
            shadowRays.ox[k] = hit.O[i][0];
            shadowRays.oy[k] = hit.O[i][1];
            shadowRays.oz[k] = hit.O[i][2];
            shadowRays.dx[k] = L.x[k];
            shadowRays.dy[k] = L.y[k];
            shadowRays.dz[k] = L.z[k];
        }
        numShadowTestRays += hit.count;
        CPacketHits shadowHits;
        trace(shadowRays, CRayKind::shadow, shadowHits, hit.lane, counts);

        // The half vectors of the lit hits, by lit hit j.
        int lit[maxPacketWidth];
        int litCount = 0;
        CLaneVectors halfway, H;
        for (int k = 0; k < hit.count; ++k) {
            if (shadowHits.object[k] >= 0)
                continue;
            const int i = hit.lane[k];
            halfway.x[litCount] = L.x[k] - rays.dx[i];
            halfway.y[litCount] = L.y[k] - rays.dy[i];
            halfway.z[litCount] = L.z[k] - rays.dz[i];
            lit[litCount++] = k;
        }
        normalise(halfway, litCount, H);

        for (int k = 0, j = 0; k < hit.count; ++k) {
            const int i = hit.lane[k];
            const CMaterial& m = *hit.material[i];
            colours[i] += m.ambient * light.ambient;
            if (j == litCount || lit[j] != k)
                continue;
            const float* N = hit.N[i];
            const float Lk[3] = {L.x[k], L.y[k], L.z[k]};
            float kd = dot(Lk, N);
            if (kd < 0.0f)
                kd = 0.0f;
            const float Hj[3] = {H.x[j], H.y[j], H.z[j]};
            ++j;
            float hn = dot(Hj, N);
            if (hn < 0.0f)
                hn = 0.0f;
            colours[i] += (m.diffuse * light.diffuse) * kd;
            colours[i] += (m.specular * light.specular) * std::pow(hn, m.shininess);
        }
    }

    // The reflected rays of the mirroring hit lanes, shaded one level deeper,
    // their colours weighted and their counts added to their lanes.
    void addReflections(const CRayPacket& rays, const CHitLanes& hit, int depth, CColour* colours,
                        CLaneCounts& counts) const
    {
        CRayPacket reflected;
        reflected.count = 0;
        reflected.fromEye = false;
        reflected.anyHit = false;
        int reflectedLanes[maxPacketWidth];
        for (int k = 0; k < hit.count; ++k) {
            const int i = hit.lane[k];
            if (!(hit.material[i]->reflectivity > 0.0f))
                continue;
            const float* N = hit.N[i];
            const float d[3] = {rays.dx[i], rays.dy[i], rays.dz[i]};
            const float twice = 2.0f * dot(d, N);
            const int r = reflected.count++;
            reflectedLanes[r] = i;
            reflected.ox[r] = hit.O[i][0];
            reflected.oy[r] = hit.O[i][1];
            reflected.oz[r] = hit.O[i][2];
            reflected.dx[r] = d[0] - N[0] * twice;
            reflected.dy[r] = d[1] - N[1] * twice;
            reflected.dz[r] = d[2] - N[2] * twice;
        }
        if (reflected.count == 0)
            return;
        CColour seen[maxPacketWidth];
        CLaneCounts reflectedCounts{};
        shade(reflected, depth + 1, seen, reflectedCounts);
        for (int r = 0; r < reflected.count; ++r) {
            const int i = reflectedLanes[r];
            colours[i] += hit.material[i]->reflectivity * seen[r];
            counts.leafsVisited[i] += reflectedCounts.leafsVisited[r];
            counts.intersectionTests[i] += reflectedCounts.intersectionTests[r];
        }
    }

    // CVec3df::normalise of the first count vectors, with its message for a zero length.
    void normalise(const CLaneVectors& in, int count, CLaneVectors& out) const
    {
        if (!kernel.normalise(in, count, out))
            displayMessage(MSG_ERROR, "CVec3df::normalise. zero length");
    }

    // Traces the packet, rays of one kind, and adds its counts to the lanes of
    // counts (lane k to lanes[k], or to lane k itself) and to its kind's.
    void trace(const CRayPacket& rays, CRayKind kind, CPacketHits& hits, const int* lanes, CLaneCounts& counts) const
    {
        kernel.trace(view, rays, hits, stack);
        long long leafs = 0, tests = 0;
        for (int k = 0; k < rays.count; ++k) {
            const int lane = lanes != nullptr ? lanes[k] : k;
            leafs += hits.leafsVisited[k];
            tests += hits.intersectionTests[k];
            counts.leafsVisited[lane] += hits.leafsVisited[k];
            counts.intersectionTests[lane] += hits.intersectionTests[k];
        }
        CRayKindCounts& packets = kinds[int(kind)];
        packets.rays += rays.count;
        packets.raysThroughBox += hits.raysThroughBox;
        packets.leafsVisited += leafs;
        packets.intersectionTests += tests;
        packets.hitTests += hits.hitTests;
    }

    const CPacketScene& scene;
    const CPacketSceneView view;
    const CPacketKernel& kernel;
    void* const stack;  // the thread's
    mutable CRayKindTable kinds;  // of the packets traced so far
};

}  // namespace

void tracePacketRows(const CPacketScene& scene, const CPacketKernel& kernel, const CCamera& camera,
                     const CFrame& frame, int firstRow, int endRow, CPixelSink& sink)
{
    const CPacketShader shader(scene, kernel);
    CCameraRowSetup setup;
    for (int a = 0; a < 3; ++a) {
        setup.eye[a] = camera.eye[a];
        setup.minusW[a] = -camera.w[a];
        setup.u[a] = camera.u[a];
        setup.v[a] = camera.v[a];
    }
    setup.invW = frame.invW;
    setup.A = frame.A;
    const int width = kernel.width;
    const bool counting = sink.wantsPixelCounts();

    for (int i = firstRow; i < endRow; ++i) {
        sink.beginRow(i);
        setup.ys = frame.rowY(i);
        for (int first = 0; first < frame.cols; first += width) {
            CRayPacket rays;
            rays.count = frame.cols - first < width ? frame.cols - first : width;
            rays.fromEye = true;
            rays.anyHit = false;
            if (!kernel.cameraRays(setup, first, rays))
                displayMessage(MSG_ERROR, "CVec3df::normalise. zero length");
            CColour colours[maxPacketWidth];
            CLaneCounts counts{};
            shader.shade(rays, 0, colours, counts);
            if (!counting) {
                sink.pixels(first, i, rays.count, colours);
                continue;
            }
            for (int k = 0; k < rays.count; ++k) {
                sink.pixel(first + k, i, colours[k]);
                sink.pixelCounts(first + k, i, counts.leafsVisited[k], counts.intersectionTests[k]);
            }
        }
        sink.endRow(i);
    }
    shader.addCounts();
}
