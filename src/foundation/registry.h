#pragma once

#include "foundation/keyword_table.h"
#include "foundation/list.h"
#include "foundation/string.h"
#include "foundation/types.h"

class QVCStream;
class QVCObject;
class QVCSubscriptionList;

// Any creator, copier or comparer; each kind of registry knows the real signature of its functions.
using QVCAnyFunction = void (*)();

template <class F>
QVCAnyFunction ToAnyFunction(F f) {
    return reinterpret_cast<QVCAnyFunction>(f);
}

// How a registry treats its values.
class QVCRegistryTraits {
public:
    virtual ~QVCRegistryTraits() = default;
    virtual void DeleteValue(void* value) const = 0;
    // Nonzero when registering a name twice with these values is an error.
    virtual u16 ValuesDiffer(const void* a, const void* b) const = 0;
};

struct QVCClassInfo {
    u32 m_Flags = 0; // nonzero: blocked
    QVCAnyFunction m_Creator = nullptr;
};

struct QVCActionInfo {
    u16 m_Flags = 0; // nonzero: actions of this type are not run
    QVCSubscriptionList* m_BeforeSubscribers = nullptr;
    QVCSubscriptionList* m_AfterSubscribers = nullptr;
    QVCAnyFunction m_Creator = nullptr;
    QVCAnyFunction m_Copier = nullptr;
    QVCAnyFunction m_Comparer = nullptr;
};

struct QVCEventInfo {
    u16 m_Flags = 0; // nonzero: the event is not fired
    QVCSubscriptionList* m_BeforeSubscribers = nullptr;
    QVCSubscriptionList* m_AfterSubscribers = nullptr;
};

struct QVCTransitionInfo {
    QVCString m_Text;
    u32 m_Value = 0;
};

const QVCRegistryTraits& GetClassInfoTraits();
const QVCRegistryTraits& GetActionInfoTraits();
const QVCRegistryTraits& GetEventInfoTraits();
const QVCRegistryTraits& GetTransitionInfoTraits();
const QVCRegistryTraits& GetCreatorTraits();

// New info records with empty subscriber lists; null when they cannot be allocated.
QVCActionInfo* NewActionInfo();
QVCEventInfo* NewEventInfo();

class QVCRegistry;

// A handle on a registered name: its id, rewritten in place while the handle is bound to its registry.
class QVCRegistryName {
public:
    i32 m_Id = -1;
    u16 m_Bound = 0;
};

// Names of one registry: the lower-cased names registered with their values, found by id or by name.
class QVCRegistry {
public:
    explicit QVCRegistry(const QVCRegistryTraits& traits);
    QVCRegistry(const QVCRegistry&) = delete;
    QVCRegistry& operator=(const QVCRegistry&) = delete;
    ~QVCRegistry();

    // The name must already be lower case. The registry owns value from here on. Answers the name's id
    // (-1 when it cannot be stored); a given handle receives it and is bound.
    i32 Register(const QVCString& name, void* value, QVCRegistryName* handle);
    // Sorts the names, merges repeated ones and numbers the entries in name order.
    void Sort();
    // Gives each name of a data file's table the file's id.
    void ApplyNameTable(const QVCKeywordTable& fileTable);

    void* GetValue(i32 id) const;
    i32 FindId(const QVCString& name);
    QVCString GetName(i32 id) const;
    void Unbind(QVCRegistryName* handle);
    // A bound handle takes another id and is bound to that entry, so that it follows it from then on.
    void Rebind(QVCRegistryName* handle, i32 id);

    i32 GetCount() const { return m_Count; }
    void MarkLoaded() { m_Loaded = 1; }
    u16 IsLoaded() const { return m_Loaded; }

private:
    struct Entry;
    class Placement;

    // Room for the entry at index.
    bool Reserve(i32 index);
    // Adds placeholder entries up to count; false when there is no room for them.
    bool Extend(i32 count);
    void Bind(QVCRegistryName* handle, i32 id);
    void MergeDuplicates();
    // Numbers the entries in name order, in room for at least room entries.
    void Renumber(i32 room);
    void PlaceName(const QVCString& name, i32 newId);
    void MoveEntry(Entry& to, Entry& from, i32 newId);
    void SwapEntries(i32 a, i32 b);
    void ReportRedefinition(const QVCString& name);

    Entry* m_Entries = nullptr; // m_Count entries, in room for m_Capacity
    QVCKeywordTable m_Keywords;
    u32 m_Sorted = 0;
    i32 m_Capacity = 0;
    i32 m_Count = 0;
    u16 m_Loaded = 0;
    const QVCRegistryTraits& m_Traits;
};

QVCRegistry& DisplayClassRegistry();
QVCRegistry& ActionRegistry();
QVCRegistry& EventRegistry();
QVCRegistry& PageTypeRegistry();
QVCRegistry& PanelTypeRegistry();
QVCRegistry& ResourceTypeRegistry();
QVCRegistry& TransitionNameRegistry();
// The program's orderly end: the seven registries above go with their values; their bound names read -1.
void DestroyNameRegistries();

