/*
 * Maps names to numeric ids and to a value for each id, and keeps name handles up to date while
 * the ids change. A keyword table finds the id; an array of entries, indexed by id, holds the
 * name, value, user count and bound handles. Names first get ids in order of registration; Sort
 * merges repeats and numbers by name, and ApplyNameTable moves entries to the ids a data file
 * uses. The rest puts seven shared registries, the typed names, transition lookups, registration
 * objects and stream readers on top of this.
 */
#include "foundation/registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/raw_room.h"
#include "foundation/report_hook.h"
#include "foundation/stream.h"
#include "foundation/subscription.h"

// ---------------------------------------------------------------------------------------------------------
// Value traits

namespace {

// Says how a registry frees and compares its class records. A registry calls ValuesDiffer when a
// name comes up twice, and a nonzero answer leads to a redefinition report.
class ClassInfoTraits final : public QVCRegistryTraits {
public:
    void DeleteValue(void* value) const override { delete static_cast<QVCClassInfo*>(value); }
    u16 ValuesDiffer(const void* a, const void* b) const override {
        // With a null on either side this is true only when the other is not null, so two missing
        // values count as equal.
        if (a == nullptr || b == nullptr) return a != b;
        const auto* x = static_cast<const QVCClassInfo*>(a);
        const auto* y = static_cast<const QVCClassInfo*>(b);
        return x->m_Creator != y->m_Creator || x->m_Flags != y->m_Flags;
    }
};

class ActionInfoTraits final : public QVCRegistryTraits {
public:
    // Also clears up after NewSubscribedInfo, so either subscriber list may be null here.
    void DeleteValue(void* value) const override {
        auto* info = static_cast<QVCActionInfo*>(value);
        if (info == nullptr) return;
        delete info->m_BeforeSubscribers;
        delete info->m_AfterSubscribers;
        delete info;
    }
    u16 ValuesDiffer(const void* a, const void* b) const override {
        if (a == nullptr || b == nullptr) return a != b;
        const auto* x = static_cast<const QVCActionInfo*>(a);
        const auto* y = static_cast<const QVCActionInfo*>(b);
        return x->m_Creator != y->m_Creator || x->m_Copier != y->m_Copier || x->m_Comparer != y->m_Comparer ||
               x->m_Flags != y->m_Flags;
    }
};

class EventInfoTraits final : public QVCRegistryTraits {
public:
    void DeleteValue(void* value) const override {
        auto* info = static_cast<QVCEventInfo*>(value);
        if (info == nullptr) return;
        delete info->m_BeforeSubscribers;
        delete info->m_AfterSubscribers;
        delete info;
    }
    u16 ValuesDiffer(const void* a, const void* b) const override {
        if (a == nullptr || b == nullptr) return a != b;
        return static_cast<const QVCEventInfo*>(a)->m_Flags != static_cast<const QVCEventInfo*>(b)->m_Flags;
    }
};

class TransitionInfoTraits final : public QVCRegistryTraits {
public:
    void DeleteValue(void* value) const override { delete static_cast<QVCTransitionInfo*>(value); }
    // Two records under one name do not differ even when their transition values do; the surplus
    // one is dropped without a report.
    u16 ValuesDiffer(const void* a, const void* b) const override { return (a == nullptr) != (b == nullptr); }
};

// For values the registry does not own: nothing is freed, and the pointers themselves are
// compared.
class CreatorTraits final : public QVCRegistryTraits {
public:
    void DeleteValue(void*) const override {}
    u16 ValuesDiffer(const void* a, const void* b) const override { return a != b; }
};

} // namespace

// Built on the first call, so even a registration that runs during static initialization gets a
// finished object.
const QVCRegistryTraits& GetClassInfoTraits() {
    static const ClassInfoTraits traits;
    return traits;
}
const QVCRegistryTraits& GetActionInfoTraits() {
    static const ActionInfoTraits traits;
    return traits;
}
const QVCRegistryTraits& GetEventInfoTraits() {
    static const EventInfoTraits traits;
    return traits;
}
const QVCRegistryTraits& GetTransitionInfoTraits() {
    static const TransitionInfoTraits traits;
    return traits;
}
const QVCRegistryTraits& GetCreatorTraits() {
    static const CreatorTraits traits;
    return traits;
}

namespace {

// A new info record with its two empty subscriber lists; null when any of them cannot be made.
template <class Info>
Info* NewSubscribedInfo(const QVCRegistryTraits& traits) {
    auto* info = new (std::nothrow) Info;
    if (info == nullptr) return nullptr;
    info->m_BeforeSubscribers = new (std::nothrow) QVCSubscriptionList;
    info->m_AfterSubscribers = new (std::nothrow) QVCSubscriptionList;
    // Both fields are assigned before this test, so DeleteValue sees a list or null in each and
    // frees whichever was made.
    if (info->m_BeforeSubscribers == nullptr || info->m_AfterSubscribers == nullptr) {
        traits.DeleteValue(info);
        return nullptr;
    }
    return info;
}

} // namespace

QVCActionInfo* NewActionInfo() { return NewSubscribedInfo<QVCActionInfo>(GetActionInfoTraits()); }
QVCEventInfo* NewEventInfo() { return NewSubscribedInfo<QVCEventInfo>(GetEventInfoTraits()); }

// ---------------------------------------------------------------------------------------------------------
// The registry

