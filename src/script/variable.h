#pragma once

#include "foundation/extension.h"
#include "foundation/list.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "foundation/types.h"

#include <vector>

class QVCArg;
class QVCBaseObject;
class QVCDisplayObject;
class QVCScriptFunction;
class QVCStream;

// Member selectors of point and rect elements (display-object property ids).
enum : i32 { kMemberWhole = 0, kMemberLeft = 1, kMemberTop = 2, kMemberWidth = 3, kMemberHeight = 4,
             kMemberRight = 43, kMemberBottom = 101 };

// A typed script variable: a single value or a multi-dimensional array of one type. Element access is
// checked against the array that holds the elements: reads outside give the zero value, writes fail.
class QVCVariable : public QVCRootObject {
public:
    using Subscripts = std::vector<i32>;

    // The record; false for an unknown type or a record cut short.
    bool Read(QVCStream& s);
    i32 GetName() const { return m_Name; }
    i32 GetType() const { return m_Type; }

    // The 0-based element of 1-based, row-major subscripts (the first extent never enters); -1 when it
    // leaves the range of 32-bit indexes.
    i64 FlatIndex(const Subscripts& subs) const;

    i32 GetNumberAt(const Subscripts& subs) const;
    u16 GetLogicalAt(const Subscripts& subs) const;
    f64 GetRealAt(const Subscripts& subs) const;
    QVCString GetStringAt(const Subscripts& subs) const;
    QVCPoint GetPointAt(const Subscripts& subs) const;
    QVCRect GetRectAt(const Subscripts& subs) const;
    // Each answers 0 when the element does not exist.
    u16 SetNumberAt(i32 value, const Subscripts& subs, i32 selector);
    u16 SetLogicalAt(u16 value, const Subscripts& subs);
    u16 SetRealAt(f64 value, const Subscripts& subs);
    u16 SetStringAt(const QVCString& value, const Subscripts& subs);
    u16 SetPointAt(const QVCPoint& value, const Subscripts& subs);
    u16 SetRectAt(const QVCRect& value, const Subscripts& subs);

    // Status 0 with the value, 7 when the selector does not fit the type, 1 for an unknown selector, 2 for
    // no output.
    i16 GetNumberMember(i32 selector, i32* out, const Subscripts& subs) const;
    i16 SetNumberMember(i32 selector, i32 value, const Subscripts& subs);

    u16 IsElementSet(const Subscripts& subs) const;
    void GetObjectIdsAt(i32* objectId, i32* panelId, u32* pageId, const Subscripts& subs) const;
    u16 SetObjectAt(i32 objectId, i32 panelId, u32 pageId, const Subscripts& subs);
    QVCDisplayObject* GetObjectAt(QVCBaseObject* context, const Subscripts& subs) const;

    u16 AssignFromArg(const QVCArg& value, QVCBaseObject* context);
    u16 Allocate(i32 count);

    i32 m_Name = -1;
    i32 m_Type = 0;
    std::vector<u16> m_Logicals;
    std::vector<i32> m_Numbers;
    std::vector<QVCPoint> m_Points;
    std::vector<QVCRect> m_Rects;
    std::vector<QVCString> m_Strings;
    std::vector<f64> m_Reals;
    // An object element is the triple in slot k of the three; -1 (or no slot) is an id that is not set.
    std::vector<i32> m_ObjectIds;
    std::vector<i32> m_PanelIds;
    std::vector<u32> m_PageIds;
    std::vector<i32> m_Dimensions;

private:
    // The flat index when it lies below size, else -1.
    i64 IndexIn(const Subscripts& subs, size_t size) const;
};

class QVCVariableList : public QVCTypedList<QVCVariable> {
public:
    QVCVariable* Find(i32 name);
    // A signed 16-bit count of variable records; false when one fails.
    bool Read(QVCStream& s);
};

class QVCScriptFunctionList : public QVCTypedList<QVCScriptFunction> {
public:
    QVCScriptFunctionList();
    ~QVCScriptFunctionList() override;
    QVCScriptFunction* Find(i32 id);
    // A signed 16-bit count of function records; false when one fails.
    bool Read(QVCStream& s, QVCRootObject* owner);
};

// The variables and functions of one object (display object, panel, page definition), of a block or of a
// function's parameters.
class QVCScope : public QVCObjectExtension {
public:
    QVCScope();
    ~QVCScope() override;
    i16 Load(QVCStream* stream) override;
    void Assign(const QVCObjectExtension& other) override { m_Owner = other.m_Owner; }

    QVCVariableList m_Variables;
    QVCScriptFunctionList m_Functions;
};

// The product-level script context: the scopes on the stack in push order, the two global scopes first.
// The global scopes belong to it; the others to their objects.
class QVCScopeStack : public QVCProductExtension {
public:
    QVCScopeStack();
    ~QVCScopeStack() override;
    i16 ReadRecord(QVCStream* stream) override;

    QVCScope* GetGlobalScope(i32 which) const { return which == 0 ? m_Global0 : m_Global1; }
    QVCVariable* FindVariable(i32 name, i32 panelId, u32 pageId);
    QVCScriptFunction* FindFunction(i32 id);
    u16 Push(QVCScope* scope) { return AddTail(scope); }
    // Takes the most recently pushed entry of the scope out, without deleting it.
    void PopScope(QVCScope* scope);

private:
    QVCScope* m_Global0;
    QVCScope* m_Global1;
};

// The installed script context (the product's), or null.
QVCScopeStack* ScriptContext();

// The extension factories the title registers: an object's scope and the product-level context.
QVCRootObject* CreateScriptScope();
QVCRootObject* CreateScriptContext();
