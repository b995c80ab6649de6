/*
 * Reads compiled scripts and interprets them: code words select conditions, assignments,
 * expression statements and actions by index. Expressions are postfix programs that share one
 * value stack across blocks and function calls, so a statement has to remove what its expression
 * leaves there unless the value is meant for someone else. A step count and a nesting count, both
 * global, bound nested runs together. Index has to follow a change to the statement lists, because
 * Run reaches statements only through the vectors it fills.
 */
#include "script/script_block.h"

#include "engine/display_object.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "script/script_function.h"
#include "script/script_host.h"
#include "script/variable.h"

#include <cstdint>
#include <new>

namespace {

// A value stack deeper than this makes the pushing expression fail.
constexpr i32 kMaxValueStack = 65536;

// The steps used are reset when a run starts at depth 0, so nested runs draw on what the outer run
// has left.
u64 g_StepLimit = 10'000'000;
u64 g_StepsUsed = 0;
i32 g_RunDepth = 0;

// A short read is turned into -1, so callers reject it with the same test as a negative count.
i32 ReadCount(QVCStream& s) {
    i32 count = 0;
    ReadI16(s, count);
    return s.HadShortRead() ? -1 : count;
}

// The count is compared with the bytes left before the vector is sized, so a damaged count cannot
// cause a large allocation: 300 items need 600 remaining bytes.
bool ReadI16Items(QVCStream& s, std::vector<i32>& out) {
    const i32 count = ReadCount(s);
    if (count < 0 || static_cast<u32>(count) * 2u > s.GetSize() - s.Tell()) return false;
    out.assign(static_cast<size_t>(count), 0);
    for (i32& v : out) ReadI16(s, v);
    return !s.HadShortRead();
}

// Items added before a failure stay in the list, which owns them; the item that failed is not in
// the list yet and is deleted here.
template <class T>
bool ReadStatements(QVCStream& s, QVCTypedList<T>& list) {
    const i32 count = ReadCount(s);
    if (count < 0) return false;
    for (i32 i = 0; i < count; ++i) {
        auto* item = new (std::nothrow) T;
        if (item == nullptr) return false;
        if (!item->Read(s) || !list.AddTail(item)) {
            delete item;
            return false;
        }
    }
    return true;
}

// The pointers are borrowed from the list and go stale when an item is removed from it.
template <class T>
void IndexList(QVCTypedList<T>& list, std::vector<T*>& out) {
    out.clear();
    out.reserve(static_cast<size_t>(list.GetCount()));
    for (QVCListNode* n = list.GetHeadNode(); n != nullptr; n = n->m_Next) out.push_back(QVCTypedList<T>::ItemOf(n));
}

// Indexes come from script code, so one out of range gives null, which the interpreter treats as a
// failed step.
template <class T>
T* ItemAt(const std::vector<T*>& items, i32 index) {
    return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)] : nullptr;
}

// Pops and deletes the top of the value stack.
void DropTop() { delete ScriptValueStack().Pop(); }

// Counts one step of the running scripts; false once the budget is spent.
bool TakeStep() { return TakeScriptSteps(1); }

// Takes a step for each frame of a sprite that loading or unloading the range (1-based; none, or past the
// frames, is the last frame) goes through.
bool TakeFrameSteps(QVCScriptSprites& sprites, QVCDisplayObject* sprite, const QVCPoint& range) {
    // With 10 frames, the range (3, 5) gives first 2 and last 4, so 3 steps; (3, 12) runs to the
    // last frame, giving 2 to 9, so 8 steps. A reversed range such as (5, 2) takes none. The
    // 64-bit type keeps the differences from overflowing.
    const i64 count = sprites.GetFrameCount(sprite);
    const i64 first = range.x > 0 ? i64{range.x} - 1 : 0;
    const i64 last = range.y > 0 && range.y <= count ? i64{range.y} - 1 : count - 1;
    return TakeScriptSteps(last >= first ? static_cast<u64>(last - first + 1) : 0);
}

} // namespace

// Created on first use and never deleted, so the stack stays valid until the program ends.
QVCArgList& ScriptValueStack() {
    static auto* stack = new QVCArgList;
    return *stack;
}

void SetScriptStepLimit(u64 steps) { g_StepLimit = steps; }
u64 GetScriptStepLimit() { return g_StepLimit; }

// The sum sticks at the maximum instead of wrapping to a small count. Refused steps are counted
// too, so later requests keep failing until the count is reset or the limit raised. Reaching the
// limit exactly still passes.
bool TakeScriptSteps(u64 steps) {
    g_StepsUsed = steps > UINT64_MAX - g_StepsUsed ? UINT64_MAX : g_StepsUsed + steps;
    return g_StepsUsed <= g_StepLimit;
}

