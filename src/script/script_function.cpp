/*
 * Runs script functions, the numbered built-ins behind them and the event blocks of sprites. A
 * call moves its arguments from the shared value stack into the parameter variables, then runs the
 * function's own body or, when that is empty, a built-in found through the global id table; a
 * built-in that yields a value pushes it on the same stack. Event handlers take another path:
 * FireScriptEvent tests the blocks of an event against the sprite's state and keeps in block flags
 * what has already fired.
 */
#include "script/script_function.h"

#include "engine/display_object.h"
#include "foundation/module.h"
#include "foundation/saturating.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "platform/registry/profile.h"
#include "script/script_host.h"
#include "script/variable.h"

#include <new>
#include <unordered_map>

namespace {

// Calls now running, nested ones included; raised and lowered only in Call, with no return between
// the two.
i32 g_CallDepth = 0;

i32 Counted(i32 type) { return type == kArgReal ? kArgNumber : type; }

// Element 0 of parameter k; zero values for a missing parameter.
struct Parameters {
    // In list order and borrowed from the caller's list. The accessors check the index, so a
    // built-in called with too few parameters works on defaults.
    std::vector<QVCVariable*> items;
    QVCBaseObject* context;
    const QVCVariable::Subscripts first{};

    i32 Number(size_t k) const { return k < items.size() ? items[k]->GetNumberAt(first) : 0; }
    u16 Logical(size_t k) const { return k < items.size() ? items[k]->GetLogicalAt(first) : 0; }
    QVCString String(size_t k) const { return k < items.size() ? items[k]->GetStringAt(first) : QVCString(); }
    QVCPoint Point(size_t k) const { return k < items.size() ? items[k]->GetPointAt(first) : QVCPoint(); }
    QVCDisplayObject* Object(size_t k) const {
        return k < items.size() ? items[k]->GetObjectAt(context, first) : nullptr;
    }
    i32 ObjectId(size_t k) const {
        i32 objectId = -1, panelId = -1;
        u32 pageId = 0;
        if (k < items.size()) items[k]->GetObjectIdsAt(&objectId, &panelId, &pageId, first);
        return objectId;
    }
};

// The stack owns the value after a successful push; otherwise it is deleted here. The 0 or 1
// returned becomes the built-in's own result.
template <class Set>
u16 PushResult(Set set) {
    auto* value = new (std::nothrow) QVCArg;
    if (value == nullptr) return 0;
    set(*value);
    if (!ScriptValueStack().Push(value)) {
        delete value;
        return 0;
    }
    return 1;
}

// INI files of the settings built-ins lie in the program's folder: only a plain file name is taken.
bool IsPlainFileName(const QVCString& file) {
    if (file.IsEmpty() || file == "." || file == "..") return false;
    for (const char* p = file.GetBuffer(); *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') return false;
    return true;
}

// No separator is added, so the module directory has to end with one.
QVCString IniPath(const QVCString& file) {
    QVCString path = GetModuleDirectory();
    path += file;
    return path;
}

// Stores m different numbers from 1 to n in elements 1 to m of the target, by a shuffle that
// overwrites the drawn slot with the last live one. With n = 5, drawing slot 1 yields 2; n becomes
// 4 and slot 1 now holds 5, so a second draw of slot 1 yields 5. The map grows with the draws
// made, not with n.
u16 DrawDistinct(const Parameters& args) {
    QVCScopeStack* scopes = ScriptContext();
    QVCVariable* target = scopes ? scopes->FindVariable(args.ObjectId(0), -1, 0xFFFFFFFFu) : nullptr;
    i32 m = args.Number(1), n = args.Number(2);
    if (target == nullptr || n <= 0 || m <= 0) return 1;
    if (m > n) m = n;
    // The pool 1 .. n, kept sparse: a slot never written holds its own number.
    std::unordered_map<i32, i32> moved;
    auto pool = [&moved](i32 k) {
        auto it = moved.find(k);
        return it == moved.end() ? k + 1 : it->second;
    };
    for (i32 i = 1; i <= m; ++i) {
        // Each draw is a step of the script's budget: the count comes from the script.
        if (!TakeScriptSteps(1)) return 0;
        const i32 k = static_cast<i32>(RandomInRange(static_cast<u32>(n)) - 1);
        if (!target->SetNumberAt(pool(k), QVCVariable::Subscripts{i}, 0)) break;
        // Shrinks first, so that pool(n) below is the last live slot. If the drawn slot was that
        // one, the write lands outside the pool and does not touch later draws.
        --n;
        moved[k] = pool(n);
    }
    return 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Script functions

QVCScope* QVCScriptFunction::GetParameterScope() const { return static_cast<QVCScope*>(GetExtension()); }

i16 QVCScriptFunction::Read(QVCStream& s, QVCRootObject* owner) {
    ReadI16(s, m_Id);
    ReadI16(s, m_ReturnType);
    ReadI16(s, m_ParameterCount);
    u16 flag = 0;
    // Tells whether a parameter scope lies before the body in the stream, so it must be read
    // before either.
    ReadU16BE(s, flag);
    if (s.HadShortRead()) return 0;
    if (flag != 0) {
        QVCObjectExtension* scope = AttachExtension();
        if (scope == nullptr || !scope->Load(&s)) return 0;
    }
    return m_Body.Read(s, dynamic_cast<QVCBaseObject*>(owner));
}

// Fails with 0 when calls are nested too deep, an argument is missing or a type does not fit. The
// last argument lies on top of the stack, so the parameters are filled backward: for f(a, b) the
// first pass takes b.
u16 QVCScriptFunction::Call(QVCBaseObject* context) {
    if (g_CallDepth >= kMaxScriptCallDepth) return 0;
    const bool hasBody = !m_Body.m_Code.empty();
    QVCScope* parameters = GetParameterScope();
    QVCScopeStack* scopes = ScriptContext();
    QVCArgList& stack = ScriptValueStack();
    bool pushed = false;
    if (m_ParameterCount >= 1) {
        if (parameters == nullptr || parameters->m_Variables.GetCount() < m_ParameterCount) return 0;
        QVCVariable* parameter = parameters->m_Variables.GetLast();
        for (i32 i = 0; i < m_ParameterCount; ++i, parameter = parameters->m_Variables.GetPrev(parameter)) {
            QVCArg* argument = stack.Top();
            if (argument == nullptr) return 0;
            const i32 want = Counted(parameter->GetType()), have = Counted(argument->GetType(context));
            // Real and number count as equal. An object parameter also accepts a number, but a
            // number parameter does not accept an object.
            if (want != have && !(want == kArgObject && have == kArgNumber)) return 0;
            // Top leaves the argument on the stack, so it is still alive while the parameter takes
            // its value; only then is it popped and freed.
            parameter->AssignFromArg(*argument, context);
            delete stack.Pop();
        }
        // Only a body needs its parameters on the scope stack; a built-in gets the variable list
        // directly. The flag keeps PopScope paired with a Push that succeeded.
        if (hasBody && scopes != nullptr) pushed = scopes->Push(parameters);
    }
    ++g_CallDepth;
    u16 result = 0;
    if (hasBody) {
        result = m_Body.Run(context);
    } else if (parameters != nullptr) {
        result = BuiltinFunctions().Call(m_Id, parameters->m_Variables, context);
    } else {
        QVCVariableList none;
        result = BuiltinFunctions().Call(m_Id, none, context);
    }
    --g_CallDepth;
    if (pushed) scopes->PopScope(parameters);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Built-ins

QVCBuiltinFunctionList& BuiltinFunctions() {
    static auto* list = new QVCBuiltinFunctionList;
    return *list;
}

bool QVCBuiltinFunctionList::Read(QVCStream& s) {
    // The old table is dropped first; after a failure the entries read so far remain.
    RemoveAll();
    i32 count = 0;
    ReadI16(s, count);
    if (s.HadShortRead() || count < 0) return false;
    for (i32 i = 0; i < count; ++i) {
        i32 id = 0, number = 0;
        ReadI16(s, id);
        ReadI16(s, number);
        if (s.HadShortRead()) return false;
        auto* entry = new (std::nothrow) QVCBuiltinFunction(id, number);
        if (entry == nullptr || !AddTail(entry)) {
            delete entry;
            return false;
        }
    }
    return true;
}

u16 QVCBuiltinFunctionList::Call(i32 id, QVCVariableList& parameters, QVCBaseObject* context) {
    for (QVCListNode* n = GetHeadNode(); n != nullptr; n = n->m_Next)
        if (ItemOf(n)->m_Id == id) return CallBuiltinFunction(ItemOf(n)->m_Number, parameters, context);
    return 0;
}

u16 CallBuiltinFunction(i32 number, QVCVariableList& parameters, QVCBaseObject* context) {
    Parameters args{{}, context};
    for (QVCListNode* n = parameters.GetHeadNode(); n != nullptr; n = n->m_Next)
        args.items.push_back(QVCVariableList::ItemOf(n));
    QVCScriptSprites& sprites = ScriptSprites();
    const QVCSettings settings = GetProgramSettings();

    switch (number) {
    case 1: {
        const i32 n = args.Number(0);
        // A range of zero or less answers 1 and leaves the generator where it was.
        const i32 value = n <= 0 ? 1 : static_cast<i32>(RandomInRange(static_cast<u32>(n)));
        return PushResult([value](QVCArg& v) { v.SetNumber(value); });
    }
    case 2: return DrawDistinct(args);
    case 3: {
        const QVCPoint p(args.Number(0), args.Number(1));
        return PushResult([p](QVCArg& v) { v.SetPoint(p); });
    }
    case 4: {
        const QVCRect r(args.Number(0), args.Number(1), args.Number(2), args.Number(3));
        return PushResult([r](QVCArg& v) { v.SetRect(r); });
    }
    case 5: {
        QVCDisplayObject* object = args.Object(0);
        const QVCPoint p = args.Point(1);
        const u16 hit = object != nullptr && object->HitTest(&p) ? 1 : 0;
        return PushResult([hit](QVCArg& v) { v.SetLogical(hit); });
    }
    case 6: {
        const QVCString section = args.String(0), key = args.String(1), file = args.String(3);
        const i32 fallback = args.Number(2);
        i32 value = fallback;
        if (settings.UsesRegistry()) {
            // Starts as the fallback and passes through u32 without loss: -1 goes in as 0xFFFFFFFF
            // and comes back as -1.
            u32 read = static_cast<u32>(fallback);
            settings.ReadInt(key, &read, section, static_cast<u32>(fallback));
            value = static_cast<i32>(read);
        } else if (IsPlainFileName(file)) {
            value = static_cast<i32>(plat::GetPrivateProfileInt(section.GetBuffer(), key.GetBuffer(), fallback,
                                                                IniPath(file).GetBuffer()));
        }
        return PushResult([value](QVCArg& v) { v.SetNumber(value); });
    }
    case 7: {
        const QVCString section = args.String(0), key = args.String(1), fallback = args.String(2),
                        file = args.String(3);
        QVCString value = fallback;
        if (settings.UsesRegistry()) {
            settings.ReadString(key, value, section, fallback.GetBuffer());
        } else if (IsPlainFileName(file)) {
            // Holds up to 511 characters and the terminator; a longer value is cut.
            char buffer[512];
            plat::GetPrivateProfileString(section.GetBuffer(), key.GetBuffer(), fallback.GetBuffer(), buffer,
                                          sizeof buffer, IniPath(file).GetBuffer());
            buffer[sizeof buffer - 1] = '\0';
            value = buffer;
        }
        return PushResult([&value](QVCArg& v) { v.SetString(value); });
    }
    case 8:
    case 9: {
        const QVCString section = args.String(0), key = args.String(1), file = args.String(3);
        QVCString text;
        if (number == 8) {
            QVCArg decimal;
            decimal.SetNumber(args.Number(2));
            text = decimal.ToText();
        } else {
            text = args.String(2);
        }
        if (settings.UsesRegistry()) {
            if (number == 8) settings.WriteInt(key, args.Number(2), section, 0);
            else settings.WriteString(key, text, section, 0);
        } else if (IsPlainFileName(file)) {
            plat::WritePrivateProfileString(section.GetBuffer(), key.GetBuffer(), text.GetBuffer(),
                                            IniPath(file).GetBuffer());
        }
        return 1;
    }
    case 10: {
        QVCArg decimal;
        decimal.SetNumber(args.Number(0));
        const QVCString text = decimal.ToText();
        return PushResult([&text](QVCArg& v) { v.SetString(text); });
    }
    case 11: {
        QVCDisplayObject* a = args.Object(0);
        QVCDisplayObject* b = args.Object(1);
        // Sprites find their partners by handle number, so the partner's handle is passed; a partner
        // that names no object is never found. Only sprites link: the sprite calls ignore other objects.
        if (!args.Logical(2) && b != nullptr) {
            if (a != nullptr) sprites.SetLeader(b, a->GetHwnd(), 0);
        } else if (a != nullptr && sprites.IsSprite(a) && b != nullptr) {
            sprites.AddFollower(a, b->GetHwnd(), 1);
        }
        return 1;
    }
    case 12: {
        const i32 empty = IsPageHistoryEmpty() ? 1 : 0;
        return PushResult([empty](QVCArg& v) { v.SetNumber(empty); });
    }
    default: return 0;
    }
}

u32& RandomSeed() {
    static u32 seed = ScriptTickCount() * 16807u;
    return seed;
}

// Takes bits 8 to 23 of the new state as a fraction r of 65536 and scales it: with n = 6 and r =
// 32768, 196608 >> 16 is 3, so the answer is 4. The product fits 32 bits for n up to 65537. The
// state advances even when n is below 2.
u32 RandomInRange(u32 n) {
    u32& seed = RandomSeed();
    seed *= 16807u;
    if (n < 2) return 1;
    return ((((seed >> 8) & 0xFFFFu) * n) >> 16) + 1;
}

// ---------------------------------------------------------------------------------------------------------
// Event handlers

bool QVCScriptHandlerList::Add(QVCScriptBlock* block) {
    const i32 id = block ? block->GetId() : -1;
    if (id < 0 || id >= kScriptEventCount) return false;
    // The event is marked only after the append, so a failed one leaves no mark behind.
    if (!AddTail(block)) return false;
    m_Present[id] = 1;
    return true;
}

u16 QVCScriptHandlerList::FireScriptEvent(i32 event, QVCDisplayObject* sprite, i32 sides, QVCDisplayObject* other) {
    if (!IsPresent(event)) return 0;
    QVCScriptSprites& sprites = ScriptSprites();
    // Settled once before the loop: when a test below needs a sprite and this is none, no later
    // block of the event could run either.
    const bool isSprite = sprite != nullptr && sprites.IsSprite(sprite);
    u16 result = 0;
    for (QVCListNode* n = GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCScriptBlock* block = ItemOf(n);
        if (block->GetId() != event) continue;
        bool run = true;
        switch (event) {
        case kEventEnterRegion:
        case kEventExitRegion: {
            if (!isSprite) return result;
            const QVCRect rect = sprite->GetRect();
            const QVCPoint hot = sprites.GetHotPoint(sprite);
            bool hit;
            // The tested point is the hot point if there is one, (-1, -1) meaning none, else the
            // drag offset of a captured sprite, both relative to its corner: left 100 and x 5 give
            // 105. With neither, the two rectangles are tested for overlap.
            if (hot.x != -1 || hot.y != -1) {
                hit = block->m_Rect.Contains(QVCPoint(SumI32(rect.left, hot.x), SumI32(rect.top, hot.y)));
            } else if (sprites.IsCaptured(sprite)) {
                const QVCPoint drag = sprites.GetDragOffset(sprite);
                hit = block->m_Rect.Contains(QVCPoint(SumI32(rect.left, drag.x), SumI32(rect.top, drag.y)));
            } else {
                hit = rect.Intersects(block->m_Rect);
            }
            // Makes a block fire once per crossing. An enter block runs on a hit while its flag is
            // clear, and a miss clears the flag again; exit works the other way round. With its
            // flag still clear, an exit block thus runs at the first test of a sprite that starts
            // outside.
            if (event == kEventEnterRegion) {
                run = hit && !(block->m_Flags & kBlockInside);
                if (!hit) block->m_Flags &= ~kBlockInside;
            } else {
                run = !hit && !(block->m_Flags & kBlockOutside);
                if (hit) block->m_Flags &= ~kBlockOutside;
            }
            break;
        }
        case kEventFrame:
            if (!isSprite) return result;
            run = sprites.GetCurrentFrame(sprite) == block->m_Parameter;
            break;
        case kEventTime: {
            if (!isSprite) return result;
            // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
            // 0x00000300 is 0x400, or 1024 ms, hence 1 second.
            const u32 elapsed = (ScriptTickCount() - sprites.GetStartTick(sprite)) / 1000u;
            run = static_cast<i64>(block->m_Parameter) >= static_cast<i64>(elapsed) && !(block->m_Flags & kBlockTimeFired);
            break;
        }
        case kEventCollision:
            run = (block->m_Flags & sides) != 0;
            if (other != nullptr) {
                if (!sprites.IsSprite(other)) return result;
                // The partner sees the opposite side: 1 and 4 change places, as do 2 and 8, so 3
                // becomes 12. Its handlers are called with a null partner, which stops the events
                // from bouncing back and forth.
                const i32 mirrored = ((sides & 1) << 2) | ((sides & 2) << 2) | ((sides & 4) >> 2) | ((sides & 8) >> 2);
                if (QVCScriptHandlerList* handlers = sprites.GetHandlers(other))
                    handlers->FireScriptEvent(kEventCollision, other, mirrored, nullptr);
            }
            break;
        case kEventBoundary: run = (block->m_Flags & sides) != 0; break;
        case kEventLoop:
            if (!isSprite) return result;
            run = sprites.GetLoopCounter(sprite) == block->m_Parameter;
            break;
        default: break;
        }
        if (!run) continue;
        m_CurrentEvent = event;
        RunScriptBlock(block, sprite);
        m_CurrentEvent = 0;
        result = 1;
        if (event == kEventEnterRegion) block->m_Flags |= kBlockInside;
        else if (event == kEventExitRegion) block->m_Flags |= kBlockOutside;
        else if (event == kEventTime) block->m_Flags |= kBlockTimeFired;
    }
    return result;
}
