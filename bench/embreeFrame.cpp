#include "bench/embreeFrame.h"

#include <embree3/rtcore.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/object.h"
#include "tracer/rayTracer.h"

struct CEmbreeFrame::CState {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    std::vector<CObject*> objects;  // by primitive ID
    std::vector<float> normals;     // by primitive ID, x y z
    const CRayTracer* tracer = nullptr;
};

namespace {

const CColour background(0.9f, 0.9f, 0.9f);

void normalise(float x, float y, float z, float r[3])
{
    const double dx = x, dy = y, dz = z;
    const double k = 1.0 / std::sqrt(dx * dx + dy * dy + dz * dz);
    r[0] = float(dx * k);
    r[1] = float(dy * k);
    r[2] = float(dz * k);
}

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
            transformPoint(object->transform, CVec3df(corners[c][0], corners[c][1], 0.0f), &vertices[12 * q + 3 * c]);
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

CRendering CEmbreeFrame::render(const CCamera& camera, int width, int height, int threads) const
{
    const CState& s = *state;
    const CRowTracer rows = [&](const CFrame& frame, int firstRow, int endRow, CPixelSink& sink) {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        const float eye[3] = {camera.eye[0], camera.eye[1], camera.eye[2]};
        for (int i = firstRow; i < endRow; ++i) {
            const float ys = (float(2 * i) * frame.invH - 1.0f) * frame.T;
            for (int j = 0; j < frame.cols; ++j) {
                const float xs = (float(2 * j) * frame.invW - 1.0f) * frame.A;
                float d[3];
                normalise((-camera.w[0] + camera.u[0] * xs) + camera.v[0] * ys,
                          (-camera.w[1] + camera.u[1] * xs) + camera.v[1] * ys,
                          (-camera.w[2] + camera.u[2] * xs) + camera.v[2] * ys, d);
                RTCRayHit rh = rayFrom(eye, d);
                rtcIntersect1(s.scene, &context, &rh);
                if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) {
                    sink.pixel(j, i, background);
                    continue;
                }
                const CMaterial& m = s.objects[rh.hit.primID]->material;
                const float* N = &s.normals[3 * std::size_t(rh.hit.primID)];
                const float t = rh.ray.tfar;
                const float P[3] = {eye[0] + d[0] * t, eye[1] + d[1] * t, eye[2] + d[2] * t};
                const float O[3] = {P[0] + N[0] * 0.0001f, P[1] + N[1] * 0.0001f, P[2] + N[2] * 0.0001f};
                CColour colour(0.0f, 0.0f, 0.0f);
                for (int l = 0; l < s.tracer->numLights; ++l) {
                    const CLight& light = s.tracer->lights[l];
                    colour += m.ambient * light.ambient;
                    float L[3];
                    normalise(light.position[0] - P[0], light.position[1] - P[1], light.position[2] - P[2], L);
                    RTCRay shadow = rayFrom(O, L).ray;
                    rtcOccluded1(s.scene, &context, &shadow);
                    if (shadow.tfar < 0.0f)
                        continue;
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
                }
                sink.pixel(j, i, colour);
            }
        }
    };
    return renderBand(camera, rows, CBand::wholeFrame(width, height), threads);
}
