#pragma once

#include <string>
#include <vector>

#include "packet/packetData.h"

// One packet kernel: traces up to `width` rays through the flat tree at once
// and gives each the hit and the counts of the reference traversal.
struct CPacketKernel {
    const char* name;
    int width;
    // stack: see packetStackBytes. walkPath: null, or the path that the
    // packets of the same kind (rays from the eye, or shadow rays) traced
    // before them with it left, for the same view and eye.
    void (*trace)(const CPacketSceneView& scene, const CRayPacket& rays, CPacketHits& hits, void* stack,
                  CWalkPath* walkPath);
    // The camera rays of rays.count pixels from firstColumn on, as the
    // reference pixel loop makes them (the lanes up to width continue the
    // row); false if a direction had length 0.
    bool (*cameraRays)(const CCameraRowSetup& row, int firstColumn, CRayPacket& rays);
    // The camera rays of two rows' `columns` pixels from firstColumn on, at
    // most width / 2: the row of row.ys in lanes [0, columns), the row of
    // nextYs in lanes [columns, 2 columns); false if a direction had length 0.
    bool (*cameraTile)(const CCameraRowSetup& row, float nextYs, int firstColumn, int columns, CRayPacket& rays);
    // The shader's steps over all width lanes of a packet's hits (see
    // packetShading.h): the hit lanes with their normals and materials, the
    // hit points, where secondary rays start and the colours to start from,
    // the shadow rays towards a light, and that light's terms added.
    std::int32_t (*gatherHits)(const CPacketHits& hits, int count, const float* normals, const std::int32_t* materialOf,
                               CShadeLanes& lanes, std::int32_t place[maxPacketWidth]);
    void (*hitPoints)(const CRayPacket& rays, float surfaceOffset, const float background[3], CShadeLanes& lanes);
    bool (*towardsLight)(const CShadeLanes& lanes, const CShadeLight& light, CRayPacket& shadowRays);
    bool (*addLight)(const CRayPacket& rays, const CRayPacket& towards, const CShadeLight& light, int litBits,
                     CShadeLanes& lanes);
};

// The kernels this build has that the processor can run, narrowest first: the
// scalar one always, SSE2 and AVX2 on x86-64.
const std::vector<const CPacketKernel*>& availablePacketKernels();

// The widest available kernel.
const CPacketKernel& bestPacketKernel();

// The available kernel of that width, or null.
const CPacketKernel* packetKernelOfWidth(int width);

// The names of the kernels of every build, narrowest first: scalar, sse2, avx2.
const std::vector<const char*>& packetKernelNames();

// The available kernel of that name, or null: a name no build has, or a
// kernel this build or processor cannot run.
const CPacketKernel* availablePacketKernel(const std::string& name);
