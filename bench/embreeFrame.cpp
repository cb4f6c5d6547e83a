#include "bench/embreeFrame.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "bench/spinningWorkers.h"
#include "display/frame.h"
#include "geometry/object.h"
#include "geometry/square.h"
#include "geometry/triangle.h"
#include "tracer/rayTracer.h"
#include "tracer/shading.h"

namespace {

// A material's colours under one light, already multiplied by the light's.
struct CTerms {
    float ambient[3], diffuse[3], specular[3];
    float shininess;
    bool shiny;  // a specular colour other than black
};

// What shading a hit needs of the object it hit: the normal and the terms of
// each light. Objects that share all of them share one record.
struct CSurface {
    float normal[3];
    std::vector<CTerms> lights;
};

// What tells surfaces apart: the normal, then each light's terms. Surfaces
// whose keys compare equal share one record.
std::vector<float> surfaceKey(const CSurface& surface)
{
    std::vector<float> key(surface.normal, surface.normal + 3);
    for (const CTerms& t : surface.lights) {
        key.insert(key.end(), t.ambient, t.ambient + 3);
        key.insert(key.end(), t.diffuse, t.diffuse + 3);
        key.insert(key.end(), t.specular, t.specular + 3);
        key.push_back(t.shininess);
    }
    return key;
}

CSurface surfaceOf(CObject& object, const CRayTracer& tracer)
{
    CSurface surface;
    CVec3df point, normal;
    CRay anyRay(point, point);
    object.getHitInfo(anyRay, 0.0f, point, normal);
    for (int a = 0; a < 3; ++a)
        surface.normal[a] = normal[a];
    const CMaterial& m = object.material;
    for (int l = 0; l < tracer.numLights; ++l) {
        const CLight& light = tracer.lights[l];
        const CColour ambient = m.ambient * light.ambient, diffuse = m.diffuse * light.diffuse,
                      specular = m.specular * light.specular;
        surface.lights.push_back({{ambient.r, ambient.g, ambient.b},
                                  {diffuse.r, diffuse.g, diffuse.b},
                                  {specular.r, specular.g, specular.b},
                                  m.shininess,
                                  specular.r != 0.0f || specular.g != 0.0f || specular.b != 0.0f});
    }
    return surface;
}

// A square's corners with every coordinate within 2^-20 of its largest made 0:
// the rounding of a transform that turns a square by 90 degrees leaves it
// that far off its plane (the fence's panels at x = +-6e-9).
void dropRoundingNoise(float corners[12])
{
    float largest = 0.0f;
    for (int i = 0; i < 12; ++i)
        largest = std::max(largest, std::fabs(corners[i]));
    for (int i = 0; i < 12; ++i)
        if (std::fabs(corners[i]) <= largest * 0x1p-20f)
            corners[i] = 0.0f;
}

// The camera's eye and axes; a pixel's ray direction is the pixel loop's,
// ((-w + u xs) + v ys), normalised in single precision.
struct CCameraRays {
    float eye[3], u[3], v[3], w[3];

    explicit CCameraRays(const CCamera& camera)
    {
        for (int a = 0; a < 3; ++a)
            eye[a] = camera.eye[a], u[a] = camera.u[a], v[a] = camera.v[a], w[a] = camera.w[a];
    }
};

// The unit vector along (x, y, z) in single precision: each coordinate
// multiplied by 1 / sqrt((x x + y y) + z z).
inline void normaliseInFloat(float x, float y, float z, float r[3])
{
    const float k = 1.0f / std::sqrt(x * x + y * y + z * z);
    r[0] = x * k, r[1] = y * k, r[2] = z * k;
}

// One hit's colour, as the tracer adds it up: the ambient term of every light,
// then, where the light is not blocked, the diffuse and specular terms.
struct CShade {
    float rgb[3] = {0.0f, 0.0f, 0.0f};

    // One light's terms for the ray direction d; the half vector of L and -d
    // is normalised here, and only for a shiny surface.
    void add(const CTerms& t, const float N[3], const float d[3], const float L[3], bool blocked)
    {
        addTerms(t, N, L, blocked, [&](float H[3]) { normaliseInFloat(L[0] - d[0], L[1] - d[1], L[2] - d[2], H); });
    }

