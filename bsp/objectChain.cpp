#include "bsp/objectChain.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/object.h"

CObjectList chainObjects(CObject* head)
{
    // Gathered in blocks and then laid end to end once, so that a long chain
    // is not copied each time a growing list outgrows its room.
    constexpr std::size_t blockSize = std::size_t(1) << 16;
    std::vector<std::unique_ptr<CObject*[]>> blocks;
    std::size_t count = 0;
    for (CObject* object = head; object != nullptr; object = object->next, ++count) {
        const std::size_t at = count % blockSize;
        if (at == 0) {
            // Owned before the list of blocks grows, which may fail.
            std::unique_ptr<CObject*[]> block(new CObject*[blockSize]);
            blocks.push_back(std::move(block));
        }
        blocks.back()[at] = object;
    }
    CObjectList objects;
    objects.reserve(count);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        CObject* const* block = blocks[b].get();
        objects.insert(objects.end(), block, block + std::min(blockSize, count - b * blockSize));
    }
    return objects;
}
