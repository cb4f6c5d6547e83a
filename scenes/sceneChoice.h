#pragma once

#include <cstdint>
#include <string>

class CObject;

// The scenes the tracers can be asked for. Each is a chain of squares of the
// fence material followed by the fence's floor for the same count, lit by the
// fence's light, and fixed by its count and seed.
//   fence:    the fence of `count` panels (the seed plays no part);
//   scatter:  `count` squares of random place, size and facing over the floor;
//   clusters: the same squares packed in a few dense clusters with empty
//             space between them.
enum class CSceneKind { fence, scatter, clusters };

struct CSceneChoice {
    CSceneKind kind = CSceneKind::fence;
    int count = 500;
    std::uint32_t seed = 1;
};

constexpr std::uint32_t maxSceneSeed = 2147483647u;

// The scene's name as the command line spells it, and the kind a name spells.
const char* sceneKindName(CSceneKind kind);
bool sceneKindNamed(const std::string& name, CSceneKind& kind);

// What a scene's count counts, in every text that shows it: the noun
// ("panels", "squares"), the name of the count in settings and titles
// ("numFenceElements", RayTracer's, for the fence), the word before the count
// in a series' name ("fence 500", "squares 500"), and the letter before it in
// the names of a setting's files ("f500", "s500").
struct CSceneCount {
    const char* noun;
    const char* name;
    const char* word;
    char letter;
};
const CSceneCount& sceneCount(CSceneKind kind);

// The scene's chain of objects; freeFence frees it. Throws std::bad_alloc with
// nothing left.
CObject* buildSceneChain(const CSceneChoice& choice);
