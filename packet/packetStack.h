#pragma once

#include <cstddef>
#include <new>

#include "packet/packetData.h"

// Memory for the packet kernels' traversal stack over one scene, for one
// thread at a time: two entries per level of the tree.
class CPacketStack {
public:
    explicit CPacketStack(const CPacketSceneView& scene)
        : memory(::operator new(std::size_t(packetStackBytes(scene.depth)), std::align_val_t(64)))
    {
    }
    ~CPacketStack() { ::operator delete(memory, std::align_val_t(64)); }
    CPacketStack(const CPacketStack&) = delete;
    CPacketStack& operator=(const CPacketStack&) = delete;

    void* data() const { return memory; }

private:
    void* memory;
};
