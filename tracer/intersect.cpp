/*
 * Clips a ray to the root's box and walks the tree for its nearest hit, or wraps that walk to
 * charge its counter changes to a ray kind.
 */
#include "tracer/rayTracer.h"

#include "bsp/bspLeaf.h"

void CRayTracer::intersect(CRay& ray, CHitList& hits)
{
    hits.count = 0;
    ray.clipToBox(root->box);
    // Widen the clipped interval so hits on the box faces survive rounding.
    ray.tmin = ray.tmin - 1e-5f;
    ray.tmax = ray.tmax + 1e-5f;
    // Written negated so that a NaN bound returns too, with hits already empty.
    if (!(ray.tmin < ray.tmax))
        return;
    if (root->ownSide)
        root->traverseOwnSide(ray, hits, ray.tmin, ray.tmax);
    else
        root->traverse(ray, hits, ray.tmin, ray.tmax);
}

void CRayTracer::intersectCounted(CRay& ray, CHitList& hits, CRayKind kind)
{
    const CTraversalCounts before = traversalCounts();
    intersect(ray, hits);
    countRay(kind, before, traversalCounts());
}
