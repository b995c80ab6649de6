#pragma once

#include "engine/action.h"

// Start of the actions that queue a working copy of their own: the copy takes the source's watches, goes
// on the application's scheduler, and the scheduler is asked to run. 0 (and the copy deleted) when it
// cannot be queued.
i16 QueueActionCopy(QVCAction* copy, const QVCAction* source);
