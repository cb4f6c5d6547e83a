#include "bsp/objectChain.h"

#include <memory>
#include <new>

#include <gtest/gtest.h>

#include "bsp/failingAllocation.h"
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

// Out of memory at any allocation of the gathering, a block's or the list of
// blocks' as it grows, ends it with std::bad_alloc; the sanitizer build finds
// anything left behind.
TEST(ObjectChainTest, OutOfMemoryAnywhereLeavesNothing)
{
    CStubScene scene;
    for (std::size_t i = 0; i < 3 * 65536 + 1; ++i)
        scene.add(makeBox(0, 1, 0, 1, 0, 1));
    long long failing = 0;
    for (;; ++failing) {
        failAllocation(failing);
        try {
            const CObjectList objects = chainObjects(scene.head());
            failAllocation(-1);
            EXPECT_EQ(objects.size(), 3u * 65536u + 1u);
            break;
        } catch (const std::bad_alloc&) {
            failAllocation(-1);
        }
    }
    // Four blocks, the list of them growing, and the list laid end to end.
    EXPECT_GE(failing, 6);
}

}  // namespace
