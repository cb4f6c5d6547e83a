#pragma once

#include <string>

#include "batch/options/treeSetting.h"
#include "bsp/treeStatistics.h"
#include "display/frameStatistics.h"
#include "tracer/uniformLineMeans.h"

// What one setting's tree and frames came to.
struct CSettingResult {
    CTreeSetting setting;
    int leaves = 0;
    float averageObjectsPerLeaf = 0.0f;  // as the tree message prints it
    CFrameStatistics statistics;         // of one frame; every frame has the same
    long long primaryRays = 0;
    int width = 0;
    int height = 0;
    int frames = 0;        // trees built and frames traced
    double buildMs = 0.0;  // the median over the builds
    double buildMinMs = 0.0;
    double buildMaxMs = 0.0;
    double frameMs = 0.0;  // the median over the frames, none of which counts per pixel
    double frameMinMs = 0.0;
    double frameMaxMs = 0.0;
    double countedFrameMs = 0.0;  // the one more frame that counts per pixel for the pictures; 0 for none
    int threads = 0;       // the fewest workers any frame ran on
    int ranks = 0;         // MPI ranks that traced it; 0 when traced in this process alone
    std::string failure;   // why the setting has no results (a tree too large, out of memory), or ""
    CTreeStatistics tree;  // of the last build
    std::size_t packetBytes = 0;  // the packet tracer's flat copy of the tree; 0 when there is none
    CUniformLineMeans uniform;    // the lines through the tree's root box; none followed with --uniform-rays 0

    bool failed() const { return !failure.empty(); }

    // Shading calls and shadow rays per second of frame time, in millions.
    double megaRaysPerSecond() const;

    // The frame's camera rays.
    const CRayKindCounts& cameraRays() const { return statistics.kind(CRayKind::camera); }

    // One of a kind's counts per ray of that kind that met the scene box; 0
    // when none did.
    double perRayInBox(CRayKind kind, long long CRayKindCounts::*count) const;

    // Leaf visits and tests per camera ray that met the scene box, and the
    // counts of the other rays (shadow and reflected) together.
    double cameraLeafVisitsPerRay() const { return perRayInBox(CRayKind::camera, &CRayKindCounts::leafsVisited); }
    double cameraTestsPerRay() const { return perRayInBox(CRayKind::camera, &CRayKindCounts::intersectionTests); }
    long long otherRaysLeafVisits() const { return statistics.leafsVisited - cameraRays().leafsVisited; }
    long long otherRaysTests() const { return statistics.intersectionTests - cameraRays().intersectionTests; }
};
