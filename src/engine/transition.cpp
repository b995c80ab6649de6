/*
 * Runs page-change transitions and keeps the list of named ones. Run stores the slates and works
 * out the rectangles, then calls the virtual Begin, Execute and End, which derived kinds can
 * replace. The list owns its transitions from the call to Append until Clear.
 */
#include "engine/transition.h"

#include "foundation/stream.h"
#include "graphics/slate.h"
#include "platform/window/window_manager.h"

#include <new>

u16 Transition::Read(QVCStream& stream, i32 kind) {
    m_Kind = kind;
    // The file order is not that of the fields; the settings take 12 bytes, as only the duration
    // has 32 bits.
    ReadU16BE(stream, m_SwapFlag);
    ReadU16BE(stream, m_StepSize);
    ReadU16BE(stream, m_FrameCount);
    ReadU32BE(stream, m_Duration);
    ReadU16BE(stream, m_ComposeFlag);
    return 1;
}

u16 Transition::Begin() {
    m_StartTime = m_CurrentTime = plat::GetTickCount();
    return 1;
}

u16 Transition::Execute() {
    // No new picture counts as success, even without a target; a picture without a target answers
    // 0, and Run then skips End.
    if (m_NewSlate == nullptr) return 1;
    return m_Target != nullptr ? m_Target->CopyFrom(m_NewSlate, &m_NewRect, &m_Area, 0) : 0;
}

u16 Transition::End() {
    m_OldRect = QVCRect();
    m_NewRect = QVCRect();
    return 1;
}

bool Transition::Run(QVCSlate* target, QVCSlate* oldPicture, QVCSlate* newPicture, const QVCRect* area,
                     u32 parameter) {
    m_Target = target;
    m_OldSlate = oldPicture;
    m_NewSlate = newPicture;
    m_Parameter = parameter;
    if (area != nullptr) {
        m_Area = *area;
    } else if (target != nullptr) {
        m_Area = target->GetRect();
        // Keeps the size and drops the position: 10,20 to 110,70 becomes 0,0 to 100,50.
        m_Area.Offset(-m_Area.left, -m_Area.top);
    }
    if (oldPicture != nullptr) m_OldRect = oldPicture->GetRect();
    if (newPicture != nullptr) m_NewRect = newPicture->GetRect();
    if (!Begin()) return false;
    if (!Execute()) return false;
    return End() != 0;
}

TransitionList& TransitionList::Instance() {
    static TransitionList* list = new TransitionList;
    return *list;
}

// Null can also mean a matching entry that holds no transition.
Transition* TransitionList::Find(const QVCString& name) const {
    for (i32 i = 0; i < m_Count; ++i)
        if (m_Entries[i].m_Name == name) return m_Entries[i].m_Transition;
    return nullptr;
}

bool TransitionList::Append(const QVCString& name, i32 kind, Transition* transition) {
    if (m_Count == m_Capacity) {
        // Grows 8, 16, 32 and so on. The old array is deleted only after copying, so a failed
        // allocation leaves the list intact.
        const i32 capacity = m_Capacity ? m_Capacity * 2 : 8;
        auto* entries = new (std::nothrow) Entry[capacity];
        if (entries == nullptr) {
            delete transition;
            return false;
        }
        for (i32 i = 0; i < m_Count; ++i) {
            entries[i].m_Name = m_Entries[i].m_Name;
            entries[i].m_Kind = m_Entries[i].m_Kind;
            entries[i].m_Transition = m_Entries[i].m_Transition;
        }
        delete[] m_Entries;
        m_Entries = entries;
        m_Capacity = capacity;
    }
    m_Entries[m_Count].m_Name = name;
    m_Entries[m_Count].m_Kind = kind;
    m_Entries[m_Count].m_Transition = transition;
    ++m_Count;
    return true;
}

void TransitionList::Clear() {
    for (i32 i = 0; i < m_Count; ++i) delete m_Entries[i].m_Transition;
    delete[] m_Entries;
    // Back to the initial state, so Append can fill the list again.
    m_Entries = nullptr;
    m_Count = m_Capacity = 0;
}