    // The same with H, the unit half vector, already made (for every lane of a
    // packet at once); it is read only for a shiny surface.
    void addWithHalf(const CTerms& t, const float N[3], const float L[3], const float givenH[3], bool blocked)
    {
        addTerms(t, N, L, blocked, [&](float H[3]) { std::copy(givenH, givenH + 3, H); });
    }

private:
    template <class CHalf>
    void addTerms(const CTerms& t, const float N[3], const float L[3], bool blocked, const CHalf& half)
    {
        for (int c = 0; c < 3; ++c)
            rgb[c] += t.ambient[c];
        if (blocked)
            return;
        float kd = L[0] * N[0] + L[1] * N[1] + L[2] * N[2];
        if (kd < 0.0f)
            kd = 0.0f;
        for (int c = 0; c < 3; ++c)
            rgb[c] += t.diffuse[c] * kd;
        if (!t.shiny)
            return;  // adds +0 to each channel
        float H[3];
        half(H);
        float hn = H[0] * N[0] + H[1] * N[1] + H[2] * N[2];
        if (hn < 0.0f)
            hn = 0.0f;
        const float power = std::pow(hn, t.shininess);
        for (int c = 0; c < 3; ++c)
            rgb[c] += t.specular[c] * power;
    }
};

// Eight lanes' vectors (x[k], y[k], z[k]) made unit vectors in place, as
// normaliseInFloat makes them, four lanes at a time where SSE is there.
void normaliseLanes(float x[8], float y[8], float z[8])
{
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f);
    for (int k = 0; k < 8; k += 4) {
        const __m128 vx = _mm_loadu_ps(x + k), vy = _mm_loadu_ps(y + k), vz = _mm_loadu_ps(z + k);
        const __m128 squares = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)), _mm_mul_ps(vz, vz));
        const __m128 inverse = _mm_div_ps(one, _mm_sqrt_ps(squares));
        _mm_storeu_ps(x + k, _mm_mul_ps(vx, inverse));
        _mm_storeu_ps(y + k, _mm_mul_ps(vy, inverse));
        _mm_storeu_ps(z + k, _mm_mul_ps(vz, inverse));
    }
#else
    for (int k = 0; k < 8; ++k) {
        float unit[3];
        normaliseInFloat(x[k], y[k], z[k], unit);
        x[k] = unit[0], y[k] = unit[1], z[k] = unit[2];
    }
#endif
}

void initRay(RTCRay& ray, const float o[3], const float d[3])
{
    ray.org_x = o[0], ray.org_y = o[1], ray.org_z = o[2];
    ray.dir_x = d[0], ray.dir_y = d[1], ray.dir_z = d[2];
    ray.tnear = 0.0f;
    ray.tfar = std::numeric_limits<float>::infinity();
    ray.mask = 0xffffffffu;
    ray.id = 0;
    ray.flags = 0;
    ray.time = 0.0f;
}

// The same ray as rayFrom makes, written into lane k of a packet; the hit fields are left to the
// caller.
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

// What every packet of a row shares, set once: a coherent context, the
// camera rays' origin and the fields Embree does not write. Lanes that hit
// nothing keep their last shadow ray, switched off.
struct CRowPackets {
    RTCIntersectContext context;
    RTCRayHit8 camera8;
    RTCRay8 shadow8;

    explicit CRowPackets(const CCameraRays& rays)
    {
        rtcInitIntersectContext(&context);
        context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
        for (int k = 0; k < 8; ++k) {
            setRay8(camera8.ray, k, rays.eye, rays.eye);
            setRay8(shadow8, k, rays.eye, rays.eye);
        }
    }
};

// A packet's count pixels into the image in one call: a lane's shade where it
// hit, the background where it did not.
void writeLanes(CImage& image, int first, int row, int count, const int* hit, const CShade* shades)
{
    float red[8], green[8], blue[8];
    for (int k = 0; k < count; ++k) {
        const bool lit = hit[k] != 0;
        red[k] = lit ? shades[k].rgb[0] : shadeBackground.r;
        green[k] = lit ? shades[k].rgb[1] : shadeBackground.g;
        blue[k] = lit ? shades[k].rgb[2] : shadeBackground.b;
    }
    image.setPixelChannels(first, row, count, red, green, blue);
}

// Flushes denormals to zero, as Embree asks of the threads that trace, while
// it lives; the thread's own mode comes back after.
class CFlushDenormals {
public:
#if defined(__SSE2__)
    CFlushDenormals() : saved(_mm_getcsr()) { _mm_setcsr(saved | _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON); }
    ~CFlushDenormals() { _mm_setcsr(saved); }

private:
    unsigned saved;
#endif
};