struct QVCRegistry::Entry {
    QVCString m_Name;
    // Counts registrations of the name. Zero marks a placeholder, an id that exists although
    // nobody has registered anything for it.
    i32 m_Users = 0;
    void* m_Value = nullptr;
    // The handles bound to this entry.
    QVCRegistryName** m_Bound = nullptr;
    i32 m_BoundCount = 0;
    i32 m_BoundCapacity = 0;

    // Writes the id into the handles themselves, which is how they follow an entry that moves.
    void Renumber(i32 id) const {
        for (i32 i = 0; i < m_BoundCount; ++i) m_Bound[i]->m_Id = id;
    }
    bool AddBound(QVCRegistryName* handle) {
        if (m_BoundCount == m_BoundCapacity) {
            const i32 capacity = m_BoundCapacity ? m_BoundCapacity * 2 : 2;
            auto* bound = static_cast<QVCRegistryName**>(
                std::realloc(m_Bound, sizeof(QVCRegistryName*) * static_cast<size_t>(capacity)));
            // On failure realloc leaves the old block intact, so the handles already listed stay
            // listed.
            if (bound == nullptr) return false;
            m_Bound = bound;
            m_BoundCapacity = capacity;
        }
        m_Bound[m_BoundCount++] = handle;
        return true;
    }
    bool RemoveBound(const QVCRegistryName* handle) {
        for (i32 i = 0; i < m_BoundCount; ++i)
            if (m_Bound[i] == handle) {
                // The last handle fills the gap; the order of handles has no meaning.
                m_Bound[i] = m_Bound[--m_BoundCount];
                return true;
            }
        return false;
    }
    // Takes over the other's handles.
    void TakeBound(Entry& other) {
        // A handle that finds no room is marked unbound, so no entry is searched for it later.
        for (i32 i = 0; i < other.m_BoundCount; ++i)
            if (!AddBound(other.m_Bound[i])) other.m_Bound[i]->m_Bound = 0;
        other.ClearBound();
    }
    void ClearBound() {
        std::free(m_Bound);
        m_Bound = nullptr;
        m_BoundCount = m_BoundCapacity = 0;
    }
};

QVCRegistry::QVCRegistry(const QVCRegistryTraits& traits) : m_Traits(traits) {}

QVCRegistry::~QVCRegistry() {
    for (i32 i = 0; i < m_Count; ++i) {
        Entry& e = m_Entries[i];
        for (i32 b = 0; b < e.m_BoundCount; ++b) {
            // Handles can outlive the registry. Id -1 yields no value, and a cleared flag keeps
            // Unbind from looking for them.
            e.m_Bound[b]->m_Id = -1;
            e.m_Bound[b]->m_Bound = 0;
        }
        if (e.m_Value) m_Traits.DeleteValue(e.m_Value);
        // Entry has no destructor that frees this array, so it must go before FreeRoom destroys
        // the entries.
        e.ClearBound();
    }
    FreeRoom(m_Entries, m_Count);
}

// Makes room for slot index without changing m_Count. If the allocation fails, the registry is
// left as it was.
bool QVCRegistry::Reserve(i32 index) {
    if (index < m_Capacity) return true;
    // Whole steps of 16, at least half as many again as there are, so that registering or placing names one
    // at a time moves the entries a few times only.
    i32 capacity = m_Capacity + (m_Capacity / 2 + 15) / 16 * 16;
    // Growing one slot at a time gives capacities 16, 32, 48, 80: at 48 the step is (24 + 15) / 16
    // * 16 = 32. At 0 the step is 0, so the floor is needed.
    if (capacity < 16) capacity = 16;
    while (capacity <= index) capacity += 16;
    Entry* entries = AllocateRoom<Entry>(capacity);
    if (entries == nullptr) return false;
    // Entries move to the same index, so ids stay put; MoveEntry leaves the old ones without value
    // or handles, and FreeRoom can destroy them.
    for (i32 i = 0; i < m_Count; ++i)
        MoveEntry(*new (&entries[i]) Entry, m_Entries[i], i);
    FreeRoom(m_Entries, m_Count);
    m_Entries = entries;
    m_Capacity = capacity;
    return true;
}

bool QVCRegistry::Extend(i32 count) {
    if (count <= m_Count) return true;
    if (!Reserve(count - 1)) return false;
    // The member initializers of Entry still run, so each added id starts as a placeholder.
    std::uninitialized_default_construct(m_Entries + m_Count, m_Entries + count);
    m_Count = count;
    return true;
}

// Moves an entry to another slot, leaving a placeholder behind; its handles read newId.
void QVCRegistry::MoveEntry(Entry& to, Entry& from, i32 newId) {
    // Swapping a name with itself and then releasing it would lose it.
    if (&to == &from) return;
    to.m_Name.Swap(from.m_Name);
    from.m_Name.Release();
    to.m_Users = std::exchange(from.m_Users, 0);
    // The target has to be an empty entry, since its value is overwritten without being deleted.
    to.m_Value = std::exchange(from.m_Value, nullptr);
    to.ClearBound();
    to.m_Bound = std::exchange(from.m_Bound, nullptr);
    to.m_BoundCount = std::exchange(from.m_BoundCount, 0);
    to.m_BoundCapacity = std::exchange(from.m_BoundCapacity, 0);
    to.Renumber(newId);
}