// The handle kinds, each tied to one registry.
template <QVCRegistry& (*RegistryOf)()>
class QVCRegistryNameOf : public QVCRegistryName {
public:
    QVCRegistryNameOf() = default;
    explicit QVCRegistryNameOf(i32 id) { m_Id = id; }
    QVCRegistryNameOf(const QVCRegistryNameOf& other) : QVCRegistryName() { m_Id = other.m_Id; }
    QVCRegistryNameOf& operator=(const QVCRegistryNameOf& other) {
        Assign(other);
        return *this;
    }
    ~QVCRegistryNameOf() {
        if (m_Bound) RegistryOf().Unbind(this);
    }

    // Takes the other's id; the bound flag stays, and a bound name follows its new entry.
    void Assign(const QVCRegistryNameOf& other) {
        if (other.m_Id == m_Id) return;
        if (m_Bound) RegistryOf().Rebind(this, other.m_Id);
        else m_Id = other.m_Id;
    }
    QVCString GetName() const { return RegistryOf().GetName(m_Id); }
    void* GetValue() const { return RegistryOf().GetValue(m_Id); }
    static QVCRegistry& Registry() { return RegistryOf(); }

    // Gives the registry the data file's table, marks it loaded and resets the kind's null name.
    static void ApplyNameTable(const QVCKeywordTable& fileTable) {
        RegistryOf().ApplyNameTable(fileTable);
        RegistryOf().MarkLoaded();
        Null().m_Id = -1;
    }
    // The kind's null name, used to clear a name field.
    static QVCRegistryNameOf& Null() {
        static QVCRegistryNameOf* null = new QVCRegistryNameOf;
        return *null;
    }

protected:
    // Registers a lower-cased copy of name with value, bound to this handle when bind is 1.
    void RegisterValue(const QVCString& name, void* value, u16 bind) {
        QVCString lower(name);
        lower.MakeLower();
        m_Id = -1;
        const i32 id = RegistryOf().Register(lower, value, bind ? this : nullptr);
        if (!bind) m_Id = id;
    }
};

template <QVCRegistry& (*R)()>
bool NamesEqual(const QVCRegistryNameOf<R>& a, const QVCRegistryNameOf<R>& b) {
    return a.m_Id == b.m_Id;
}
template <QVCRegistry& (*R)()>
bool NamesDiffer(const QVCRegistryNameOf<R>& a, const QVCRegistryNameOf<R>& b) {
    return a.m_Id != b.m_Id;
}
template <QVCRegistry& (*R)()>
bool NameEqualsId(i32 id, const QVCRegistryNameOf<R>& name) {
    return name.m_Id == id;
}
template <QVCRegistry& (*R)()>
bool NameEqualsShortId(i16 id, const QVCRegistryNameOf<R>& name) {
    return name.m_Id == static_cast<i32>(id);
}

class QVCClassName : public QVCRegistryNameOf<DisplayClassRegistry> {
public:
    using QVCRegistryNameOf::QVCRegistryNameOf;
    void Register(const QVCString& name, QVCAnyFunction creator, u16 bind);
    QVCString Describe() const;
    u16 GetFlags() const;
    void SetFlags(u16 flags);
    // Calls the registered creator, a Result* (*)(Args...), with the caller's arguments; null when none.
    template <class Result, class... Args>
    Result* CreateObject(Args... args) const {
        const auto* info = static_cast<const QVCClassInfo*>(GetValue());
        if (info == nullptr || info->m_Creator == nullptr) return nullptr;
        return reinterpret_cast<Result* (*)(Args...)>(info->m_Creator)(args...);
    }
};

class QVCActionName : public QVCRegistryNameOf<ActionRegistry> {
public:
    using QVCRegistryNameOf::QVCRegistryNameOf;
    void Register(const QVCString& name, QVCAnyFunction creator, QVCAnyFunction copier, QVCAnyFunction comparer,
                  u16 bind);
    u16 GetFlags() const;
    void SetFlags(u16 flags);
    QVCSubscriptionList* GetBeforeSubscribers() const;
    QVCSubscriptionList* GetAfterSubscribers() const;
    // Removes (and deletes) every subscription of the object from both lists of every registered name.
    static void UnsubscribeAll(const QVCObject* target);
    // The creator is a Result* (*)(const QVCActionName&), the copier a Result* (*)(const Action*).
    template <class Result>
    Result* CreateAction() const {
        const auto* info = static_cast<const QVCActionInfo*>(GetValue());
        if (info == nullptr || info->m_Creator == nullptr) return nullptr;
        return reinterpret_cast<Result* (*)(const QVCActionName&)>(info->m_Creator)(*this);
    }
    template <class Result, class Action>
    Result* CloneAction(const Action* action) const {
        const auto* info = static_cast<const QVCActionInfo*>(GetValue());
        if (info == nullptr || info->m_Copier == nullptr) return nullptr;
        return reinterpret_cast<Result* (*)(const Action*)>(info->m_Copier)(action);
    }
};

