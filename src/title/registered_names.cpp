// The names a title data file of this title can use, bound to what they make. The engine, the shell and
// the media store register the names of their own classes where they define them; this table adds the
// title's, and the transition kinds register with their registry.

#include "title/registered_names.h"

#include "components/arrangement.h"
#include "components/component_names.h"
#include "foundation/registry.h"
#include "shell/entry_point.h"

namespace {

QVCEventName& EventHandle(int which) {
    static auto* handles = new QVCEventName[17];
    return handles[which];
}

// Every event the title's objects fire or hear, in registration order.
const QVCEventRegistration g_Events[] = {
    {"on_activateapp", &EventHandle(0)}, {"on_open", &EventHandle(1)},      {"on_popupclose", &EventHandle(2)},
    {"on_preopen", &EventHandle(3)},     {"on_close", &EventHandle(4)},     {"on_finish", &EventHandle(5)},
    {"on_rewind", &EventHandle(6)},      {"on_click", &EventHandle(7)},     {"on_doubleclick", &EventHandle(8)},
    {"on_rollon", &EventHandle(9)},      {"on_rolloff", &EventHandle(10)},  {"on_on", &EventHandle(11)},
    {"on_off", &EventHandle(12)},        {"on_atstart", &EventHandle(13)},  {"on_atend", &EventHandle(14)},
    {"on_newstory", &EventHandle(15)},   {"on_fullscreenfinished", &EventHandle(16)},
};

} // namespace

void LinkRegisteredNames() {
    // The names of the engine's, the shell's and the media store's classes, registered where they are made.
    RegisterCoreNames();
    // The generic components' display classes, arrangements and data managers, and the caret manager.
    RegisterComponentNames();
    static const QVCArrangementRegistration linear("Linear", ToAnyFunction(&CreateStandardArrangement));
}
