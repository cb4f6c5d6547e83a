/*
 * Places a unit square in the world and describes its hits: the constructor sets an object-space
 * box, then setTransform derives the matrices and carries that box into the world.
 */
#include "geometry/square.h"

CSquare::CSquare(CMatrix4 m, const CMaterial& squareMaterial)
{
    material.ambient = squareMaterial.ambient;
    material.diffuse = squareMaterial.diffuse;
    material.specular = squareMaterial.specular;
    material.shininess = squareMaterial.shininess;
    material.reflectivity = squareMaterial.reflectivity;

    box.xmin = -0.5f;
    box.xmax = 0.5f;
    box.ymin = -0.5f;
    box.ymax = 0.5f;
    box.zmin = -1e-5f;
    box.zmax = 1e-5f;

    setTransform(m);
}

void CSquare::setTransform(const CMatrix4& m)
{
    transform = m;
    inverseTransform = m.inverse();
    // Normals need the inverse transpose to stay perpendicular to the surface when m scales
    // unevenly.
    inverseTranspose = inverseTransform.transpose();
    // The box must still be in object space here, since the world-space one overwrites it below.
    const CVec3df p0 = transformPoint(m, box.corner(0));
    const CVec3df p7 = transformPoint(m, box.corner(7));
    box.setFromPoints(p0, p7);
}

void CSquare::getHitInfo(const CRay& ray, float t, CVec3df& point, CVec3df& normal)
{
    point = ray.pointAt(t);
    // The normal belongs to the object alone: it is not turned towards the ray.
    normal = inverseTranspose.transformDirection(CVec3df(0.0f, 0.0f, 1.0f)).normalise();
}
