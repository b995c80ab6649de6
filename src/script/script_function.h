#pragma once

#include "foundation/list.h"
#include "foundation/types.h"
#include "script/script_block.h"

class QVCDisplayObject;
class QVCScope;
class QVCStream;
class QVCVariableList;

// A function of a scope: its parameters (the variables of its parameter scope, in order) and a body; a
// function whose body is empty runs the built-in that the global table gives its id.
class QVCScriptFunction : public QVCBaseObject {
public:
    QVCScriptFunction() = default;
    u32 GetObjectKind() override { return 5; }
    i32 GetId() const { return m_Id; }
    i16 Read(QVCStream& s, QVCRootObject* owner);
    // Binds the arguments on the value stack and runs the body (or the built-in); 0 on failure.
    u16 Call(QVCBaseObject* context);
    QVCScope* GetParameterScope() const;

    i32 m_Id = 0;
    i32 m_ParameterCount = 0;
    QVCScriptBlock m_Body;
    i32 m_ReturnType = 0;
};

class QVCBuiltinFunction : public QVCRootObject {
public:
    QVCBuiltinFunction(i32 id, i32 number) : m_Id(id), m_Number(number) {}
    i32 m_Id;
    i32 m_Number;
};

// The global table of built-ins, filled when the product-level context is read.
class QVCBuiltinFunctionList : public QVCTypedList<QVCBuiltinFunction> {
public:
    bool Read(QVCStream& s);
    // Runs the built-in of the first entry with the id; 0 when there is none or it fails.
    u16 Call(i32 id, QVCVariableList& parameters, QVCBaseObject* context);
};
QVCBuiltinFunctionList& BuiltinFunctions();

// Runs built-in number 1 to 12 on the parameters; 0 for another number.
u16 CallBuiltinFunction(i32 number, QVCVariableList& parameters, QVCBaseObject* context);

// The generator of the scripts: a number in 1 .. n.
u32 RandomInRange(u32 n);
u32& RandomSeed();

// Script events of sprites.
enum : i32 {
    kEventEnterRegion = 7,
    kEventExitRegion = 8,
    kEventFrame = 9,
    kEventTime = 10,
    kEventCollision = 11,
    kEventBoundary = 15,
    kEventLoop = 16,
    kScriptEventCount = 18,
};

// Block flags besides the sides 1, 2, 4, 8.
enum : i32 { kBlockInside = 16, kBlockOutside = 32, kBlockTimeFired = 64 };

// A sprite's event blocks; it owns them.
class QVCScriptHandlerList : public QVCTypedList<QVCScriptBlock> {
public:
    // Appends the block and marks its event present; false for an id outside 0 to 17.
    bool Add(QVCScriptBlock* block);
    // Runs the blocks of the event that its tests select, with the sprite as context; 1 when one ran.
    u16 FireScriptEvent(i32 event, QVCDisplayObject* sprite, i32 sides, QVCDisplayObject* other);
    i32 GetCurrentEvent() const { return m_CurrentEvent; }
    u16 IsPresent(i32 event) const { return event >= 0 && event < kScriptEventCount ? m_Present[event] : 0; }

private:
    u16 m_Present[kScriptEventCount] = {};
    i32 m_CurrentEvent = 0;
};
