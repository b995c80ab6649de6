#pragma once

#include "engine/action.h"
#include "engine/base_object.h"
#include "foundation/list.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "script/arg.h"

#include <vector>

class QVCDisplayObject;
class QVCScope;
class QVCStream;

// The value stack on which expressions evaluate, arguments pass and functions leave their results.
QVCArgList& ScriptValueStack();

// Expression tokens besides the operator codes.
enum : i32 { kTokenPush = 18, kTokenCall = 23, kTokenSubscript = 25 };

// A postfix program: tokens, the values that push tokens push in order, the ids that call tokens call.
class QVCExpression : public QVCRootObject {
public:
    bool Read(QVCStream& s);
    bool Equals(QVCExpression& other);
    // Leaves the result on the stack (the caller removes it) and copies it into result when there is one.
    u16 Evaluate(QVCBaseObject* context, QVCArg* result, u16 makeValue);
    bool CopyFrom(QVCExpression& other);

    std::vector<i32> m_Tokens;
    QVCArgList m_Operands;
    std::vector<i32> m_FunctionIds;
};

class QVCExpressionStatement : public QVCRootObject {
public:
    bool Read(QVCStream& s) { return m_Expression.Read(s); }
    u16 Execute(QVCBaseObject* context);
    QVCExpression m_Expression;
};

class QVCAssignment : public QVCRootObject {
public:
    bool Read(QVCStream& s) { return m_Target.Read(s) && m_Value.Read(s); }
    u16 Execute(QVCBaseObject* context);
    QVCExpression m_Target;
    QVCExpression m_Value;
};

// Condition modes: always true, logical test, result kept on the stack, evaluated and discarded.
enum : u16 { kConditionTrue = 0, kConditionTest = 1, kConditionKeep = 2, kConditionDiscard = 3 };

class QVCCondition : public QVCRootObject {
public:
    bool Read(QVCStream& s);
    u16 Evaluate(QVCBaseObject* context);
    u16 m_Mode = kConditionTrue;
    QVCExpression m_Expression;
};

// Assigns a property of a display object from a value of the given type; 0 when refused.
u16 SetObjectProperty(QVCDisplayObject* object, i32 propertyId, const QVCArg& value, i32 type);

// A compiled script: opcodes with their operands, referring by index to the block's conditions,
// assignments, expression statements and actions. Its extension, when present, is its local scope.
class QVCScriptBlock : public QVCBaseObject {
public:
    QVCScriptBlock() = default;

    u32 GetObjectKind() override { return 6; }
    i32 GetId() const { return m_Id; }
    // The record, read for the owner (whose actions the block starts); 0 when part of it fails.
    i16 Read(QVCStream& s, QVCBaseObject* owner);
    // 1 when the block ran to its end; 0 when a statement failed, an opcode was unknown or the step budget
    // ran out; or the value of an ending condition.
    u16 Run(QVCBaseObject* context);
    // Everything but the local scope; false when a part cannot be copied.
    bool CopyFrom(const QVCScriptBlock& source);
    QVCScope* GetLocalScope() const;

    i32 m_Id = 0;
    std::vector<i32> m_Code;
    QVCTypedList<QVCCondition> m_Conditions;
    QVCTypedList<QVCAssignment> m_Assignments;
    QVCTypedList<QVCExpressionStatement> m_Statements;
    QVCActionList m_Actions;
    i32 m_Flags = 0;
    QVCString m_Name;
    QVCRect m_Rect;
    i32 m_Parameter = 0;

private:
    // Statements by index, for the interpreter (filled when read or copied).
    std::vector<QVCCondition*> m_ConditionAt;
    std::vector<QVCAssignment*> m_AssignmentAt;
    std::vector<QVCExpressionStatement*> m_StatementAt;
    std::vector<QVCAction*> m_ActionAt;
    void Index();
};

u16 RunScriptBlock(QVCScriptBlock* block, QVCBaseObject* context);

// Every run shares one budget of interpreter steps and function calls, so that a script from data cannot
// hold the program: a block that has taken more than the limit of steps since the outermost run began
// stops with 0. The default is large enough for any real script.
void SetScriptStepLimit(u64 steps);
u64 GetScriptStepLimit();
// Takes from that budget the steps that one operation repeats within itself (the draws of a built-in, the
// characters a string operator goes through); false once the budget is spent.
bool TakeScriptSteps(u64 steps);
// Nested function calls allowed; a deeper call fails.
constexpr i32 kMaxScriptCallDepth = 64;
// Blocks running inside other blocks (a handler whose script fires its own event again) allowed; a deeper
// run stops with 0 before its first step.
constexpr i32 kMaxScriptRunDepth = 64;
