/*
 * Makes the object chains that scenes are built from, with the materials and the light they use.
 * chainOverFloor does the linking, puts the floor last and cleans up on failure for whatever maker
 * it is given, and buildFence is that with a maker of panels. The chains are raw pointers owned by
 * whoever holds the head, who returns them through freeFence.
 */
#include "scenes/fence.h"

#include "geometry/square.h"
#include "maths/matrix4.h"

// Scene globals, each built from the ones above it.
CColour lightAmbient(0.3f, 0.3f, 0.3f);
CColour lightDiffuse(1.0f, 1.0f, 1.0f);
CColour lightSpecular(1.0f, 1.0f, 1.0f);
CVec3df lightPosition(1000000.0f, 1000000.0f, 0.0f);
CColour fenceDiffuse(0.7f, 0.6f, 0.2f);
// Globals of one file are initialised in the order of their definitions, so above fenceDiffuse
// this would read a colour not yet constructed.
CColour fenceAmbient = 0.3f * fenceDiffuse;
CColour fenceSpecular(0.3f, 0.3f, 0.3f);
CColour floorDiffuse(0.1f, 0.5f, 0.2f);
CColour floorAmbient = 0.3f * floorDiffuse;
CColour floorSpecular(0.0f, 0.0f, 0.0f);
CMaterial fenceMaterial(fenceAmbient, fenceDiffuse, fenceSpecular, 50.0f);
CMaterial floorMaterial(floorAmbient, floorDiffuse, floorSpecular, 0.0f);

std::string fenceElementsProblem(int numFenceElements)
{
    if (numFenceElements < 1)
        return "numFenceElements must be at least 1";
    if (numFenceElements > maxFenceElements)
        return "numFenceElements must be at most " + std::to_string(maxFenceElements);
    return {};
}

CObject* newFloor(int numFenceElements)
{
    // Laid flat facing +y under the whole fence.
    const float h = float(2.0 * numFenceElements - 1.0);
    // Moving the floor's centre back by half its length puts its near edge at z = 0: 3 panels give
    // h = 5, a centre at z = -2.5 and a far edge at z = -5.
    const CVec3df t(0.0f, 0.0f, -0.5f * h);
    const CMatrix4 m = product(product(translation(t), rotation(0, -90.0f)), scaling(20.0f, h, 1.0f));
    return new CSquare(m, floorMaterial);
}

CObject* chainOverFloor(int count, const std::function<CObject*(int)>& makeObject)
{
    // head leads to everything made so far, for freeing on a failed allocation.
    CObject* head = nullptr;
    CObject* last = nullptr;
    try {
        for (int k = 0; k < count; ++k) {
            // If this throws, nothing half made is in the chain: an object is linked only after it
            // has been returned. The clean-up walks next from head, so a new object must arrive
            // with a null next.
            CObject* object = makeObject(k);
            if (head == nullptr)
                head = object;
            else
                last->next = object;
            last = object;
        }
        CObject* floor = newFloor(count);
        if (last == nullptr)
            head = floor;  // no objects: the floor alone
        else
            last->next = floor;
    } catch (...) {
        freeFence(head);
        throw;
    }
    return head;
}

CObject* buildFence(int numFenceElements)
{
    return chainOverFloor(numFenceElements, [](int k) -> CObject* {
        // A unit square stretched to 1 x 10, stood upright facing +x, moved to its place.
        const CVec3df t(0.0f, 5.0f, float(-2.0 * k - 0.5));
        const CMatrix4 m = product(product(translation(t), rotation(1, 90.0f)), scaling(1.0f, 10.0f, 1.0f));
        return new CSquare(m, fenceMaterial);
    });
}

void freeFence(CObject* head)
{
    while (head != nullptr) {
        // Read before the delete, as next lies inside the object being freed.
        CObject* next = head->next;
        delete head;
        head = next;
    }
}

CLight* buildLights()
{
    // Allocated with new[], so the caller must free it with delete[], even though it holds one
    // light.
    CLight* lights = new CLight[1];
    lights[0] = CLight(lightPosition, lightAmbient, lightDiffuse, lightSpecular);
    return lights;
}
