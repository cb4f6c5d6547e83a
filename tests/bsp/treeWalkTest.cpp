#include "bsp/treeWalk.h"

#include <string>

#include <gtest/gtest.h>

#include "support/stubObject.h"

namespace {

// Writes what it meets: I for an internal node, L for a leaf, with the depth;
// it goes into the subtrees of the internal nodes at depths below stopAt.
struct CTrail : CTreeVisitor {
    explicit CTrail(int stop) : stopAt(stop) {}
    bool internalNode(const CBSPInternalNode& node, int depth) override
    {
        trail += "I" + std::to_string(depth) + (node.plane.d == 1.0f ? "a " : "b ");
        return depth < stopAt;
    }
    void leaf(const CBSPLeaf& leaf, int depth) override
    {
        trail += "L" + std::to_string(depth) + ":" + std::to_string(leaf.objects->size()) + " ";
    }
    int stopAt;
    std::string trail;
};

TEST(TreeWalkTest, MeetsEachNodeBeforeItsSubtreesAndTheBackBeforeTheFront)
{
    // (L1 (L2 L3)): the back leaf lists one object, the front node's leaves two and three.
    CPlane a, b;
    a.d = 1.0f;
    b.d = 2.0f;
    CBSPInternalNode root(a, new CBSPLeaf(new CObjectList(1), CBoundingBox()),
                          new CBSPInternalNode(b, new CBSPLeaf(new CObjectList(2), CBoundingBox()),
                                               new CBSPLeaf(new CObjectList(3), CBoundingBox()), CBoundingBox()),
                          CBoundingBox());
    const struct {
        int stopAt;
        const char* trail;
    } cases[] = {{5, "I0a L1:1 I1b L2:2 L2:3 "}, {1, "I0a L1:1 I1b "}, {0, "I0a "}};
    for (const auto& c : cases) {
        CTrail trail(c.stopAt);
        walkTree(&root, trail);
        EXPECT_EQ(trail.trail, c.trail);
    }
    CTrail none(5);
    walkTree(nullptr, none);
    EXPECT_EQ(none.trail, "");
}

}  // namespace