// Exchanges the handle arrays whole instead of adding handles one by one, so no handle can be lost
// for lack of memory; the two Renumber calls then correct the ids they read.
void QVCRegistry::SwapEntries(i32 a, i32 b) {
    Entry& x = m_Entries[a];
    Entry& y = m_Entries[b];
    x.m_Name.Swap(y.m_Name);
    std::swap(x.m_Users, y.m_Users);
    std::swap(x.m_Value, y.m_Value);
    std::swap(x.m_Bound, y.m_Bound);
    std::swap(x.m_BoundCount, y.m_BoundCount);
    std::swap(x.m_BoundCapacity, y.m_BoundCapacity);
    x.Renumber(a);
    y.Renumber(b);
}

void QVCRegistry::Bind(QVCRegistryName* handle, i32 id) {
    if (handle == nullptr) return;
    // A handle may be listed in one entry only, so it leaves its former one first.
    if (handle->m_Bound) Unbind(handle);
    handle->m_Id = id;
    // The id must be a valid slot. If the list cannot grow, the handle still reads the right id
    // but will not follow later moves.
    handle->m_Bound = m_Entries[id].AddBound(handle) ? 1 : 0;
}

void QVCRegistry::Unbind(QVCRegistryName* handle) {
    if (handle == nullptr) return;
    if (handle->m_Bound) {
        const i32 id = handle->m_Id;
        // A handle whose id was changed behind the registry's back is looked for in every entry, so that
        // none keeps a pointer to it.
        if (id < 0 || id >= m_Count || !m_Entries[id].RemoveBound(handle))
            for (i32 i = 0; i < m_Count; ++i)
                if (m_Entries[i].RemoveBound(handle)) break;
    }
    handle->m_Bound = 0;
}

// Unlike Bind, takes an id outside the registry: the handle then just reads it and no entry lists
// it.
void QVCRegistry::Rebind(QVCRegistryName* handle, i32 id) {
    if (handle == nullptr) return;
    Unbind(handle);
    handle->m_Id = id;
    handle->m_Bound = 1;
    if (id >= 0 && id < m_Count && !m_Entries[id].AddBound(handle)) handle->m_Bound = 0;
}

void QVCRegistry::ReportRedefinition(const QVCString& name) {
    RaiseReport(1161, 0x170, "Core\\General\\Registry", __LINE__, {name});
}

// Takes ownership of value on every path: it is stored, or deleted when registration fails or the
// name already has another value. Returns the id, or -1 on failure.
i32 QVCRegistry::Register(const QVCString& name, void* value, QVCRegistryName* handle) {
    // Room comes first, so that a failed allocation cannot leave a keyword pointing at an entry
    // that does not exist.
    if (!Reserve(m_Count)) {
        if (value) m_Traits.DeleteValue(value);
        return -1;
    }
    i32 id;
    if (m_Sorted) {
        id = m_Keywords.InsertSorted(name, m_Count);
    } else {
        // Before sorting, a repeated name gets an id of its own here, and MergeDuplicates joins
        // the two later.
        id = m_Keywords.Append(name, m_Count) ? m_Count : -1;
    }
    if (id < 0) {
        if (value) m_Traits.DeleteValue(value);
        return -1;
    }
    if (id != m_Count && m_Entries[id].m_Users == 0) {
        // A placeholder left by the data file's table for a name nobody had registered yet.
        Entry& placeholder = m_Entries[id];
        placeholder.m_Name = name.GetBuffer();
        placeholder.m_Users = 1;
        placeholder.m_Value = value;
        Bind(handle, id);
        return id;
    }
    if (id != m_Count) {
        Entry& existing = m_Entries[id];
        Bind(handle, id);
        // Compared before the code below may delete the new value. The first value stays; the new
        // one is used only where there was none.
        if (m_Traits.ValuesDiffer(existing.m_Value, value)) ReportRedefinition(name);
        ++existing.m_Users;
        if (existing.m_Value == nullptr) existing.m_Value = value;
        else if (value != existing.m_Value && value != nullptr) m_Traits.DeleteValue(value);
        return id;
    }
    Extend(m_Count + 1); // the room was reserved above
    Entry& fresh = m_Entries[id];
    fresh.m_Name = name.GetBuffer();
    fresh.m_Users = 1;
    fresh.m_Value = value;
    Bind(handle, id);
    return id;
}

// Needs the keywords sorted, so that repeats of a name stand side by side. The first usable id of
// a run collects the users and handles of the others; every other keyword of the run is set to -1
// for Compact. If a name holds ids 2 and 5 in that order, entry 2 ends with both sets and entry 5
// with no users.
void QVCRegistry::MergeDuplicates() {
    const i32 n = m_Keywords.GetCount();
    i32 i = 0;
    while (i < n) {
        const i32 id = m_Keywords.GetValueAt(i);
        i32 j = i + 1;
        if (id < 0 || id >= m_Count || m_Entries[id].m_Users == 0) {
            m_Keywords.SetValueAt(i, -1);
            // Moves on by one only: the next keyword may carry the same name with a usable id.
            i = j;
            continue;
        }
        Entry& kept = m_Entries[id];
        for (; j < n && m_Keywords.HasRepeatedNames() && m_Keywords.CompareAt(i, j) == 0; ++j) {
            const i32 other = m_Keywords.GetValueAt(j);
            if (other >= 0 && other < m_Count && other != id && m_Entries[other].m_Users > 0) {
                Entry& repeat = m_Entries[other];
                const bool differ = m_Traits.ValuesDiffer(kept.m_Value, repeat.m_Value) != 0;
                if (differ) ReportRedefinition(kept.m_Name);
                kept.m_Users += repeat.m_Users;
                repeat.m_Users = 0;
                kept.TakeBound(repeat);
                // Taken out of the repeat first, so that the value is not deleted a second time
                // when Renumber clears what is left.
                void* value = std::exchange(repeat.m_Value, nullptr);
                if (value && value != kept.m_Value) m_Traits.DeleteValue(value);
            }
            m_Keywords.SetValueAt(j, -1);
        }
        // Handles taken over still read the id of their former entry.
        kept.Renumber(id);
        i = j;
    }
    m_Keywords.Compact();
    m_Sorted = 1;
}

