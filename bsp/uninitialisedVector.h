#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// An allocator whose vectors leave plain elements uninitialised when they are
// sized, for large arrays that threads fill after sizing them: sizing then
// costs nothing, and each page is first touched by the thread that writes it.
template <class T>
struct CUninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = CUninitialisedAllocator<U>;
    };

    CUninitialisedAllocator() = default;
    template <class U>
    CUninitialisedAllocator(const CUninitialisedAllocator<U>&) noexcept
    {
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

// A vector that resize leaves unwritten (for plain element types).
template <class T>
using CUninitialisedVector = std::vector<T, CUninitialisedAllocator<T>>;
