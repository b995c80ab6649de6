#pragma once

#include "engine/transition.h"
#include "foundation/registry.h"
#include "foundation/string.h"
#include "foundation/types.h"

class QVCStream;

// The registry of transition kinds: kind name to what makes a transition of the kind.
QVCRegistry& TransitionKindRegistry();
using TransitionKindId = QVCRegistryNameOf<TransitionKindRegistry>;

using TransitionCreator = Transition* (*)();
struct TransitionKindInfo {
    u32 m_Reserved = 0;
    TransitionCreator m_Create = nullptr;
};

// Registers a kind at static-initialisation time.
class TransitionKindRegistration {
public:
    TransitionKindRegistration(const char* name, const TransitionKindInfo* info, TransitionKindId* handle);
    QVCString m_Name;
};

// Sorts and numbers the kinds by name, marks the registry loaded and clears the "Null" kind's handle.
void TransitionKindsReset();
// A new transition of the kind with that id; null for an id that names no kind that makes one.
Transition* CreateTransitionOfKind(i32 kind);

// One entry of the title data's transition list: name, kind id, then the transition's own record.
// Answers 1 for an entry read (with or without a transition), 0 for one that failed.
u16 TransitionEntryRead(QVCStream& stream, QVCString* name, i32* kind, Transition** transition);
// An i16 count, then the entries, appended to the list; a failed entry is left out and makes the answer 0.
u16 TransitionListRead(TransitionList& list, QVCStream& stream);
