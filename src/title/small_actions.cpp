/*
 * Registers three actions and one hotspot class by name through static objects that carry their
 * create functions and, for the actions, copy and compare functions. An action's settings come
 * from its record through Load or from a copy, and Execute acts on them later. The collage action
 * settles its target only when it runs, from a link set beforehand or by ids over the open pages.
 * The hotspot holds its own open-page action and, once that has started, keeps a single close
 * subscription, which OnPostNotify ends before it reports the close.
 */
#include "title/small_actions.h"

#include "components/collage.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "graphics/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window_manager.h"
#include "title/link_action.h"

#include <new>

namespace {

template <class T>
QVCAction* Create(const QVCActionName& type) {
    return new (std::nothrow) T(type);
}

// The level belongs to this class and not to the base fields, so it is carried over separately; a
// copy without it would stay at level 0.
QVCAction* CopyDoNotAuthor(const QVCAction* source) {
    auto* copy = new (std::nothrow) DoNotAuthor(source->GetType());
    if (copy == nullptr) return nullptr;
    copy->CopyBaseFields(source);
    copy->SetPaletteLevel(static_cast<const DoNotAuthor*>(source)->GetPaletteLevel());
    return copy;
}

QVCAction* CopyNBPlayWave(const QVCAction* source) {
    auto* copy = new (std::nothrow) NBPlayWave(source->GetType());
    if (copy == nullptr) return nullptr;
    copy->CopyBaseFields(source);
    copy->CopyFields(*static_cast<const NBPlayWave*>(source));
    return copy;
}

i16 OwnMatch(const QVCAction* a, const QVCAction* b) {
    return const_cast<QVCAction*>(a)->Matches(b);
}

// The casts are unchecked, so both actions must be of the registered wave type.
i16 SameWave(const QVCAction* a, const QVCAction* b) {
    return static_cast<const PlayWavech*>(a)->IsEqual(*static_cast<const PlayWavech*>(b)) ? 1 : 0;
}

QVCAction* CopyCollageRefresh(const QVCAction* source) {
    auto* copy = new (std::nothrow) CollageRefresh(source->GetType());
    if (copy == nullptr) return nullptr;
    copy->CopyBaseFields(source);
    copy->CopyFields(*static_cast<const CollageRefresh*>(source));
    return copy;
}

i16 SameRefresh(const QVCAction* a, const QVCAction* b) {
    return static_cast<const CollageRefresh*>(a)->SameAs(*static_cast<const CollageRefresh*>(b)) ? 1 : 0;
}

QVCDisplayObject* CreateOpenPageHotspot() {
    return new (std::nothrow) OpenPageHotspot;
}

// Made on first use, so the handles exist when the static registrations below take their
// addresses. They are not freed, so no destructor runs on them at exit. Valid indexes are 0 to 2,
// one for each action.
QVCActionName& Handle(int which) {
    static auto* handles = new QVCActionName[3];
    return handles[which];
}

QVCClassName& HotspotHandle() {
    static auto* handle = new QVCClassName;
    return *handle;
}

const QVCActionRegistration g_DoNotAuthor("DoNotAuthor", ToAnyFunction(&Create<DoNotAuthor>),
                                          ToAnyFunction(&CopyDoNotAuthor), ToAnyFunction(&OwnMatch), &Handle(0));
const QVCActionRegistration g_NBPlayWave("NBPlayWave", ToAnyFunction(&Create<NBPlayWave>),
                                         ToAnyFunction(&CopyNBPlayWave), ToAnyFunction(&SameWave), &Handle(1));
const QVCActionRegistration g_CollageRefresh("CollageRefresh", ToAnyFunction(&Create<CollageRefresh>),
                                             ToAnyFunction(&CopyCollageRefresh), ToAnyFunction(&SameRefresh),
                                             &Handle(2));
const QVCDisplayClassRegistration g_OpenPageHotspot("OpenPageHotspot", ToAnyFunction(&CreateOpenPageHotspot),
                                                    &HotspotHandle());

} // namespace

