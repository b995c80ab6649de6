#pragma once

#include "engine/action.h"

#include <new>

// Start of the actions that queue a working copy of their own: the copy takes the source's watches, goes
// on the application's scheduler, and the scheduler is asked to run. 0 (and the copy deleted) when it
// cannot be queued.
i16 QueueActionCopy(QVCAction* copy, const QVCAction* source);

// A new action of the source's class and type with the source's base fields; null when none can be made.
template <class T>
T* CopyWithBaseFields(const QVCAction* source) {
    auto* copy = new (std::nothrow) T(source->GetType());
    if (copy != nullptr) copy->CopyBaseFields(source);
    return copy;
}