// The frames' threads, kept between frames and spinning between them, as an
// Embree program's OpenMP or TBB threads do; apart from the band renderer's.
CSpinningWorkers& workers()
{
    static CSpinningWorkers* const pool = new CSpinningWorkers(int(std::max(1u, std::thread::hardware_concurrency())));
    return *pool;
}

}  // namespace

// The scene's two geometries, by their IDs: the squares as quads and the triangles.
constexpr unsigned quadsID = 0, trianglesID = 1;

struct CEmbreeFrame::CState {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    std::vector<std::uint32_t> surfaceOf[2];  // by geometry ID, then primitive ID
    std::vector<float> normals;               // x y z of each surface
    std::vector<CTerms> terms;                // of each surface's lights, surface by surface
    std::vector<float> lights;                // x y z of each light
    int numLights = 0;

    std::size_t kindOf(unsigned geometry, unsigned primitive) const { return surfaceOf[geometry][primitive]; }

    // Which of a packet's valid lanes hit (-1, as Embree's masks are), the
    // surface each hit and where along its ray (0 for a miss); true if any did.
    bool lanesHit(const RTCRayHit8& camera8, const int* valid, int* hit, std::size_t* kind, float* t) const
    {
        bool anyHit = false;
        for (int k = 0; k < 8; ++k) {
            hit[k] = valid[k] != 0 && camera8.hit.geomID[k] != RTC_INVALID_GEOMETRY_ID ? -1 : 0;
            anyHit = anyHit || hit[k] != 0;
            kind[k] = hit[k] != 0 ? kindOf(camera8.hit.geomID[k], camera8.hit.primID[k]) : 0;
            t[k] = hit[k] != 0 ? camera8.ray.tfar[k] : 0.0f;
        }
        return anyHit;
    }

    void traceRow(const CCameraRays& rays, const CFrame& frame, int row, CImage& image) const;
    void traceRowIn8(const CCameraRays& rays, const CFrame& frame, int row, CImage& image) const;
    void traceRowIn8SimdShading(const CCameraRays& rays, const CFrame& frame, int row, CImage& image) const;
};