// ---------------------------------------------------------------------------------------------------------
// Expressions

bool QVCExpression::Read(QVCStream& s) {
    if (!ReadI16Items(s, m_Tokens)) return false;
    const i32 operands = ReadCount(s);
    if (operands < 0) return false;
    for (i32 i = 0; i < operands; ++i) {
        auto* arg = new (std::nothrow) QVCArg;
        if (arg == nullptr) return false;
        arg->Read(s);
        if (s.HadShortRead() || !m_Operands.Push(arg)) {
            delete arg;
            return false;
        }
    }
    return ReadI16Items(s, m_FunctionIds);
}

// Operands compare by identity, so a copy made by CopyFrom differs from its source as soon as it
// has an operand.
bool QVCExpression::Equals(QVCExpression& other) {
    return m_Tokens == other.m_Tokens && m_Operands.SameItems(other.m_Operands);
}

bool QVCExpression::CopyFrom(QVCExpression& other) {
    m_Tokens = other.m_Tokens;
    m_FunctionIds = other.m_FunctionIds;
    return m_Operands.CopyFrom(other.m_Operands);
}

// For 2 + 3 the tokens are 18, 18, 7: two pushes take the operands in order, then the operator
// replaces both with 5. Operands and function ids each have their own cursor, which moves only
// when a push or call token uses it.
u16 QVCExpression::Evaluate(QVCBaseObject* context, QVCArg* result, u16 makeValue) {
    QVCArgList& stack = ScriptValueStack();
    QVCListNode* operand = m_Operands.GetHeadNode();
    size_t function = 0;
    for (const i32 token : m_Tokens) {
        if (!TakeStep()) return 0;
        switch (token) {
        case kTokenPush: {
            if (operand == nullptr || stack.GetCount() >= kMaxValueStack) return 0;
            // A copy is pushed because operators change the left value in place and the stack's
            // values are deleted after use, while the stored operand must serve the next
            // evaluation.
            auto* copy = new (std::nothrow) QVCArg(*QVCArgList::ItemOf(operand));
            operand = operand->m_Next;
            if (copy == nullptr || !stack.Push(copy)) {
                delete copy;
                return 0;
            }
            break;
        }
        case kOpNot:
        case kOpNegate: {
            QVCArg* top = stack.Top();
            if (top == nullptr) return 0;
            top->EvaluateUnaryOperator(context, token);
            break;
        }
        // The subscript was pushed after the reference it narrows, so it comes off first and the
        // reference stays as the result.
        case kTokenSubscript: {
            if (stack.GetCount() < 2) return 0;
            QVCArg* subscript = stack.Pop();
            stack.Top()->AddSubscript(*subscript, context);
            delete subscript;
            break;
        }
        case kTokenCall: {
            if (function >= m_FunctionIds.size()) return 0;
            // The id is looked up at each call, so the scopes on the stack at that moment decide
            // which function runs. Arguments and result pass on the value stack, hence no push or
            // pop here.
            QVCScopeStack* scopes = ScriptContext();
            QVCScriptFunction* callee = scopes ? scopes->FindFunction(m_FunctionIds[function]) : nullptr;
            ++function;
            if (callee == nullptr || !callee->Call(context)) return 0;
            break;
        }
        // Any other token is handed on as a binary operator. The right operand was pushed last and
        // comes off first: 5 - 3 pops 3, then 5. The left value turns into the result and goes
        // back on the stack; on failure both are deleted.
        default: {
            if (stack.GetCount() < 2) return 0;
            QVCArg* right = stack.Pop();
            QVCArg* left = stack.Pop();
            const u16 ok = left->EvaluateBinaryOperator(*right, token, context);
            delete right;
            if (!ok) {
                delete left;
                return 0;
            }
            stack.Push(left);
            break;
        }
        }
    }
    // The result is a copy, so it outlives the stack entry that the caller drops.
    if (QVCArg* top = stack.Top()) {
        if (makeValue) top->MakeValue(context);
        if (result != nullptr) *result = *top;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Statements

u16 QVCExpressionStatement::Execute(QVCBaseObject* context) {
    QVCArg result;
    const u16 ok = m_Expression.Evaluate(context, &result, 1);
    // The value is dropped only when it is alone on the stack; with other values below it, it
    // stays on top of them.
    if (ScriptValueStack().GetCount() == 1) DropTop();
    return ok;
}

u16 QVCAssignment::Execute(QVCBaseObject* context) {
    QVCArg value, target;
    // The value is evaluated before the target, and its stack entry is dropped even when
    // evaluation fails.
    const u16 ok = m_Value.Evaluate(context, &value, 1);
    DropTop();
    if (!ok) return 0;
    // Evaluated without makeValue, so the target is left as a reference whose kind, subscripts and
    // property id tell where to store.
    m_Target.Evaluate(context, &target, 0);
    DropTop();

    const i32 t = target.GetType(context), v = value.GetType(context);
    // A logical target takes a value of any type, which ToLogical converts later, and numbers and
    // reals convert into each other. Otherwise the types must match, so a string assigned to a
    // point returns 0.
    if (!(t == kArgLogical || t == v || (t == kArgNumber && v == kArgReal) || (t == kArgReal && v == kArgNumber)))
        return 0;

    if (target.m_Kind == kArgObjectRef) {
        QVCDisplayObject* object = target.FindObject(context);
        return object ? SetObjectProperty(object, target.m_PropertyId, value, t) : 0;
    }
    if (target.m_Kind != kArgVariable) return 1;
    QVCVariable* variable = target.ResolveName();
    if (variable == nullptr) return 0;
    const QVCVariable::Subscripts& subs = target.m_Subscripts;
    // An object variable can be changed in two ways: a value that refers to an object replaces the
    // ids the variable holds, while any other value goes to a property of the object it already
    // refers to.
    if (variable->GetType() == kArgObject) {
        if ((value.m_Kind == kArgObjectRef || value.m_Kind == kArgVariable) && value.m_Type == kArgObject) {
            i32 objectId = -1, panelId = -1;
            u32 pageId = 0xFFFFFFFFu;
            value.GetObjectIds(&objectId, &panelId, &pageId);
            return variable->SetObjectAt(objectId, panelId, pageId, subs);
        }
        QVCDisplayObject* object = variable->GetObjectAt(context, subs);
        if (object == nullptr || !SetObjectProperty(object, target.m_PropertyId, value, t)) return 0;
        return 1;
    }
    switch (t) {
    case kArgNumber: return variable->SetNumberAt(value.GetNumber(context), subs, target.m_PropertyId);
    case kArgLogical: return variable->SetLogicalAt(value.ToLogical(context), subs);
    case kArgString: return variable->SetStringAt(value.GetString(context), subs);
    case kArgPoint: return variable->SetPointAt(value.GetPoint(context), subs);
    case kArgRect: return variable->SetRectAt(value.GetRect(context), subs);
    case kArgReal: return variable->SetRealAt(value.GetReal(context), subs);
    default: return 1;
    }
}

// The always-true mode has no expression in the record; reading one would consume the bytes of the
// next item.
bool QVCCondition::Read(QVCStream& s) {
    ReadU16BE(s, m_Mode);
    if (s.HadShortRead()) return false;
    return m_Mode == kConditionTrue || m_Expression.Read(s);
}

u16 QVCCondition::Evaluate(QVCBaseObject* context) {
    QVCArg value;
    switch (m_Mode) {
    case kConditionTrue: return 1;
    case kConditionTest: {
        const u16 ok = m_Expression.Evaluate(context, &value, 1);
        DropTop();
        return ok ? value.ToLogical(context) : 0;
    }
    // Success means that the expression evaluated, not that its value is true: a kept 0 still
    // returns 1 and stays on the stack.
    case kConditionKeep: {
        const u16 ok = m_Expression.Evaluate(context, &value, 1);
        if (!ok) DropTop();
        return ok;
    }
    default: {
        const u16 ok = m_Expression.Evaluate(context, &value, 0);
        DropTop();
        return ok;
    }
    }
}

// Numbers, logicals and strings go to any display object, with that object as the context for
// converting the value. Points and rectangles are accepted for sprites only.
u16 SetObjectProperty(QVCDisplayObject* object, i32 propertyId, const QVCArg& value, i32 type) {
    const u32 id = static_cast<u32>(propertyId);
    switch (type) {
    case kArgNumber: object->SetIntProperty(id, value.GetNumber(object)); return 1;
    case kArgLogical: object->SetBoolProperty(id, value.ToLogical(object)); return 1;
    case kArgString: {
        const QVCString text = value.GetString(object);
        object->SetStringProperty(id, &text);
        return 1;
    }
    case kArgPoint:
    case kArgRect: break;
    default: return 1;
    }
    QVCScriptSprites& sprites = ScriptSprites();
    if (!sprites.IsSprite(object)) return 0;
    if (type == kArgRect) {
        const QVCRect r = value.GetRect(object);
        if (propertyId == 62) sprites.SetBoundary(object, r);
        else if (propertyId == 63) sprites.SetClipTo(object, r);
        return 1;
    }
    const QVCPoint p = value.GetPoint(object);
    // Frame work is charged before it begins, so a spent budget leaves the sprite's frames as they
    // were.
    if ((propertyId == 58 || propertyId == 96 || propertyId == 97) && !TakeFrameSteps(sprites, object, p)) return 0;
    switch (propertyId) {
    case 57: sprites.MoveTo(object, p); return 1;
    case 58:
        // This property refuses a range outside the frames: with 10 frames, (3, 12) returns 0.
        // Properties 96 and 97 pass their range on and report the sprite call's own result.
        if (p.x <= 0 || p.y > sprites.GetFrameCount(object)) return 0;
        sprites.LoadFrames(object, p.x, p.y);
        return 1;
    case 96: return sprites.LoadFrames(object, p.x, p.y) ? 1 : 0;
    case 97: return sprites.UnloadFrames(object, p.x, p.y) ? 1 : 0;
    case 98: sprites.SetStartPosition(object, p); return 1;
    default: return 1;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Blocks

QVCScope* QVCScriptBlock::GetLocalScope() const { return static_cast<QVCScope*>(GetExtension()); }

// List order is kept, since an item's position is the index that the code words use.
void QVCScriptBlock::Index() {
    IndexList(m_Conditions, m_ConditionAt);
    IndexList(m_Assignments, m_AssignmentAt);
    IndexList(m_Statements, m_StatementAt);
    IndexList(m_Actions, m_ActionAt);
}

// Parts are read in stored order and reading stops at the first failure, because everything after
// it would be taken from the wrong position. A nonzero flag word announces a local scope record,
// which must be loaded before the actions that follow it.
i16 QVCScriptBlock::Read(QVCStream& s, QVCBaseObject* owner) {
    ReadI16(s, m_Id);
    ReadString(s, m_Name);
    ReadRect(s, m_Rect);
    ReadI16(s, m_Parameter);
    ReadI16(s, m_Flags);
    bool ok = !s.HadShortRead() && ReadI16Items(s, m_Code) && ReadStatements(s, m_Conditions) &&
              ReadStatements(s, m_Assignments) && ReadStatements(s, m_Statements);
    if (ok) {
        u16 flag = 0;
        ReadU16BE(s, flag);
        if (s.HadShortRead()) ok = false;
        else if (flag != 0) {
            QVCObjectExtension* scope = AttachExtension();
            ok = scope != nullptr && scope->Load(&s) != 0;
        }
    }
    // An action that cannot be read is left out of the list; the block stands without it.
    if (ok) {
        m_Actions.Load(&s, owner);
        ok = !s.HadShortRead();
    }
    // Done after a failure as well, so the vectors match whatever the lists received.
    Index();
    return ok ? 1 : 0;
}

// Statements are taken from the source's index vectors, so the source must have been indexed. Each
// one is duplicated, leaving the two blocks with no statement in common. After a failed item the
// remaining loops add nothing.
bool QVCScriptBlock::CopyFrom(const QVCScriptBlock& source) {
    m_Id = source.m_Id;
    m_Code = source.m_Code;
    m_Flags = source.m_Flags;
    m_Name = source.m_Name;
    m_Rect = source.m_Rect;
    m_Parameter = source.m_Parameter;
    bool ok = true;
    for (QVCCondition* from : source.m_ConditionAt) {
        auto* copy = new (std::nothrow) QVCCondition;
        if (copy == nullptr) return false;
        copy->m_Mode = from->m_Mode;
        ok = copy->m_Expression.CopyFrom(from->m_Expression) && m_Conditions.AddTail(copy);
        if (!ok) { delete copy; break; }
    }
    for (QVCAssignment* from : source.m_AssignmentAt) {
        if (!ok) break;
        auto* copy = new (std::nothrow) QVCAssignment;
        if (copy == nullptr) return false;
        ok = copy->m_Target.CopyFrom(from->m_Target) && copy->m_Value.CopyFrom(from->m_Value) &&
             m_Assignments.AddTail(copy);
        if (!ok) delete copy;
    }
    for (QVCExpressionStatement* from : source.m_StatementAt) {
        if (!ok) break;
        auto* copy = new (std::nothrow) QVCExpressionStatement;
        if (copy == nullptr) return false;
        ok = copy->m_Expression.CopyFrom(from->m_Expression) && m_Statements.AddTail(copy);
        if (!ok) delete copy;
    }
    for (QVCAction* from : source.m_ActionAt) {
        if (!ok) break;
        QVCAction* copy = CopyAction(from);
        ok = copy != nullptr && m_Actions.AddTail(copy);
        if (!ok) delete copy;
    }
    Index();
    return ok;
}

// The depth test precedes every change, so a refused run has nothing to undo. Past it, failures
// clear run and leave the loop instead of returning, because the local scope must be popped and
// the depth lowered on the way out.
u16 QVCScriptBlock::Run(QVCBaseObject* context) {
    if (g_RunDepth >= kMaxScriptRunDepth) return 0;
    if (g_RunDepth == 0) g_StepsUsed = 0;
    ++g_RunDepth;
    QVCScopeStack* scopes = ScriptContext();
    QVCScope* local = GetLocalScope();
    // Remembered so that the scope is popped only if it was really pushed.
    const bool pushed = local != nullptr && scopes != nullptr && scopes->Push(local);

    const i32 size = static_cast<i32>(m_Code.size());
    // Operand words are bounds-checked, so an instruction cut off at the end of the code fails
    // instead of reading past it.
    auto word = [&](i32 at, i32* out) {
        if (at < 0 || at >= size) return false;
        *out = m_Code[static_cast<size_t>(at)];
        return true;
    };
    u16 run = 1;
    i32 pc = 0;
    // Jump targets are not checked where they are taken: a negative one, or one at or past the
    // end, simply ends the block with run still 1.
    while (pc >= 0 && pc < size && run) {
        if (!TakeStep()) {
            run = 0;
            break;
        }
        i32 n = 0, target = 0;
        switch (m_Code[static_cast<size_t>(pc)]) {
        case 2:
        case 9: {
            // With the opcode at word 6, word 7 is the condition's index and word 8 the jump
            // target: a true condition goes on at word 9, a false one at the target. An expression
            // that fails also yields 0 and takes the jump.
            QVCCondition* condition = word(pc + 1, &n) && word(pc + 2, &target) ? ItemAt(m_ConditionAt, n) : nullptr;
            if (condition == nullptr) run = 0;
            else pc = condition->Evaluate(context) ? pc + 3 : target;
            break;
        }
        case 3:
        case 11:
            if (word(pc + 1, &target)) pc = target;
            else run = 0;
            break;
        case 4: {
            QVCAssignment* assignment = word(pc + 1, &n) ? ItemAt(m_AssignmentAt, n) : nullptr;
            if (assignment == nullptr || !assignment->Execute(context)) run = 0;
            pc += 2;
            break;
        }
        case 6: {
            QVCAction* action = word(pc + 1, &n) ? ItemAt(m_ActionAt, n) : nullptr;
            if (action == nullptr) run = 0;
            else if (!IsActionTypeBlocked(action->GetType()) && !action->Start()) run = 0;
            pc += 2;
            break;
        }
        case 7: {
            QVCExpressionStatement* statement = word(pc + 1, &n) ? ItemAt(m_StatementAt, n) : nullptr;
            if (statement == nullptr || !statement->Execute(context)) run = 0;
            pc += 2;
            break;
        }
        case 8: {
            QVCCondition* condition = word(pc + 1, &n) ? ItemAt(m_ConditionAt, n) : nullptr;
            run = condition ? condition->Evaluate(context) : 0;
            pc = size; // the block ends
            break;
        }
        case 10: {
            i32 at = 0;
            // An indirect jump: the operand is the position of another instruction, and the target
            // is that instruction's third word. Operand 20 continues at the value held in word 22,
            // which for opcodes 2 and 9 is their false branch. The range test keeps at + 2 from
            // overflowing.
            if (word(pc + 1, &at) && at <= INT32_MAX - 2 && word(at + 2, &target)) pc = target;
            else run = 0;
            break;
        }
        case 12: {
            QVCCondition* condition = word(pc + 1, &n) ? ItemAt(m_ConditionAt, n) : nullptr;
            // The outcome is ignored, so a false or failed condition does not stop the block; only
            // a missing one does.
            if (condition == nullptr) run = 0;
            else condition->Evaluate(context);
            pc += 2;
            break;
        }
        // The length of an unknown opcode is not known either, so it cannot be skipped and the run
        // has to stop.
        default: run = 0; break;
        }
    }

    if (pushed) scopes->PopScope(local);
    --g_RunDepth;
    return run;
}

u16 RunScriptBlock(QVCScriptBlock* block, QVCBaseObject* context) {
    return block ? block->Run(context) : 0;
}