// Puts the entry of the i-th keyword in slot i, so ids become ranks in keyword order. Each id must
// be held by one keyword, since a second holder would find the entry already moved away.
void QVCRegistry::Renumber(i32 room) {
    const i32 n = m_Keywords.GetCount();
    // The least room is above n: 17 for fewer than 16 names, and 33 for 20, from (20 / 16 + 1) *
    // 16 + 1.
    const i32 least = (n < 16 ? 16 : (n / 16 + 1) * 16) + 1;
    i32 capacity = room > least ? room : least;
    Entry* entries = AllocateRoom<Entry>(capacity);
    if (entries == nullptr && capacity > least) entries = AllocateRoom<Entry>(capacity = least);
    // Nothing has been changed yet, so giving up keeps the old ids in force.
    if (entries == nullptr) return;
    for (i32 i = 0; i < n; ++i) {
        Entry& entry = *new (&entries[i]) Entry;
        const i32 old = m_Keywords.GetValueAt(i);
        if (old >= 0 && old < m_Count) MoveEntry(entry, m_Entries[old], i);
        m_Keywords.SetValueAt(i, i);
    }
    // Whatever no keyword names (emptied placeholders) goes.
    for (i32 i = 0; i < m_Count; ++i) {
        if (m_Entries[i].m_Value) m_Traits.DeleteValue(m_Entries[i].m_Value);
        m_Entries[i].ClearBound();
    }
    FreeRoom(m_Entries, m_Count);
    m_Entries = entries;
    m_Count = n;
    m_Capacity = capacity;
}

// Sorting brings repeats together, merging leaves one keyword for each name, and only then can ids
// be dealt out by position.
void QVCRegistry::Sort() {
    m_Keywords.Sort();
    MergeDuplicates();
    Renumber(0);
}

// The placing of one file table, name after name as PlaceName does, in time linear in the sizes of the table
// and the registry: names are found through a hash of the keywords, built from the hashes they keep without
// reading their texts; each id knows the keyword that holds it, and names new to the registry wait to be
// merged into the keywords at the end, all at once. It serves when every id is held by one keyword at most
// and no name is repeated, as merging leaves the registry.
class QVCRegistry::Placement {
public:
    // The names count sizes the hash for that many Place calls.
    Placement(QVCRegistry& registry, i32 names);
    // When false the hash was not built, so Place must not be called.
    bool Serves() const { return m_Serves; }
    // Gives the name of a file table's entry the entry's id.
    void Place(const QVCKeywordTable::Entry& named);
    // Call it after the last Place; until then the added names are missing from the registry's
    // keywords.
    void Finish();

private:
    // A keyword is named by its position among the registry's keywords, or by m_Kept + its index among the
    // names added.
    const char* TextOf(i32 keyword) const {
        // With 10 keywords kept, keyword 12 is m_Added[2].
        return keyword < m_Kept ? m_Keywords.GetTextAt(keyword)
                                : m_Added[keyword - m_Kept].m_Name.GetBuffer();
    }
    i32 ValueOf(i32 keyword) const {
        return keyword < m_Kept ? m_Keywords.GetValueAt(keyword) : m_Added[keyword - m_Kept].m_Value;
    }
    void SetValueOf(i32 keyword, i32 value) {
        if (keyword < m_Kept)
            m_Keywords.SetValueAt(keyword, value);
        else
            m_Added[keyword - m_Kept].m_Value = value;
    }
    // The slot of name in the hash: the keyword found there, or an empty slot.
    std::size_t SlotOf(const char* name, u32 hash) const {
        // Probes slot after slot from hash & m_Mask. The table is at most half full, so an empty
        // slot ends the search; texts are compared only when the full hashes agree.
        std::size_t slot = hash & m_Mask;
        while (m_Slots[slot].m_Keyword >= 0 &&
               (m_Slots[slot].m_Hash != hash || std::strcmp(TextOf(m_Slots[slot].m_Keyword), name) != 0))
            slot = (slot + 1) & m_Mask;
        return slot;
    }

    struct Slot {
        u32 m_Hash = 0;
        i32 m_Keyword = -1;
    };
    QVCRegistry& m_Registry;
    QVCKeywordTable& m_Keywords;
    // Keyword positions below this stay valid throughout, as nothing is inserted into the table
    // before Finish.
    const i32 m_Kept;
    std::vector<QVCKeywordTable::Entry> m_Added;
    std::vector<Slot> m_Slots;
    std::size_t m_Mask = 0;
    std::vector<i32> m_Holders; // for each id, the keyword that holds it, or -1
    bool m_Serves = true;
};

