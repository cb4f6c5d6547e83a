#pragma once

#include "scenes/sceneChoice.h"
#include "maths/vec3df.h"

class CLight;
class CObject;

// The scene a run traces its settings in: the light, and the chain of objects
// of the last scene asked for, kept while consecutive settings share it.
class CFenceCache {
public:
    CFenceCache();
    ~CFenceCache();
    CFenceCache(const CFenceCache&) = delete;
    CFenceCache& operator=(const CFenceCache&) = delete;

    // The chosen scene's objects: the chain kept when it is that scene, else
    // a new one in its place. Throws std::bad_alloc, with no chain kept.
    CObject* scene(const CSceneChoice& choice);

    CLight* lights() const { return light; }

    // Moves the light, for the scene of the setting about to be traced.
    void placeLight(const CVec3df& position);

private:
    CLight* light;
    CObject* chain = nullptr;
    CSceneChoice chainChoice;
};
