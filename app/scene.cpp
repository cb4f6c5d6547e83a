#include "app/scene.h"

#include "app/displayMessage.h"
#include "geometry/square.h"
#include "maths/matrix4.h"
#include "tracer/rayTracer.h"

// Scene globals, each built from the ones above it.
CColour lightAmbient(0.3f, 0.3f, 0.3f);
CColour lightDiffuse(1.0f, 1.0f, 1.0f);
CColour lightSpecular(1.0f, 1.0f, 1.0f);
CVec3df lightPosition(1000000.0f, 1000000.0f, 0.0f);
CColour fenceDiffuse(0.7f, 0.6f, 0.2f);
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

void checkFenceElements(int numFenceElements)
{
    const std::string problem = fenceElementsProblem(numFenceElements);
    if (!problem.empty())
        displayMessage(MSG_ERROR, "%s", problem.c_str());
}

namespace {

// Chains the panels and the floor from head; on an allocation failure, head
// still leads to everything made so far.
void chainFence(int numFenceElements, CObject*& head)
{
    CObject* last = nullptr;
    for (int k = 0; k < numFenceElements; ++k) {
        // A unit square stretched to 1 x 10, stood upright facing +x, moved to its place.
        const CVec3df t(0.0f, 5.0f, float(-2.0 * k - 0.5));
        const CMatrix4 m = product(product(translation(t), rotation(1, 90.0f)), scaling(1.0f, 10.0f, 1.0f));
        CObject* panel = new CSquare(m, fenceMaterial);
        if (head == nullptr)
            head = panel;
        else
            last->next = panel;
        last = panel;
    }

    // Laid flat facing +y under the whole fence.
    const float h = float(2.0 * numFenceElements - 1.0);
    const CVec3df t(0.0f, 0.0f, -0.5f * h);
    const CMatrix4 m = product(product(translation(t), rotation(0, -90.0f)), scaling(20.0f, h, 1.0f));
    CObject* floor = new CSquare(m, floorMaterial);
    if (last == nullptr)
        head = floor;  // no panels: the floor alone
    else
        last->next = floor;
}

}  // namespace

CObject* buildFence(int numFenceElements)
{
    CObject* head = nullptr;
    try {
        chainFence(numFenceElements, head);
    } catch (...) {
        freeFence(head);
        throw;
    }
    return head;
}

void freeFence(CObject* head)
{
    while (head != nullptr) {
        CObject* next = head->next;
        delete head;
        head = next;
    }
}

CLight* buildLights()
{
    CLight* lights = new CLight[1];
    lights[0] = CLight(lightPosition, lightAmbient, lightDiffuse, lightSpecular);
    return lights;
}

CRayTracer* buildScene(int numFenceElements, int maxNumObjInLeaf, int maxTreeDepth)
{
    CObject* head = buildFence(numFenceElements);
    CLight* lights = nullptr;
    try {
        lights = buildLights();
        return new CRayTracer(head, 1, lights, maxNumObjInLeaf, maxTreeDepth);
    } catch (...) {
        // A tree too large or out of memory: nothing of the scene stays.
        freeFence(head);
        delete[] lights;
        throw;
    }
}
