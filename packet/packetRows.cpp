#include "packet/packetRows.h"

#include <cmath>

#include "app/displayMessage.h"
#include "bsp/bspLeaf.h"
#include "geometry/object.h"
#include "packet/packetStack.h"
#include "tracer/rayTracer.h"

namespace {

const CColour background(0.9f, 0.9f, 0.9f);
// Secondary rays start this far off the surface, along its normal.
const float surfaceOffset = 0.0001f;
// A ray reflects only while its depth is below this.
const int maxReflectionDepth = 3;

// CVec3df::normalise on three floats: the length in double precision.
void normalise(float x, float y, float z, float result[3])
{
    const double dx = x, dy = y, dz = z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0.0)
        displayMessage(MSG_ERROR, "CVec3df::normalise. zero length");
    const double k = 1.0 / length;
    result[0] = float(dx * k);
    result[1] = float(dy * k);
    result[2] = float(dz * k);
}

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// What each ray of a packet cost, to be added to its pixel.
struct CLaneCounts {
    long long leafsVisited[maxPacketWidth];
    long long intersectionTests[maxPacketWidth];
};

class CPacketShader {
public:
    CPacketShader(const CPacketScene& packetScene, const CPacketKernel& packetKernel)
        : scene(packetScene), view(packetScene.view()), kernel(packetKernel), tracer(packetScene.tracer),
          stack(threadPacketStack(view))
    {
    }

    // CRayTracer::shade for each ray of the packet; adds each ray's leaf visits
    // and tests, with those of the rays it spawns, to its lane of counts.
    void shade(const CRayPacket& rays, int depth, CColour* colours, CLaneCounts& counts) const
    {
        const int n = rays.count;
        NumShadeRays += n;
        CPacketHits hits;
        trace(rays, hits, nullptr, counts);

        float P[maxPacketWidth][3], O[maxPacketWidth][3];
        int hitLanes[maxPacketWidth];
        int hitCount = 0;
        for (int i = 0; i < n; ++i) {
            if (hits.object[i] < 0) {
                colours[i] = background;
                continue;
            }
            colours[i] = CColour(0.0f, 0.0f, 0.0f);
            const float t = hits.t[i];
            const float* N = &scene.normals[3 * std::size_t(hits.object[i])];
            P[i][0] = rays.ox[i] + rays.dx[i] * t;
            P[i][1] = rays.oy[i] + rays.dy[i] * t;
            P[i][2] = rays.oz[i] + rays.dz[i] * t;
            for (int c = 0; c < 3; ++c)
                O[i][c] = P[i][c] + N[c] * surfaceOffset;
            hitLanes[hitCount++] = i;
        }
        if (hitCount == 0)
            return;

        // Lights
        for (int l = 0; l < tracer.numLights; ++l) {
            const CLight& light = tracer.lights[l];
            float L[maxPacketWidth][3];
            CRayPacket shadowRays;
            shadowRays.count = hitCount;
            shadowRays.fromEye = false;
            shadowRays.anyHit = true;
            for (int k = 0; k < hitCount; ++k) {
                const int i = hitLanes[k];
                normalise(light.position[0] - P[i][0], light.position[1] - P[i][1], light.position[2] - P[i][2],
                          L[i]);
                shadowRays.ox[k] = O[i][0];
                shadowRays.oy[k] = O[i][1];
                shadowRays.oz[k] = O[i][2];
                shadowRays.dx[k] = L[i][0];
                shadowRays.dy[k] = L[i][1];
                shadowRays.dz[k] = L[i][2];
            }
            numShadowTestRays += hitCount;
            CPacketHits shadowHits;
            trace(shadowRays, shadowHits, hitLanes, counts);

            for (int k = 0; k < hitCount; ++k) {
                const int i = hitLanes[k];
                const CMaterial& m = scene.objects[std::size_t(hits.object[i])]->material;
                colours[i] += m.ambient * light.ambient;
                if (shadowHits.object[k] >= 0)
                    continue;
                const float* N = &scene.normals[3 * std::size_t(hits.object[i])];
                float kd = dot(L[i], N);
                if (kd < 0.0f)
                    kd = 0.0f;
                float H[3];
                normalise(L[i][0] - rays.dx[i], L[i][1] - rays.dy[i], L[i][2] - rays.dz[i], H);
                float hn = dot(H, N);
                if (hn < 0.0f)
                    hn = 0.0f;
                colours[i] += (m.diffuse * light.diffuse) * kd;
                colours[i] += (m.specular * light.specular) * std::pow(hn, m.shininess);
            }
        }

        // Reflection
        if (depth >= maxReflectionDepth)
            return;
        CRayPacket reflected;
        reflected.count = 0;
        reflected.fromEye = false;
        reflected.anyHit = false;
        int reflectedLanes[maxPacketWidth];
        for (int k = 0; k < hitCount; ++k) {
            const int i = hitLanes[k];
            if (!(scene.objects[std::size_t(hits.object[i])]->material.reflectivity > 0.0f))
                continue;
            const float* N = &scene.normals[3 * std::size_t(hits.object[i])];
            const float d[3] = {rays.dx[i], rays.dy[i], rays.dz[i]};
            const float twice = 2.0f * dot(d, N);
            const int r = reflected.count++;
            reflectedLanes[r] = i;
            reflected.ox[r] = O[i][0];
            reflected.oy[r] = O[i][1];
            reflected.oz[r] = O[i][2];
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
            const float reflectivity = scene.objects[std::size_t(hits.object[i])]->material.reflectivity;
            colours[i] += reflectivity * seen[r];
            counts.leafsVisited[i] += reflectedCounts.leafsVisited[r];
            counts.intersectionTests[i] += reflectedCounts.intersectionTests[r];
        }
    }

private:
    // Traces the packet and adds its counts to the lanes of counts (lane k to
    // lanes[k], or to lane k itself) and, once for the packet, to the thread's
    // counters.
    void trace(const CRayPacket& rays, CPacketHits& hits, const int* lanes, CLaneCounts& counts) const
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
        addTraversalCounts(leafs, tests);
    }

    const CPacketScene& scene;
    const CPacketSceneView view;
    const CPacketKernel& kernel;
    const CRayTracer& tracer;
    void* const stack;  // the thread's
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
        setup.ys = (float(2 * i) * frame.invH - 1.0f) * frame.T;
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
            for (int k = 0; k < rays.count; ++k) {
                sink.pixel(first + k, i, colours[k]);
                if (counting)
                    sink.pixelCounts(first + k, i, counts.leafsVisited[k], counts.intersectionTests[k]);
            }
        }
        sink.endRow(i);
    }
}