class QVCEventName : public QVCRegistryNameOf<EventRegistry> {
public:
    using QVCRegistryNameOf::QVCRegistryNameOf;
    void Register(const QVCString& name, u16 bind);
    u16 GetFlags() const;
    void SetFlags(u16 flags);
    QVCSubscriptionList* GetBeforeSubscribers() const;
    QVCSubscriptionList* GetAfterSubscribers() const;
    // Removes (and deletes) every subscription of the object from both lists of every registered name.
    static void UnsubscribeAll(const QVCObject* target);
};

// Kinds whose value is a bare creator.
template <QVCRegistry& (*RegistryOf)()>
class QVCCreatorName : public QVCRegistryNameOf<RegistryOf> {
public:
    using QVCRegistryNameOf<RegistryOf>::QVCRegistryNameOf;
    void Register(const QVCString& name, QVCAnyFunction creator, u16 bind) {
        this->RegisterValue(name, reinterpret_cast<void*>(creator), bind);
    }
    // Calls the registered creator, a Result* (*)(Args...); null when none.
    template <class Result, class... Args>
    Result* Create(Args... args) const {
        void* creator = this->GetValue();
        if (creator == nullptr) return nullptr;
        return reinterpret_cast<Result* (*)(Args...)>(creator)(args...);
    }
};

class QVCPageTypeName : public QVCCreatorName<PageTypeRegistry> {
public:
    using QVCCreatorName::QVCCreatorName;
    template <class Result>
    Result* CreatePage() const {
        return Create<Result>();
    }
};

class QVCPanelTypeName : public QVCCreatorName<PanelTypeRegistry> {
public:
    using QVCCreatorName::QVCCreatorName;
    template <class Result, class... Args>
    Result* CreatePanel(Args... args) const {
        return Create<Result>(args...);
    }
};

class QVCResourceTypeName : public QVCCreatorName<ResourceTypeRegistry> {
public:
    using QVCCreatorName::QVCCreatorName;
    template <class Result, class... Args>
    Result* CreateResource(Args... args) const {
        return Create<Result>(args...);
    }
};

class QVCTransitionName : public QVCRegistryNameOf<TransitionNameRegistry> {
public:
    using QVCRegistryNameOf::QVCRegistryNameOf;
    // The id of a lower-cased copy of the text; -1 when unknown.
    explicit QVCTransitionName(const QVCString& text);
};

u16 IsDisplayClassBlocked(const QVCClassName& name);
u16 IsActionTypeBlocked(const QVCActionName& name);
u16 IsEventBlocked(const QVCEventName& name);

// Transition names: registered with a value, and a text that is empty when registered here.
void RegisterTransitionName(const QVCString& name, u32 ignored, u32 value);
// The same with the text that names the transition's sound and animation files.
void RegisterTransitionNameWithText(const QVCString& name, u32 value, const QVCString& text);
u32 GetTransitionValue(i32 id);
void GetTransitionInfo(i32 id, u32* value, QVCString* text);
i32 FindTransitionNameId(const QVCString& name);
i32 TransitionNameIdOrZero(const QVCString& name);
i32 FindTransitionNameByValue(u32 value);

// Static registration objects: each registers its name when it is constructed.
class QVCDisplayClassRegistration {
public:
    QVCDisplayClassRegistration(const char* name, QVCAnyFunction creator, QVCClassName* handle);
    QVCString m_Name;
};
class QVCActionRegistration {
public:
    QVCActionRegistration(const char* name, QVCAnyFunction creator, QVCAnyFunction copier,
                          QVCAnyFunction comparer, QVCActionName* handle);
    QVCString m_Name;
};
class QVCEventRegistration {
public:
    QVCEventRegistration(const char* name, QVCEventName* handle);
    QVCString m_Name;
};
class QVCPageTypeRegistration {
public:
    QVCPageTypeRegistration(const char* name, QVCAnyFunction creator, QVCPageTypeName* handle);
    QVCString m_Name;
};
class QVCPanelTypeRegistration {
public:
    QVCPanelTypeRegistration(const char* name, QVCAnyFunction creator, QVCPanelTypeName* handle);
    QVCString m_Name;
};
class QVCResourceTypeRegistration {
public:
    QVCResourceTypeRegistration(const char* name, QVCAnyFunction creator, QVCResourceTypeName* handle);
    QVCString m_Name;
};

// Told of each name a record gives, by registry and id, while set; a survey of the names a title's data
// really uses sets it. Null stops it.
using QVCNameFieldObserver = void (*)(QVCRegistry& registry, i32 id);
void SetNameFieldObserver(QVCNameFieldObserver observer);
// Tells the observer, when one is set, that a record gave this name.
void NoteNameField(QVCRegistry& registry, i32 id);

// The name fields of records: a 16-bit id (-1 = none) into the handle of the matching registry.
QVCStream& ReadClassName(QVCStream& s, QVCClassName& name);
QVCStream& ReadActionName(QVCStream& s, QVCActionName& name);
QVCStream& ReadPageTypeName(QVCStream& s, QVCPageTypeName& name);
QVCStream& ReadPanelTypeName(QVCStream& s, QVCPanelTypeName& name);
QVCStream& ReadEventName(QVCStream& s, QVCEventName& name);
QVCStream& ReadResourceTypeName(QVCStream& s, QVCResourceTypeName& name);
