/*
 * Passes timer and key requests to the application object and the platform through a host that can
 * be exchanged. While none is installed, ComponentHost falls back to a default made on first use.
 */
#include "components/component_host.h"

#include "engine/drawing_services.h"
#include "engine/product.h"
#include "platform/window/window_manager.h"

bool QVCComponentHost::StartTimer(QVCObject* owner, i32* outSlot, u32 periodMs) {
    // Without an application the answer is false, the same as when no slot is free.
    QVCProduct* app = GetApplication();
    return app != nullptr && app->StartTimer(owner, outSlot, periodMs);
}

bool QVCComponentHost::StopTimer(QVCObject* owner, i32 slot) {
    QVCProduct* app = GetApplication();
    return app != nullptr && app->StopTimer(owner, slot);
}

i16 QVCComponentHost::GetAsyncKeyState(u32 vk) { return plat::GetAsyncKeyState(vk); }

i16 QVCComponentHost::GetKeyState(u32 vk) { return plat::GetKeyState(vk); }

namespace {

QVCComponentHost& DefaultHost() {
    // Never deleted, so it can still be used while other static objects are destroyed.
    static QVCComponentHost* host = new QVCComponentHost;
    return *host;
}

QVCComponentHost* g_Host = nullptr;
QVCStyleTable* g_StyleTable = nullptr;

} // namespace

QVCComponentHost& ComponentHost() { return g_Host ? *g_Host : DefaultHost(); }

QVCComponentHost* SetComponentHost(QVCComponentHost* host) {
    QVCComponentHost* previous = g_Host;
    g_Host = host;
    return previous;
}

QVCStyleTable* GetEditStyleTable() { return g_StyleTable; }

void SetEditStyleTable(QVCStyleTable* table) { g_StyleTable = table; }

// The state is saved before the clip is set, so restoring it also removes the clip.
QVCClipGuard::QVCClipGuard(QVCSlate* slate, const QVCRect& clip) : m_Saved(Drawing().SaveDrawState(slate)) {
    Drawing().SetClipRect(slate, clip);
}

QVCClipGuard::~QVCClipGuard() { Drawing().RestoreDrawState(m_Saved); }
