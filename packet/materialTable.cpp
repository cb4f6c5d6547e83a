/*
 * Gives every object an index into a table of distinct shading materials. Blocks of objects are
 * first numbered independently, each against its own small table. Those tables are then merged
 * serially in block order, and a second parallel pass rewrites the block-local indices as indices
 * into the merged table.
 */
#include "packet/materialTable.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "bsp/parallelTasks.h"
#include "geometry/object.h"

namespace {

CShadeMaterial shadeMaterial(const CMaterial& m)
{
    CShadeMaterial s;
    const CColour* colours[3] = {&m.ambient, &m.diffuse, &m.specular};
    float* channels[3] = {s.ambient, s.diffuse, s.specular};
    for (int c = 0; c < 3; ++c) {
        channels[c][0] = colours[c]->r;
        channels[c][1] = colours[c]->g;
        channels[c][2] = colours[c]->b;
    }
    s.shininess = m.shininess;
    s.reflectivity = m.reflectivity;
    return s;
}

// A material's bits, as a key.
struct CMaterialBits {
    // Comparison is by bits, not by float value: 0.0 and -0.0 make two materials, while identical
    // NaNs make one.
    std::uint32_t words[sizeof(CShadeMaterial) / 4];

    explicit CMaterialBits(const CShadeMaterial& m) { std::memcpy(words, &m, sizeof words); }
    bool operator==(const CMaterialBits& o) const { return std::memcmp(words, o.words, sizeof words) == 0; }
};

struct CMaterialHash {
    // Colliding hashes cost only time, since operator== decides whether two keys match.
    std::size_t operator()(const CMaterialBits& b) const
    {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (const std::uint32_t w : b.words)
            h = (h ^ w) * 0x100000001b3ull;
        return std::size_t(h);
    }
};

// Materials told apart, in the order of their first use.
class CMaterialSet {
public:
    // Returns the material's index, adding it if new: A, B, A gives 0, 1, 0. For a known material
    // emplace inserts nothing and yields the stored index.
    std::int32_t place(const CShadeMaterial& material)
    {
        const CMaterialBits bits(material);
        // Neighbouring objects mostly share their material.
        if (!materials.empty() && bits == last)
            return lastPlace;
        const auto found = places.emplace(bits, std::int32_t(materials.size()));
        if (found.second)
            materials.push_back(material);
        last = bits;
        lastPlace = found.first->second;
        return lastPlace;
    }

    std::vector<CShadeMaterial> materials;

private:
    std::unordered_map<CMaterialBits, std::int32_t, CMaterialHash> places;
    // Matches no placed material at first, so place tests that materials is not empty before
    // relying on it; otherwise an all-zero first material could return -1.
    CMaterialBits last{CShadeMaterial{}};
    std::int32_t lastPlace = -1;
};

// Block borders depend on this size alone, not on the thread count, which keeps the numbering the
// same for any number of threads.
constexpr std::size_t objectsPerTask = 16384;

}  // namespace

void tableMaterials(const std::vector<CObject*>& objects, int threads, std::vector<CShadeMaterial>& materials,
                    CLargeArray<std::int32_t>& materialOf)
{
    materialOf.resize(objects.size());
    // Rounded up: 16385 objects make two tasks, the second with one object, and no objects make
    // none.
    const int tasks = int((objects.size() + objectsPerTask - 1) / objectsPerTask);
    // Each task's own table first, then the tasks' tables in order make the
    // one table, and each task's places are moved to it.
    std::vector<CMaterialSet> parts(std::size_t(std::max(tasks, 0)));
    // A task writes only its own part and its own range of materialOf, so no locking is needed.
    runTasks(tasks, threads, [&](int task) {
        const std::size_t end = std::min(objects.size(), std::size_t(task + 1) * objectsPerTask);
        for (std::size_t i = std::size_t(task) * objectsPerTask; i < end; ++i)
            materialOf[i] = parts[std::size_t(task)].place(shadeMaterial(objects[i]->material));
    });
    CMaterialSet all;
    // moved[task][local] is the merged index. If task 0 found A, B and task 1 found B, C, the
    // merged table is A, B, C and moved[1] is 1, 2. Going through the tasks in order preserves the
    // order of first use.
    std::vector<std::vector<std::int32_t>> moved(parts.size());
    for (std::size_t task = 0; task < parts.size(); ++task)
        for (const CShadeMaterial& material : parts[task].materials)
            moved[task].push_back(all.place(material));
    // Each entry is replaced in place, so it must be translated exactly once, after the merge is
    // complete.
    runTasks(tasks, threads, [&](int task) {
        const std::size_t end = std::min(objects.size(), std::size_t(task + 1) * objectsPerTask);
        for (std::size_t i = std::size_t(task) * objectsPerTask; i < end; ++i)
            materialOf[i] = moved[std::size_t(task)][std::size_t(materialOf[i])];
    });
    materials = std::move(all.materials);
}
