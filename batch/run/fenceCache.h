#pragma once

class CLight;
class CObject;

// The scene a run traces its settings in: the light, and the fence chain of
// the last size asked for, kept while consecutive settings share that size.
class CFenceCache {
public:
    CFenceCache();
    ~CFenceCache();
    CFenceCache(const CFenceCache&) = delete;
    CFenceCache& operator=(const CFenceCache&) = delete;

    // The fence of `size` panels: the one kept when it has that size, else a
    // new one in its place. Throws std::bad_alloc, with no fence kept.
    CObject* fence(int size);

    CLight* lights() const { return light; }

private:
    CLight* light;
    CObject* chain = nullptr;
    int chainSize = 0;
};
