#pragma once

#include "foundation/rect.h"
#include "foundation/root_object.h"
#include "foundation/string.h"
#include "foundation/types.h"

class QVCSlate;
class QVCStream;

// A page-change transition: runs from an old picture to a new one on a target slate. Its settings come
// from the title data; each is 1 in a new transition. The kinds that draw more than the new picture in one
// copy override Begin, Execute and End.
class Transition : public QVCRootObject {
public:
    ~Transition() override = default;

    // Takes the kind and reads the common settings in file order: swap flag, step size, frame count,
    // duration, compose flag. Answers 1.
    virtual u16 Read(QVCStream& stream, i32 kind);
    virtual u16 GetSwapFlag() const { return m_SwapFlag; }
    virtual u16 Begin();
    // Copies the new picture onto the area of the target in one go (nothing without a new picture).
    virtual u16 Execute();
    // Empties the old and new rectangles.
    virtual u16 End();
    // Called between frames with the frame delay in milliseconds.
    virtual void Wait(u32 /*frameDelay*/) {}

    // True when the change-page action passes the two pictures to Run the other way round.
    virtual bool SwapsPictures() const { return GetSwapFlag() != 0; }
    // Keeps the slates (the engine owns them) and the parameter; the area is the given rectangle, else the
    // target's rectangle moved to 0,0; the old and new rectangles are those of their slates. Then Begin,
    // Execute and End, stopping at the first that answers 0.
    virtual bool Run(QVCSlate* target, QVCSlate* oldPicture, QVCSlate* newPicture, const QVCRect* area,
                     u32 parameter);

    i32 GetKind() const { return m_Kind; }

protected:
    i32 m_Kind = -1;
    QVCSlate* m_OldSlate = nullptr;
    QVCSlate* m_NewSlate = nullptr;
    QVCSlate* m_Target = nullptr;
    QVCRect m_Area;
    QVCRect m_OldRect;
    QVCRect m_NewRect;
    u32 m_Parameter = 0;
    u16 m_SwapFlag = 1;
    u16 m_FrameCount = 1;
    u16 m_ComposeFlag = 1;
    u16 m_StepSize = 1;
    u32 m_Duration = 1;
    u32 m_StartTime = 0;
    u32 m_CurrentTime = 0;
};

// The title's named transitions, one list for the run. Each entry owns its transition, which may be null
// (a kind that makes none).
class TransitionList {
public:
    static TransitionList& Instance();

    // The transition of the first entry whose name equals the text (letter case ignored), or null.
    Transition* Find(const QVCString& name) const;
    // Appends an entry; false (the transition deleted) when it cannot be stored.
    bool Append(const QVCString& name, i32 kind, Transition* transition);
    void Add(const char* name, Transition* transition) { Append(QVCString(name), -1, transition); }
    // Deletes every entry with its transition.
    void Clear();
    i32 GetCount() const { return m_Count; }
    const QVCString& GetName(i32 index) const { return m_Entries[index].m_Name; }
    i32 GetKind(i32 index) const { return m_Entries[index].m_Kind; }

private:
    struct Entry {
        QVCString m_Name;
        i32 m_Kind = -1;
        Transition* m_Transition = nullptr;
    };
    Entry* m_Entries = nullptr;
    i32 m_Count = 0;
    i32 m_Capacity = 0;
};