// The static objects above do the registering. The call only gives the linker a reference to this
// object file, so that it is kept when it comes from a library.
void RegisterSmallActions() {}

// The order of the reads is the record's layout. A short read is noticed only at the end, so
// fields may have changed even when 0 is returned.
i16 CollageRefresh::Load(QVCStream* stream, QVCBaseObject* /*owner*/) {
    if (stream == nullptr) return 0;
    ReadI16(*stream, m_ObjectId);
    ReadI16(*stream, m_PanelId);
    ReadU32BE(*stream, m_Value);
    return stream->HadShortRead() ? 0 : 1;
}

// A collage set here takes precedence over the ids; null leaves the search by ids in force.
void CollageRefresh::SetTarget(QVCCollage* collage, u32 value) {
    m_Collage = collage;
    m_Value = value;
}

void CollageRefresh::CopyFields(const CollageRefresh& other) {
    m_Collage = other.m_Collage;
    m_ObjectId = other.m_ObjectId;
    m_PanelId = other.m_PanelId;
    m_Value = other.m_Value;
}

// Compares the link as well as the ids, so an action with a set collage differs from one that
// would find the same collage by its ids.
bool CollageRefresh::SameAs(const CollageRefresh& other) const {
    return m_Collage == other.m_Collage && m_ObjectId == other.m_ObjectId && m_PanelId == other.m_PanelId &&
           m_Value == other.m_Value;
}

// A set collage that has since gone reads as null, and the search by ids takes over. Pages are
// tried from index 0, and a missing page, panel or object just moves the search to the next page.
QVCCollage* CollageRefresh::FindCollage() const {
    if (m_Collage != nullptr) return m_Collage;
    QVCProductServices& product = Product();
    const u32 number = static_cast<u32>(m_ObjectId);
    for (i32 i = 0; i < product.GetOpenPageCount(); ++i) {
        QVCPage* page = product.GetOpenPage(i);
        QVCPanelObject* panel = page != nullptr ? page->FindPanel(m_PanelId) : nullptr;
        QVCDisplayObject* object = panel != nullptr ? panel->FindObjectByWindow(&number) : nullptr;
        // Only a collage can be refreshed: another object with the id is passed over.
        if (auto* collage = dynamic_cast<QVCCollage*>(object)) return collage;
    }
    return nullptr;
}

// The single exit keeps BeginBusy and EndBusy paired whether or not a collage is found. A value
// left at its default 0xFFFFFFFF reaches Refresh as -1.
i16 CollageRefresh::Execute() {
    QVCProductServices& product = Product();
    product.BeginBusy();
    QVCCollage* collage = FindCollage();
    if (collage != nullptr) {
        collage->Refresh(static_cast<i32>(m_Value));
        collage->Redraw();
    }
    product.EndBusy();
    return collage != nullptr ? 1 : 0;
}

// The level is the index: 0 gives 1907 and 3 gives 752, while -1 and 4 fall outside the table and
// give 0.
u16 PaletteResourceOfLevel(i32 level) {
    static const u16 resources[] = {1907, 750, 751, 752};
    return level >= 0 && level < 4 ? resources[level] : 0;
}

// Any level in the record is accepted here; one outside 0 to 3 fails only in Execute, where it has
// no resource.
i16 DoNotAuthor::Load(QVCStream* stream, QVCBaseObject* /*owner*/) {
    if (stream == nullptr) return 0;
    i16 level = 0;
    ReadI16(*stream, level);
    m_Level = level;
    return stream->HadShortRead() ? 0 : 1;
}

