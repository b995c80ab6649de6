#pragma once

#include "engine/action.h"

#include <new>

// A new action of the source's class and type with the source's base fields; null when none can be made.
template <class T>
T* CopyWithBaseFields(const QVCAction* source) {
    auto* copy = new (std::nothrow) T(source->GetType());
    if (copy != nullptr) copy->CopyBaseFields(source);
    return copy;
}
