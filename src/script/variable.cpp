/*
 * Stores script variables, reads them from a stream and finds them by name through a stack of
 * scopes. A QVCVariable keeps its elements in one array per value type, and m_Type decides which
 * array counts. Element access turns the subscripts into one flat index; a getter outside the
 * array yields a default value, while a setter reports 0. Scopes hold variables and functions, and
 * QVCScopeStack searches them from the tail, so the global scopes added at construction come last.
 * The stack has to be the product's extension for ScriptContext to find it.
 */
#include "script/variable.h"

#include "engine/display_object.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "foundation/stream.h"
#include "script/arg.h"
#include "script/object_lookup.h"
#include "script/script_function.h"

#include <new>

namespace {

// String arrays grow on assignment up to this many elements.
constexpr size_t kMaxGrownStrings = 65536;

// Reads a signed 16-bit count and that many items; false when the count is negative or the record is cut.
template <class T, class ReadItem>
bool ReadCounted(QVCStream& s, i32 count, std::vector<T>& out, size_t itemBytes, ReadItem readItem) {
    if (count < 0 || s.HadShortRead()) return false;
    const u32 left = s.GetSize() - s.Tell();
    // Checked before allocating, so a damaged count cannot ask for huge memory: 1000 items of 16
    // bytes with 300 bytes left fail at once. The product is formed in 64 bits and cannot wrap.
    // Strings vary in length and are checked at 2 bytes each, so the short-read test at the end is
    // still needed.
    if (static_cast<u64>(count) * itemBytes > left) return false;
    out.assign(static_cast<size_t>(count), T());
    for (T& item : out) readItem(item);
    return !s.HadShortRead();
}

i32 ReadI16Count(QVCStream& s) {
    i32 count = 0;
    ReadI16(s, count);
    return count;
}

i32 ReadU32Count(QVCStream& s) {
    u32 count = 0;
    ReadU32BE(s, count);
    // A count that does not fit an i32 becomes -1, which ReadCounted refuses.
    return count > 0x7FFFFFFFu ? -1 : static_cast<i32>(count);
}

template <class T>
T At(const std::vector<T>& items, i64 index) {
    // The sign is tested before the cast, since -1 as an unsigned value would be a huge index. A
    // missing element reads as T(), which is 0 for numbers.
    return index >= 0 && static_cast<u64>(index) < items.size() ? items[static_cast<size_t>(index)] : T();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Variables

bool QVCVariable::Read(QVCStream& s) {
    ReadI16(s, m_Name);
    ReadI16(s, m_Type);
    auto i16Item = [&s](i32& v) { ReadI16(s, v); };
    // The dimensions come before the value arrays. All nine arrays follow in fixed order whatever
    // the type is, so each has to be read, even when empty, to leave the stream at the next
    // record.
    if (!ReadCounted(s, ReadI16Count(s), m_Dimensions, 2, i16Item)) return false;
    if (m_Type == kArgObject) {
        m_ObjectIds.clear();
        m_PanelIds.clear();
        m_PageIds.clear();
    } else {
        i64 count = m_Dimensions.empty() ? 0 : 1;
        for (i32 extent : m_Dimensions) {
            count *= extent;
            // Extents 3 and 4 give 12; 200 and 200 give 40000, which is over the limit and becomes
            // 0. Once 0, the product stays 0.
            if (count < 0 || count > 0x7FFF) count = 0; // the arrays of the record decide in the end
        }
        // Allocate returns 0 for a type it does not know, and that ends the read. The cells it
        // makes for a known type are replaced by the arrays read below.
        if (!Allocate(static_cast<i32>(count))) return false;
    }
    if (!ReadCounted(s, ReadI16Count(s), m_Logicals, 2, [&s](u16& v) { ReadU16BE(s, v); })) return false;
    if (!ReadCounted(s, ReadI16Count(s), m_Numbers, 4, [&s](i32& v) { ReadU32BE(s, v); })) return false;
    if (!ReadCounted(s, ReadI16Count(s), m_Points, 8, [&s](QVCPoint& v) { ReadPoint(s, v); })) return false;
    if (!ReadCounted(s, ReadI16Count(s), m_Rects, 16, [&s](QVCRect& v) { ReadRect(s, v); })) return false;
    if (!ReadCounted(s, ReadU32Count(s), m_Strings, 2, [&s](QVCString& v) { ReadString(s, v); })) return false;
    if (!ReadCounted(s, ReadI16Count(s), m_Reals, 8, [&s](f64& v) { ReadF64BE(s, v); })) return false;
    if (!ReadCounted(s, ReadU32Count(s), m_ObjectIds, 2, i16Item)) return false;
    if (!ReadCounted(s, ReadU32Count(s), m_PanelIds, 2, i16Item)) return false;
    return ReadCounted(s, ReadU32Count(s), m_PageIds, 4, [&s](u32& v) { ReadU32BE(s, v); });
}

// Numbers and strings are replaced, while the other types keep their old cells and gain new ones.
// Three numbers and a count of 2 leave 2 cells; three logicals leave 5, with the new ones in
// front. Object cells go to the end of all three id arrays, marked as unset. A negative count is
// taken as 0.
u16 QVCVariable::Allocate(i32 count) {
    if (count < 0) count = 0;
    const size_t n = static_cast<size_t>(count);
    switch (m_Type) {
    case kArgNumber: m_Numbers.assign(n, 0); return 1;
    case kArgLogical: m_Logicals.insert(m_Logicals.begin(), n, 0); return 1;
    case kArgString: m_Strings.assign(n, QVCString()); return 1;
    case kArgPoint: m_Points.insert(m_Points.begin(), n, QVCPoint(0, 0)); return 1;
    case kArgRect: m_Rects.insert(m_Rects.begin(), n, QVCRect()); return 1;
    case kArgObject:
        m_ObjectIds.insert(m_ObjectIds.end(), n, -1);
        m_PanelIds.insert(m_PanelIds.end(), n, -1);
        m_PageIds.insert(m_PageIds.end(), n, 0xFFFFFFFFu);
        return 1;
    case kArgReal: m_Reals.insert(m_Reals.begin(), n, 0.0); return 1;
    default: return 0;
    }
}

// Subscripts count from 1 and the last one varies fastest. With dimensions 3 by 4, subscripts (2,
// 3) give 1, then 1 * 4 + 3 - 1 = 6. The first extent plays no part, and subscripts beyond the
// dimensions are ignored. No subscripts mean the first element. The result may be negative or past
// the end, so callers compare it with the array they use.
i64 QVCVariable::FlatIndex(const Subscripts& subs) const {
    if (subs.empty()) return 0;
    i64 index = static_cast<i64>(subs[0]) - 1;
    const size_t dims = m_Dimensions.size();
    for (size_t k = 1; k < dims && k < subs.size(); ++k) {
        index = index * m_Dimensions[k] + subs[k] - 1;
        // Stopping outside the 32-bit range keeps the next multiplication within 64 bits.
        if (index < INT32_MIN || index > INT32_MAX) return -1;
    }
    return index;
}

i64 QVCVariable::IndexIn(const Subscripts& subs, size_t size) const {
    const i64 index = FlatIndex(subs);
    // Folds every index outside the array into -1, so that setters need a single test.
    return index >= 0 && static_cast<u64>(index) < size ? index : -1;
}

i32 QVCVariable::GetNumberAt(const Subscripts& subs) const {
    // A real variable is converted on reading, and GetRealAt does the reverse for a number
    // variable. Other types go to the number cells, which yield 0 where there are none.
    if (m_Type == kArgReal) return RealToNumber(At(m_Reals, FlatIndex(subs)));
    return At(m_Numbers, FlatIndex(subs));
}
u16 QVCVariable::GetLogicalAt(const Subscripts& subs) const { return At(m_Logicals, FlatIndex(subs)); }
f64 QVCVariable::GetRealAt(const Subscripts& subs) const {
    if (m_Type == kArgNumber) return static_cast<f64>(At(m_Numbers, FlatIndex(subs)));
    return At(m_Reals, FlatIndex(subs));
}
QVCString QVCVariable::GetStringAt(const Subscripts& subs) const { return At(m_Strings, FlatIndex(subs)); }
QVCPoint QVCVariable::GetPointAt(const Subscripts& subs) const { return At(m_Points, FlatIndex(subs)); }
QVCRect QVCVariable::GetRectAt(const Subscripts& subs) const { return At(m_Rects, FlatIndex(subs)); }

u16 QVCVariable::SetNumberAt(i32 value, const Subscripts& subs, i32 selector) {
    if (m_Type == kArgPoint || m_Type == kArgRect) {
        // A selector that names no member of the type leaves the element as it is; only a missing element fails.
        return SetNumberMember(selector, value, subs) == 2 ? 0 : 1;
    }
    const i64 index = IndexIn(subs, m_Numbers.size());
    if (index < 0) return 0;
    m_Numbers[static_cast<size_t>(index)] = value;
    return 1;
}

template <class T>
static u16 StoreAt(std::vector<T>& items, i64 index, const T& value) {
    // Does not grow the array: writing to an element that does not exist fails. SetStringAt is the
    // setter that makes room.
    if (index < 0 || static_cast<u64>(index) >= items.size()) return 0;
    items[static_cast<size_t>(index)] = value;
    return 1;
}

u16 QVCVariable::SetLogicalAt(u16 value, const Subscripts& subs) { return StoreAt(m_Logicals, FlatIndex(subs), value); }
u16 QVCVariable::SetRealAt(f64 value, const Subscripts& subs) { return StoreAt(m_Reals, FlatIndex(subs), value); }
u16 QVCVariable::SetPointAt(const QVCPoint& value, const Subscripts& subs) {
    return StoreAt(m_Points, FlatIndex(subs), value);
}
u16 QVCVariable::SetRectAt(const QVCRect& value, const Subscripts& subs) {
    return StoreAt(m_Rects, FlatIndex(subs), value);
}

u16 QVCVariable::SetStringAt(const QVCString& value, const Subscripts& subs) {
    const i64 index = FlatIndex(subs);
    if (index < 0 || static_cast<u64>(index) >= kMaxGrownStrings) return 0;
    // Subscript 10 on a list of 3 strings gives index 9 and resizes to 10, with the cells between
    // left empty. The dimensions stay as they were. Index 65536 and above has already been
    // refused.
    if (static_cast<u64>(index) >= m_Strings.size()) m_Strings.resize(static_cast<size_t>(index) + 1);
    m_Strings[static_cast<size_t>(index)] = value;
    return 1;
}

// Returns 0 when *out was written, 1 for an unknown selector, 2 when out is null, and 7 for a
// known member that this type cannot give. A missing element is no error here: its coordinates
// come from the default value.
i16 QVCVariable::GetNumberMember(i32 selector, i32* out, const Subscripts& subs) const {
    if (out == nullptr) return 2;
    if (m_Type == kArgPoint) {
        const QVCPoint p = GetPointAt(subs);
        switch (selector) {
        case kMemberLeft: *out = p.x; return 0;
        case kMemberTop:
        case kMemberRight: *out = p.y; return 0;
        case kMemberWidth: *out = static_cast<i32>(static_cast<u32>(p.y) - static_cast<u32>(p.x)); return 0;
        case kMemberBottom:
        case kMemberHeight: return 7;
        case kMemberWhole: *out = GetNumberAt(subs); return 0;
        default: return 1;
        }
    }
    if (m_Type == kArgRect) {
        const QVCRect r = GetRectAt(subs);
        switch (selector) {
        case kMemberLeft: *out = r.left; return 0;
        case kMemberTop: *out = r.top; return 0;
        case kMemberRight: *out = r.right; return 0;
        case kMemberBottom: *out = r.bottom; return 0;
        // Subtracts as unsigned because the difference of two extreme edges may not fit an i32.
        // Signed overflow would be undefined, while this wraps: from -2147483648 to 2147483647
        // gives -1.
        case kMemberWidth: *out = static_cast<i32>(static_cast<u32>(r.right) - static_cast<u32>(r.left)); return 0;
        case kMemberHeight: *out = static_cast<i32>(static_cast<u32>(r.bottom) - static_cast<u32>(r.top)); return 0;
        case kMemberWhole: *out = GetNumberAt(subs); return 0;
        default: return 1;
        }
    }
    if (selector == kMemberWhole) {
        *out = GetNumberAt(subs);
        return 0;
    }
    switch (selector) {
    case kMemberLeft: case kMemberTop: case kMemberRight: case kMemberBottom: case kMemberWidth:
    case kMemberHeight: return 7;
    default: return 1;
    }
}

// Uses the codes of GetNumberMember, except that 2 means the element does not exist. The selector
// is judged before the index, so a bad selector on a missing element gives 1 or 7. SetNumberAt
// depends on this, as it treats only 2 as a failure.
i16 QVCVariable::SetNumberMember(i32 selector, i32 value, const Subscripts& subs) {
    if (m_Type == kArgPoint) {
        const i64 index = IndexIn(subs, m_Points.size());
        if (selector != kMemberLeft && selector != kMemberTop && selector != kMemberRight)
            return selector == kMemberBottom || selector == kMemberWidth || selector == kMemberHeight ? 7 : 1;
        if (index < 0) return 2;
        QVCPoint& p = m_Points[static_cast<size_t>(index)];
        (selector == kMemberLeft ? p.x : p.y) = value;
        return 0;
    }
    if (m_Type == kArgRect) {
        const i64 index = IndexIn(subs, m_Rects.size());
        if (selector != kMemberLeft && selector != kMemberTop && selector != kMemberRight && selector != kMemberBottom)
            return selector == kMemberWidth || selector == kMemberHeight ? 7 : 1;
        if (index < 0) return 2;
        QVCRect& r = m_Rects[static_cast<size_t>(index)];
        (selector == kMemberLeft ? r.left : selector == kMemberTop ? r.top : selector == kMemberRight ? r.right
                                                                                                : r.bottom) = value;
        return 0;
    }
    switch (selector) {
    case kMemberLeft: case kMemberTop: case kMemberRight: case kMemberBottom: return 7;
    default: return 1;
    }
}

// Missing elements are judged by the default value the getters return, so a missing number counts
// as not set. A point needs both coordinates to be non-zero: (0, 5) is not set. For an object only
// the object id matters, not the panel or page id.
u16 QVCVariable::IsElementSet(const Subscripts& subs) const {
    switch (m_Type) {
    case kArgNumber: return GetNumberAt(subs) != 0;
    case kArgLogical: return GetLogicalAt(subs) != 0;
    case kArgString: return !GetStringAt(subs).IsEmpty();
    case kArgPoint: {
        const QVCPoint p = GetPointAt(subs);
        return p.x != 0 && p.y != 0;
    }
    case kArgRect: return !GetRectAt(subs).IsEmpty();
    case kArgObject: {
        const i64 index = FlatIndex(subs);
        const i32 id = index >= 0 && static_cast<u64>(index) < m_ObjectIds.size() ? m_ObjectIds[static_cast<size_t>(index)] : -1;
        return id != -1;
    }
    case kArgReal: return GetRealAt(subs) != 0.0;
    default: return 0;
    }
}

void QVCVariable::GetObjectIdsAt(i32* objectId, i32* panelId, u32* pageId, const Subscripts& subs) const {
    const i64 index = FlatIndex(subs);
    // Each array is checked against its own size, because a record gives the three id arrays
    // separate counts. An absent cell reads as unset: -1, or 0xFFFFFFFF for the page.
    auto cell = [index](const auto& cells, auto unset) {
        return index >= 0 && static_cast<u64>(index) < cells.size() ? cells[static_cast<size_t>(index)] : unset;
    };
    *objectId = cell(m_ObjectIds, -1);
    *panelId = cell(m_PanelIds, -1);
    *pageId = cell(m_PageIds, 0xFFFFFFFFu);
}

u16 QVCVariable::SetObjectAt(i32 objectId, i32 panelId, u32 pageId, const Subscripts& subs) {
    const i64 index = FlatIndex(subs);
    // The object id array decides whether the element exists and is not grown here, which is why
    // AssignFromArg allocates a cell first.
    if (index < 0 || static_cast<u64>(index) >= m_ObjectIds.size()) return 0;
    const size_t k = static_cast<size_t>(index);
    // The three cells of the element are made when missing.
    if (m_PanelIds.size() <= k) m_PanelIds.resize(k + 1, -1);
    if (m_PageIds.size() <= k) m_PageIds.resize(k + 1, 0xFFFFFFFFu);
    m_ObjectIds[k] = objectId;
    m_PanelIds[k] = panelId;
    m_PageIds[k] = pageId;
    return 1;
}

// A stored page id leads to that open page, and the panel is then found only if a panel id is
// stored too. Without a page id the search starts from the context's panel, and a panel id selects
// a panel on the same page. An unset object id gives null in either case.
QVCDisplayObject* QVCVariable::GetObjectAt(QVCBaseObject* context, const Subscripts& subs) const {
    i32 objectId = -1, panelId = -1;
    u32 pageId = 0xFFFFFFFFu;
    GetObjectIdsAt(&objectId, &panelId, &pageId, subs);
    QVCPanelObject* panel = nullptr;
    if (pageId != 0xFFFFFFFFu) {
        QVCPage* page = FindOpenPageById(pageId);
        if (page != nullptr && panelId != -1) panel = page->FindPanel(panelId);
    } else {
        panel = ContextPanel(context);
        if (panelId != -1) {
            QVCPage* page = panel ? panel->GetPage() : nullptr;
            panel = page ? page->FindPanel(panelId) : nullptr;
        }
    }
    return objectId == -1 ? nullptr : FindObjectInPanel(panel, objectId);
}

// Writes to the first element only, as empty subscripts give index 0. The value is converted to
// the variable's own type, but an object accepts only a variable or an object reference. Strings
// and objects get a cell when they have none; the other types return 0.
u16 QVCVariable::AssignFromArg(const QVCArg& value, QVCBaseObject* context) {
    const Subscripts first;
    switch (m_Type) {
    case kArgLogical: return SetLogicalAt(value.GetLogical(context), first);
    case kArgNumber: return SetNumberAt(value.GetNumber(context), first, 0);
    case kArgReal: return SetRealAt(value.GetReal(context), first);
    case kArgPoint: return SetPointAt(value.GetPoint(context), first);
    case kArgRect: return SetRectAt(value.GetRect(context), first);
    case kArgString: return SetStringAt(value.GetString(context), first);
    case kArgObject: {
        if (value.m_Kind != kArgVariable && value.m_Kind != kArgObjectRef) return 0;
        i32 objectId = -1, panelId = -1;
        u32 pageId = 0xFFFFFFFFu;
        value.GetObjectIds(&objectId, &panelId, &pageId);
        if (m_ObjectIds.empty()) Allocate(1);
        return SetObjectAt(objectId, panelId, pageId, first);
    }
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Lists and scopes

QVCVariable* QVCVariableList::Find(i32 name) {
    // When names repeat, the one nearest the head is found.
    for (QVCListNode* n = GetHeadNode(); n != nullptr; n = n->m_Next)
        if (ItemOf(n)->m_Name == name) return ItemOf(n);
    return nullptr;
}

bool QVCVariableList::Read(QVCStream& s) {
    const i32 count = ReadI16Count(s);
    if (count < 0 || s.HadShortRead()) return false;
    for (i32 i = 0; i < count; ++i) {
        auto* variable = new (std::nothrow) QVCVariable;
        if (variable == nullptr) return false;
        // Until AddTail succeeds the variable belongs to this function, so it is deleted on
        // failure. Variables added earlier stay in the list although false is returned.
        if (!variable->Read(s) || !AddTail(variable)) {
            delete variable;
            return false;
        }
    }
    return true;
}

QVCScriptFunctionList::QVCScriptFunctionList() = default;
QVCScriptFunctionList::~QVCScriptFunctionList() { RemoveAll(); }

QVCScriptFunction* QVCScriptFunctionList::Find(i32 id) {
    for (QVCListNode* n = GetHeadNode(); n != nullptr; n = n->m_Next)
        if (ItemOf(n)->m_Id == id) return ItemOf(n);
    return nullptr;
}

bool QVCScriptFunctionList::Read(QVCStream& s, QVCRootObject* owner) {
    const i32 count = ReadI16Count(s);
    if (count < 0 || s.HadShortRead()) return false;
    for (i32 i = 0; i < count; ++i) {
        auto* function = new (std::nothrow) QVCScriptFunction;
        if (function == nullptr) return false;
        // The same ownership rule as for variables: a function that was not added is deleted here.
        if (!function->Read(s, owner) || !AddTail(function)) {
            delete function;
            return false;
        }
    }
    return true;
}

QVCScope::QVCScope() = default;

// PopScope unlinks one node per call, so the loop covers a scope that was pushed more than once. A
// node left behind would point to a destroyed scope, and the next lookup would read it.
QVCScope::~QVCScope() {
    // A scope that goes while still on the stack takes itself out first.
    if (QVCScopeStack* context = ScriptContext())
        while (context->FindNode(this) != nullptr) context->PopScope(this);
}

i16 QVCScope::Load(QVCStream* stream) {
    if (stream == nullptr) return 0;
    if (!m_Variables.Read(*stream)) return 0;
    // The functions receive m_Owner while being read, so the owner has to be set before Load.
    return m_Functions.Read(*stream, m_Owner) ? 1 : 0;
}

QVCScopeStack::QVCScopeStack() {
    m_Global0 = new (std::nothrow) QVCScope;
    m_Global1 = new (std::nothrow) QVCScope;
    // The globals go in first and so stay nearest the head, where scopes pushed later at the tail
    // hide them.
    if (m_Global0) AddTail(m_Global0);
    if (m_Global1) AddTail(m_Global1);
}

QVCScopeStack::~QVCScopeStack() {
    // The list is emptied before the globals are deleted, because ~QVCScope searches the current
    // stack for itself.
    RemoveAll();
    delete m_Global0;
    delete m_Global1;
}

i16 QVCScopeStack::ReadRecord(QVCStream* stream) {
    if (stream == nullptr || m_Global0 == nullptr || m_Global1 == nullptr) return 0;
    // The order is that of the record: variables of both globals, functions of the second one,
    // then the built-in functions.
    if (!m_Global0->m_Variables.Read(*stream)) return 0;
    if (!m_Global1->m_Variables.Read(*stream)) return 0;
    if (!m_Global1->m_Functions.Read(*stream, nullptr)) return 0;
    return BuiltinFunctions().Read(*stream) ? 1 : 0;
}

// The match nearest the tail wins. Without a panel or page id that is the first variable of the
// name. With ids, a scope that has an owner must fit them, while one without an owner matches
// regardless. If panel 7 and a global scope both hold the name, asking for panel 9 passes over
// panel 7 and returns the global one.
QVCVariable* QVCScopeStack::FindVariable(i32 name, i32 panelId, u32 pageId) {
    for (QVCListNode* n = GetTailNode(); n != nullptr; n = n->m_Prev) {
        auto* scope = static_cast<QVCScope*>(n->m_Item);
        QVCVariable* variable = scope->m_Variables.Find(name);
        if (variable == nullptr) continue;
        if (scope->m_Owner == nullptr) return variable;
        if (panelId == -1 && pageId == 0xFFFFFFFFu) return variable;
        auto* owner = dynamic_cast<QVCBaseObject*>(scope->m_Owner);
        // A kind can only be asked of a QVCBaseObject. The kind then decides which static_cast
        // below is valid.
        if (owner == nullptr) continue;
        const u32 kind = owner->GetObjectKind();
        if (panelId == -1) {
            if (kind == kKindPage && static_cast<u32>(static_cast<QVCPage*>(owner)->GetId()) == pageId)
                return variable;
            continue;
        }
        if (kind != kKindPanel) continue;
        auto* panel = static_cast<QVCPanelObject*>(owner);
        if (panel->GetDefinitionOrId() != panelId) continue;
        if (pageId == 0xFFFFFFFFu) return variable;
        QVCPageDefinition* definition = panel->GetPageDefinition();
        // The panel id alone is not enough when a page was named: the page id from the panel's
        // definition has to agree as well.
        if (definition != nullptr && static_cast<u32>(definition->m_PageId) == pageId) return variable;
    }
    return nullptr;
}

QVCScriptFunction* QVCScopeStack::FindFunction(i32 id) {
    // Unlike FindVariable this ignores owners, so the nearest scope holding the id supplies the
    // function.
    for (QVCListNode* n = GetTailNode(); n != nullptr; n = n->m_Prev)
        if (QVCScriptFunction* function = static_cast<QVCScope*>(n->m_Item)->m_Functions.Find(id)) return function;
    return nullptr;
}

// Removes the occurrence nearest the tail, which need not be the last node. Only the node is
// deleted; the scope stays with its owner. A scope that is not on the stack changes nothing.
void QVCScopeStack::PopScope(QVCScope* scope) {
    for (QVCListNode* n = GetTailNode(); n != nullptr; n = n->m_Prev) {
        if (n->m_Item != scope) continue;
        UnlinkNode(n);
        delete n;
        return;
    }
}

QVCScopeStack* ScriptContext() {
    // Asked for at every name lookup: the cast is made again only when the product's extension changes.
    static QVCProductExtension* lastExtension = nullptr;
    static QVCScopeStack* lastContext = nullptr;
    QVCProductExtension* extension = Product().GetProductExtension();
    if (extension != lastExtension) {
        lastExtension = extension;
        // Null when the extension is not a scope stack. That answer is kept too, so callers have
        // to test the result.
        lastContext = dynamic_cast<QVCScopeStack*>(extension);
    }
    return lastContext;
}

// Both factories return null when the allocation fails, and the caller has to check for it.
QVCRootObject* CreateScriptScope() { return new (std::nothrow) QVCScope; }
QVCRootObject* CreateScriptContext() { return new (std::nothrow) QVCScopeStack; }
