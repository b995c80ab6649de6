/*
 * Describes scripts as plain value records that are filled in by hand and then turned into bytes
 * by the Write functions. ArgRecord operands make up expressions, which serve as a block's
 * conditions, assignments and statements; blocks are the bodies of functions, and functions live
 * in scopes that blocks and functions can hold in turn. The records own their contents and check
 * nothing, so counts, tokens and ids must be made to agree by whoever fills them.
 */
#pragma once

#include "record_writer.h"
#include "title_file_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Compiled scripts as the title data stores them: values, variables, scopes, expressions, blocks, functions
// and the product-level script context.
struct ArgRecord {
    // All bits set, the unsigned counterpart of the -1 in m_PanelId.
    std::uint32_t m_PageId = 0xFFFFFFFFu;
    std::int16_t m_PanelId = -1;
    std::uint16_t m_AllPanels = 0, m_AllPages = 0;
    // The factories give m_Type 1 for a number, 2 logical, 3 text, 4 point, 5 rectangle and 7
    // real. Kind 2 goes with these; Name sets kind 0.
    std::int16_t m_Name = -1, m_Kind = 2, m_Type = 0, m_Property = 0;
    std::uint16_t m_Logical = 0;
    std::int32_t m_Number = 0;
    std::int32_t m_X = 0, m_Y = 0;
    std::int32_t m_Left = 0, m_Top = 0, m_Right = 0, m_Bottom = 0;
    std::string m_Text;
    double m_Real = 0.0;

    static ArgRecord Number(std::int32_t n);
    static ArgRecord Logical(bool b);
    static ArgRecord Text(std::string text);
    static ArgRecord Real(double v);
    static ArgRecord Point(std::int32_t x, std::int32_t y);
    static ArgRecord Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
    // A name that the reader resolves: a variable when one is in scope, else a display object.
    static ArgRecord Name(std::int16_t name, std::int16_t property = 0, std::int16_t type = 0);
};

// One list for each kind of value. The lists that are filled should suit m_Type, since the writer
// puts out whatever they hold.
struct VariableRecord {
    std::int16_t m_Name = 0, m_Type = 1;
    std::vector<std::int16_t> m_Dimensions;
    std::vector<std::uint16_t> m_Logicals;
    std::vector<std::int32_t> m_Numbers;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_Points;
    // Four numbers, passed in this order to RecordWriter::Rect, as left, top, right and bottom are
    // in ArgRecord.
    std::vector<std::array<std::int32_t, 4>> m_Rects;
    std::vector<std::string> m_Strings;
    std::vector<double> m_Reals;
    std::vector<std::int16_t> m_ObjectIds, m_PanelIds;
    std::vector<std::uint32_t> m_PageIds;
};

struct ExpressionRecord {
    std::vector<std::int16_t> m_Tokens;
    std::vector<ArgRecord> m_Operands;
    std::vector<std::int16_t> m_FunctionIds;
};
struct ConditionRecord {
    // Any mode but 0 makes the writer put out the expression, so the default includes it.
    std::uint16_t m_Mode = 1;
    ExpressionRecord m_Expression;
};
struct AssignmentRecord {
    ExpressionRecord m_Target, m_Value;
};

// Scopes hold functions and functions hold scopes, so one must be declared first. A std::vector
// member may have an incomplete element type as long as the type is complete before the vector is
// used.
struct FunctionRecord;
struct ScopeRecord {
    std::vector<VariableRecord> m_Variables;
    std::vector<FunctionRecord> m_Functions;
};

struct BlockRecord {
    std::int16_t m_Id = 0;
    std::string m_Name;
    std::int32_t m_Left = 0, m_Top = 0, m_Right = 0, m_Bottom = 0;
    std::int16_t m_Parameter = 0, m_Flags = 0;
    std::vector<std::int16_t> m_Code;
    std::vector<ConditionRecord> m_Conditions;
    std::vector<AssignmentRecord> m_Assignments;
    std::vector<ExpressionRecord> m_Statements;
    // Empty gives flag 0; one element gives flag 1 and the scope.
    std::vector<ScopeRecord> m_LocalScope; // none or one
    std::vector<ActionRecord> m_Actions;
};

struct FunctionRecord {
    // m_ParameterCount has to be set along with m_Parameters, as neither is worked out from the
    // other.
    std::int16_t m_Id = 0, m_ReturnType = 0, m_ParameterCount = 0;
    std::vector<ScopeRecord> m_Parameters; // none or one
    BlockRecord m_Body;
};

struct ScriptContextRecord {
    std::vector<VariableRecord> m_Globals0, m_Globals1;
    std::vector<FunctionRecord> m_Functions;
    std::vector<std::pair<std::int16_t, std::int16_t>> m_Builtins; // id, built-in number
};

// Each of these appends to w, so several records can be written one after another into the same
// buffer.
void WriteArg(RecordWriter& w, const ArgRecord& a);
void WriteVariable(RecordWriter& w, const VariableRecord& v);
void WriteExpression(RecordWriter& w, const ExpressionRecord& e);
void WriteScope(RecordWriter& w, const ScopeRecord& s);
void WriteBlock(RecordWriter& w, const BlockRecord& b);
void WriteFunction(RecordWriter& w, const FunctionRecord& f);
void WriteScriptContext(RecordWriter& w, const ScriptContextRecord& c);

std::vector<std::uint8_t> BlockBytes(const BlockRecord& b);
std::vector<std::uint8_t> ScopeBytes(const ScopeRecord& s);
std::vector<std::uint8_t> ScriptContextBytes(const ScriptContextRecord& c);

} // namespace testsupport
