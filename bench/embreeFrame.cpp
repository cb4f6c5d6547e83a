#include "bench/embreeFrame.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/object.h"
#include "geometry/square.h"
#include "tracer/rayTracer.h"
#include "tracer/shading.h"

struct CEmbreeFrame::CState {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    std::vector<CObject*> objects;  // by primitive ID
    std::vector<float> normals;     // by primitive ID, x y z
    const CRayTracer* tracer = nullptr;
};

namespace {

void normalise(float x, float y, float z, float r[3]) { normaliseInDouble(x, y, z, r); }

RTCRayHit rayFrom(const float o[3], const float d[3])
{
    RTCRayHit rh;
    rh.ray.org_x = o[0], rh.ray.org_y = o[1], rh.ray.org_z = o[2];
    rh.ray.dir_x = d[0], rh.ray.dir_y = d[1], rh.ray.dir_z = d[2];
    rh.ray.tnear = 0.0f;
    rh.ray.tfar = std::numeric_limits<float>::infinity();
    rh.ray.mask = 0xffffffffu;
    rh.ray.flags = 0;
    rh.ray.time = 0.0f;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    return rh;
}

}  // namespace

CEmbreeFrame::CEmbreeFrame(const CRayTracer& tracer, CObject* head) : state(new CState)
{
    state->tracer = &tracer;
    for (CObject* object = head; object != nullptr; object = object->next)
        state->objects.push_back(object);
    state->device = rtcNewDevice(nullptr);
    state->scene = rtcNewScene(state->device);
    RTCGeometry quads = rtcNewGeometry(state->device, RTC_GEOMETRY_TYPE_QUAD);
    const std::size_t n = state->objects.size();
    auto* vertices = static_cast<float*>(
        rtcSetNewGeometryBuffer(quads, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 4 * n));
    auto* indices = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(quads, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT4, 4 * sizeof(unsigned), n));
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (std::size_t q = 0; q < n; ++q) {
        CObject* object = state->objects[q];
        for (int c = 0; c < 4; ++c) {
            transformPoint(static_cast<const CSquare*>(object)->transform, CVec3df(corners[c][0], corners[c][1], 0.0f), &vertices[12 * q + 3 * c]);
            indices[4 * q + c] = unsigned(4 * q + c);
        }
        CVec3df point, normal;
        CRay anyRay(point, point);
        object->getHitInfo(anyRay, 0.0f, point, normal);
        state->normals.insert(state->normals.end(), {normal[0], normal[1], normal[2]});
    }
    rtcCommitGeometry(quads);
    rtcAttachGeometry(state->scene, quads);
    rtcReleaseGeometry(quads);
    rtcCommitScene(state->scene);
}

CEmbreeFrame::~CEmbreeFrame()
{
    rtcReleaseScene(state->scene);
    rtcReleaseDevice(state->device);
}

namespace {

// The colour of one hit pixel from its hit and whether the light was blocked,
// as the tracer shades it.
CColour shadeHit(const CMaterial& m, const CLight& light, const float N[3], const float d[3], const float L[3],
                 bool blocked, CColour colour)
{
    colour += m.ambient * light.ambient;
    if (blocked)
        return colour;
    float kd = L[0] * N[0] + L[1] * N[1] + L[2] * N[2];
    if (kd < 0.0f)
        kd = 0.0f;
    float H[3];
    normalise(L[0] - d[0], L[1] - d[1], L[2] - d[2], H);
    float hn = H[0] * N[0] + H[1] * N[1] + H[2] * N[2];
    if (hn < 0.0f)
        hn = 0.0f;
    colour += (m.diffuse * light.diffuse) * kd;
    colour += (m.specular * light.specular) * std::pow(hn, m.shininess);
    return colour;
}

// The pixel loop's camera ray direction for column j of a row.
void cameraDirection(const CCamera& camera, const CFrame& frame, int j, float ys, float d[3])
{
    const float xs = frame.columnX(j);
    normalise((-camera.w[0] + camera.u[0] * xs) + camera.v[0] * ys, (-camera.w[1] + camera.u[1] * xs) + camera.v[1] * ys,
              (-camera.w[2] + camera.u[2] * xs) + camera.v[2] * ys, d);
}

void setRay8(RTCRay8& ray, int k, const float o[3], const float d[3])
{
    ray.org_x[k] = o[0], ray.org_y[k] = o[1], ray.org_z[k] = o[2];
    ray.dir_x[k] = d[0], ray.dir_y[k] = d[1], ray.dir_z[k] = d[2];
    ray.tnear[k] = 0.0f;
    ray.tfar[k] = std::numeric_limits<float>::infinity();
    ray.mask[k] = 0xffffffffu;
    ray.flags[k] = 0;
    ray.time[k] = 0.0f;
    ray.id[k] = unsigned(k);
}

}  // namespace

