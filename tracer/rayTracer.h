#pragma once

#include <memory>

#include "bsp/bspNode.h"
#include "bsp/treeBuild.h"
#include "geometry/hitList.h"
#include "geometry/light.h"
#include "geometry/object.h"
#include "geometry/ray.h"
#include "maths/colour.h"
#include "tracer/rayKinds.h"

// Per image, per thread: shading calls and shadow rays.
extern thread_local long long NumShadeRays;
extern thread_local long long numShadowTestRays;

// What the rest of the system asks about the scene: the nearest hit along a ray,
// and the colour seen along it. Owns the BSP tree over the scene's objects; the
// objects and the lights belong to the caller.
class CRayTracer {
public:
    CBSPNode* root;  // its box is the scene box
    CObject* head;   // the chain of objects the tree is built over; not owned
    int numLights;
    CLight* lights;  // not owned
    CTreeTotals totals;  // of the tree

    // Gathers the chain that starts at head, builds the tree as build says and
    // reports its size; throws what buildBSPTree throws.
    CRayTracer(CObject* head, int lightCount, CLight* lightArray, const CTreeBuild& build);
    // The same with the split rule, the default budgets and names, on every
    // hardware thread.
    CRayTracer(CObject* head, int lightCount, CLight* lightArray, int maxNumObjInLeaf, int maxTreeDepth,
               const CSplitRule& splitRule = CSplitRule());
    // Over a tree already built over the chain that starts at head, with its
    // totals, taking it over; prints nothing.
    CRayTracer(CObject* head, int lightCount, CLight* lightArray, std::unique_ptr<CBSPNode> builtRoot,
               const CTreeTotals& builtTotals);
    ~CRayTracer();
    CRayTracer(const CRayTracer&) = delete;
    CRayTracer& operator=(const CRayTracer&) = delete;

    // Leaves in hits the nearest hit inside the scene box, or nothing. The ray's
    // interval is left clipped and widened (and, in a tree whose planes list
    // objects by their own side, its end lowered to the hit).
    void intersect(CRay& ray, CHitList& hits);

    // The colour seen along the ray, a ray of depth 0 being a camera ray.
    CColour shade(CRay& ray);

private:
    // intersect, its cost counted for its kind of ray.
    void intersectCounted(CRay& ray, CHitList& hits, CRayKind kind);
};