QVCRegistry::Placement::Placement(QVCRegistry& registry, i32 names)
    : m_Registry(registry), m_Keywords(registry.m_Keywords), m_Kept(registry.m_Keywords.GetCount()) {
    if (m_Keywords.HasRepeatedNames()) {
        m_Serves = false;
        return;
    }
    m_Holders.assign(static_cast<std::size_t>(registry.m_Count), -1);
    for (i32 k = 0; k < m_Kept; ++k) {
        const i32 id = m_Keywords.GetValueAt(k);
        if (id < 0 || id >= registry.m_Count) continue;
        // m_Holders has room for one keyword to an id; with two, ApplyNameTable falls back to
        // PlaceName.
        if (m_Holders[static_cast<std::size_t>(id)] >= 0) {
            m_Serves = false;
            return;
        }
        m_Holders[static_cast<std::size_t>(id)] = k;
    }
    std::size_t size = 16;
    // A power of two lets m_Mask replace a division: 30 kept and 10 new names ask for 80 slots and
    // get 128.
    while (size < 2 * (static_cast<std::size_t>(m_Kept) + static_cast<std::size_t>(names)))
        size *= 2;
    m_Slots.resize(size);
    m_Mask = size - 1;
    for (i32 k = 0; k < m_Kept; ++k) {
        const u32 hash = m_Keywords.GetEntryAt(k).m_Hash;
        Slot& slot = m_Slots[SlotOf(m_Keywords.GetTextAt(k), hash)];
        slot.m_Hash = hash;
        slot.m_Keyword = k;
    }
}

// Gives a name its file id by trading places with the id's present entry. With A, B, C at 0, 1, 2,
// placing C at 0 swaps the entries, and A's keyword now reads 2. Placing a new name D at 1 then
// moves B's entry to slot 3 and leaves D a placeholder at 1.
void QVCRegistry::Placement::Place(const QVCKeywordTable::Entry& named) {
    const QVCString& name = named.m_Name;
    const i32 newId = named.m_Value;
    QVCRegistry& r = m_Registry;
    if (newId < 0 || newId > 0xFFFF) return;
    const bool extended = newId >= r.m_Count;
    if (extended) {
        if (!r.Extend(newId + 1)) return;
        m_Holders.resize(static_cast<std::size_t>(r.m_Count), -1);
    }
    const u32 hash = named.m_Hash;
    Slot& slot = m_Slots[SlotOf(name.GetBuffer(), hash)];
    i32 oldId = -1;
    if (slot.m_Keyword >= 0) {
        oldId = ValueOf(slot.m_Keyword);
        SetValueOf(slot.m_Keyword, newId);
    } else {
        // The copy already carries newId as its value; a later Place may still change it before
        // Finish.
        m_Added.push_back(named);
        slot.m_Hash = hash;
        slot.m_Keyword = m_Kept + static_cast<i32>(m_Added.size()) - 1;
    }
    const i32 self = slot.m_Keyword;
    if (oldId == newId) return;

    // Read before m_Holders is overwritten below; this keyword's id has to change once its entry
    // moves.
    const i32 leaving = m_Holders[static_cast<std::size_t>(newId)];
    i32 leftTo = -1;
    if (oldId < 0 || oldId >= r.m_Count) {
        // A slot that Extend has just made holds nothing to move out.
        if (!extended) {
            if (!r.Extend(r.m_Count + 1)) return;
            leftTo = r.m_Count - 1;
            r.MoveEntry(r.m_Entries[leftTo], r.m_Entries[newId], leftTo);
            m_Holders.push_back(-1);
        }
    } else {
        r.SwapEntries(newId, oldId);
        // Stays -1 unless a keyword leaving newId takes this id over at the end.
        m_Holders[static_cast<std::size_t>(oldId)] = -1;
        if (!extended) leftTo = oldId;
    }
    m_Holders[static_cast<std::size_t>(newId)] = self;
    if (leftTo < 0 || leaving < 0) return;
    SetValueOf(leaving, leftTo);
    m_Holders[static_cast<std::size_t>(leftTo)] = leaving;
}

void QVCRegistry::Placement::Finish() {
    m_Keywords.InsertAbsent(m_Added.data(), static_cast<i32>(m_Added.size()));
}

void QVCRegistry::ApplyNameTable(const QVCKeywordTable& fileTable) {
    // Placing a name adds one entry at most beyond the ids the table gives; the room for all of them is
    // made at once, while the entries move anyway.
    i32 room = m_Count;
    for (i32 i = 0; i < fileTable.GetCount(); ++i) {
        const i32 id = fileTable.GetValueAt(i);
        if (id >= room && id <= 0xFFFF) room = id + 1;
    }
    // A registry of 5 and a table of 3 names with ids up to 9 need 10 + 3 = 13 slots.
    room += fileTable.GetCount();
    m_Keywords.Sort();
    if (!m_Sorted) {
        MergeDuplicates();
        Renumber(room);
    } else {
        Reserve(room - 1);
    }
    Placement placement(*this, fileTable.GetCount());
    if (!placement.Serves()) {
        for (i32 i = 0; i < fileTable.GetCount(); ++i)
            PlaceName(fileTable.GetNameAt(i), fileTable.GetValueAt(i));
        return;
    }
    for (i32 i = 0; i < fileTable.GetCount(); ++i)
        placement.Place(fileTable.GetEntryAt(i));
    placement.Finish();
}

