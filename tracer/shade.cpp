/*
 * Finds the nearest hit of a ray, adds up the lights' contributions there, then calls itself for
 * the mirrored ray. Secondary rays get their own CRay and hit list, since intersect alters the
 * interval it is given. NumShadeRays therefore counts reflections too.
 */
#include <cmath>

#include "tracer/rayTracer.h"
#include "tracer/shading.h"

thread_local long long NumShadeRays = 0;
thread_local long long numShadowTestRays = 0;

CColour CRayTracer::shade(CRay& ray)
{
    ++NumShadeRays;
    CColour colour(0.0f, 0.0f, 0.0f);

    CHitList hits;
    intersectCounted(ray, hits, ray.depth == 0 ? CRayKind::camera : CRayKind::reflected);
    if (hits.count == 0)
        return shadeBackground;

    CObject* object = hits.hits[0].object;
    const CMaterial& m = object->material;
    CVec3df P, N;
    object->getHitInfo(ray, hits.hits[0].t, P, N);
    const CVec3df O = P + N * surfaceOffset;
    const CVec3df& d = ray.direction;

    // Lights
    for (int i = 0; i < numLights; ++i) {
        const CLight& light = lights[i];
        // Added before the shadow test, so a blocked light still gives its ambient part.
        colour += m.ambient * light.ambient;

        const CVec3df L = (light.position - P).normalise();
        CRay shadowRay(O, L);
        ++numShadowTestRays;
        CHitList shadowHits;
        intersectCounted(shadowRay, shadowHits, CRayKind::shadow);
        if (shadowHits.count > 0)
            continue;

        float kd = L.dot(N);
        if (kd < 0.0f)
            kd = 0.0f;
        const CVec3df H = (L - d).normalise();
        float hn = H.dot(N);
        if (hn < 0.0f)
            hn = 0.0f;
        colour += (m.diffuse * light.diffuse) * kd;
        colour += (m.specular * light.specular) * std::pow(hn, m.shininess);
    }

    // Reflection
    if (m.reflectivity > 0.0f && ray.depth < maxReflectionDepth) {
        // Needs N of unit length: d = (1, -1, 0) and N = (0, 1, 0) give a dot product of -1 and R
        // = (1, 1, 0).
        const CVec3df R = d - N * (2.0f * d.dot(N));
        CRay reflected(O, R, ray.depth + 1);
        colour += m.reflectivity * shade(reflected);
    }

    return colour;
}
