#include "bsp/objectExtents.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/stubObject.h"

namespace {

// The side read from an object's extent is the object's own classification
// against every axis plane: boxes of every shape (flat, inverted, reaching to
// infinity along the axis or off it, NaN) at positions on, beyond and within
// the tolerance of each face, and positions that are not finite.
TEST(ObjectExtentsTest, SideIsTheObjectsClassification)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CStubScene scene;
    for (const CBoundingBox& box : {
             makeBox(0, 1, 0, 1, 0, 1),
             makeBox(-3, 2.5f, 10, 10, -1e-7f, 1e-7f),  // flat in y, thin in z
             makeBox(1, 0, 2, -2, 0, 0),                // inverted
             makeBox(-inf, 1, 0, 1, 0, 1),
             makeBox(0, inf, -inf, inf, 0, 1),
             makeBox(0, 1, 0, 1, nan, 1),
             makeBox(nan, nan, 0, 1, 0, 1),
             makeBox(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f),  // the empty box
             makeBox(-2e-6f, 2e-6f, 1e-6f, 3e-6f, -5e-6f, -1e-6f),
         })
        scene.add(box);
    const std::unique_ptr<CObjectList> list(scene.list());
    const CObjectList& objects = *list;
    const CObjectExtents table(objects, 3);
    ASSERT_EQ(table.size(), objects.size());

    for (std::size_t i = 0; i < objects.size(); ++i) {
        CObject& object = *objects[i];
        const std::array<float, 6> faces = extents(object.box);
        std::vector<float> positions = {0.0f, -0.0f, 1e-6f, -1e-6f, 2e-6f, -2e-6f, 1e20f, -1e20f, inf, -inf, nan};
        for (const float face : faces)
            for (const float offset : {0.0f, 1e-6f, 2e-6f, 3e-6f}) {
                for (const float at : {face + offset, face - offset}) {
                    positions.push_back(at);
                    positions.push_back(std::nextafter(at, inf));
                    positions.push_back(std::nextafter(at, -inf));
                }
            }
        for (int axis = 0; axis < 3; ++axis)
            for (const float position : positions) {
                CPlane plane;
                plane.nx = axis == 0 ? 1.0f : 0.0f;
                plane.ny = axis == 1 ? 1.0f : 0.0f;
                plane.nz = axis == 2 ? 1.0f : 0.0f;
                plane.d = position;
                EXPECT_EQ(sideOf(table.along(axis)[i], position), object.classify(plane))
                    << "box " << i << ", axis " << axis << ", position " << position;
            }
    }
}

// The box read with the extents is the objects' boxes merged one by one in
// the list's order, for any number of threads: over enough objects for
// several parts, where a NaN face, an infinite one, and a zero of either sign
// that ties another come first in some parts and later in others.
TEST(ObjectExtentsTest, BoxIsTheBoxesMergedInOrder)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CBoundingBox kinds[] = {
        makeBox(-0.0f, 0.0f, 0.0f, -0.0f, -0.0f, -0.0f), makeBox(0.0f, -0.0f, -0.0f, 0.0f, 0.0f, 0.0f),
        makeBox(nan, nan, nan, 1, 2, nan),         makeBox(1, 2, 3, 4, 5, 6),
        makeBox(-inf, inf, 0, 0, 1e30f, -1e30f),   makeBox(2e30f, -2e30f, 0, 1, 0, 1),
    };
    for (const std::size_t count : {std::size_t(5), std::size_t(50000)}) {
        CStubScene scene;
        for (std::size_t i = 0; i < count; ++i)
            scene.add(kinds[(i / 7 + i % 3) % (sizeof kinds / sizeof kinds[0])]);
        const std::unique_ptr<CObjectList> list(scene.list());
        CBoundingBox merged;
        for (const CObject* object : *list)
            merged.merge(object->box);
        for (const int threads : {1, 4, 15}) {
            CBoundingBox box;
            const CObjectExtents table(*list, threads, &box);
            EXPECT_EQ(std::memcmp(&box, &merged, sizeof box), 0) << count << " objects, " << threads << " threads";
            EXPECT_EQ(table.size(), count);
        }
    }
}

}  // namespace