// The unhashed counterpart of Placement::Place: the same moves, but the keyword table is searched
// and updated at each call.
void QVCRegistry::PlaceName(const QVCString& name, i32 newId) {
    // Ids come from a 16-bit field of the data file; anything else cannot be placed.
    if (newId < 0 || newId > 0xFFFF) return;
    const bool extended = newId >= m_Count;
    if (extended && !Extend(newId + 1)) return;
    // Taken before SetValue, which adds a name that is not there; a negative position therefore
    // means looking again below.
    const i32 placed = m_Keywords.Find(name);
    const i32 oldId = m_Keywords.SetValue(name, newId);
    if (oldId == newId) return;

    i32 leftTo = -1; // where the entry that had to leave newId went
    if (oldId < 0 || oldId >= m_Count) {
        if (!extended) {
            if (!Extend(m_Count + 1)) return;
            leftTo = m_Count - 1;
            MoveEntry(m_Entries[leftTo], m_Entries[newId], leftTo);
        }
    } else {
        SwapEntries(newId, oldId);
        if (!extended) leftTo = oldId;
    }
    if (leftTo < 0) return;
    // Two keywords can hold newId at this point, the one just placed and the one being displaced,
    // so self must be left out of the search.
    const i32 self = placed >= 0 ? placed : m_Keywords.Find(name);
    // Ids are held by one keyword each: that of a named entry is found by its name; only a placeholder's
    // (a name of an earlier table that nothing registered) is looked for among them all.
    const QVCString& moved = m_Entries[leftTo].m_Name;
    const i32 named = moved.IsEmpty() ? -1 : m_Keywords.Find(moved);
    if (named >= 0 && named != self && m_Keywords.GetValueAt(named) == newId) {
        m_Keywords.SetValueAt(named, leftTo);
        return;
    }
    for (i32 k = 0; k < m_Keywords.GetCount(); ++k)
        if (k != self && m_Keywords.GetValueAt(k) == newId) {
            m_Keywords.SetValueAt(k, leftTo);
            break;
        }
}

// Accepts -1 and other ids without an entry, so the result of a failed lookup can be passed
// straight in.
void* QVCRegistry::GetValue(i32 id) const {
    if (id < 0 || id >= m_Count || m_Entries[id].m_Users == 0) return nullptr;
    return m_Entries[id].m_Value;
}

i32 QVCRegistry::FindId(const QVCString& name) { return m_Keywords.FindValue(name); }

// Empty for an unknown id and for a placeholder, which NoteNameField relies on.
QVCString QVCRegistry::GetName(i32 id) const {
    if (id < 0 || id >= m_Count) return QVCString();
    return m_Entries[id].m_Name;
}

// ---------------------------------------------------------------------------------------------------------
// The seven registries and their kinds

namespace {

// One registry for each kind of name, made on first use. Only the program's orderly end destroys them
// (DestroyNameRegistries); a use after that finds a new, empty one.
enum class RegistryKind { kClass, kAction, kEvent, kPageType, kPanelType, kResourceType, kTransition };

template <RegistryKind Kind>
QVCRegistry*& Slot() {
    // Being a plain pointer, it starts null before any constructor runs and can be emptied and
    // filled again.
    static QVCRegistry* registry = nullptr;
    return registry;
}

template <RegistryKind Kind>
QVCRegistry& Instance(const QVCRegistryTraits& (*traits)()) {
    QVCRegistry*& registry = Slot<Kind>();
    // Created without a lock, so first uses must not race.
    if (registry == nullptr) registry = new QVCRegistry(traits());
    return *registry;
}

template <RegistryKind Kind>
void Destroy() {
    // The slot is null before the destructor runs, so code called from it does not reach a
    // registry being destroyed.
    delete std::exchange(Slot<Kind>(), nullptr);
}

} // namespace

void DestroyNameRegistries() {
    Destroy<RegistryKind::kClass>();
    Destroy<RegistryKind::kAction>();
    Destroy<RegistryKind::kEvent>();
    Destroy<RegistryKind::kPageType>();
    Destroy<RegistryKind::kPanelType>();
    Destroy<RegistryKind::kResourceType>();
    Destroy<RegistryKind::kTransition>();
}

QVCRegistry& DisplayClassRegistry() { return Instance<RegistryKind::kClass>(GetClassInfoTraits); }
QVCRegistry& ActionRegistry() { return Instance<RegistryKind::kAction>(GetActionInfoTraits); }
QVCRegistry& EventRegistry() { return Instance<RegistryKind::kEvent>(GetEventInfoTraits); }
QVCRegistry& PageTypeRegistry() { return Instance<RegistryKind::kPageType>(GetCreatorTraits); }
QVCRegistry& PanelTypeRegistry() { return Instance<RegistryKind::kPanelType>(GetCreatorTraits); }
QVCRegistry& ResourceTypeRegistry() { return Instance<RegistryKind::kResourceType>(GetCreatorTraits); }
QVCRegistry& TransitionNameRegistry() { return Instance<RegistryKind::kTransition>(GetTransitionInfoTraits); }

