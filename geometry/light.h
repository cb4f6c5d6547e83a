#pragma once

#include "maths/colour.h"
#include "maths/vec3df.h"

// A point light with its own ambient, diffuse and specular colours.
class CLight {
public:
    CVec3df position;
    CColour ambient, diffuse, specular;

    CLight() = default;
    CLight(const CVec3df& lightPosition, const CColour& ambientColour, const CColour& diffuseColour,
           const CColour& specularColour)
        : position(lightPosition), ambient(ambientColour), diffuse(diffuseColour), specular(specularColour)
    {
    }
};
