// The table of the squares' materials: each different one once, in the order
// of first use, told apart by every bit, whatever the number of threads.

#include "packet/materialTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "support/stubObject.h"

namespace {

// Objects whose materials differ in one value, chosen by kinds[k].
struct CObjects {
    std::vector<std::unique_ptr<CStubObject>> owned;
    std::vector<CObject*> list;

    explicit CObjects(const std::vector<int>& kinds)
    {
        for (const int kind : kinds) {
            owned.push_back(std::make_unique<CStubObject>(CBoundingBox()));
            CMaterial& m = owned.back()->material;
            m = CMaterial(CColour(0.1f, 0.2f, 0.3f), CColour(0.4f, 0.5f, 0.6f), CColour(0.7f, 0.8f, 0.9f), 8.0f);
            switch (kind) {
            case 1: m.ambient.b = 0.35f; break;
            case 2: m.diffuse.r = 0.45f; break;
            case 3: m.specular.g = 0.85f; break;
            case 4: m.shininess = 9.0f; break;
            case 5: m.reflectivity = 0.5f; break;
            case 6: m.reflectivity = -0.0f; break;  // 0 to the eye, not to the bits
            default: break;
            }
            list.push_back(owned.back().get());
        }
    }
};

TEST(MaterialTableTest, EachMaterialOnceInTheOrderOfFirstUse)
{
    const std::vector<int> kinds = {3, 3, 0, 3, 6, 0, 5, 1, 2, 4, 4, 1};
    const CObjects objects(kinds);
    std::vector<CShadeMaterial> materials;
    CLargeArray<std::int32_t> materialOf;
    tableMaterials(objects.list, 1, materials, materialOf);
    const std::vector<std::int32_t> expected = {0, 0, 1, 0, 2, 1, 3, 4, 5, 6, 6, 4};
    EXPECT_EQ(std::vector<std::int32_t>(materialOf.begin(), materialOf.end()), expected);
    ASSERT_EQ(materials.size(), 7u);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const CMaterial& m = objects.list[k]->material;
        const CShadeMaterial& s = materials[std::size_t(materialOf[k])];
        const float fromObject[11] = {m.ambient.r,  m.ambient.g,  m.ambient.b,  m.diffuse.r, m.diffuse.g,    m.diffuse.b,
                                      m.specular.r, m.specular.g, m.specular.b, m.shininess, m.reflectivity};
        EXPECT_EQ(std::memcmp(fromObject, &s, sizeof fromObject), 0) << "object " << k;
    }
}

// Many tasks' worth of objects, materials first met in later tasks too: the
// same table on 1, 3 and 8 threads.
TEST(MaterialTableTest, ThreadsGiveTheSameTable)
{
    std::vector<int> kinds;
    for (int k = 0; k < 70000; ++k)
        kinds.push_back(k < 20000 ? k % 2 : (k / 7 + k % 11) % 7);
    const CObjects objects(kinds);
    std::vector<CShadeMaterial> one;
    CLargeArray<std::int32_t> oneOf;
    tableMaterials(objects.list, 1, one, oneOf);
    ASSERT_EQ(one.size(), 7u);
    for (const int threads : {3, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        std::vector<CShadeMaterial> many;
        CLargeArray<std::int32_t> manyOf;
        tableMaterials(objects.list, threads, many, manyOf);
        EXPECT_EQ(manyOf, oneOf);
        ASSERT_EQ(many.size(), one.size());
        EXPECT_EQ(std::memcmp(many.data(), one.data(), one.size() * sizeof(CShadeMaterial)), 0);
    }
    std::vector<CShadeMaterial> none;
    CLargeArray<std::int32_t> noneOf;
    tableMaterials({}, 3, none, noneOf);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(noneOf.empty());
}

}  // namespace