namespace {

// The flag word and subscriber lists of an info record, read through a name's value.
template <class Info>
u16 FlagsOf(const void* value) {
    // A name without a record reads as 0, and SetFlagsOf drops a flag meant for one.
    const auto* info = static_cast<const Info*>(value);
    return info ? static_cast<u16>(info->m_Flags) : 0;
}
template <class Info>
void SetFlagsOf(void* value, u16 flags) {
    if (auto* info = static_cast<Info*>(value)) info->m_Flags = flags;
}
template <class Info>
QVCSubscriptionList* BeforeOf(const void* value) {
    const auto* info = static_cast<const Info*>(value);
    return info ? info->m_BeforeSubscribers : nullptr;
}
template <class Info>
QVCSubscriptionList* AfterOf(const void* value) {
    const auto* info = static_cast<const Info*>(value);
    return info ? info->m_AfterSubscribers : nullptr;
}

} // namespace

void QVCClassName::Register(const QVCString& name, QVCAnyFunction creator, u16 bind) {
    auto* info = new (std::nothrow) QVCClassInfo;
    if (info == nullptr) return;
    info->m_Creator = creator;
    RegisterValue(name, info, bind);
}

QVCString QVCClassName::Describe() const {
    char id[16];
    // The longest value, -2147483648, takes 11 characters and the terminator, so 16 are enough.
    std::snprintf(id, sizeof id, "%d", m_Id);
    return GetName() + " (" + id + ")";
}

u16 QVCClassName::GetFlags() const { return FlagsOf<QVCClassInfo>(GetValue()); }
void QVCClassName::SetFlags(u16 flags) { SetFlagsOf<QVCClassInfo>(GetValue(), flags); }

void QVCActionName::Register(const QVCString& name, QVCAnyFunction creator, QVCAnyFunction copier,
                             QVCAnyFunction comparer, u16 bind) {
    QVCActionInfo* info = NewActionInfo();
    if (info == nullptr) return;
    info->m_Creator = creator;
    info->m_Copier = copier;
    info->m_Comparer = comparer;
    RegisterValue(name, info, bind);
}

u16 QVCActionName::GetFlags() const { return FlagsOf<QVCActionInfo>(GetValue()); }
void QVCActionName::SetFlags(u16 flags) { SetFlagsOf<QVCActionInfo>(GetValue(), flags); }
QVCSubscriptionList* QVCActionName::GetBeforeSubscribers() const { return BeforeOf<QVCActionInfo>(GetValue()); }
QVCSubscriptionList* QVCActionName::GetAfterSubscribers() const { return AfterOf<QVCActionInfo>(GetValue()); }

void QVCEventName::Register(const QVCString& name, u16 bind) {
    QVCEventInfo* info = NewEventInfo();
    if (info == nullptr) return;
    RegisterValue(name, info, bind);
}

u16 QVCEventName::GetFlags() const { return FlagsOf<QVCEventInfo>(GetValue()); }
void QVCEventName::SetFlags(u16 flags) { SetFlagsOf<QVCEventInfo>(GetValue(), flags); }
QVCSubscriptionList* QVCEventName::GetBeforeSubscribers() const { return BeforeOf<QVCEventInfo>(GetValue()); }
QVCSubscriptionList* QVCEventName::GetAfterSubscribers() const { return AfterOf<QVCEventInfo>(GetValue()); }

QVCTransitionName::QVCTransitionName(const QVCString& text) {
    QVCString lower(text);
    // Transition names are registered in lower case, so the lookup ignores letter case. The id is
    // not bound here and will not follow a later renumbering.
    lower.MakeLower();
    m_Id = TransitionNameRegistry().FindId(lower);
}

// Any nonzero flag blocks; a name that is not registered reads 0 and is not blocked.
u16 IsDisplayClassBlocked(const QVCClassName& name) { return name.GetFlags() != 0; }
u16 IsActionTypeBlocked(const QVCActionName& name) { return name.GetFlags() != 0; }
u16 IsEventBlocked(const QVCEventName& name) { return name.GetFlags() != 0; }

// ---------------------------------------------------------------------------------------------------------
// Transition names

void RegisterTransitionName(const QVCString& name, u32 /*ignored*/, u32 value) {
    RegisterTransitionNameWithText(name, value, QVCString());
}

// The name is stored in lower case, the text as given. A name registered again in any letter case
// keeps one record and raises no report.
void RegisterTransitionNameWithText(const QVCString& name, u32 value, const QVCString& text) {
    auto* info = new (std::nothrow) QVCTransitionInfo;
    if (info == nullptr) return;
    info->m_Value = value;
    info->m_Text = text.GetBuffer();
    QVCString lower(name);
    lower.MakeLower();
    TransitionNameRegistry().Register(lower, info, nullptr);
}

u32 GetTransitionValue(i32 id) {
    const auto* info = static_cast<const QVCTransitionInfo*>(TransitionNameRegistry().GetValue(id));
    return info ? info->m_Value : 0;
}

void GetTransitionInfo(i32 id, u32* value, QVCString* text) {
    const auto* info = static_cast<const QVCTransitionInfo*>(TransitionNameRegistry().GetValue(id));
    if (value) *value = info ? info->m_Value : 0;
    if (text) *text = info ? info->m_Text.GetBuffer() : "";
}

i32 FindTransitionNameId(const QVCString& name) {
    QVCString lower(name);
    lower.MakeLower();
    return TransitionNameRegistry().FindId(lower);
}

i32 TransitionNameIdOrZero(const QVCString& name) { return name.IsEmpty() ? 0 : FindTransitionNameId(name); }

