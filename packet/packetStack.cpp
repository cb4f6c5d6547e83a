/*
 * Keeps one 64-byte-aligned block per thread, reused between calls, replaced only when a deeper
 * tree needs more, and freed when the thread ends.
 */
#include "packet/packetStack.h"

#include <cstddef>
#include <new>

namespace {

struct CThreadStack {
    void* memory = nullptr;
    long long bytes = 0;
    ~CThreadStack() { ::operator delete(memory, std::align_val_t(64)); }
};

}  // namespace

void* threadPacketStack(const CPacketSceneView& scene)
{
    thread_local CThreadStack stack;
    const long long needed = packetStackBytes(scene.depth);
    if (stack.bytes < needed) {
        // Allocated before the old block goes, so a throw leaves the thread's stack usable;
        // nothing is copied, since each walk starts with an empty stack.
        void* grown = ::operator new(std::size_t(needed), std::align_val_t(64));
        ::operator delete(stack.memory, std::align_val_t(64));
        stack.memory = grown;
        stack.bytes = needed;
    }
    return stack.memory;
}