CEmbreeFrame::CEmbreeFrame(const CRayTracer& tracer, CObject* head, CCorners cornersWanted) : state(new CState)
{
    CState& s = *state;
    s.numLights = tracer.numLights;
    for (int l = 0; l < tracer.numLights; ++l)
        for (int a = 0; a < 3; ++a)
            s.lights.push_back(tracer.lights[l].position[a]);
    std::vector<CSquare*> squares;
    std::vector<CTriangle*> triangles;
    for (CObject* object = head; object != nullptr; object = object->next) {
        if (auto* square = dynamic_cast<CSquare*>(object))
            squares.push_back(square);
        else if (auto* triangle = dynamic_cast<CTriangle*>(object))
            triangles.push_back(triangle);
    }
    // Each object's surface record, shared by those whose records are equal.
    std::map<std::vector<float>, std::uint32_t> kinds;
    const auto kindOf = [&](CObject& object) {
        const CSurface surface = surfaceOf(object, tracer);
        const auto placed = kinds.emplace(surfaceKey(surface), std::uint32_t(kinds.size()));
        if (placed.second) {
            s.normals.insert(s.normals.end(), surface.normal, surface.normal + 3);
            s.terms.insert(s.terms.end(), surface.lights.begin(), surface.lights.end());
        }
        return placed.first->second;
    };
    s.device = rtcNewDevice(nullptr);
    s.scene = rtcNewScene(s.device);
    if (!squares.empty()) {
        RTCGeometry quads = rtcNewGeometry(s.device, RTC_GEOMETRY_TYPE_QUAD);
        const std::size_t n = squares.size();
        auto* vertices = static_cast<float*>(
            rtcSetNewGeometryBuffer(quads, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 4 * n));
        auto* indices = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(quads, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT4, 4 * sizeof(unsigned), n));
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (std::size_t q = 0; q < n; ++q) {
            float* corner = &vertices[12 * q];
            for (int c = 0; c < 4; ++c) {
                transformPoint(squares[q]->transform, CVec3df(corners[c][0], corners[c][1], 0.0f), &corner[3 * c]);
                indices[4 * q + c] = unsigned(4 * q + c);
            }
            if (cornersWanted == CCorners::inPlanes)
                dropRoundingNoise(corner);
            s.surfaceOf[quadsID].push_back(kindOf(*squares[q]));
        }
        rtcCommitGeometry(quads);
        rtcAttachGeometryByID(s.scene, quads, quadsID);
        rtcReleaseGeometry(quads);
    }
    if (!triangles.empty()) {
        // The triangles' own vertex floats: the mesh's shared array where they
        // all index one, else three corners of each triangle's own.
        const float* shared = triangles.front()->vertices;
        std::uint32_t vertexCount = 0;
        for (const CTriangle* triangle : triangles) {
            if (triangle->vertices != shared)
                shared = nullptr;
            for (const std::uint32_t corner : triangle->corners)
                vertexCount = std::max(vertexCount, corner + 1);
        }
        const std::size_t n = triangles.size();
        if (shared == nullptr)
            vertexCount = std::uint32_t(3 * n);
        RTCGeometry mesh = rtcNewGeometry(s.device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(mesh, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                                     3 * sizeof(float), vertexCount));
        auto* indices = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(mesh, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
        if (shared != nullptr)
            std::copy(shared, shared + 3 * std::size_t(vertexCount), vertices);
        for (std::size_t k = 0; k < n; ++k) {
            for (int c = 0; c < 3; ++c) {
                if (shared != nullptr) {
                    indices[3 * k + std::size_t(c)] = triangles[k]->corners[c];
                } else {
                    std::copy(triangles[k]->corner(c), triangles[k]->corner(c) + 3, &vertices[9 * k + 3 * std::size_t(c)]);
                    indices[3 * k + std::size_t(c)] = unsigned(3 * k + std::size_t(c));
                }
            }
            s.surfaceOf[trianglesID].push_back(kindOf(*triangles[k]));
        }
        rtcCommitGeometry(mesh);
        rtcAttachGeometryByID(s.scene, mesh, trianglesID);
        rtcReleaseGeometry(mesh);
    }
    rtcCommitScene(s.scene);
}

CEmbreeFrame::~CEmbreeFrame()
{
    rtcReleaseScene(state->scene);
    rtcReleaseDevice(state->device);
}

void CEmbreeFrame::CState::traceRow(const CCameraRays& rays, const CFrame& frame, int row, CImage& image) const
{
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    const float ys = frame.rowY(row);
    float red[8], green[8], blue[8];
    for (int first = 0; first < frame.cols; first += 8) {
        const int count = std::min(8, frame.cols - first);
        for (int k = 0; k < count; ++k) {
            const float xs = frame.columnX(first + k);
            float d[3];
            normaliseInFloat((-rays.w[0] + rays.u[0] * xs) + rays.v[0] * ys, (-rays.w[1] + rays.u[1] * xs) + rays.v[1] * ys,
                             (-rays.w[2] + rays.u[2] * xs) + rays.v[2] * ys, d);
            RTCRayHit rh;
            initRay(rh.ray, rays.eye, d);
            rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(scene, &context, &rh);
            if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) {
                red[k] = shadeBackground.r, green[k] = shadeBackground.g, blue[k] = shadeBackground.b;
                continue;
            }
            const std::size_t kind = kindOf(rh.hit.geomID, rh.hit.primID);
            const float* N = &normals[3 * kind];
            const float t = rh.ray.tfar;
            const float P[3] = {rays.eye[0] + d[0] * t, rays.eye[1] + d[1] * t, rays.eye[2] + d[2] * t};
            const float O[3] = {P[0] + N[0] * surfaceOffset, P[1] + N[1] * surfaceOffset, P[2] + N[2] * surfaceOffset};
            CShade shade;
            for (int l = 0; l < numLights; ++l) {
                const float* position = &lights[3 * std::size_t(l)];
                float L[3];
                normaliseInFloat(position[0] - P[0], position[1] - P[1], position[2] - P[2], L);
                RTCRay shadow;
                initRay(shadow, O, L);
                rtcOccluded1(scene, &context, &shadow);
                shade.add(terms[kind * std::size_t(numLights) + std::size_t(l)], N, d, L, shadow.tfar < 0.0f);
            }
            red[k] = shade.rgb[0], green[k] = shade.rgb[1], blue[k] = shade.rgb[2];
        }
        image.setPixelChannels(first, row, count, red, green, blue);
    }
}

