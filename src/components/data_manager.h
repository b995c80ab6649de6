#pragma once

#include "components/registered_name.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "foundation/types.h"

class QVCCollage;
class QVCSlate;
class QVCStream;

// Counted uses of an arrangement or a data manager, with hooks for the first use and the last release.
struct QVCUseBlock {
    using Hook = void (*)(QVCUseBlock*);
    static void NoHook(QVCUseBlock*) {}

    i32 m_Count = 0;
    Hook m_FirstUse = NoHook;
    Hook m_LastRelease = NoHook;

    void Take() {
        if (++m_Count == 1) m_FirstUse(this);
    }
    void Give() {
        if (m_Count > 0 && --m_Count == 0) m_LastRelease(this);
    }
};

// Holds one use for its lifetime.
class QVCUseGuard {
public:
    explicit QVCUseGuard(QVCUseBlock* block) : m_Block(block) {
        if (m_Block) m_Block->Take();
    }
    QVCUseGuard(const QVCUseGuard&) = delete;
    QVCUseGuard& operator=(const QVCUseGuard&) = delete;
    ~QVCUseGuard() {
        if (m_Block) m_Block->Give();
    }

private:
    QVCUseBlock* m_Block;
};

// A reference-counted object that may live on the stack, in a static or on the heap: handles count and
// free only heap copies made by Clone.
class QVCSharedObject {
public:
    QVCSharedObject() = default;
    QVCSharedObject(const QVCSharedObject&) : QVCSharedObject() {}
    QVCSharedObject& operator=(const QVCSharedObject&) { return *this; }
    virtual ~QVCSharedObject() = default;
    // A heap copy with the heap-copy flag set; null when it cannot be made.
    virtual QVCSharedObject* Clone() const = 0;

    u16 m_Counted = 1;
    u16 m_HeapCopy = 0;
    u32 m_References = 0;
};

// One pointer to a shared object.
template <class T>
class QVCSharedHandle {
public:
    QVCSharedHandle() = default;
    explicit QVCSharedHandle(const T& object) { m_Object = Adopt(object); }
    QVCSharedHandle(const QVCSharedHandle& other) : m_Object(other.m_Object) { AddRef(m_Object); }
    QVCSharedHandle& operator=(const QVCSharedHandle& other) {
        if (other.m_Object == m_Object) return *this;
        Release(m_Object);
        m_Object = other.m_Object;
        AddRef(m_Object);
        return *this;
    }
    ~QVCSharedHandle() { Release(m_Object); }

    T* Get() const { return m_Object; }

private:
    static T* Adopt(const T& object) {
        if (!object.m_Counted) return const_cast<T*>(&object);
        T* target = object.m_HeapCopy ? const_cast<T*>(&object) : static_cast<T*>(object.Clone());
        AddRef(target);
        return target;
    }
    static void AddRef(T* object) {
        if (object && object->m_Counted) ++object->m_References;
    }
    static void Release(T* object) {
        if (object == nullptr || !object->m_HeapCopy) return;
        if (object->m_References > 0 && --object->m_References == 0) delete object;
    }

    T* m_Object = nullptr;
};

using QVCCompareFn = int (*)(const char*, const char*);

// Holds one compare function.
class QVCKeyCompareFunction : public QVCSharedObject {
public:
    explicit QVCKeyCompareFunction(QVCCompareFn compare) : m_Compare(compare) {}
    QVCSharedObject* Clone() const override;
    QVCCompareFn m_Compare;
};

// The order of item keys: copies share one compare-function object.
class QVCKeyComparator : public QVCSharedObject {
public:
    explicit QVCKeyComparator(QVCCompareFn compare);
    QVCSharedObject* Clone() const override;
    int Compare(const QVCString& a, const QVCString& b) const;
    const QVCKeyCompareFunction* GetFunction() const { return m_Function.Get(); }

private:
    QVCSharedHandle<QVCKeyCompareFunction> m_Function;
};

class QVCDataManagerBase;
class QVCDataManager;

