/*
 * Supplies two bitmap classes and one action, which the registrations below make known to the
 * engine by name. Both bitmaps depend on state shared by all objects of their class. Loading a
 * toggle bitmap replaces the message numbers that ReceiveMessage compares, and executing the
 * border action replaces the names a timeline bitmap chooses from while it loads. The action must
 * therefore run before the timeline bitmaps meant to use its names are loaded.
 */
#include "title/title_bitmaps.h"

#include "engine/panel_object.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "graphics/slate.h"

#include <new>

namespace {

i32 g_ShowMessage = 0;
i32 g_HideMessage = 0;

QVCDisplayObject* CreateToggleBitmap() {
    return new (std::nothrow) ToggleBitmap;
}

QVCDisplayObject* CreateTimelineBitmap() {
    return new (std::nothrow) TimelineBitmap;
}

QVCAction* CreateSetTimelineBorder(const QVCActionName& type) {
    return new (std::nothrow) SetTimelineBorder(type);
}

// Copies the base fields and then both names. A field added to the action has to be added here and
// in the comparison below as well.
QVCAction* CopySetTimelineBorder(const QVCAction* source) {
    const auto* from = static_cast<const SetTimelineBorder*>(source);
    auto* copy = new (std::nothrow) SetTimelineBorder(source->GetType());
    if (copy == nullptr) return nullptr;
    copy->CopyBaseFields(source);
    copy->m_FirstName = from->m_FirstName;
    copy->m_SecondName = from->m_SecondName;
    return copy;
}

// Answers 1 for equal and 0 for different; it gives no order as strcmp does.
i16 CompareSetTimelineBorders(const QVCAction* a, const QVCAction* b) {
    const auto* x = static_cast<const SetTimelineBorder*>(a);
    const auto* y = static_cast<const SetTimelineBorder*>(b);
    return NamesEqual(x->GetType(), y->GetType()) && NamesEqual(x->GetResourceType(), y->GetResourceType()) &&
                   x->m_FirstName == y->m_FirstName && x->m_SecondName == y->m_SecondName
               ? 1
               : 0;
}

// Allocated on the first call and never deleted, so the reference holds in whatever order static
// objects are built and destroyed.
QVCClassName& ClassHandle(int which) {
    static auto* handles = new QVCClassName[2];
    return handles[which];
}

QVCActionName& ActionHandle() {
    static auto* handle = new QVCActionName;
    return *handle;
}

const QVCDisplayClassRegistration g_ToggleBitmap("ToggleBitmap", ToAnyFunction(&CreateToggleBitmap), &ClassHandle(0));
const QVCDisplayClassRegistration g_TimelineBitmap("TimelineBitmap", ToAnyFunction(&CreateTimelineBitmap),
                                                   &ClassHandle(1));
const QVCActionRegistration g_SetTimelineBorder("SetTimelineBorder", ToAnyFunction(&CreateSetTimelineBorder),
                                                ToAnyFunction(&CopySetTimelineBorder),
                                                ToAnyFunction(&CompareSetTimelineBorders), &ActionHandle());

} // namespace

void RegisterTitleBitmaps() {}

ToggleBitmap::ToggleBitmap() {
    SetFileName(QVCString("NOFILE"));
    m_Visible = 0;
}

i32 ToggleBitmap::ShowMessage() {
    return g_ShowMessage;
}

i32 ToggleBitmap::HideMessage() {
    return g_HideMessage;
}

i16 ToggleBitmap::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (stream == nullptr) return 0;
    // Taken before the base load, which can leave the name empty; in a new object it is "NOFILE".
    const QVCString none = GetFileName();
    const i16 loaded = QVCBitmap::Load(stream, owner, className);
    // A record without a picture keeps "NOFILE".
    if (GetFileName().IsEmpty()) SetFileName(none);
    i16 show = 0, hide = 0;
    ReadI16(*stream, show);
    ReadI16(*stream, hide);
    // The shared numbers change only after a complete record, so a failed load leaves the earlier
    // pair in force for every toggle bitmap.
    if (!loaded || stream->HadShortRead()) return 0;
    g_ShowMessage = show;
    g_HideMessage = hide;
    return 1;
}

