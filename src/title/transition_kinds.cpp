/*
 * Turns the kind numbers in the title's data into transition objects. Static registrations enter
 * each kind's creator in a registry under its lower-case name; TransitionKindsReset sorts it, and
 * only then may TransitionListRead look kinds up by number. Each entry is a name, a kind and the
 * settings that the new transition reads for itself.
 */
#include "title/transition_kinds.h"

#include "foundation/stream.h"
#include "title/dissolve_transition.h"
#include "title/slide_transition.h"

#include <new>

namespace {

template <class T>
Transition* Make() {
    return new (std::nothrow) T;
}

TransitionKindId& NullKind() {
    static auto* handle = new TransitionKindId;
    return *handle;
}

const TransitionKindInfo g_PlainInfo{0, &Make<Transition>};
const TransitionKindInfo g_SlideInfo{0, &Make<SlideTransition>};
const TransitionKindInfo g_DissolveInfo{0, &Make<DissolveTransition>};

// One id for each of the three named kinds, made on first use because the registrations run during
// static initialisation.
TransitionKindId& Handle(int which) {
    static auto* handles = new TransitionKindId[3];
    return handles[which];
}

} // namespace

// A static inside the function, so that it exists for a registration in whichever file is
// initialised first.
QVCRegistry& TransitionKindRegistry() {
    static auto* registry = new QVCRegistry(GetCreatorTraits());
    return *registry;
}

TransitionKindRegistration::TransitionKindRegistration(const char* name, const TransitionKindInfo* info,
                                                       TransitionKindId* handle)
    : m_Name(name) {
    QVCString lower(name);
    lower.MakeLower();
    TransitionKindRegistry().Register(lower, const_cast<TransitionKindInfo*>(info), handle);
}

// "Null" first, then the kinds of the title's name table.
const TransitionKindRegistration g_NullKind("Null", &g_PlainInfo, &NullKind());
const TransitionKindRegistration g_NoneKind("None", &g_PlainInfo, &Handle(0));
const TransitionKindRegistration g_SlideKind("Slide", &g_SlideInfo, &Handle(1));
// Registered with this spelling, so a lookup by name must use it too.
const TransitionKindRegistration g_DissolveKind("Disolve", &g_DissolveInfo, &Handle(2));

void TransitionKindsReset() {
    TransitionKindRegistry().Sort();
    TransitionKindRegistry().MarkLoaded();
    NullKind().m_Id = -1;
}

// Null for a kind without an entry or creator, and when memory runs out.
Transition* CreateTransitionOfKind(i32 kind) {
    const auto* info = static_cast<const TransitionKindInfo*>(TransitionKindRegistry().GetValue(kind));
    return info != nullptr && info->m_Create != nullptr ? info->m_Create() : nullptr;
}

// Answers whether the entry was read, not whether a transition was made: an unknown kind gives 1
// with a null transition, and the list still gets its name and kind.
u16 TransitionEntryRead(QVCStream& stream, QVCString* name, i32* kind, Transition** transition) {
    *transition = nullptr;
    ReadString(stream, *name);
    ReadI16(stream, *kind);
    // Tested before the kind is used, as a short read leaves no valid number.
    if (stream.HadShortRead()) return 0;
    NoteNameField(TransitionKindRegistry(), *kind);
    Transition* made = CreateTransitionOfKind(*kind);
    if (made == nullptr) {
        // Every entry holds the common settings: they are read past, so that the next entry is found.
        Transition settings;
        settings.Read(stream, *kind);
        return stream.HadShortRead() ? 0 : 1;
    }
    const u16 read = made->Read(stream, *kind);
    if (!read || stream.HadShortRead()) {
        delete made;
        return 0;
    }
    *transition = made;
    return 1;
}

// Answers 1 only if every entry was read and appended. If the second of three fails with the
// stream still whole, the third is read and the answer is 0. A count of zero or less reads nothing
// and gives 1.
u16 TransitionListRead(TransitionList& list, QVCStream& stream) {
    i32 count = 0;
    ReadI16(stream, count);
    if (stream.HadShortRead()) return 0;
    u16 result = 1;
    for (i32 i = 0; i < count; ++i) {
        QVCString name;
        i32 kind = -1;
        Transition* transition = nullptr;
        if (!TransitionEntryRead(stream, &name, &kind, &transition)) {
            result = 0;
            // A list cut short cannot be read on.
            if (stream.HadShortRead()) break;
            continue;
        }
        if (!list.Append(name, kind, transition)) result = 0;
    }
    return result;
}
