#pragma once

// The shader's arithmetic over a packet's lanes, written over a lane type as
// packetTraversal.h is (and under the same rule: templates only). Each lane
// gets the float (and, in the normalisations, double) operations that
// CRayTracer::shade makes for its ray, in the same order; the lanes a step
// leaves out keep what they held.

#include "packet/packetData.h"

namespace packetTraversal {

// CVec3df::normalise of the lanes in laneBits; the others are normalised from
// (1, 0, 0), so that they add no length of 0. zero is set when a lane in
// laneBits has length 0.
template <class L>
void normaliseSome(typename L::F x, typename L::F y, typename L::F z, int laneBits, typename L::F n[3], bool& zero)
{
    const typename L::M in = L::fromBits(laneBits);
    L::normalise(L::select(in, x, 1.0f), L::select(in, y, 0.0f), L::select(in, z, 0.0f), n[0], n[1], n[2], zero);
}

// The lanes of [0, count) that hit a square, as hitBits, their t, their
// squares' normals (0 in the other lanes) and their materials' places in the
// scene's table (materialOf per square) into place. Gives the place that
// every hit lane shares, or -1 if they differ or none hit.
template <class L>
std::int32_t gatherHits(const CPacketHits& hits, int count, const float* normals, const std::int32_t* materialOf,
                        CShadeLanes& s, std::int32_t place[maxPacketWidth])
{
    using I = typename L::I;
    const I object = L::loadI(hits.object);
    s.hitBits = ~L::negativeBits(object) & ((1 << count) - 1);
    if (s.hitBits == 0)
        return -1;
    L::store(s.t, L::load(hits.t));
    // Lane by lane, with plain loads: on the processors measured they take
    // less time than gathers of the lanes.
    for (int i = 0; i < L::width; ++i) {
        if ((s.hitBits >> i) & 1) {
            const std::int32_t o = hits.object[i];
            const float* n = normals + 3 * std::size_t(o);
            s.N[0][i] = n[0];
            s.N[1][i] = n[1];
            s.N[2][i] = n[2];
            place[i] = materialOf[o];
        } else {
            s.N[0][i] = 0.0f;
            s.N[1][i] = 0.0f;
            s.N[2][i] = 0.0f;
            place[i] = 0;
        }
    }
    const I places = L::loadI(place);
    const std::int32_t first = place[__builtin_ctz(unsigned(s.hitBits))];
    const int same = L::bits(L::eqI(places, L::set1I(first)));
    return (same & s.hitBits) == s.hitBits ? first : -1;
}

// The hit points P = o + d.t, where secondary rays start, O = P + N.offset,
// in every lane, and the colour to add the lights to: black in the hit
// lanes, the background in the others.
template <class L>
void hitPoints(const CRayPacket& rays, float offset, const float background[3], CShadeLanes& s)
{
    using F = typename L::F;
    const typename L::M hit = L::fromBits(s.hitBits);
    const F t = L::load(s.t);
    const float* origin[3] = {rays.ox, rays.oy, rays.oz};
    const float* direction[3] = {rays.dx, rays.dy, rays.dz};
    for (int a = 0; a < 3; ++a) {
        const F P = L::load(origin[a]) + L::load(direction[a]) * t;
        L::store(s.P[a], P);
        L::store(s.O[a], P + L::load(s.N[a]) * offset);
        L::store(s.colour[a], L::select(hit, 0.0f, background[a]));
    }
}

// The shadow rays of the hit lanes towards the light: from O along the unit
// vector from P to the light. False if one had length 0.
template <class L>
bool towardsLight(const CShadeLanes& s, const CShadeLight& light, CRayPacket& shadowRays)
{
    using F = typename L::F;
    F toLight[3];
    for (int a = 0; a < 3; ++a)
        toLight[a] = light.position[a] - L::load(s.P[a]);
    bool zero = false;
    F n[3];
    normaliseSome<L>(toLight[0], toLight[1], toLight[2], s.hitBits, n, zero);
    L::store(shadowRays.ox, L::load(s.O[0]));
    L::store(shadowRays.oy, L::load(s.O[1]));
    L::store(shadowRays.oz, L::load(s.O[2]));
    L::store(shadowRays.dx, n[0]);
    L::store(shadowRays.dy, n[1]);
    L::store(shadowRays.dz, n[2]);
    return !zero;
}

// One light's terms, added to the colour of each hit lane: the ambient one,
// and where the lane is in litBits the diffuse and specular ones, with kd =
// L.N and hn = H.N each clamped at 0 and H the unit vector along L - d.
// towards holds the lanes' L; rays their d. False if a lit lane's L - d had
// length 0.
template <class L>
bool addLight(const CRayPacket& rays, const CRayPacket& towards, const CShadeLight& light, int litBits, CShadeLanes& s)
{
    using F = typename L::F;
    using M = typename L::M;
    constexpr int W = L::width;
    const F zero = 0.0f;
    const M hit = L::fromBits(s.hitBits);
    const M lit = L::fromBits(litBits);
    const F Lx = L::load(towards.dx), Ly = L::load(towards.dy), Lz = L::load(towards.dz);
    const F Nx = L::load(s.N[0]), Ny = L::load(s.N[1]), Nz = L::load(s.N[2]);

    F kd = (Lx * Nx + Ly * Ny) + Lz * Nz;
    kd = L::select(kd < zero, zero, kd);
    bool zeroLength = false;
    F H[3];
    normaliseSome<L>(Lx - L::load(rays.dx), Ly - L::load(rays.dy), Lz - L::load(rays.dz), litBits, H, zeroLength);
    F hn = (H[0] * Nx + H[1] * Ny) + H[2] * Nz;
    hn = L::select(hn < zero, zero, hn);

    // std::pow has no exact form in lanes: the library's, lane by lane, but
    // for a power of 0, which is 1 for every base (NaN too).
    const CShadeMaterial* shared = s.material;
    F specularWeight = 1.0f;
    if (shared == nullptr || shared->shininess != 0.0f) {
        alignas(64) float powered[W];
        L::store(powered, hn);
        if (shared != nullptr) {
            for (int b = litBits; b != 0; b &= b - 1) {
                const int lane = __builtin_ctz(unsigned(b));
                powered[lane] = __builtin_powf(powered[lane], shared->shininess);
            }
        } else {
            for (int b = litBits; b != 0; b &= b - 1) {
                const int lane = __builtin_ctz(unsigned(b));
                powered[lane] = __builtin_powf(powered[lane], s.shininess[lane]);
            }
        }
        specularWeight = L::load(powered);
    }

    for (int c = 0; c < 3; ++c) {
        F ambient, diffuse, specular;
        if (shared != nullptr) {
            ambient = shared->ambient[c];
            diffuse = shared->diffuse[c];
            specular = shared->specular[c];
        } else {
            ambient = L::load(s.ambient[c]);
            diffuse = L::load(s.diffuse[c]);
            specular = L::load(s.specular[c]);
        }
        F colour = L::load(s.colour[c]);
        colour = L::select(hit, colour + ambient * light.ambient[c], colour);
        diffuse = (diffuse * light.diffuse[c]) * kd;
        colour = L::select(lit, colour + diffuse, colour);
        specular = (specular * light.specular[c]) * specularWeight;
        colour = L::select(lit, colour + specular, colour);
        L::store(s.colour[c], colour);
    }
    return !zeroLength;
}

}  // namespace packetTraversal