i16 DoNotAuthor::Execute() {
    QVCProduct* app = GetApplication();
    const u16 resource = PaletteResourceOfLevel(m_Level);
    const plat::PaletteHandle palette = resource ? CreatePaletteFromBitmapResource(resource) : plat::kNoPalette;
    if (palette == plat::kNoPalette || app == nullptr) {
        // A palette made without an application to hand it to has no other owner, so it is deleted
        // here.
        if (palette != plat::kNoPalette) plat::DeleteObject(palette);
        ShowMessageId(1019);
        ReportMessageId(1037);
        return 0;
    }
    // The palette it replaces goes once the pages have drawn in the new one; the default one stays.
    app->RetirePalette(app->SetCurrentPalette(static_cast<std::uintptr_t>(palette), 0));
    // Before the first page opens there is nothing to realise it in or to repaint.
    if (QVCPage* page = app->GetCurrentPage()) {
        const std::uintptr_t dc = page->GetDC();
        if (dc != 0) {
            const auto handle = static_cast<plat::DcHandle>(dc);
            // Realising works on the palette selected in the device context, so the new one is
            // selected first. The former one is put back before the context is released, so the
            // context does not keep hold of the new palette.
            const plat::PaletteHandle before = plat::SelectPalette(handle, palette, false);
            plat::RealizePalette(handle);
            plat::SelectPalette(handle, before, false);
            page->ReleaseDC(dc);
        }
    }
    // The null rectangle marks the whole client area, with its background to be erased, on each
    // page in the list and not just the current one.
    for (QVCListNode* n = app->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
        plat::InvalidateRect(QVCPageList::ItemOf(n)->GetWindow(), nullptr, true);
    return 1;
}

// Ends the subscription so that a later close cannot notify a destroyed hotspot.
OpenPageHotspot::~OpenPageHotspot() {
    if (m_CloseWatch != nullptr) Unsubscribe(m_CloseWatch);
    m_CloseWatch = nullptr;
}

i16 OpenPageHotspot::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCHotspot::Load(stream, owner, className)) return 0;
    i16 actionType = 0;
    // Read only to move the stream on to the action's own record; the type is set by name instead,
    // as the constructor gave the action an empty one.
    ReadI16(*stream, actionType);
    m_Open.SetType(ActionNamed("openpage"));
    return m_Open.Load(stream, this);
}

bool OpenPageHotspot::TargetIsOpen() const {
    QVCProduct* app = GetApplication();
    return app != nullptr && app->FindOpenPage(static_cast<i32>(m_Open.GetPageId())) != nullptr;
}

// Nothing is watched if the action fails to start. An existing watch is kept, so one close is not
// reported through two subscriptions.
void OpenPageHotspot::OpenAndWatch() {
    if (!m_Open.Start() || m_CloseWatch != nullptr) return;
    m_CloseWatch = SubscribeToEvent(this, OnCloseEvent(), 0, nullptr);
}

i16 OpenPageHotspot::OnClick(const QVCPoint* point, u16 flags) {
    if (!QVCHotspot::OnClick(point, flags)) return 0;
    if (TargetIsOpen()) return 1;
    OpenAndWatch();
    return 1;
}

// This path bypasses OnClick, so it fires the click event itself, before the page opens. With the
// page already open it fires nothing.
i16 OpenPageHotspot::ReceiveMessage(i32 /*message*/) {
    if (TargetIsOpen()) return 1;
    FireEvent(OnClickEvent(), 0);
    OpenAndWatch();
    return 1;
}

void OpenPageHotspot::OnPostNotify(QVCSubscription* subscription, void* sender) {
    if (subscription == nullptr || subscription != m_CloseWatch || sender == nullptr) {
        QVCHotspot::OnPostNotify(subscription, sender);
        return;
    }
    // A panel of the page this hotspot opened is closing. (By then the page is no longer the current one:
    // the engine makes the page below it current before its panels go.)
    auto* panel = dynamic_cast<QVCPanelObject*>(static_cast<QVCBaseObject*>(sender));
    QVCPage* closing = panel ? panel->GetPage() : nullptr;
    // The close of some other page's panel is ignored and the watch stays in place.
    if (closing == nullptr || static_cast<u32>(closing->GetId()) != m_Open.GetPageId()) return;
    // The watch is cleared before the event fires. A handler that opens the page again can then
    // set a new watch, and further panels of the closing page do not fire the event again.
    Unsubscribe(m_CloseWatch);
    m_CloseWatch = nullptr;
    FireEvent(QVCEventName(EventRegistry().FindId(QVCString("on_popupclose"))), 0);
}
