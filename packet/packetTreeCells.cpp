/*
 * Walks the flat node array depth first with an explicit stack and hands the visitor the cells in
 * preorder, their boxes cut from the scene box plane by plane. The descent follows the back child
 * at the next index, while front children wait on the stack until a leaf ends it.
 */
#include "packet/packetTreeCells.h"

#include <cstdint>
#include <vector>

#include "bsp/boxAxes.h"

CBoundingBox packetSceneBox(const CPacketScene& scene)
{
    CBoundingBox box;
    box.xmin = scene.box[0];
    box.xmax = scene.box[1];
    box.ymin = scene.box[2];
    box.ymax = scene.box[3];
    box.zmin = scene.box[4];
    box.zmax = scene.box[5];
    return box;
}

CCellWalk packetTreeCells(const CPacketScene& scene)
{
    return [&scene](CCellVisitor& visitor) {
        // The front children still to walk, nearest last; each node's back child is the next node.
        struct CFront {
            std::int32_t node;
            CBoundingBox box;
            int depth;
        };
        std::vector<CFront> fronts;
        std::size_t at = 0;
        CBoundingBox box = packetSceneBox(scene);
        int depth = 0;
        for (;;) {
            const CPacketNode& node = scene.nodes[at];
            if (node.objectCount < 0) {
                visitor.internalCell(box, depth);
                // The complement undoes the stored negative: an objectCount of -2 gives code 1,
                // from which the mask keeps the axis.
                const int axis = ~node.objectCount & packetNodeAxis;
                CBoundingBox front = box;
                // With d = 4 on an extent 0 to 10, front becomes 4 to 10 and box 0 to 4.
                front.*boxAxisMinimum[axis] = node.d;
                box.*boxAxisMaximum[axis] = node.d;
                fronts.push_back({node.front, front, depth + 1});
                ++at;
                ++depth;
                continue;
            }
            visitor.leafCell(box, depth, node.objectCount, std::size_t(node.objectCount));
            if (fronts.empty())
                return;
            at = std::size_t(fronts.back().node);
            box = fronts.back().box;
            depth = fronts.back().depth;
            fronts.pop_back();
        }
    };
}
