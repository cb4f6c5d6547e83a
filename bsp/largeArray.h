#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

// An allocator for the large arrays of a build, which threads fill after
// sizing them: sizing leaves plain elements unwritten, so that each page is
// first touched by the thread that writes it, and a large array asks for huge
// pages, so that filling it takes few page faults.
template <class T>
struct CLargeArrayAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = CLargeArrayAllocator<U>;
    };

    static constexpr std::size_t hugePageBytes = std::size_t(2) << 20;
    // Smaller arrays come from the ordinary heap.
    static constexpr std::size_t largeBytes = 4 * hugePageBytes;

    CLargeArrayAllocator() = default;
    template <class U>
    CLargeArrayAllocator(const CLargeArrayAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) < largeBytes)
            return std::allocator<T>::allocate(n);
        void* at = ::operator new(n * sizeof(T), std::align_val_t(hugePageBytes));
        // Only a hint: where the system has no huge pages, the array has small ones.
        madvise(at, n * sizeof(T), MADV_HUGEPAGE);
        return static_cast<T*>(at);
    }
    void deallocate(T* at, std::size_t n)
    {
        if (n * sizeof(T) < largeBytes)
            std::allocator<T>::deallocate(at, n);
        else
            ::operator delete(at, std::align_val_t(hugePageBytes));
    }

    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Arguments>
    void construct(U* at, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }
};

// A large array that resize leaves unwritten (for plain element types).
template <class T>
using CLargeArray = std::vector<T, CLargeArrayAllocator<T>>;
