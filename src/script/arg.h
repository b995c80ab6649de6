#pragma once

#include "foundation/list.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "foundation/types.h"

#include <cstddef>
#include <new>
#include <vector>

class QVCBaseObject;
class QVCDisplayObject;
class QVCStream;
class QVCVariable;

// Script value types.
enum : i32 {
    kArgNone = 0,
    kArgNumber = 1,
    kArgLogical = 2,
    kArgString = 3,
    kArgPoint = 4,
    kArgRect = 5,
    kArgObject = 6,
    kArgReal = 7,
};

// Script value kinds.
enum : i32 { kArgUnresolved = 0, kArgVariable = 1, kArgValue = 2, kArgObjectRef = 3 };

// Operator codes of expressions.
enum : i32 {
    kOpEqual = 1,
    kOpLess = 2,
    kOpGreater = 3,
    kOpNotEqual = 4,
    kOpLessEqual = 5,
    kOpGreaterEqual = 6,
    kOpAdd = 7,
    kOpSubtract = 8,
    kOpOr = 9,
    kOpMultiply = 10,
    kOpDivide = 11,
    kOpMod = 12,
    kOpAnd = 13,
    kOpNot = 14,
    kOpNegate = 15,
    kOpContains = 16,
    kOpInside = 17,
};

// A real as a number: truncated toward zero, kept inside the 32-bit range (NaN gives 0).
i32 RealToNumber(f64 value);

// The script type names used in messages ("numbers", "logical", ...); empty for others.
const char* ScriptTypeName(i32 type);

// One script value: a literal, a reference to an element of a script variable, or a reference to a display
// object on an open page, optionally narrowed to one of its numbered properties.
class QVCArg : public QVCRootObject {
public:
    QVCArg() = default;
    QVCArg(const QVCArg&) = default;
    QVCArg& operator=(const QVCArg&) = default;

    // Values come and go on the value stack at every step: their memory is kept for reuse.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    // The stored record; a record of kind 0 is resolved against the scopes on the stack now.
    void Read(QVCStream& s);
    i32 GetName() const { return m_Name; }

    i32 GetType(QVCBaseObject* context) const;
    i32 GetNumber(QVCBaseObject* context) const;
    u16 GetLogical(QVCBaseObject* context) const;
    f64 GetReal(QVCBaseObject* context) const;
    QVCString GetString(QVCBaseObject* context) const;
    QVCPoint GetPoint(QVCBaseObject* context) const;
    QVCRect GetRect(QVCBaseObject* context) const;
    u16 ToLogical(QVCBaseObject* context) const;
    void MakeValue(QVCBaseObject* context);
    QVCString ToText() const;

    u16 AddSubscript(const QVCArg& subscript, QVCBaseObject* context);
    // The variable of a reference, through the scope stack; null when none.
    QVCVariable* ResolveName() const;
    QVCDisplayObject* FindObject(QVCBaseObject* context) const;
    QVCDisplayObject* FindObjectById(QVCBaseObject* context, i32 objectId) const;
    void GetObjectIds(i32* objectId, i32* panelId, u32* pageId) const;

    // The left operand becomes the result; 0 on failure.
    u16 EvaluateBinaryOperator(const QVCArg& right, i32 op, QVCBaseObject* context);
    void EvaluateUnaryOperator(QVCBaseObject* context, i32 op);

    void SetLogical(u16 v);
    void SetNumber(i32 v);
    void SetReal(f64 v);
    void SetPoint(const QVCPoint& v);
    void SetRect(const QVCRect& v);
    void SetString(const QVCString& v);

    u32 m_PageId = 0xFFFFFFFFu;
    i32 m_PanelId = -1;
    u16 m_AllPages = 0;
    u16 m_AllPanels = 0;
    i32 m_Name = -1;
    i32 m_Kind = kArgUnresolved;
    i32 m_Type = kArgNone;
    i32 m_PropertyId = 0;
    u16 m_Logical = 0;
    i32 m_Number = 0;
    QVCPoint m_Point;
    QVCRect m_Rect;
    QVCString m_String;
    f64 m_Real = 0.0;
    std::vector<i32> m_Subscripts;

private:
    QVCDisplayObject* ObjectOfVariable(const QVCVariable* variable, QVCBaseObject* context) const;
    QVCDisplayObject* ReferencedObject(QVCBaseObject* context) const;
};

// An owning list of values: push at the tail, pop the tail.
class QVCArgList : public QVCTypedList<QVCArg> {
public:
    u16 Push(QVCArg* arg) { return AddTail(arg); }
    // Unlinks the tail and hands it over; null when empty.
    QVCArg* Pop();
    QVCArg* Top() { return GetLast(); }
    // A new copy of every item, in order; false when a copy cannot be made.
    bool CopyFrom(QVCArgList& other);
    // The same count and the same item objects in the same order.
    bool SameItems(QVCArgList& other);
};

// Text conversions.
char* IntToDecimal(i32 value, char* end);
i32 TextToInt(const QVCString& text);
u16 IsIntegerText(const QVCString& text);
void TrimText(QVCString& text, const char* extra);
u16 IsCharInSet(char c, const char* set);
u16 NextToken(QVCString& token, QVCString& rest);
QVCString PointToText(const QVCPoint& p);
QVCString RectToText(const QVCRect& r);
QVCString PointListToText(const QVCPoint* points, i32 count);
QVCString RealToText(f64 value);
QVCPoint TextToPoint(const QVCString& text);
QVCRect TextToRect(const QVCString& text);
