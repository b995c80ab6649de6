#include "engine/title_services.h"

#include <cpuid.h>
#include <cstring>
#include <new>

namespace {
QVCTitleFactory g_TitleFactory = nullptr;
} // namespace

QVCLinkSetting* g_LinkSetting = nullptr;

u16 QVCTitle::HasMmx() const {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    return (edx >> 23) & 1;
}

void SetTitleFactory(QVCTitleFactory factory) { g_TitleFactory = factory; }

QVCTitle* CreateTitle() { return g_TitleFactory ? g_TitleFactory() : nullptr; }

TransitionList& TransitionList::Instance() {
    static TransitionList* list = new TransitionList;
    return *list;
}

Transition* TransitionList::Find(const QVCString& name) const {
    for (i32 i = 0; i < m_Count; ++i)
        if (std::strcmp(m_Entries[i].m_Name.GetBuffer(), name.GetBuffer()) == 0) return m_Entries[i].m_Transition;
    return nullptr;
}

void TransitionList::Add(const char* name, Transition* transition) {
    if (m_Count == m_Capacity) {
        const i32 capacity = m_Capacity ? m_Capacity * 2 : 8;
        auto* entries = new (std::nothrow) Entry[capacity];
        if (entries == nullptr) return;
        for (i32 i = 0; i < m_Count; ++i) {
            entries[i].m_Name.Copy(m_Entries[i].m_Name);
            entries[i].m_Transition = m_Entries[i].m_Transition;
        }
        delete[] m_Entries;
        m_Entries = entries;
        m_Capacity = capacity;
    }
    m_Entries[m_Count].m_Name = name;
    m_Entries[m_Count].m_Transition = transition;
    ++m_Count;
}

QVCTextColumnLinks& TextColumnLinks() {
    static QVCTextColumnLinks links;
    return links;
}
