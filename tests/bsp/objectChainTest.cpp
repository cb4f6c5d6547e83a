#include "bsp/objectChain.h"

#include <memory>

#include <gtest/gtest.h>

#include "support/stubObject.h"

namespace {

// The chain's objects come out in its order, none lost or doubled, at lengths
// around the blocks it is gathered in, and an empty chain gives none.
TEST(ObjectChainTest, ListsTheChainInOrder)
{
    for (const std::size_t count : {0, 1, 65535, 65536, 65537, 200000}) {
        CStubScene scene;
        for (std::size_t i = 0; i < count; ++i)
            scene.add(makeBox(float(i), float(i), 0, 1, 0, 1));
        const std::unique_ptr<CObjectList> walked(scene.list());
        EXPECT_TRUE(chainObjects(scene.head()) == *walked) << count << " objects";
    }
}

}  // namespace