// Drops the base class's answer, so a picture that cannot be prepared does not count as a failure;
// Draw paints nothing while there is no cache entry.
i16 ToggleBitmap::Prepare() {
    QVCBitmap::Prepare();
    return 1;
}

i16 ToggleBitmap::Show(u16 repaint) {
    return ChangeShown(1, repaint);
}

i16 ToggleBitmap::Hide(u16 repaint) {
    return ChangeShown(0, repaint);
}

// Without repaint only the flag changes and the answer is 0. With it the panel paints the
// rectangle again, which is also how hiding removes the picture: Draw returns early once m_Visible
// is 0.
i16 ToggleBitmap::ChangeShown(u16 shown, u16 repaint) {
    m_Visible = shown;
    if (!repaint) return 0;
    if (QVCPanelObject* panel = GetPanel()) panel->Paint(nullptr, &m_Rect, 1);
    return 1;
}

i16 ToggleBitmap::SetShown(u16 shown) {
    if (shown)
        Show(1);
    else
        Hide(1);
    return 1;
}

i16 ToggleBitmap::ReceiveMessage(i32 message) {
    // The show number is tested first, so when both numbers are equal, as they are at 0 before the
    // first load, that message shows the picture and never hides it.
    if (message == g_ShowMessage)
        Show(1);
    else if (message == g_HideMessage)
        Hide(1);
    return 1;
}

i16 ToggleBitmap::Draw(QVCSlate* slate, const QVCRect* area) {
    const QVCBitmapCacheEntry* entry = GetEntry();
    if (entry == nullptr || !m_Visible) return 1;
    const QVCRect dest = CommonRect(area ? *area : m_Rect, m_Rect);
    if (dest.IsEmpty()) return 1;
    const QVCProduct* app = GetApplication();
    const auto palette = static_cast<plat::PaletteHandle>(app ? app->GetCurrentPalette() : 0);
    // The source point moves with the clipped rectangle: for a picture whose left edge is at 100
    // and a dest starting at 130, drawing begins at column 30 of the bitmap.
    DrawBitmapWithPalette(slate, dest, entry->m_Bitmap, QVCPoint(dest.left - m_Rect.left, dest.top - m_Rect.top),
                          palette, 0);
    return 1;
}

QVCString& TimelineBitmap::FirstBorderName() {
    static auto* name = new QVCString("StaticBitmap");
    return *name;
}

QVCString& TimelineBitmap::SecondBorderName() {
    static auto* name = new QVCString("StaticBitmap");
    return *name;
}

i16 TimelineBitmap::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (stream == nullptr) return 0;
    const i16 loaded = QVCBitmap::Load(stream, owner, className);
    u16 selector = 1;
    ReadU16BE(*stream, selector);
    if (!loaded || stream->HadShortRead()) return 0;
    m_BorderSelector = selector;
    // Comes after the base load, so it replaces whatever file name that load left. Selector 0
    // takes the second name; 1, 7 or any other value takes the first.
    SetFileName(selector == 0 ? SecondBorderName() : FirstBorderName());
    return 1;
}

i16 SetTimelineBorder::Load(QVCStream* stream, QVCBaseObject* /*owner*/) {
    if (stream == nullptr) return 0;
    ReadString(*stream, m_FirstName);
    ReadString(*stream, m_SecondName);
    // After a short read the answer is 0, but the names may already have changed.
    return stream->HadShortRead() ? 0 : 1;
}

i16 SetTimelineBorder::Execute() {
    TimelineBitmap::FirstBorderName() = m_FirstName;
    TimelineBitmap::SecondBorderName() = m_SecondName;
    return 1;
}
