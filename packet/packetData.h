#pragma once

#include <cstdint>

// The flat form of a tracer's tree and squares that the packet kernels read:
// plain records in arrays, no virtual calls, no heap-held vectors.

// One tree node, 16 bytes. A leaf lists objectCount squares from
// leafObjects[firstObject]. An internal node cuts at coordinate d on one axis,
// its plane's normal being that axis; its back child is the node after it,
// its front child `front`, and objectCount holds ~(axis | flags), which is
// negative. eyeSide is the distance d - eye.n that a ray from the eye
// computes at the plane, done once here.
struct CPacketNode {
    float d;
    float eyeSide;
    union {
        std::int32_t front;        // an internal node's
        std::int32_t firstObject;  // a leaf's
    };
    std::int32_t objectCount;
};

// The code ~objectCount of an internal node: its axis (0 for x, 1 for y, 2 for
// z) in the low bits, and flags about the eye.
constexpr std::int32_t packetNodeAxis = 3;
constexpr std::int32_t packetEyeOnPlane = 4;  // |eyeSide| < 1e-5: rays from the eye take the general branches
constexpr std::int32_t packetEyeInFront = 8;  // eyeSide < 0: the front child is the near one from the eye

// One square in one cache line: the first three rows of its inverse
// transform, and the eye carried into its object space the way the square's
// own test carries a ray's origin.
struct alignas(64) CPacketSquare {
    float inverse[12];
    float localEye[3];
    std::int32_t affine;  // bottom row exactly (0, 0, 0, 1): the divide by 1 is skipped
};

// One triangle of a scene of squares and triangles, in one cache line: what
// its test (triangleHit) computes of the corners a, b, c alone, its first
// corner a and edges e1 = b - a and e2 = c - a, and of the scene's eye as the
// ray's origin o, q = s x e1 for s = o - a and t's numerator e2.q, each in
// the test's own float operations; and its object's number in the chain. Such
// a scene's leaves list square s as s and triangle k as ~k.
struct alignas(64) CPacketTriangle {
    float a[3], e1[3], e2[3];
    float eyeQ[3];
    float eyeT;
    std::int32_t object;
};

struct CPacketSceneView {
    const CPacketNode* nodes;         // the root first
    const std::int32_t* leafObjects;  // indices into squares (and, as ~k, triangles)
    const CPacketSquare* squares;
    const float* bottomRows;          // per square: its inverse transform's fourth row
    float box[6];                     // the root's box: xmin, xmax, ymin, ymax, zmin, zmax
    int depth;                        // of the deepest leaf, the root being 0
    bool ownSide;                     // planes list objects by their own side: the walk keeps hits beyond a leaf's interval
    // A scene with triangles: the triangles and their vertices, and each
    // square's object number; all null in a scene of squares alone, whose
    // square s is object s.
    const CPacketTriangle* triangles;
    const float* vertices;
    const std::int32_t* squareObjects;
    // Every square's inverse rows and localEye are finite numbers, as they
    // are but for degenerate transforms: rays from the eye then never find a
    // NaN q at a square they do not miss, which their leaves rely on. Without
    // it they are walked as rays from points of their own.
    bool eyeTestsFinite;
};

// Memory for a kernel's traversal stack, which holds at most two entries per
// level of the tree: at least packetStackBytes(depth) bytes, 64-byte aligned.
constexpr int packetStackEntryBytes = 128;
constexpr long long packetStackBytes(int depth) { return (2LL * depth + 2) * packetStackEntryBytes; }

// Up to maxPacketWidth rays in lanes [0, count), component by component.
constexpr int maxPacketWidth = 8;
// (Plain data without initialisers: no constructor is compiled with a kernel.)
struct CRayPacket {
    int count;
    bool fromEye;  // every origin is the eye of the squares' localEye
    bool anyHit;   // only whether the ray meets something (shadow rays)
    float ox[maxPacketWidth], oy[maxPacketWidth], oz[maxPacketWidth];
    float dx[maxPacketWidth], dy[maxPacketWidth], dz[maxPacketWidth];
};

// Up to maxPacketWidth vectors, component by component.
struct CLaneVectors {
    float x[maxPacketWidth], y[maxPacketWidth], z[maxPacketWidth];
};

// What a row's camera rays are made from: the camera's basis, the frame's
// constants and the row's ys.
struct CCameraRowSetup {
    float eye[3];
    float minusW[3], u[3], v[3];
    float invW, A, ys;
};

// What a packet's search cost: its rays that visited a leaf (those that met
// the scene box), the leaves they visited, the squares tested there, and the
// tests that found a hit, nearest or not.
struct CPacketCounts {
    long long raysThroughBox;
    long long leafsVisited;
    long long intersectionTests;
    long long hitTests;
};

// Per ray: the hit square (-1 for none) and its t, and what finding it cost
// (each count within 32 bits: a ray visits every leaf at most once, and a
// tree holds at most 2^24 leaves and 2^28 object references). With anyHit
// only whether there was a hit is kept (object 0 stands for one). total holds
// the packet's sums, so that nobody need add up the lanes.
struct CPacketHits {
    std::int32_t object[maxPacketWidth];
    float t[maxPacketWidth];
    std::int32_t leafsVisited[maxPacketWidth];
    std::int32_t intersectionTests[maxPacketWidth];
    std::int32_t hitTests[maxPacketWidth];
    CPacketCounts total;
};

// What the walk of one packet leaves for the next of the same kind, which
// mostly goes the same way: the nodes it passed from the root with all its
// lanes on one side of their planes, up to the node where it had to look at
// its lanes one by one, and extremes of those planes by side and axis that
// tell at once whether the next packet's lanes pass every plane of the path
// in the same way. For rays from the eye: the least |eyeSide| among the
// planes passed on the near side, and the greatest among those passed on the
// far side (side 1 where eyeSide < 0). For rays from points of their own,
// which pass planes on the near side only: the plane nearest their origins,
// as d for planes above them (side 0) and -d for those below (side 1), in
// leastNear. Filled by the walk for one tree and one eye; all zeros but child
// and room to begin with.
struct CWalkPath {
    std::int32_t* child;  // child[k]: the node the path enters at depth k + 1
    int room;             // of child, at least the depth of the deepest leaf
    int length;
    double leastNear[2][3];  // [side][axis]
    double mostFar[2][3];
};

// A material's colours, r g b, and its constants.
struct CShadeMaterial {
    float ambient[3], diffuse[3], specular[3];
    float shininess;
    float reflectivity;
};

// What shading a packet's hits takes and gives, lane by lane: lane i is the
// packet's lane i; only the lanes in hitBits hit a square, the others hold
// values that are never used. When every hit lane has the same material,
// material points to it and the lanes' material values are not read.
struct CShadeLanes {
    int hitBits;
    const CShadeMaterial* material;
    float t[maxPacketWidth];
    float N[3][maxPacketWidth];  // the hit square's unit normal
    float P[3][maxPacketWidth];  // the hit point
    float O[3][maxPacketWidth];  // where the secondary rays start
    float ambient[3][maxPacketWidth], diffuse[3][maxPacketWidth], specular[3][maxPacketWidth];  // the material's
    float shininess[maxPacketWidth];
    float colour[3][maxPacketWidth];  // r, g, b: the sum so far (the background where no hit)
};

// A point light's position and colours, r g b.
struct CShadeLight {
    float position[3];
    float ambient[3], diffuse[3], specular[3];
};
