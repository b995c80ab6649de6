#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "foundation/types.h"

// Room for count objects, none of them constructed, so that room never used is never touched; null when it
// cannot be allocated.
template <class T>
T* AllocateRoom(i32 count) {
    return static_cast<T*>(::operator new(sizeof(T) * static_cast<std::size_t>(count), std::nothrow));
}

// Destroys the first count objects of the room and gives it back.
template <class T>
void FreeRoom(T* room, i32 count) {
    std::destroy_n(room, count);
    ::operator delete(room);
}