// What every data-manager item hook is given: the data manager, the item and the collage. It holds one
// use of the data manager for its lifetime.
class QVCItemRef {
public:
    QVCItemRef(QVCDataManagerBase* manager, i32 index, QVCCollage* collage);
    QVCItemRef(const QVCItemRef&) = delete;
    QVCItemRef& operator=(const QVCItemRef&) = delete;
    ~QVCItemRef();

    QVCDataManagerBase* m_DataManager;
    i32 m_Index;
    QVCCollage* m_Collage;
};

// The item source of a collage: every item-specific decision is a replaceable hook.
class QVCDataManagerBase {
public:
    using HitItemHook = u16 (*)(const QVCItemRef&, const QVCRect& itemRect, QVCPoint point);
    using DrawItemHook = u16 (*)(const QVCItemRef&, const QVCRect& rect, QVCSlate* slate, u16 selected,
                                 u16 hovered);
    using DoubleClickHook = u16 (*)(const QVCItemRef&, u32 value);
    using SetCursorHook = void (*)(const QVCItemRef&);
    using SelectHook = i32 (*)(const QVCItemRef&, i32 reason, i32 current);
    using GetKeyHook = void (*)(QVCString* out, const QVCItemRef&);
    using FindByKeyHook = i32 (*)(QVCDataManagerBase*, const QVCString& key);

    QVCDataManagerBase();
    virtual ~QVCDataManagerBase() = default;
    virtual u16 Load(QVCStream* /*stream*/) { return 1; }
    virtual u16 Attach(QVCCollage* /*collage*/) { return 1; }
    virtual void Refresh() {}

    void SetComparator(const QVCKeyComparator& comparator) { m_Comparator = comparator; }
    void SetKeyHooks(GetKeyHook getKey, FindByKeyHook findByKey);
    // Also clears the hover flag.
    void SetItemHooks(DrawItemHook draw, DoubleClickHook doubleClick, HitItemHook hit, SetCursorHook cursor,
                      SelectHook select);
    QVCString GetItemKey(const QVCItemRef& item);
    i32 FindByKey(const QVCString& key);

    QVCUseBlock m_Use;
    u16 m_Hover = 0;
    QVCKeyComparator m_Comparator;
    HitItemHook m_HitItem;
    DrawItemHook m_DrawItem;
    DoubleClickHook m_DoubleClick;
    SetCursorHook m_SetCursor;
    SelectHook m_Select;
    GetKeyHook m_GetKey;
    FindByKeyHook m_FindByKey;
    QVCCollage* m_Collage = nullptr;
};

// A data manager with a count of items and position hooks: by default every item is one unit long.
class QVCDataManager : public QVCDataManagerBase {
public:
    using ItemEndHook = i32 (*)(QVCDataManager*, i32 index);
    using IndexAtPositionHook = i32 (*)(QVCDataManager*, i32 position);

    QVCDataManager();
    virtual i32 GetCount() { return m_Count; }
    // A negative count is taken as 0.
    virtual void SetCount(i32 count) { m_Count = count < 0 ? 0 : count; }
    void SetPositionHooks(ItemEndHook itemEnd, IndexAtPositionHook indexAtPosition);
    i32 ItemEnd(i32 index);
    i32 IndexAtPosition(i32 position);

    i32 m_Count = 0;
    ItemEndHook m_ItemEnd;
    IndexAtPositionHook m_IndexAtPosition;
};

// Position hook for items of different lengths: the first item whose end exceeds the position.
i32 IndexAtPositionBySearch(QVCDataManager* manager, i32 position);
// Find-by-key hook: the first item whose key is not less than the key.
i32 FindByKeyLowerBound(QVCDataManagerBase* manager, const QVCString& key);

using QVCDataManagerName = QVCRegisteredName<DataManagerRegistry>;
using QVCDataManagerRegistration = QVCCreatorRegistration<DataManagerRegistry>;
using QVCDataManagerCreator = QVCDataManager* (*)();
// A new data manager of the registered name; null when the name is not registered.
QVCDataManager* CreateDataManager(const QVCDataManagerName& name);