i32 FindTransitionNameByValue(u32 value) {
    QVCRegistry& registry = TransitionNameRegistry();
    // Ids follow name order once the registry is sorted; the first in name order wins.
    i32 best = -1;
    QVCString bestName;
    for (i32 id = 0; id < registry.GetCount(); ++id) {
        const auto* info = static_cast<const QVCTransitionInfo*>(registry.GetValue(id));
        if (info == nullptr || info->m_Value != value) continue;
        const QVCString name = registry.GetName(id);
        // Names are compared because ids need not follow name order before Sort or after
        // ApplyNameTable.
        if (best < 0 || std::strcmp(name.GetBuffer(), bestName.GetBuffer()) < 0) {
            best = id;
            bestName = name.GetBuffer();
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------------------
// Registration objects

QVCDisplayClassRegistration::QVCDisplayClassRegistration(const char* name, QVCAnyFunction creator,
                                                         QVCClassName* handle)
    : m_Name(name) {
    // Without a handle the name is registered through this local, with bind 0 since it is gone
    // when the constructor ends.
    QVCClassName temporary;
    (handle ? *handle : temporary).Register(m_Name, creator, handle ? 1 : 0);
}

QVCActionRegistration::QVCActionRegistration(const char* name, QVCAnyFunction creator, QVCAnyFunction copier,
                                             QVCAnyFunction comparer, QVCActionName* handle)
    : m_Name(name) {
    QVCActionName temporary;
    (handle ? *handle : temporary).Register(m_Name, creator, copier, comparer, handle ? 1 : 0);
}

QVCEventRegistration::QVCEventRegistration(const char* name, QVCEventName* handle) : m_Name(name) {
    QVCEventName temporary;
    (handle ? *handle : temporary).Register(m_Name, handle ? 1 : 0);
}

QVCPageTypeRegistration::QVCPageTypeRegistration(const char* name, QVCAnyFunction creator, QVCPageTypeName* handle)
    : m_Name(name) {
    QVCPageTypeName temporary;
    (handle ? *handle : temporary).Register(m_Name, creator, handle ? 1 : 0);
}

QVCPanelTypeRegistration::QVCPanelTypeRegistration(const char* name, QVCAnyFunction creator,
                                                   QVCPanelTypeName* handle)
    : m_Name(name) {
    QVCPanelTypeName temporary;
    (handle ? *handle : temporary).Register(m_Name, creator, handle ? 1 : 0);
}

QVCResourceTypeRegistration::QVCResourceTypeRegistration(const char* name, QVCAnyFunction creator,
                                                         QVCResourceTypeName* handle)
    : m_Name(name) {
    QVCResourceTypeName temporary;
    (handle ? *handle : temporary).Register(m_Name, creator, handle ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------------
// Name fields of records

namespace {

QVCNameFieldObserver g_NameFieldObserver = nullptr;

// Shared by the readers below: the stream holds a 16-bit id, and the name's own class says which
// registry it belongs to.
template <class Name>
QVCStream& ReadNameId(QVCStream& s, Name& name) {
    i32 id = -1;
    ReadI16(s, id);
    name.Assign(Name(id));
    NoteNameField(Name::Registry(), id);
    return s;
}

} // namespace

void SetNameFieldObserver(QVCNameFieldObserver observer) { g_NameFieldObserver = observer; }

void NoteNameField(QVCRegistry& registry, i32 id) {
    // Ids without a named entry are passed over, so the observer hears only of ids that lead to a
    // name.
    if (g_NameFieldObserver != nullptr && !registry.GetName(id).IsEmpty()) g_NameFieldObserver(registry, id);
}

QVCStream& ReadClassName(QVCStream& s, QVCClassName& name) { return ReadNameId(s, name); }
QVCStream& ReadActionName(QVCStream& s, QVCActionName& name) { return ReadNameId(s, name); }
QVCStream& ReadPageTypeName(QVCStream& s, QVCPageTypeName& name) { return ReadNameId(s, name); }
QVCStream& ReadPanelTypeName(QVCStream& s, QVCPanelTypeName& name) { return ReadNameId(s, name); }
QVCStream& ReadEventName(QVCStream& s, QVCEventName& name) { return ReadNameId(s, name); }
QVCStream& ReadResourceTypeName(QVCStream& s, QVCResourceTypeName& name) { return ReadNameId(s, name); }

namespace {

template <class Info>
void RemoveTargetFromAll(QVCRegistry& registry, const QVCObject* target) {
    // Looks at every id, since nothing here records which names an object subscribed to;
    // placeholders have no record and are skipped.
    for (i32 id = 0; id < registry.GetCount(); ++id) {
        auto* info = static_cast<Info*>(registry.GetValue(id));
        if (info == nullptr) continue;
        if (info->m_BeforeSubscribers) info->m_BeforeSubscribers->RemoveTarget(target);
        if (info->m_AfterSubscribers) info->m_AfterSubscribers->RemoveTarget(target);
    }
}

} // namespace

// After DestroyNameRegistries this walks a new, empty registry and removes nothing.
void QVCActionName::UnsubscribeAll(const QVCObject* target) {
    RemoveTargetFromAll<QVCActionInfo>(ActionRegistry(), target);
}

void QVCEventName::UnsubscribeAll(const QVCObject* target) {
    RemoveTargetFromAll<QVCEventInfo>(EventRegistry(), target);
}
