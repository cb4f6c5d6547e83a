#pragma once

#include "maths/colour.h"

// Phong surface constants and the weight of mirror reflection.
class CMaterial {
public:
    CColour ambient, diffuse, specular;
    float shininess = 1.0f;     // Phong exponent
    float reflectivity = 0.0f;  // weight of the reflected colour

    CMaterial() = default;
    CMaterial(const CColour& ambientColour, const CColour& diffuseColour, const CColour& specularColour,
              float shininessExponent)
    {
        ambient = ambientColour;
        diffuse = diffuseColour;
        specular = specularColour;
        shininess = shininessExponent;
    }
};
