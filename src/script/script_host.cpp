/*
 * Routes the script runtime's questions about sprites, page history and time through three
 * replaceable globals, each with a fallback, so that scripts can run before the rest of the
 * program has installed anything.
 */
#include "script/script_host.h"

#include "engine/display_object.h"
#include "platform/window/window_manager.h"

namespace {

QVCScriptSprites& DefaultSprites() {
    static auto* sprites = new QVCScriptSprites;
    return *sprites;
}

QVCScriptSprites* g_Sprites = nullptr;
QVCHistoryEmptyQuery g_HistoryEmpty = nullptr;
QVCTickSource g_Ticks = nullptr;

} // namespace

QVCRect QVCScriptSprites::GetOwnRect(QVCDisplayObject* sprite) { return sprite ? sprite->GetRect() : QVCRect(); }

QVCScriptSprites& ScriptSprites() { return g_Sprites ? *g_Sprites : DefaultSprites(); }

// Null is answered when the defaults were in use, so passing the answer back restores the earlier
// state.
QVCScriptSprites* SetScriptSprites(QVCScriptSprites* sprites) {
    QVCScriptSprites* previous = g_Sprites;
    g_Sprites = sprites;
    return previous;
}

void SetHistoryEmptyQuery(QVCHistoryEmptyQuery query) { g_HistoryEmpty = query; }
u16 IsPageHistoryEmpty() { return g_HistoryEmpty ? g_HistoryEmpty() : 1; }

void SetScriptTickSource(QVCTickSource source) { g_Ticks = source; }
u32 ScriptTickCount() { return g_Ticks ? g_Ticks() : plat::GetTickCount(); }
