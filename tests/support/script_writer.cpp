/*
 * Turns script records into bytes, field by field, through a RecordWriter. Lists go out as a count
 * and then their items; optional parts follow a flag or mode word. Scopes, functions and blocks
 * nest through one another: a scope writes its functions, a function its parameter scope and body,
 * a block its local scope. The bytes carry no field names, so the order of the calls is the
 * format, and moving one shifts what follows.
 */
#include "script_writer.h"

namespace testsupport {

// Sets the type code and the one matching value. The other fields keep their defaults, m_Kind 2
// among them, and WriteArg still writes them.
ArgRecord ArgRecord::Number(std::int32_t n) {
    ArgRecord a;
    a.m_Type = 1;
    a.m_Number = n;
    return a;
}
ArgRecord ArgRecord::Logical(bool b) {
    ArgRecord a;
    a.m_Type = 2;
    a.m_Logical = b ? 1 : 0;
    return a;
}
ArgRecord ArgRecord::Text(std::string text) {
    ArgRecord a;
    a.m_Type = 3;
    a.m_Text = std::move(text);
    return a;
}
ArgRecord ArgRecord::Real(double v) {
    ArgRecord a;
    a.m_Type = 7;
    a.m_Real = v;
    return a;
}
ArgRecord ArgRecord::Point(std::int32_t x, std::int32_t y) {
    ArgRecord a;
    a.m_Type = 4;
    a.m_X = x;
    a.m_Y = y;
    return a;
}
ArgRecord ArgRecord::Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    ArgRecord a;
    a.m_Type = 5;
    a.m_Left = l, a.m_Top = t, a.m_Right = r, a.m_Bottom = b;
    return a;
}
// Unlike the literals, a name has kind 0, and its type code comes from the caller instead of being
// fixed here.
ArgRecord ArgRecord::Name(std::int16_t name, std::int16_t property, std::int16_t type) {
    ArgRecord a;
    a.m_Kind = 0;
    a.m_Name = name;
    a.m_Property = property;
    a.m_Type = type;
    return a;
}

// There is no branch on m_Type: a number argument also carries its zero point, zero rectangle,
// empty text and zero real.
void WriteArg(RecordWriter& w, const ArgRecord& a) {
    w.U32(a.m_PageId).I16(a.m_PanelId).U16(a.m_AllPanels).U16(a.m_AllPages);
    w.I16(a.m_Name).I16(a.m_Kind).I16(a.m_Type).I16(a.m_Property).U16(a.m_Logical).I32(a.m_Number);
    w.Point(a.m_X, a.m_Y).Rect(a.m_Left, a.m_Top, a.m_Right, a.m_Bottom).String(a.m_Text).F64(a.m_Real);
}

namespace {

// The callback writes one item. The count is narrowed to a signed 16-bit number, so 32767 items is
// the most that it holds.
template <class T, class Item>
void Counted16(RecordWriter& w, const std::vector<T>& items, Item item) {
    w.I16(static_cast<std::int16_t>(items.size()));
    for (const T& v : items) item(v);
}
// Same as Counted16 but with a 32-bit count. The two can't be swapped for a list without shifting
// what comes after it.
template <class T, class Item>
void Counted32(RecordWriter& w, const std::vector<T>& items, Item item) {
    w.U32(static_cast<std::uint32_t>(items.size()));
    for (const T& v : items) item(v);
}

} // namespace

// The lists are not checked against m_Type; an unused one leaves just its zero count. With
// m_Numbers {7} alone, name and type are followed by 0, 0, 1, 7 and then zero counts.
void WriteVariable(RecordWriter& w, const VariableRecord& v) {
    w.I16(v.m_Name).I16(v.m_Type);
    Counted16(w, v.m_Dimensions, [&w](std::int16_t d) { w.I16(d); });
    Counted16(w, v.m_Logicals, [&w](std::uint16_t x) { w.U16(x); });
    Counted16(w, v.m_Numbers, [&w](std::int32_t x) { w.I32(x); });
    Counted16(w, v.m_Points, [&w](const auto& p) { w.Point(p.first, p.second); });
    Counted16(w, v.m_Rects, [&w](const auto& r) { w.Rect(r[0], r[1], r[2], r[3]); });
    // The strings and the three id lists take 32-bit counts, while the reals between them take a
    // 16-bit one.
    Counted32(w, v.m_Strings, [&w](const std::string& s) { w.String(s); });
    Counted16(w, v.m_Reals, [&w](double x) { w.F64(x); });
    Counted32(w, v.m_ObjectIds, [&w](std::int16_t x) { w.I16(x); });
    Counted32(w, v.m_PanelIds, [&w](std::int16_t x) { w.I16(x); });
    Counted32(w, v.m_PageIds, [&w](std::uint32_t x) { w.U32(x); });
}

