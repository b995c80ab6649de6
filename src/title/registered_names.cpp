// The names a title data file of this title can use, bound to what they make. The engine, the shell and
// the media store register the names of their own classes where they define them; this table adds the
// title's, and the transition kinds register with their registry.

#include "title/registered_names.h"

#include "components/arrangement.h"
#include "components/component_names.h"
#include "components/internet_actions.h"
#include "components/mapping_data.h"
#include "components/quit_action.h"
#include "engine/script_services.h"
#include "foundation/extension.h"
#include "foundation/registry.h"
#include "script/command_action.h"
#include "script/script_host.h"
#include "script/sprite_object.h"
#include "script/sprite_panel.h"
#include "script/sprite_pool.h"
#include "script/sprite_services.h"
#include "script/variable.h"
#include "shell/entry_point.h"
#include "title/animation_control.h"
#include "text/antialias_font.h"
#include "title/index_list.h"
#include "title/link_action.h"
#include "title/nav_panel.h"
#include "title/news_briefs.h"
#include "title/news_extra.h"
#include "title/news_review_bar.h"
#include "title/news_screen.h"
#include "title/ns_text_column.h"
#include "title/page_history.h"
#include "title/quarn_action.h"
#include "title/s_text_column.h"
#include "title/results_control.h"
#include "title/results_list.h"
#include "title/scroll_bar.h"
#include "title/search_control.h"
#include "title/search_settings.h"
#include "title/small_actions.h"
#include "title/story_data.h"
#include "title/text_decoder.h"
#include "title/title_bitmaps.h"
#include "title/title_buttons.h"
#include "title/title_product.h"
#include "title/tour.h"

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

QVCActionName& ActionHandle(int which) {
    static auto* handles = new QVCActionName[5];
    return handles[which];
}

// The title's actions.
const QVCActionRegistration g_Actions[] = {
    {"Command", ToAnyFunction(&CreateCommandAction), ToAnyFunction(&CloneCommandAction),
     ToAnyFunction(&CompareCommandActions), &ActionHandle(0)},
    {"Go_URL", ToAnyFunction(&CreateGoUrlAction), ToAnyFunction(&CopyGoUrlAction),
     ToAnyFunction(&CompareGoUrlActions), &ActionHandle(1)},
    {"OnLineSetup", ToAnyFunction(&CreateOnLineSetupAction), ToAnyFunction(&CopyOnLineSetupAction),
     ToAnyFunction(&CompareOnLineSetupActions), &ActionHandle(2)},
    {"Quit", ToAnyFunction(&CreateQuitAction), ToAnyFunction(&CopyQuitAction), ToAnyFunction(&CompareQuitActions),
     &ActionHandle(3)},
    {"SetMap", ToAnyFunction(&CreateSetMap), ToAnyFunction(&CopySetMap), ToAnyFunction(&CompareSetMap),
     &ActionHandle(4)},
};

// The title's scroll bars.
QVCClassName& BarHandle(int which) {
    static auto* handles = new QVCClassName[2];
    return handles[which];
}
const QVCDisplayClassRegistration g_ScrollBar("ScrollBar", ToAnyFunction(&CreateScrollBar), &BarHandle(0));
const QVCDisplayClassRegistration g_TextScrollBar("TextScrollBar", ToAnyFunction(&CreateTextScrollBar),
                                                  &BarHandle(1));

// Sprites, their idler areas and the panel that animates them; the scripts reach the sprites.
const QVCDisplayClassRegistration g_SpriteObject("SpriteObject", ToAnyFunction(&SpriteObject::Create),
                                                 &SpriteObject::ClassName());
const QVCDisplayClassRegistration g_ClipRect("ClipRect", ToAnyFunction(&ClipRect::Create), &ClipRect::ClassName());
const QVCPanelTypeRegistration g_SpritePanel("SpritePanel", ToAnyFunction(&SpritePanel::Create),
                                             &SpritePanel::TypeName());
const struct SpriteServicesRegistration {
    SpriteServicesRegistration() { InstallSpriteScriptServices(); }
} g_SpriteServices;

// The script scopes: an object's own scope and the product-level context.
const QVCObjectExtensionRegistration g_ObjectScope(kScriptExtensionKey, &CreateScriptScope);
const QVCProductExtensionRegistration g_ScriptContext(kScriptExtensionKey, &CreateScriptContext);

// The scripts ask whether the title's page history is empty.
u16 TitleHistoryEmpty() {
    TitleProduct* title = GetTitleProduct();
    return title == nullptr || title->GetHistory().GetCount() == 0 ? 1 : 0;
}
const struct HistoryQueryRegistration {
    HistoryQueryRegistration() { SetHistoryEmptyQuery(&TitleHistoryEmpty); }
} g_HistoryQuery;

} // namespace

void LinkRegisteredNames() {
    // The names of the engine's, the shell's and the media store's classes, registered where they are made.
    RegisterCoreNames();
    RegisterLinkActions();
    RegisterTextDecoder();
    RegisterTourClasses();
    RegisterSmallActions();
    RegisterQuarnAction();
    RegisterStoryData();
    RegisterTitleBitmaps();
    RegisterNavPanel();
    RegisterTitleButtons();
    RegisterAnimationControl();
    RegisterNewsScreen();
    RegisterNewsReviewBar();
    RegisterNewsExtra();
    RegisterNSTextColumn();
    RegisterNewsBriefs();
    RegisterSTextColumn();
    RegisterSearchSettings();
    RegisterResultsList();
    RegisterResultsControl();
    RegisterSearchControl();
    // The generic components' display classes, arrangements and data managers, and the caret manager.
    RegisterComponentNames();
    static const QVCArrangementRegistration linear("Linear", ToAnyFunction(&CreateStandardArrangement));
    // The index outline's data manager.
    static const QVCDataManagerRegistration index("IndexDataManager", ToAnyFunction(&CreateIndexDataManager));
    // The smoothed font kinds that texts select by kind name.
    static const bool antiAliasFonts = (RegisterAntiAliasFont("aa_dit"), RegisterAntiAliasFont("aa_sup"), true);
    (void)antiAliasFonts;
}