CRendering CEmbreeFrame::render(const CCamera& camera, int width, int height, int threads, CMode mode) const
{
    const CState& s = *state;
    const float eye[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
    const CRowTracer singleRays = [&](const CFrame& frame, int firstRow, int endRow, CPixelSink& sink) {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        for (int i = firstRow; i < endRow; ++i) {
            const float ys = frame.rowY(i);
            for (int j = 0; j < frame.cols; ++j) {
                float d[3];
                cameraDirection(camera, frame, j, ys, d);
                RTCRayHit rh = rayFrom(eye, d);
                rtcIntersect1(s.scene, &context, &rh);
                if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) {
                    sink.pixel(j, i, shadeBackground);
                    continue;
                }
                const CMaterial& m = s.objects[rh.hit.primID]->material;
                const float* N = &s.normals[3 * std::size_t(rh.hit.primID)];
                const float t = rh.ray.tfar;
                const float P[3] = {eye[0] + d[0] * t, eye[1] + d[1] * t, eye[2] + d[2] * t};
                const float O[3] = {P[0] + N[0] * surfaceOffset, P[1] + N[1] * surfaceOffset, P[2] + N[2] * surfaceOffset};
                CColour colour(0.0f, 0.0f, 0.0f);
                for (int l = 0; l < s.tracer->numLights; ++l) {
                    const CLight& light = s.tracer->lights[l];
                    float L[3];
                    normalise(light.position[0] - P[0], light.position[1] - P[1], light.position[2] - P[2], L);
                    RTCRay shadow = rayFrom(O, L).ray;
                    rtcOccluded1(s.scene, &context, &shadow);
                    colour = shadeHit(m, light, N, d, L, shadow.tfar < 0.0f, colour);
                }
                sink.pixel(j, i, colour);
            }
        }
    };
    const CRowTracer packets = [&](const CFrame& frame, int firstRow, int endRow, CPixelSink& sink) {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
        for (int i = firstRow; i < endRow; ++i) {
            const float ys = frame.rowY(i);
            for (int first = 0; first < frame.cols; first += 8) {
                const int count = std::min(8, frame.cols - first);
                alignas(32) int valid[8];
                RTCRayHit8 camera8;
                float d[8][3];
                for (int k = 0; k < 8; ++k) {
                    valid[k] = k < count ? -1 : 0;
                    cameraDirection(camera, frame, first + (k < count ? k : 0), ys, d[k]);
                    setRay8(camera8.ray, k, eye, d[k]);
                    camera8.hit.geomID[k] = RTC_INVALID_GEOMETRY_ID;
                    camera8.hit.instID[0][k] = RTC_INVALID_GEOMETRY_ID;
                }
                rtcIntersect8(valid, s.scene, &context, &camera8);
                CColour colours[8];
                float P[8][3];
                alignas(32) int hit[8];
                for (int k = 0; k < 8; ++k) {
                    hit[k] = k < count && camera8.hit.geomID[k] != RTC_INVALID_GEOMETRY_ID ? -1 : 0;
                    colours[k] = hit[k] != 0 ? CColour(0.0f, 0.0f, 0.0f) : shadeBackground;
                    const float t = hit[k] != 0 ? camera8.ray.tfar[k] : 0.0f;
                    for (int a = 0; a < 3; ++a)
                        P[k][a] = eye[a] + d[k][a] * t;
                }
                for (int l = 0; l < s.tracer->numLights; ++l) {
                    const CLight& light = s.tracer->lights[l];
                    RTCRay8 shadow8;
                    float L[8][3];
                    for (int k = 0; k < 8; ++k) {
                        const float* N = hit[k] != 0 ? &s.normals[3 * std::size_t(camera8.hit.primID[k])] : eye;
                        const float O[3] = {P[k][0] + N[0] * surfaceOffset, P[k][1] + N[1] * surfaceOffset,
                                            P[k][2] + N[2] * surfaceOffset};
                        if (hit[k] != 0)
                            normalise(light.position[0] - P[k][0], light.position[1] - P[k][1],
                                      light.position[2] - P[k][2], L[k]);
                        setRay8(shadow8, k, O, hit[k] != 0 ? L[k] : d[k]);
                    }
                    rtcOccluded8(hit, s.scene, &context, &shadow8);
                    for (int k = 0; k < 8; ++k) {
                        if (hit[k] == 0)
                            continue;
                        const unsigned primitive = camera8.hit.primID[k];
                        colours[k] = shadeHit(s.objects[primitive]->material, light, &s.normals[3 * std::size_t(primitive)],
                                              d[k], L[k], shadow8.tfar[k] < 0.0f, colours[k]);
                    }
                }
                for (int k = 0; k < count; ++k)
                    sink.pixel(first + k, i, colours[k]);
            }
        }
    };
    return renderBand(camera, mode == CMode::singleRays ? singleRays : packets, CBand::wholeFrame(width, height),
                      threads, CPixelCounting::off, nullptr, CWorkerStack::shallow);
}