void CEmbreeFrame::CState::traceRowIn8(const CCameraRays& rays, const CFrame& frame, int row, CImage& image) const
{
    // Each lane's vectors are normalised on their own, as it needs them.
    CRowPackets packets(rays);
    RTCIntersectContext& context = packets.context;
    RTCRayHit8& camera8 = packets.camera8;
    RTCRay8& shadow8 = packets.shadow8;
    const float ys = frame.rowY(row);
    for (int first = 0; first < frame.cols; first += 8) {
        const int count = std::min(8, frame.cols - first);
        alignas(32) int valid[8];
        float d[8][3];
        for (int k = 0; k < 8; ++k) {
            // Lanes past the row's end repeat its last pixel, switched off.
            valid[k] = k < count ? -1 : 0;
            const float xs = frame.columnX(first + std::min(k, count - 1));
            normaliseInFloat((-rays.w[0] + rays.u[0] * xs) + rays.v[0] * ys, (-rays.w[1] + rays.u[1] * xs) + rays.v[1] * ys,
                             (-rays.w[2] + rays.u[2] * xs) + rays.v[2] * ys, d[k]);
            camera8.ray.dir_x[k] = d[k][0], camera8.ray.dir_y[k] = d[k][1], camera8.ray.dir_z[k] = d[k][2];
            camera8.ray.tfar[k] = std::numeric_limits<float>::infinity();
            camera8.hit.geomID[k] = RTC_INVALID_GEOMETRY_ID;
            camera8.hit.instID[0][k] = RTC_INVALID_GEOMETRY_ID;
        }
        rtcIntersect8(valid, scene, &context, &camera8);

        alignas(32) int hit[8];
        std::size_t kind[8];
        float t[8];
        const bool anyHit = lanesHit(camera8, valid, hit, kind, t);
        float P[8][3];
        for (int k = 0; k < 8; ++k)
            for (int a = 0; a < 3; ++a)
                P[k][a] = rays.eye[a] + d[k][a] * t[k];
        CShade shades[8];
        for (int l = 0; anyHit && l < numLights; ++l) {
            const float* position = &lights[3 * std::size_t(l)];
            float L[8][3];
            for (int k = 0; k < 8; ++k) {
                if (hit[k] == 0)
                    continue;
                const float* N = &normals[3 * kind[k]];
                shadow8.org_x[k] = P[k][0] + N[0] * surfaceOffset;
                shadow8.org_y[k] = P[k][1] + N[1] * surfaceOffset;
                shadow8.org_z[k] = P[k][2] + N[2] * surfaceOffset;
                normaliseInFloat(position[0] - P[k][0], position[1] - P[k][1], position[2] - P[k][2], L[k]);
                shadow8.dir_x[k] = L[k][0], shadow8.dir_y[k] = L[k][1], shadow8.dir_z[k] = L[k][2];
                shadow8.tfar[k] = std::numeric_limits<float>::infinity();
            }
            rtcOccluded8(hit, scene, &context, &shadow8);
            for (int k = 0; k < 8; ++k)
                if (hit[k] != 0)
                    shades[k].add(terms[kind[k] * std::size_t(numLights) + std::size_t(l)], &normals[3 * kind[k]], d[k],
                                  L[k], shadow8.tfar[k] < 0.0f);
        }
        writeLanes(image, first, row, count, hit, shades);
    }
}