// Three separately counted lists, so an empty expression is three zero counts. Nothing here
// matches tokens to operands.
void WriteExpression(RecordWriter& w, const ExpressionRecord& e) {
    Counted16(w, e.m_Tokens, [&w](std::int16_t t) { w.I16(t); });
    Counted16(w, e.m_Operands, [&w](const ArgRecord& a) { WriteArg(w, a); });
    Counted16(w, e.m_FunctionIds, [&w](std::int16_t id) { w.I16(id); });
}

void WriteScope(RecordWriter& w, const ScopeRecord& s) {
    Counted16(w, s.m_Variables, [&w](const VariableRecord& v) { WriteVariable(w, v); });
    Counted16(w, s.m_Functions, [&w](const FunctionRecord& f) { WriteFunction(w, f); });
}

void WriteBlock(RecordWriter& w, const BlockRecord& b) {
    w.I16(b.m_Id).String(b.m_Name).Rect(b.m_Left, b.m_Top, b.m_Right, b.m_Bottom).I16(b.m_Parameter).I16(b.m_Flags);
    Counted16(w, b.m_Code, [&w](std::int16_t c) { w.I16(c); });
    Counted16(w, b.m_Conditions, [&w](const ConditionRecord& c) {
        w.U16(c.m_Mode);
        // Mode 0 ends the condition at its mode word; an expression set in the record is then left
        // out.
        if (c.m_Mode != 0) WriteExpression(w, c.m_Expression);
    });
    Counted16(w, b.m_Assignments, [&w](const AssignmentRecord& a) {
        WriteExpression(w, a.m_Target);
        WriteExpression(w, a.m_Value);
    });
    Counted16(w, b.m_Statements, [&w](const ExpressionRecord& e) { WriteExpression(w, e); });
    // The flag says whether a scope follows, and just the front element is written.
    w.U16(b.m_LocalScope.empty() ? 0 : 1);
    if (!b.m_LocalScope.empty()) WriteScope(w, b.m_LocalScope.front());
    // No length goes before an action's bytes, so its type alone has to tell where they end.
    Counted16(w, b.m_Actions, [&w](const ActionRecord& a) { w.U16(a.m_Type).Bytes(a.m_Record.data(), a.m_Record.size()); });
}

void WriteFunction(RecordWriter& w, const FunctionRecord& f) {
    // The parameter count is written as set, not derived from the parameter scope.
    w.I16(f.m_Id).I16(f.m_ReturnType).I16(f.m_ParameterCount).U16(f.m_Parameters.empty() ? 0 : 1);
    // This scope may hold functions with scopes of their own; the recursion ends where these lists
    // are empty.
    if (!f.m_Parameters.empty()) WriteScope(w, f.m_Parameters.front());
    WriteBlock(w, f.m_Body);
}

void WriteScriptContext(RecordWriter& w, const ScriptContextRecord& c) {
    Counted16(w, c.m_Globals0, [&w](const VariableRecord& v) { WriteVariable(w, v); });
    Counted16(w, c.m_Globals1, [&w](const VariableRecord& v) { WriteVariable(w, v); });
    Counted16(w, c.m_Functions, [&w](const FunctionRecord& f) { WriteFunction(w, f); });
    Counted16(w, c.m_Builtins, [&w](const auto& b) { w.I16(b.first).I16(b.second); });
}

std::vector<std::uint8_t> BlockBytes(const BlockRecord& b) {
    RecordWriter w;
    WriteBlock(w, b);
    return w.Data();
}
std::vector<std::uint8_t> ScopeBytes(const ScopeRecord& s) {
    RecordWriter w;
    WriteScope(w, s);
    return w.Data();
}
std::vector<std::uint8_t> ScriptContextBytes(const ScriptContextRecord& c) {
    RecordWriter w;
    WriteScriptContext(w, c);
    return w.Data();
}

} // namespace testsupport
