#pragma once

#include "bsp/bspNode.h"
#include "bsp/splitRule.h"
#include "geometry/hitList.h"
#include "geometry/light.h"
#include "geometry/object.h"
#include "geometry/ray.h"
#include "maths/colour.h"

// Per image, per thread: shading calls and shadow rays.
extern thread_local long long NumShadeRays;
extern thread_local long long numShadowTestRays;

// What the rest of the system asks about the scene: the nearest hit along a ray,
// and the colour seen along it. Owns the BSP tree over the scene's objects; the
// objects and the lights belong to the caller.
class CRayTracer {
public:
    CBSPNode* root;  // its box is the scene box
    int numLights;
    CLight* lights;  // not owned

    // Gathers the chain that starts at head, builds the tree with the split
    // rule and reports its size.
    CRayTracer(CObject* head, int lightCount, CLight* lightArray, int maxNumObjInLeaf, int maxTreeDepth,
               const CSplitRule& splitRule = CSplitRule());
    ~CRayTracer();
    CRayTracer(const CRayTracer&) = delete;
    CRayTracer& operator=(const CRayTracer&) = delete;

    // Leaves in hits the nearest hit inside the scene box, or nothing. The ray's
    // interval is left clipped and widened.
    void intersect(CRay& ray, CHitList& hits);

    // The colour seen along the ray.
    CColour shade(CRay& ray);
};
