/*
 * Implements the values that scripts compute with: a value holds plain data, names a variable, or
 * refers to a display object. Read loads one from a stream and binds a still unresolved name, and
 * the typed getters then fetch the data behind it, going through the script context and the open
 * pages as needed. EvaluateBinaryOperator and EvaluateUnaryOperator read their operands with those
 * getters and turn the left operand itself into the result. The kind, type and subscripts steer
 * the getters, so they may change only after the last operand is read. Values come from a small
 * shared pool of freed blocks. The rest handles value lists and converts numbers, points and rects
 * to and from text.
 */
#include "script/arg.h"

#include "engine/display_object.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_list.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"
#include "script/object_lookup.h"
#include "script/script_block.h"
#include "script/script_host.h"
#include "script/variable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr u16 kMessageNoType = 1401;
constexpr u16 kMessageBadOperand = 1409;

// Script arithmetic wraps modulo 2^32. The sums are formed in u32 because signed overflow is
// undefined in C++; 2147483647 + 1 thus gives -2147483648.
i32 Wrap(u32 v) { return static_cast<i32>(v); }
i32 AddWrap(i32 a, i32 b) { return Wrap(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 SubWrap(i32 a, i32 b) { return Wrap(static_cast<u32>(a) - static_cast<u32>(b)); }
i32 MulWrap(i32 a, i32 b) { return Wrap(static_cast<u32>(a) * static_cast<u32>(b)); }

// Quotient truncated toward zero; a divisor 0 counts as 1 and INT_MIN / -1 wraps.
i32 DivideWrap(i32 a, i32 b) {
    if (b == 0) b = 1;
    // Dividing INT_MIN by -1 overflows i32, so this divisor is served by a wrapping negation: 7
    // gives -7, and INT_MIN stays INT_MIN.
    if (b == -1) return SubWrap(0, a);
    return a / b;
}
// Remainder with the sign of the left operand; a divisor 0 counts as 1, as for the quotient.
i32 ModWrap(i32 a, i32 b) {
    // A divisor of 1 or -1 leaves no remainder, and INT_MIN % -1 must not reach the operator below
    // because its quotient overflows. Otherwise -7 and 3 give -1.
    if (b == 0 || b == -1 || b == 1) return 0;
    return a % b;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Shared edges count as held, so a rect holds itself.
bool RectHolds(const QVCRect& outer, const QVCRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Properties that an object reports as strings but that GetType passes on as points.
bool IsPointPropertyId(i32 id) { return id == 57 || id == 96 || id == 97 || id == 98 || id == 105; }

void BadOperand(i32 type, i32 op) { ReportMessageId(kMessageBadOperand, ScriptTypeName(type), op); }

// The longest string a script makes: the longest a record can hold.
constexpr i64 kMaxScriptString = 32767;
// The characters a string operator goes through for one step of the script's budget.
constexpr u64 kCharsPerStep = 16;

// Charges for both strings before the work is done. On false the operator must stop without a
// result.
bool TakeStringSteps(const QVCString& a, const QVCString& b) {
    return TakeScriptSteps((static_cast<u64>(a.GetLength()) + static_cast<u64>(b.GetLength())) /
                           kCharsPerStep);
}

} // namespace

// Truncates toward zero and clamps, since converting a real outside the range of i32 is undefined:
// 3.9 gives 3, -3.9 gives -3, 1e10 gives 2147483647 and NaN gives 0. NaN is tested first because
// it would pass both range checks.
i32 RealToNumber(f64 v) {
    if (std::isnan(v)) return 0;
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483648.0) return static_cast<i32>(0x80000000u);
    return static_cast<i32>(v);
}

// Names the operand type in the bad operand message. Object and untyped values get an empty name.
const char* ScriptTypeName(i32 type) {
    switch (type) {
    case kArgNumber: return "numbers";
    case kArgLogical: return "logical";
    case kArgString: return "strings";
    case kArgPoint: return "points";
    case kArgRect: return "rects";
    case kArgReal: return "reals";
    default: return "";
    }
}

// ---------------------------------------------------------------------------------------------------------
// Memory of values

namespace {

// Blocks of freed values, linked through their first word; at most kKeptArgs are kept. Under the address
// sanitizer none are, so that it sees every value's lifetime.
#if defined(__SANITIZE_ADDRESS__)
#define QVC_ARG_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has an #if of its own because a preprocessor without __has_feature could not
// parse it as part of the condition above.
#define QVC_ARG_POOL 0
#endif
#endif
#ifndef QVC_ARG_POOL
// Reached also when __has_feature exists but the sanitizer is off, since the branch above then
// defines nothing.
#define QVC_ARG_POOL 256
#endif
constexpr int kKeptArgs = QVC_ARG_POOL;
// Head of the chain of freed blocks. It and the count change together and without a lock, so
// values have to be created and freed on one thread at a time.
void* g_FreeArgs = nullptr;
int g_FreeArgCount = 0;

} // namespace

void* QVCArg::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Pooled blocks are only known to fit a plain QVCArg, so a larger derived object goes to the
    // global allocator.
    if (size == sizeof(QVCArg) && g_FreeArgs != nullptr) {
        void* block = g_FreeArgs;
        // The first word of a free block holds the next one, so it has to be read before the block
        // is handed out and the constructor overwrites it.
        g_FreeArgs = *static_cast<void**>(block);
        --g_FreeArgCount;
        return block;
    }
    return ::operator new(size, std::nothrow);
}

void* QVCArg::operator new(std::size_t size) {
    // Name lookup finds the class's own nothrow form here, so both forms of new draw on the pool
    // and differ only in how they report failure.
    void* block = operator new(size, std::nothrow);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void QVCArg::operator delete(void* block) noexcept {
    if (block == nullptr) return;
    // With a limit of 0 this holds for the very first block, so nothing enters the pool and each
    // block goes straight back to the global allocator.
    if (g_FreeArgCount >= kKeptArgs) {
        ::operator delete(block);
        return;
    }
    *static_cast<void**>(block) = g_FreeArgs;
    g_FreeArgs = block;
    ++g_FreeArgCount;
}

// ---------------------------------------------------------------------------------------------------------
// Record and references

void QVCArg::Read(QVCStream& s) {
    // The reads follow the layout of the record. A record carries the fields of all value types
    // whatever its own type is, so skipping one would shift everything read after it.
    ReadU32BE(s, m_PageId);
    ReadI16(s, m_PanelId);
    ReadU16BE(s, m_AllPanels);
    ReadU16BE(s, m_AllPages);
    ReadI16(s, m_Name);
    ReadI16(s, m_Kind);
    ReadI16(s, m_Type);
    ReadI16(s, m_PropertyId);
    ReadU16BE(s, m_Logical);
    ReadU32BE(s, m_Number);
    ReadPoint(s, m_Point);
    ReadRect(s, m_Rect);
    ReadString(s, m_String);
    ReadF64BE(s, m_Real);
    // Only unresolved names need binding. A variable in scope takes precedence, and a name without
    // one, or read without a script context, becomes an object reference.
    if (m_Kind != kArgUnresolved) return;
    QVCScopeStack* context = ScriptContext();
    QVCVariable* variable = context ? context->FindVariable(m_Name, m_PanelId, m_PageId) : nullptr;
    if (variable != nullptr) {
        m_Kind = kArgVariable;
        // Without a property the value stands for the whole variable and takes its type. With one,
        // the type from the record stays, as it describes the property.
        if (m_PropertyId == 0) m_Type = variable->GetType();
    } else {
        m_Kind = kArgObjectRef;
        if (m_PropertyId == 0) m_Type = kArgObject;
    }
}

// Looks the variable up anew on each call and keeps no pointer, so the result follows the scopes
// as they are now. Null means no script context or no such variable.
QVCVariable* QVCArg::ResolveName() const {
    QVCScopeStack* context = ScriptContext();
    return context ? context->FindVariable(m_Name, m_PanelId, m_PageId) : nullptr;
}

QVCDisplayObject* QVCArg::ObjectOfVariable(const QVCVariable* variable, QVCBaseObject* context) const {
    return variable->GetObjectAt(context, m_Subscripts);
}

// The display object that a reading of this value goes to: that of an object variable's element or of an
// object reference; null for values and for other variables.
QVCDisplayObject* QVCArg::ReferencedObject(QVCBaseObject* context) const {
    if (m_Kind == kArgObjectRef) return FindObject(context);
    return nullptr;
}

// Picks the pages first, then the panels on them, then looks for the object by m_Name. A page that
// is not open leaves pageCount at 0, and the result is null.
QVCDisplayObject* QVCArg::FindObject(QVCBaseObject* context) const {
    if (m_Kind != kArgObjectRef) return nullptr;
    // The name -1 stands for the context itself; the cast gives null if that is not a display
    // object.
    if (m_Name == -1) return dynamic_cast<QVCDisplayObject*>(context);

    // A single page sits in a one-slot array so that it runs through the same loop as the set of
    // all open pages.
    QVCPage* pages[1] = {nullptr};
    QVCPage** selected = pages;
    i32 pageCount = 0;
    QVCProductServices& product = Product();
    // A given page id wins over the all-pages flag, which counts only when the id is 0xFFFFFFFF.
    const bool everyPage = m_PageId == 0xFFFFFFFFu && m_AllPages != 0;
    if (m_PageId != 0xFFFFFFFFu) {
        pages[0] = FindOpenPageById(m_PageId);
        pageCount = pages[0] ? 1 : 0;
    } else if (!everyPage) {
        pages[0] = ContextPage(context);
        pageCount = pages[0] ? 1 : 0;
    } else {
        pageCount = product.GetOpenPageCount();
    }

    QVCDisplayObject* found = nullptr;
    auto searchPanel = [&](QVCPanelObject* panel) {
        // A miss leaves the earlier result alone and a later hit replaces it, so when several
        // panels have the object, the last one searched is returned.
        if (QVCDisplayObject* object = FindObjectInPanel(panel, m_Name)) found = object;
    };
    // With neither a panel nor all panels asked for, only the context's panel is searched,
    // whatever pages were chosen above.
    if (m_PanelId == -1 && m_AllPanels == 0) {
        searchPanel(ContextPanel(context));
        return found;
    }
    for (i32 i = 0; i < pageCount; ++i) {
        QVCPage* page = everyPage ? product.GetOpenPage(i) : selected[i];
        if (page == nullptr) continue;
        // A given panel id is looked up once per page; otherwise the loop visits the panels of the
        // page's definition.
        if (m_PanelId != -1) {
            searchPanel(page->FindPanel(m_PanelId));
        } else if (QVCPageDefinition* definition = page->GetPageDefinition()) {
            for (QVCListNode* n = definition->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
                searchPanel(QVCPanelList::ItemOf(n));
        }
    }
    return found;
}

// Finds another object by id using this value's own panel and page. Unlike FindObject it ignores
// the all-panels and all-pages flags; kOpContains uses it for both of its objects.
QVCDisplayObject* QVCArg::FindObjectById(QVCBaseObject* context, i32 objectId) const {
    if (m_PanelId == -1) return FindObjectInPanel(ContextPanel(context), objectId);
    QVCPage* page = m_PageId != 0xFFFFFFFFu ? FindOpenPageById(m_PageId) : ContextPage(context);
    return page ? FindObjectInPanel(page->FindPanel(m_PanelId), objectId) : nullptr;
}

// For an object variable the ids come from the element that the subscripts select. Other values,
// and names that no longer resolve, give the ids stored in the value itself.
void QVCArg::GetObjectIds(i32* objectId, i32* panelId, u32* pageId) const {
    if (m_Kind == kArgVariable) {
        QVCVariable* variable = ResolveName();
        if (variable != nullptr && variable->GetType() == kArgObject) {
            variable->GetObjectIdsAt(objectId, panelId, pageId, m_Subscripts);
            return;
        }
    }
    *objectId = m_Name;
    *panelId = m_PanelId;
    *pageId = m_PageId;
}

// Evaluates the subscript at once and keeps only its number, so a later change to a variable used
// as an index has no effect. Subscripts are kept in the order added; 0 means that this is not a
// variable reference.
u16 QVCArg::AddSubscript(const QVCArg& subscript, QVCBaseObject* context) {
    if (m_Kind != kArgVariable) return 0;
    m_Subscripts.push_back(subscript.GetNumber(context));
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Types and getters

i32 QVCArg::GetType(QVCBaseObject* context) const {
    // Only a property reached through a variable needs looking up, because the object in the
    // variable can change while the script runs. In the other cases the stored type holds.
    if (m_Kind != kArgVariable || m_PropertyId == 0) return m_Type;
    QVCVariable* variable = ResolveName();
    // A property of a variable that holds no object is one of its members, which GetNumber reads
    // as a number.
    if (variable == nullptr || variable->GetType() != kArgObject) return kArgNumber;
    QVCDisplayObject* object = ObjectOfVariable(variable, context);
    if (object == nullptr) {
        Product().ReleaseMouseCapture();
        return kArgNone;
    }
    u32 label = 0;
    // kPropertyString also covers points and rects, so the property id has to tell them apart: 57
    // gives a point, 62 a rect, and an id in neither group a string.
    switch (object->GetPropertyInfo(static_cast<u32>(m_PropertyId), &label)) {
    case kPropertyBool: return kArgLogical;
    case kPropertyInt: return kArgNumber;
    case kPropertyString:
        if (IsPointPropertyId(m_PropertyId)) return kArgPoint;
        if (m_PropertyId == 62 || m_PropertyId == 63) return kArgRect;
        return kArgString;
    default: Product().ReleaseMouseCapture(); return kArgNone;
    }
}

// The getters share one pattern: a value reads its fields, a plain variable its element, and an object
// variable or object reference the display object's property.
#define QVC_REFERENCED_OBJECT(object)                                                                       \
    QVCDisplayObject* object = nullptr;                                                                     \
    if (m_Kind == kArgVariable) {                                                                           \
        QVCVariable* variable = ResolveName();                                                              \
        if (variable == nullptr) return {};                                                                 \
        if (variable->GetType() != kArgObject) return ReadElement(*variable);                               \
        object = ObjectOfVariable(variable, context);                                                       \
    } else {                                                                                                \
        object = ReferencedObject(context);                                                                 \
    }                                                                                                       \
    if (object == nullptr) return {};

// A real is truncated and clamped, and a logical becomes 0 or 1. A property that cannot be read,
// or a missing variable or object, gives 0.
i32 QVCArg::GetNumber(QVCBaseObject* context) const {
    if (m_Kind != kArgVariable && m_Kind != kArgObjectRef) {
        if (m_Type == kArgReal) return RealToNumber(m_Real);
        if (m_Type == kArgLogical) return m_Logical ? 1 : 0;
        return m_Number;
    }
    // The macro below calls ReadElement by this name for variables that hold no object, so each
    // getter has to define it first, with its own result type.
    auto ReadElement = [&](const QVCVariable& v) -> i32 {
        // Property 0 means the element itself; another id picks a member of it, and a nonzero
        // status from the read counts as 0.
        if (m_PropertyId == 0) return v.GetNumberAt(m_Subscripts);
        i32 value = 0;
        return v.GetNumberMember(m_PropertyId, &value, m_Subscripts) == 0 ? value : 0;
    };
    QVC_REFERENCED_OBJECT(object)
    i32 value = 0;
    return object->GetIntProperty(static_cast<u32>(m_PropertyId), &value) == kPropertyDone ? value : 0;
}

// Only numbers are converted. A logical value would give whatever m_Real holds, so callers have to
// handle logicals themselves, as realRow does.
f64 QVCArg::GetReal(QVCBaseObject* context) const {
    if (m_Kind != kArgVariable && m_Kind != kArgObjectRef)
        return m_Type == kArgNumber ? static_cast<f64>(m_Number) : m_Real;
    auto ReadElement = [&](const QVCVariable& v) -> f64 { return v.GetRealAt(m_Subscripts); };
    QVC_REFERENCED_OBJECT(object)
    i32 value = 0;
    // Objects are asked for an integer here as well, which is then widened, so a property never
    // yields a fraction.
    return object->GetIntProperty(static_cast<u32>(m_PropertyId), &value) == kPropertyDone ? value : 0.0;
}

// Returns the stored flag without converting from other types; ToLogical does that.
u16 QVCArg::GetLogical(QVCBaseObject* context) const {
    if (m_Kind != kArgVariable && m_Kind != kArgObjectRef) return m_Logical;
    auto ReadElement = [&](const QVCVariable& v) -> u16 { return v.GetLogicalAt(m_Subscripts); };
    QVC_REFERENCED_OBJECT(object)
    u16 value = 0;
    return object->GetBoolProperty(static_cast<u32>(m_PropertyId), &value) == kPropertyDone ? value : 0;
}

// Gives the stored string and does not format other types; ToText does that.
QVCString QVCArg::GetString(QVCBaseObject* context) const {
    if (m_Kind != kArgVariable && m_Kind != kArgObjectRef) return m_String;
    auto ReadElement = [&](const QVCVariable& v) -> QVCString { return v.GetStringAt(m_Subscripts); };
    QVC_REFERENCED_OBJECT(object)
    QVCString value;
    return object->GetStringProperty(static_cast<u32>(m_PropertyId), &value) == kPropertyDone ? value
                                                                                               : QVCString();
}

QVCPoint QVCArg::GetPoint(QVCBaseObject* context) const {
    if (m_Kind != kArgVariable && m_Kind != kArgObjectRef) return m_Point;
    auto ReadElement = [&](const QVCVariable& v) -> QVCPoint { return v.GetPointAt(m_Subscripts); };
    QVC_REFERENCED_OBJECT(object)
    QVCScriptSprites& sprites = ScriptSprites();
    // Only sprites supply points. For another object, or a property not listed here, the result is
    // a default point.
    if (!sprites.IsSprite(object)) return QVCPoint();
    if (m_PropertyId == 57) return sprites.GetPosition(object);
    if (m_PropertyId == 105) return sprites.GetHotPoint(object);
    return QVCPoint();
}

QVCRect QVCArg::GetRect(QVCBaseObject* context) const {
    if (m_Kind != kArgVariable && m_Kind != kArgObjectRef) return m_Rect;
    auto ReadElement = [&](const QVCVariable& v) -> QVCRect { return v.GetRectAt(m_Subscripts); };
    QVC_REFERENCED_OBJECT(object)
    QVCScriptSprites& sprites = ScriptSprites();
    // An object that is not a sprite answers with its own rect for whichever property was asked.
    if (!sprites.IsSprite(object)) return object->GetRect();
    if (m_PropertyId == 63) return sprites.GetClipTo(object);
    if (m_PropertyId == 62) return sprites.GetOwnRect(object);
    return QVCRect();
}

#undef QVC_REFERENCED_OBJECT

// Decides the truth of a value by its stored type, m_Type: nonzero for numbers and reals, not
// empty for strings and rects.
u16 QVCArg::ToLogical(QVCBaseObject* context) const {
    switch (m_Type) {
    case kArgNumber: return GetNumber(context) != 0;
    case kArgLogical: return GetLogical(context) != 0;
    case kArgString: return !GetString(context).IsEmpty();
    case kArgPoint: {
        const QVCPoint p = GetPoint(context);
        // Both coordinates have to be nonzero, so (5, 0) counts as false.
        return p.x != 0 && p.y != 0;
    }
    case kArgRect: return !GetRect(context).IsEmpty();
    case kArgObject:
        if (m_Kind == kArgVariable) {
            QVCVariable* variable = ResolveName();
            // A variable counts as true once the selected element has been set; an object
            // reference does so for any name but -1.
            return variable ? variable->IsElementSet(m_Subscripts) : 0;
        }
        return m_Name != -1;
    case kArgReal: return GetReal(context) != 0.0;
    default: return 0;
    }
}

// Replaces a reference by what it refers to now, so that later changes to the variable or object
// no longer show.
void QVCArg::MakeValue(QVCBaseObject* context) {
    switch (m_Type) {
    // The getter runs as the argument, before the setter changes m_Kind; in the other order it
    // would read the stale field instead of following the reference.
    case kArgNumber: SetNumber(GetNumber(context)); return;
    case kArgLogical: SetLogical(GetLogical(context)); return;
    case kArgString: SetString(GetString(context)); return;
    case kArgPoint: SetPoint(GetPoint(context)); return;
    case kArgRect: SetRect(GetRect(context)); return;
    case kArgReal: SetReal(GetReal(context)); return;
    case kArgObject: break;
    default: return;
    }
    if (m_Kind != kArgVariable) return;
    QVCVariable* variable = ResolveName();
    if (variable == nullptr) return;
    switch (variable->GetType()) {
    case kArgNumber: m_Number = variable->GetNumberAt(m_Subscripts); break;
    case kArgLogical: m_Logical = variable->GetLogicalAt(m_Subscripts); break;
    case kArgString: m_String = variable->GetStringAt(m_Subscripts); break;
    case kArgPoint: m_Point = variable->GetPointAt(m_Subscripts); break;
    case kArgRect: m_Rect = variable->GetRectAt(m_Subscripts); break;
    case kArgReal: m_Real = variable->GetRealAt(m_Subscripts); break;
    case kArgObject: {
        i32 objectId = -1, panelId = -1;
        u32 pageId = 0xFFFFFFFFu;
        variable->GetObjectIdsAt(&objectId, &panelId, &pageId, m_Subscripts);
        m_Name = objectId;
        // The element's panel and page only fill gaps: ids that this value already names stay in
        // force.
        if (m_PanelId == -1) m_PanelId = panelId;
        if (m_PageId == 0xFFFFFFFFu) m_PageId = pageId;
        break;
    }
    default: break;
    }
    m_Kind = kArgObjectRef;
    // The subscripts have been used up in picking the element and would mean nothing to an object
    // reference.
    m_Subscripts.clear();
}

// The setters make this a plain value and leave the fields of the other types as they were, so
// afterwards only the field that m_Type names is current.
void QVCArg::SetLogical(u16 v) { m_Kind = kArgValue; m_Type = kArgLogical; m_Logical = v; }
void QVCArg::SetNumber(i32 v) { m_Kind = kArgValue; m_Type = kArgNumber; m_Number = v; }
void QVCArg::SetReal(f64 v) { m_Kind = kArgValue; m_Type = kArgReal; m_Real = v; }
void QVCArg::SetPoint(const QVCPoint& v) { m_Kind = kArgValue; m_Type = kArgPoint; m_Point = v; }
void QVCArg::SetRect(const QVCRect& v) { m_Kind = kArgValue; m_Type = kArgRect; m_Rect = v; }
void QVCArg::SetString(const QVCString& v) { m_Kind = kArgValue; m_Type = kArgString; m_String = v; }

// Works on the stored fields alone and follows no reference, so a variable has to go through
// MakeValue first to show its current content.
QVCString QVCArg::ToText() const {
    char buffer[16];
    switch (m_Type) {
    // The pointer passed is the last byte of the buffer, where the terminator goes. The longest
    // text, -2147483648, takes 11 of the 15 characters before it.
    case kArgNumber: return QVCString(IntToDecimal(m_Number, buffer + sizeof buffer - 1));
    case kArgLogical: return QVCString(m_Logical ? "TRUE" : "FALSE");
    case kArgString: return m_String;
    case kArgPoint: return PointToText(m_Point);
    case kArgRect: return RectToText(m_Rect);
    case kArgReal: return RealToText(m_Real);
    case kArgObject: {
        // An object is shown by its index, not its content: an object reference named 12 gives
        // "Obj:Index 12".
        QVCString text(m_Kind == kArgVariable ? "Var:" : m_Kind == kArgObjectRef ? "Obj:" : "Nar:");
        text += "Index ";
        text += IntToDecimal(m_Name, buffer + sizeof buffer - 1);
        return text;
    }
    default: return QVCString();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Operators

namespace {

bool AreOperandsCompatible(i32 left, i32 right, i32 op) {
    // Reals count as numbers throughout the table, so a rule that allows a number also allows a
    // real.
    if (left == kArgReal) left = kArgNumber;
    if (right == kArgReal) right = kArgNumber;
    if (left == right) return true;
    // The rules are not symmetric: a number accepts a logical on its right, but a logical does not
    // accept a number.
    if (left == kArgNumber && right == kArgLogical) return true;
    // These operators also let a point or a rect take a number, and a rect take a point. The
    // geometric value has to be on the left: a rect plus 5 passes, 5 plus a rect does not.
    const bool shift = op == kOpAdd || op == kOpSubtract || op == kOpContains;
    if (left == kArgRect && (right == kArgPoint || right == kArgNumber) && shift) return true;
    if (left == kArgPoint && ((right == kArgRect && op == kOpInside) || (right == kArgNumber && shift)))
        return true;
    return false;
}

bool IsLogicalResult(i32 op) {
    // The range test relies on the comparison operators having consecutive values from kOpEqual to
    // kOpGreaterEqual.
    return (op >= kOpEqual && op <= kOpGreaterEqual) || op == kOpOr || op == kOpAnd || op == kOpContains ||
           op == kOpInside;
}

// The result tells whether op is a comparison at all; the outcome goes to out. On false out is
// untouched and the caller goes on to arithmetic.
template <class T>
bool Compare(T a, T b, i32 op, u16* out) {
    switch (op) {
    case kOpEqual: *out = a == b; return true;
    case kOpLess: *out = a < b; return true;
    case kOpGreater: *out = a > b; return true;
    case kOpNotEqual: *out = a != b; return true;
    case kOpLessEqual: *out = a <= b; return true;
    case kOpGreaterEqual: *out = a >= b; return true;
    default: return false;
    }
}

} // namespace

// On success the left operand becomes the result and 1 is returned. On 0 its kind, type and
// subscripts are unchanged, so it still refers to what it did before.
u16 QVCArg::EvaluateBinaryOperator(const QVCArg& right, i32 op, QVCBaseObject* context) {
    const i32 left = GetType(context);
    const i32 rightType = right.GetType(context);
    if (!AreOperandsCompatible(left, rightType, op)) return 0;

    i32 resultType = left;
    bool ok = true;
    // Serves a real on the left and also a number with a real on the right.
    auto realRow = [&](f64 a) {
        const f64 b = rightType == kArgLogical ? (right.GetLogical(context) ? 1.0 : 0.0) : right.GetReal(context);
        if (Compare(a, b, op, &m_Logical)) return true;
        switch (op) {
        case kOpAdd: m_Real = a + b; break;
        case kOpSubtract: m_Real = a - b; break;
        case kOpMultiply: m_Real = a * b; break;
        // A divisor of zero counts as 1, as it does for integers: 7.5 / 0 gives 7.5.
        case kOpDivide: m_Real = a / (b == 0.0 ? 1.0 : b); break;
        default: BadOperand(kArgReal, op); return false;
        }
        // With a number on the left the result type has to be raised, or 2 + 0.5 would be stored
        // as 2.5 in m_Real but still be marked as a number.
        resultType = kArgReal;
        return true;
    };

    switch (left) {
    case kArgNumber: {
        // Has to come before the integer path, which would cut the right operand to an integer and
        // turn 2 * 0.5 into 0.
        if (rightType == kArgReal) {
            ok = realRow(static_cast<f64>(GetNumber(context)));
            break;
        }
        const i32 a = GetNumber(context);
        // A logical is read through GetLogical and brought to 0 or 1, so 5 + TRUE is 6 however the
        // flag is stored.
        const i32 b = rightType == kArgLogical ? (right.GetLogical(context) ? 1 : 0) : right.GetNumber(context);
        if (Compare(a, b, op, &m_Logical)) break;
        switch (op) {
        case kOpAdd: m_Number = AddWrap(a, b); break;
        case kOpSubtract: m_Number = SubWrap(a, b); break;
        case kOpMultiply: m_Number = MulWrap(a, b); break;
        case kOpDivide: m_Number = DivideWrap(a, b); break;
        case kOpMod: m_Number = ModWrap(a, b); break;
        default: BadOperand(left, op); ok = false; break;
        }
        break;
    }
    case kArgLogical: {
        const u16 a = GetLogical(context), b = right.GetLogical(context);
        switch (op) {
        case kOpEqual: m_Logical = a == b; break;
        case kOpNotEqual: m_Logical = a != b; break;
        case kOpOr: m_Logical = (a || b) ? 1 : 0; break;
        case kOpAnd: m_Logical = (a && b) ? 1 : 0; break;
        default: BadOperand(left, op); ok = false; break;
        }
        break;
    }
    case kArgString: {
        const QVCString a = GetString(context);
        // The right string is fetched only for operators that use it. For the others it stays
        // empty and costs no steps.
        const bool takesRight = op == kOpEqual || op == kOpNotEqual || op == kOpAdd || op == kOpContains;
        const QVCString b = takesRight ? right.GetString(context) : QVCString();
        // The budget is charged before strings are compared, joined or searched; if it runs out,
        // the operator ends here without a message of its own.
        if (!TakeStringSteps(a, b)) return 0;
        switch (op) {
        case kOpEqual: m_Logical = a == b; break;
        case kOpNotEqual: m_Logical = !(a == b); break;
        case kOpAdd:
            // The sum is taken in 64 bits so that two long lengths cannot overflow. Lengths 20000
            // and 12767 just fit; one more character is refused.
            if (i64{a.GetLength()} + b.GetLength() > kMaxScriptString) {
                ReportMessageId(kMessageBadOperand, "strings longer than 32767 characters", op);
                ok = false;
                break;
            }
            m_String = a;
            m_String += b;
            break;
        // Subtracting from a string leaves the left string as it is.
        case kOpSubtract: m_String = a; break;
        // An empty left string contains nothing, while a string with characters contains the empty
        // one, since strstr matches an empty pattern at the start.
        case kOpContains: m_Logical = !a.IsEmpty() && std::strstr(a.GetBuffer(), b.GetBuffer()) != nullptr; break;
        default: BadOperand(left, op); ok = false; break;
        }
        break;
    }
    case kArgPoint: {
        switch (op) {
        case kOpEqual:
        case kOpNotEqual: {
            const QVCPoint a = GetPoint(context), b = right.GetPoint(context);
            // Comparing the equality with the kind of question answers both operators: for
            // kOpNotEqual the right side is false, which inverts the result.
            m_Logical = (a.x == b.x && a.y == b.y) == (op == kOpEqual);
            break;
        }
        case kOpAdd:
        case kOpSubtract: {
            QVCPoint a = GetPoint(context);
            QVCPoint d = rightType == kArgPoint ? right.GetPoint(context) : QVCPoint(0, 0);
            // A number moves both coordinates by the same amount: (10, 20) + 5 gives (15, 25).
            if (rightType == kArgNumber || rightType == kArgReal) d.x = d.y = right.GetNumber(context);
            a.x = op == kOpAdd ? AddWrap(a.x, d.x) : SubWrap(a.x, d.x);
            a.y = op == kOpAdd ? AddWrap(a.y, d.y) : SubWrap(a.y, d.y);
            m_Point = a;
            break;
        }
        case kOpContains:
            if (rightType == kArgNumber || rightType == kArgReal) {
                const i32 n = right.GetNumber(context);
                m_Logical = m_Point.x <= n && n <= m_Point.y;
            }
            break;
        case kOpInside:
            if (rightType == kArgRect) m_Logical = right.GetRect(context).Contains(GetPoint(context)) ? 1 : 0;
            break;
        default: BadOperand(left, op); ok = false; break;
        }
        break;
    }
    case kArgRect: {
        QVCRect a = GetRect(context);
        switch (op) {
        case kOpEqual:
        case kOpNotEqual: {
            const QVCRect b = right.GetRect(context);
            const bool same = a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
            m_Logical = same == (op == kOpEqual);
            break;
        }
        case kOpAdd:
        case kOpSubtract: {
            i32 dx = 0, dy = 0;
            if (rightType == kArgPoint) {
                const QVCPoint d = right.GetPoint(context);
                dx = d.x;
                dy = d.y;
            } else if (rightType == kArgNumber || rightType == kArgReal) {
                // A number shifts by the same amount in both directions. All four edges move, so
                // the size stays: (0, 0, 10, 20) + 5 gives (5, 5, 15, 25).
                dx = dy = right.GetNumber(context);
            }
            auto shift = [op](i32 v, i32 d) { return op == kOpAdd ? AddWrap(v, d) : SubWrap(v, d); };
            a.Set(shift(a.left, dx), shift(a.top, dy), shift(a.right, dx), shift(a.bottom, dy));
            m_Rect = a;
            break;
        }
        case kOpContains:
            if (rightType == kArgPoint) m_Logical = a.Contains(right.GetPoint(context)) ? 1 : 0;
            else m_Logical = RectHolds(a, rightType == kArgRect ? right.GetRect(context) : QVCRect(0, 0, 0, 0));
            break;
        case kOpInside: m_Logical = a.Intersects(right.GetRect(context)) ? 1 : 0; break;
        default: BadOperand(left, op); ok = false; break;
        }
        break;
    }
    case kArgObject: {
        QVCVariable* variable = ResolveName();
        // Without an object variable on the left there is nothing to compare, and the operator
        // succeeds with a false result.
        if (variable == nullptr || variable->GetType() != kArgObject) {
            m_Logical = 0;
            resultType = kArgLogical;
            break;
        }
        i32 leftId = -1, leftPanel = -1, rightId = -1, rightPanel = -1;
        u32 leftPage = 0, rightPage = 0;
        variable->GetObjectIdsAt(&leftId, &leftPanel, &leftPage, m_Subscripts);
        right.GetObjectIds(&rightId, &rightPanel, &rightPage);
        if (op == kOpEqual || op == kOpNotEqual) {
            m_Logical = (leftId == rightId) == (op == kOpEqual);
        } else if (op == kOpContains) {
            // Both ids are looked up with the left value's panel and page. If either object is
            // missing, the answer is false.
            QVCDisplayObject* outer = FindObjectById(context, leftId);
            QVCDisplayObject* inner = FindObjectById(context, rightId);
            m_Logical = outer && inner && RectHolds(outer->GetRect(), inner->GetRect());
        } else {
            m_Logical = 0;
        }
        // Set here for every operator, because one that IsLogicalResult does not list would
        // otherwise leave the result typed as an object.
        resultType = kArgLogical;
        break;
    }
    case kArgReal: ok = realRow(GetReal(context)); break;
    // Reached when both sides have the same type and no case above covers it, such as two values
    // without a type.
    default: ReportMessageId(kMessageNoType); return 0;
    }
    if (!ok) return 0;
    // The reference is dropped only now: the getters above needed the kind and subscripts to reach
    // the left operand.
    m_Kind = kArgValue;
    m_Subscripts.clear();
    m_Type = IsLogicalResult(op) ? kArgLogical : resultType;
    return 1;
}

// kOpNegate keeps the type and negates the content; any other operator is a logical NOT and always
// leaves a logical.
void QVCArg::EvaluateUnaryOperator(QVCBaseObject* context, i32 op) {
    if (op == kOpNegate) {
        // A reference is negated through the value it refers to.
        if ((m_Kind == kArgVariable || m_Kind == kArgObjectRef) && m_Type != kArgObject) MakeValue(context);
        switch (m_Type) {
        // Negation wraps, so -2147483648 stays as it is.
        case kArgNumber: m_Number = SubWrap(0, m_Number); break;
        case kArgReal: m_Real = -m_Real; break;
        case kArgPoint: m_Point = QVCPoint(SubWrap(0, m_Point.x), SubWrap(0, m_Point.y)); break;
        case kArgRect:
            m_Rect.Set(SubWrap(0, m_Rect.left), SubWrap(0, m_Rect.top), SubWrap(0, m_Rect.right),
                       SubWrap(0, m_Rect.bottom));
            break;
        // For a logical, negation means the opposite truth value.
        case kArgLogical: m_Logical = m_Logical ? 0 : 1; break;
        default: ReportMessageId(kMessageBadOperand, "NOT strings", 0); break;
        }
    } else {
        // ToLogical may have to follow a reference, so it runs before the kind and type are
        // changed.
        m_Logical = ToLogical(context) ? 0 : 1;
        m_Type = kArgLogical;
    }
    m_Kind = kArgValue;
    m_Subscripts.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Value lists

QVCArg* QVCArgList::Pop() {
    // Takes the value added last, so the list works as a stack. The caller becomes the owner of
    // the value; only the list node is freed here. An empty list gives null.
    QVCListNode* node = GetTailNode();
    if (node == nullptr) return nullptr;
    QVCArg* item = ItemOf(node);
    UnlinkNode(node);
    delete node;
    return item;
}

bool QVCArgList::CopyFrom(QVCArgList& other) {
    // This list is emptied first, so other has to be a different list.
    RemoveAll();
    for (QVCListNode* n = other.GetHeadNode(); n != nullptr; n = n->m_Next) {
        auto* copy = new (std::nothrow) QVCArg(*ItemOf(n));
        if (copy == nullptr || !AddTail(copy)) {
            // A value that did not get into the list still belongs to this method. The copies made
            // before it stay in the list, so after false the list is incomplete.
            delete copy;
            return false;
        }
    }
    return true;
}

bool QVCArgList::SameItems(QVCArgList& other) {
    // Equal counts let the loop below test only one of the two nodes for null. Items are the same
    // only if they are the same pointers, so a filled list and its copy differ.
    if (GetCount() != other.GetCount()) return false;
    for (QVCListNode *a = GetHeadNode(), *b = other.GetHeadNode(); a != nullptr; a = a->m_Next, b = b->m_Next)
        if (a->m_Item != b->m_Item) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Text conversions

char* IntToDecimal(i32 value, char* end) {
    // Digits are written backwards from end, and the result points at the first character inside
    // the caller's buffer. The byte at end has to be writable, with room for 11 characters before
    // it.
    char* p = end;
    *p = '\0';
    // Negating in u32 gives even -2147483648 its magnitude, 2147483648, which i32 cannot hold.
    u32 magnitude = value < 0 ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
    // The body runs at least once so that 0 gives "0" and not an empty text.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    return p;
}

// Reads an optional sign and the digits up to the first other character: "-12ab" gives -12 and
// "abc" gives 0. Leading spaces are not skipped, and large values wrap, so "4294967297" gives 1.
i32 TextToInt(const QVCString& text) {
    const char* p = text.GetBuffer();
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    u32 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<u32>(*p - '0');
    return static_cast<i32>(negative ? 0u - value : value);
}

// Accepts an optional sign and 1 to 10 digits and nothing else, so "+5" passes, while "-" and " 5"
// fail. It checks the number of digits, not whether the value fits i32.
u16 IsIntegerText(const QVCString& text) {
    const char* p = text.GetBuffer();
    if (*p == '-' || *p == '+') ++p;
    const size_t digits = std::strlen(p);
    if (digits == 0 || digits > 10) return 0;
    for (; *p != '\0'; ++p)
        if (*p < '0' || *p > '9') return 0;
    return 1;
}

u16 IsCharInSet(char c, const char* set) {
    // strchr also finds the terminator of the set, so the null character has to be ruled out
    // beforehand.
    if (set == nullptr || c == '\0') return 0;
    return std::strchr(set, c) != nullptr ? 1 : 0;
}

// Removes white space and the characters of extra from both ends only: with "," as extra, ",a, b
// ," becomes "a, b". A text of nothing else becomes empty.
void TrimText(QVCString& text, const char* extra) {
    const char* begin = text.GetBuffer();
    const char* end = begin + text.GetLength();
    auto trimmed = [extra](char c) { return IsSpace(c) || IsCharInSet(c, extra); };
    const char* first = begin;
    while (first < end && trimmed(*first)) ++first;
    const char* last = end;
    while (last > first && trimmed(last[-1])) --last;
    // With nothing to trim, the string is left alone and no new one is built.
    if (first == begin && last == end) return;
    text = QVCString::FromRange(first, last);
}

// Splits off the text up to the next space, tab or comma. From "10, 20" the token is "10" and the
// rest ", 20"; the next call trims the comma. Runs of separators count as one, so "10,,20" has no
// empty token. The result is 0 when nothing is left.
u16 NextToken(QVCString& token, QVCString& rest) {
    TrimText(rest, ",");
    if (rest.IsEmpty()) {
        token = QVCString();
        return 0;
    }
    const char* begin = rest.GetBuffer();
    const char* p = begin;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != ',') ++p;
    // begin and p point into the buffer of rest, so the token has to be taken before rest is
    // replaced.
    token = QVCString::FromRange(begin, p);
    rest = QVCString::FromRange(p, begin + rest.GetLength());
    return 1;
}

QVCString PointToText(const QVCPoint& p) {
    char x[16], y[16];
    QVCString text(IntToDecimal(p.x, x + 15));
    text += ", ";
    text += IntToDecimal(p.y, y + 15);
    return text;
}

// The order is left, top, right, bottom, as in "0, 0, 10, 20", which TextToRect reads back.
QVCString RectToText(const QVCRect& r) {
    QVCString text = PointToText(QVCPoint(r.left, r.top));
    text += ", ";
    text += PointToText(QVCPoint(r.right, r.bottom));
    return text;
}

// Each point is followed by "; ", the last one too: "1, 2; 3, 4; ". A count of 0 gives an empty
// text.
QVCString PointListToText(const QVCPoint* points, i32 count) {
    QVCString text;
    for (i32 i = 0; i < count; ++i) {
        text += PointToText(points[i]);
        text += "; ";
    }
    return text;
}

QVCString RealToText(f64 value) {
    char buffer[128];
    // The g format drops trailing zeros, so 0.5 stays "0.5", but up to 90 significant digits also
    // show that 0.1 has no exact binary form. Sign, point, leading zeros or exponent and 90 digits
    // fit into the buffer.
    std::snprintf(buffer, sizeof buffer, "%.90g", value);
    return QVCString(buffer);
}

// Coordinates that the text lacks stay 0, so "7" gives (7, 0), and a token that does not start
// with a number also counts as 0.
QVCPoint TextToPoint(const QVCString& text) {
    QVCString rest = text, token;
    QVCPoint p(0, 0);
    if (NextToken(token, rest)) p.x = TextToInt(token);
    if (NextToken(token, rest)) p.y = TextToInt(token);
    return p;
}

QVCRect TextToRect(const QVCString& text) {
    QVCString rest = text, token;
    // Edges are filled in order and missing ones stay 0: "1 2 3" gives left 1, top 2, right 3 and
    // bottom 0.
    i32 v[4] = {0, 0, 0, 0};
    for (i32& edge : v)
        if (NextToken(token, rest)) edge = TextToInt(token);
    return QVCRect(v[0], v[1], v[2], v[3]);
}