void CEmbreeFrame::CState::traceRowIn8SimdShading(const CCameraRays& rays, const CFrame& frame, int row, CImage& image) const
{
    // As traceRowIn8, but the directions, lights and half vectors of the eight
    // lanes are normalised at once, four lanes at a time, the half vectors
    // for every lane whether its surface is shiny or not.
    CRowPackets packets(rays);
    RTCIntersectContext& context = packets.context;
    RTCRayHit8& camera8 = packets.camera8;
    RTCRay8& shadow8 = packets.shadow8;
    const float ys = frame.rowY(row);
    for (int first = 0; first < frame.cols; first += 8) {
        const int count = std::min(8, frame.cols - first);
        alignas(32) int valid[8];
        float* dx = camera8.ray.dir_x;
        float* dy = camera8.ray.dir_y;
        float* dz = camera8.ray.dir_z;
        for (int k = 0; k < 8; ++k) {
            // Lanes past the row's end repeat its last pixel, switched off.
            valid[k] = k < count ? -1 : 0;
            const float xs = frame.columnX(first + std::min(k, count - 1));
            dx[k] = (-rays.w[0] + rays.u[0] * xs) + rays.v[0] * ys;
            dy[k] = (-rays.w[1] + rays.u[1] * xs) + rays.v[1] * ys;
            dz[k] = (-rays.w[2] + rays.u[2] * xs) + rays.v[2] * ys;
            camera8.ray.tfar[k] = std::numeric_limits<float>::infinity();
            camera8.hit.geomID[k] = RTC_INVALID_GEOMETRY_ID;
            camera8.hit.instID[0][k] = RTC_INVALID_GEOMETRY_ID;
        }
        normaliseLanes(dx, dy, dz);
        // Embree writes only the distances and hits: the directions stay.
        float d[3][8];
        std::copy(dx, dx + 8, d[0]), std::copy(dy, dy + 8, d[1]), std::copy(dz, dz + 8, d[2]);
        rtcIntersect8(valid, scene, &context, &camera8);

        alignas(32) int hit[8];
        std::size_t kind[8];
        float t[8];
        const bool anyHit = lanesHit(camera8, valid, hit, kind, t);
        float P[3][8];
        for (int k = 0; k < 8; ++k)
            for (int a = 0; a < 3; ++a)
                P[a][k] = rays.eye[a] + d[a][k] * t[k];
        CShade shades[8];
        for (int l = 0; anyHit && l < numLights; ++l) {
            const float* position = &lights[3 * std::size_t(l)];
            float L[3][8], H[3][8];
            for (int k = 0; k < 8; ++k) {
                for (int a = 0; a < 3; ++a)
                    L[a][k] = position[a] - P[a][k];
                if (hit[k] == 0)
                    continue;
                const float* N = &normals[3 * kind[k]];
                shadow8.org_x[k] = P[0][k] + N[0] * surfaceOffset;
                shadow8.org_y[k] = P[1][k] + N[1] * surfaceOffset;
                shadow8.org_z[k] = P[2][k] + N[2] * surfaceOffset;
                shadow8.tfar[k] = std::numeric_limits<float>::infinity();
            }
            normaliseLanes(L[0], L[1], L[2]);
            for (int k = 0; k < 8; ++k)
                for (int a = 0; a < 3; ++a)
                    H[a][k] = L[a][k] - d[a][k];
            normaliseLanes(H[0], H[1], H[2]);
            std::copy(L[0], L[0] + 8, shadow8.dir_x);
            std::copy(L[1], L[1] + 8, shadow8.dir_y);
            std::copy(L[2], L[2] + 8, shadow8.dir_z);
            rtcOccluded8(hit, scene, &context, &shadow8);
            for (int k = 0; k < 8; ++k) {
                if (hit[k] == 0)
                    continue;
                const float Lk[3] = {L[0][k], L[1][k], L[2][k]}, Hk[3] = {H[0][k], H[1][k], H[2][k]};
                shades[k].addWithHalf(terms[kind[k] * std::size_t(numLights) + std::size_t(l)], &normals[3 * kind[k]], Lk,
                                      Hk, shadow8.tfar[k] < 0.0f);
            }
        }
        writeLanes(image, first, row, count, hit, shades);
    }
}

void CEmbreeFrame::render(const CCamera& camera, int width, int height, int threads, CMode mode, CImage& image) const
{
    if (image.width != width || image.height != height)
        image = CImage::unset(width, height);
    if (width <= 0 || height <= 0)
        return;
    const CState& s = *state;
    const CFrame frame = makeFrame(camera.fov, width, height);
    const CCameraRays rays(camera);
    std::atomic<int> nextRow{0};
    const std::function<void(int)> work = [&](int) {
        const CFlushDenormals flush;
        for (int row = nextRow.fetch_add(1, std::memory_order_relaxed); row < height;
             row = nextRow.fetch_add(1, std::memory_order_relaxed)) {
            switch (mode) {
            case CMode::singleRays: s.traceRow(rays, frame, row, image); break;
            case CMode::packetsOf8: s.traceRowIn8(rays, frame, row, image); break;
            case CMode::packetsOf8SimdShading: s.traceRowIn8SimdShading(rays, frame, row, image); break;
            }
        }
    };
    workers().run(threads, work);
}
