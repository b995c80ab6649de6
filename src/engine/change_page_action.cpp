/*
 * Runs the actions that change, open, append and close pages and that send a message to an object.
 * Registration objects tie each action name to functions that create, clone and compare it; Load
 * fills its fields, Start sets it going, and Execute or Activate works on the product's list of
 * open pages. A page change refills an open page in place: Refill moves panels from the old
 * definition to the new one, and RunPageTransition animates those that both have. Start begins a
 * page change that Execute must end, and ownership of panels and pending actions is passed on by
 * hand.
 */
#include "engine/change_page_action.h"

#include "engine/display_object.h"
#include "engine/drawing_services.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "engine/shell_services.h"
#include "engine/shown_part.h"
#include "engine/title_services.h"
#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "platform/window/window_manager.h"

#include <new>

namespace {

constexpr const char* kSource = "Core\\General\\ChangePage";
// PlayNavigationSound goes on only when a transition's looked-up value equals this; the
// transition's name then serves as the sound's name.
constexpr u32 kNavigationSoundValue = 18;

QVCNavigationSoundPlayer g_SoundPlayer = nullptr;

template <class T>
QVCAction* Create(const QVCActionName& type) {
    return new (std::nothrow) T(type);
}

// A new action of the source's type with its base fields and the fields copy() takes.
template <class T, class Copy>
QVCAction* CloneWith(const QVCAction* source, Copy copy) {
    auto* clone = new (std::nothrow) T(source->GetType());
    if (clone == nullptr) return nullptr;
    clone->CopyBaseFields(source);
    // The source's const is cast away because copy() may take from it: for the open actions,
    // TakeFields moves the pending action into the clone and leaves the source with none.
    copy(*clone, *const_cast<T*>(static_cast<const T*>(source)));
    return clone;
}

// The casts are unchecked, so both actions must be a T or derive from it. AppendPage is registered
// with the QVCOpenPageAction version and so compares as its base class does.
template <class T>
i16 Compare(const QVCAction* a, const QVCAction* b) {
    return static_cast<const T*>(a)->IsEqual(*static_cast<const T*>(b)) ? 1 : 0;
}

QVCAction* CloneChangePage(const QVCAction* source) {
    return CloneWith<QVCChangePageAction>(source, [](QVCChangePageAction& to, QVCChangePageAction& from) {
        const u32 id = from.GetPageId();
        to.SetTarget(&id, from.GetTransitionId());
    });
}
template <class T>
QVCAction* CloneOpenPage(const QVCAction* source) {
    return CloneWith<T>(source, [](T& to, T& from) { to.TakeFields(from); });
}
QVCAction* CloneClosePage(const QVCAction* source) {
    return CloneWith<QVCClosePageAction>(source, [](QVCClosePageAction& to, QVCClosePageAction& from) {
        const u32 id = from.GetPageId();
        to.SetTarget2(&id, from.GetSecond());
    });
}
QVCAction* CloneSendMessage(const QVCAction* source) {
    return CloneWith<QVCSendMessageAction>(source, [](QVCSendMessageAction& to, QVCSendMessageAction& from) {
        const i32 objectId = from.GetTargetObjectId(), message = from.GetMessage();
        to.SetTarget(&objectId, &message, from.GetMessageOwner());
    });
}

QVCActionName& Handle(int which) {
    // Built on the first call and never freed. The registrations below take addresses into this
    // array while statics are being initialised, so it must exist by then and must not move. The
    // index of each action has to stay unique and below 5.
    static QVCActionName* handles = new QVCActionName[5];
    return handles[which];
}

const QVCActionRegistration g_ChangePage("CHANGEPAGE", ToAnyFunction(&Create<QVCChangePageAction>),
                                         ToAnyFunction(&CloneChangePage),
                                         ToAnyFunction(&Compare<QVCChangePageAction>), &Handle(0));
const QVCActionRegistration g_OpenPage("OPENPAGE", ToAnyFunction(&Create<QVCOpenPageAction>),
                                       ToAnyFunction(&CloneOpenPage<QVCOpenPageAction>),
                                       ToAnyFunction(&Compare<QVCOpenPageAction>), &Handle(1));
const QVCActionRegistration g_AppendPage("AppendPage", ToAnyFunction(&Create<QVCAppendPageAction>),
                                         ToAnyFunction(&CloneOpenPage<QVCAppendPageAction>),
                                         ToAnyFunction(&Compare<QVCOpenPageAction>), &Handle(2));
const QVCActionRegistration g_ClosePage("CLOSEPAGE", ToAnyFunction(&Create<QVCClosePageAction>),
                                        ToAnyFunction(&CloneClosePage),
                                        ToAnyFunction(&Compare<QVCClosePageAction>), &Handle(3));
const QVCActionRegistration g_SendMessage("sendmessage", ToAnyFunction(&Create<QVCSendMessageAction>),
                                          ToAnyFunction(&CloneSendMessage),
                                          ToAnyFunction(&Compare<QVCSendMessageAction>), &Handle(4));

QVCString TransitionNameOf(i32 id) {
    // A negative id stands for no transition and gives an empty name.
    if (id < 0) return QVCString();
    return QVCTransitionName(id).GetName();
}

// Start of the actions that queue a copy of their own: a new action of the source's type, its base fields
// and those fill() gives it, with the source's watches.
template <class T, class Fill>
i16 StartCopyOf(const T* source, Fill fill) {
    // The cast is right only while the creator registered for this type makes a T. A null answer,
    // from an unknown type or a failed allocation, ends the start with 0 and leaves the source as
    // it was.
    auto* copy = static_cast<T*>(CreateActionByType(source->GetType()));
    if (copy == nullptr) return 0;
    copy->CopyBaseFields(source);
    fill(*copy);
    return QueueActionCopy(copy, source);
}

QVCPanelObject* FindPanelIn(QVCPanelList& panels, i32 panelId) {
    for (QVCListNode* n = panels.GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPanelList::ItemOf(n)->GetDefinitionOrId() == panelId) return QVCPanelList::ItemOf(n);
    return nullptr;
}

plat::Rect ScreenRectOf(plat::WindowHandle window) {
    plat::Rect r;
    plat::GetWindowRect(window, &r);
    return r;
}

// Shared edges count as inside: 0 to 100 lies inside 0 to 100, but 0 to 101 does not.
bool Inside(const plat::Rect& inner, const plat::Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The open page to refill: among those whose template has the target's page type, the active one, else
// the first.
QVCPage* FindPageToChange(QVCProduct& product, const QVCTemplate* target) {
    // With pages 1, 2 and 3 open, 2 and 3 of the wanted type and 3 active, page 2 is remembered
    // but 3 is returned; with 1 active the answer is 2. Without a target template, or with no page
    // of its type, the answer is null.
    if (target == nullptr) return nullptr;
    QVCPage* first = nullptr;
    QVCPage* active = product.GetActivePage();
    for (QVCListNode* n = product.GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCPage* page = QVCPageList::ItemOf(n);
        const QVCTemplate* t = page->GetTemplate();
        if (t == nullptr || !NamesEqual(t->m_PageType, target->m_PageType)) continue;
        if (page == active) return page;
        if (first == nullptr) first = page;
    }
    return first;
}

} // namespace

// A null player turns navigation sounds off, as PlayNavigationSound tests the pointer before each
// use.
void SetNavigationSoundPlayer(QVCNavigationSoundPlayer player) {
    g_SoundPlayer = player;
}

QVCNavigationSoundPlayer GetNavigationSoundPlayer() {
    return g_SoundPlayer;
}

// Gives the path to play, or an empty string for no sound. The name "click" is looked for as
// NAV\click.wav under the data path and comes back as "NAV\click", without the extension. "@click"
// comes back unchanged and no file is looked for.
QVCString NavigationSoundPath(const QVCString& name, const QVCString& dataPath) {
    const char* text = name.GetBuffer();
    if (text == nullptr || *text == '\0') return QVCString();
    // The name comes from the data file: only a plain file name may become a path.
    const char* plain = text[0] == '@' ? text + 1 : text;
    if (*plain == '\0') return QVCString();
    // One separator or colon anywhere rejects the whole name, so "a\b" and "c:a" give no sound.
    // The test runs on the part after a leading "@", so names with that prefix pass through it
    // too.
    for (const char* c = plain; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') return QVCString();
    if (QVCString(plain) == QVCString("..") || QVCString(plain) == QVCString(".")) return QVCString();
    if (text[0] == '@') return name;
    const QVCString file = dataPath + "\\NAV\\" + name + ".wav";
    if (!FileExists(file.GetBuffer())) return QVCString();
    return QVCString("NAV\\") + name;
}

// ---------------------------------------------------------------------------------------------------------
// CHANGEPAGE

i16 QVCChangePageAction::Load(QVCStream* stream, QVCBaseObject* /*owner*/) {
    CheckClassHeader(*stream, "QVCChangePageAction");
    ReadU32BE(*stream, m_PageId);
    ReadI16(*stream, m_TransitionId);
    return stream->HadShortRead() ? 0 : 1;
}

// A null pageId keeps the page set before, while the transition is overwritten in either case.
i16 QVCChangePageAction::SetTarget(const u32* pageId, i32 transitionId) {
    if (pageId) m_PageId = *pageId;
    m_TransitionId = transitionId;
    return 1;
}

i16 QVCChangePageAction::Describe(QVCString* out) {
    if (out) *out = QVCString("m_PageName") + ", " + TransitionNameOf(m_TransitionId);
    return 1;
}

void QVCChangePageAction::PlayNavigationSound() {
    QVCProduct* product = GetApplication();
    if (m_TransitionId < 0 || GetTransitionValue(m_TransitionId) != kNavigationSoundValue) return;
    // No sound plays while the product is creating a page window.
    if (product == nullptr || product->IsCreatingPageWindow() || g_SoundPlayer == nullptr) return;
    const QVCString path = NavigationSoundPath(TransitionNameOf(m_TransitionId), Shell().GetDataPath());
    if (!path.IsEmpty()) g_SoundPlayer(path);
}

i16 QVCChangePageAction::Start() {
    QVCProduct* product = GetApplication();
    // A blocked type answers 1, as if it had started. It returns before BeginPageChange, so there
    // is nothing to end.
    if (product == nullptr || IsActionTypeBlocked(m_Type)) return 1;
    // Must be matched by one EndPageChange: in Execute once the change has run, or below when the
    // base class refuses to start.
    product->BeginPageChange();
    PlayNavigationSound();
    const i16 started = QVCAction::Start();
    // A change that never runs must not leave input dropped.
    if (!started) product->EndPageChange();
    return started;
}

// The caller owns the definition it gets. Null means that there was no id, no memory or no page
// that loads under the id; a half-loaded definition is deleted here.
QVCPageDefinition* QVCChangePageAction::CreateTargetDefinition(const u32* pageId) {
    auto* definition = new (std::nothrow) QVCPageDefinition;
    if (definition == nullptr || pageId == nullptr) {
        delete definition;
        return nullptr;
    }
    if (!definition->LoadById(static_cast<i32>(*pageId))) {
        delete definition;
        return nullptr;
    }
    return definition;
}

// Has the panels of every open page check their objects, not just those of the changed page. One
// failure makes the result 0, but the walk goes on so that the remaining panels are still checked.
i16 QVCChangePageAction::FinishPageChange() {
    QVCProduct* product = GetApplication();
    if (product == nullptr) return 0;
    i16 result = 1;
    for (QVCListNode* n = product->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPageDefinition* definition = QVCPageList::ItemOf(n)->GetPageDefinition())
            for (QVCListNode* p = definition->m_Panels.GetHeadNode(); p != nullptr; p = p->m_Next)
                if (!QVCPanelList::ItemOf(p)->CheckObjects()) result = 0;
    return result;
}

i16 QVCChangePageAction::Execute() {
    QVCProduct* product = GetApplication();
    if (product == nullptr) return 0;
    QVCPageChangeTimer timing;
    product->ReleaseMouseCapture();
    product->BeginBusy();
    const i16 result = ChangePage();
    product->EndBusy();
    // Runs whatever ChangePage answered, as its early exits leave both the busy state and the page
    // change to be ended here.
    product->EndPageChange();
    return result;
}

// Owns the target definition until Refill takes it over, so each earlier exit has to delete it. A
// target whose template is not found ends in the same error as one with no matching open page.
i16 QVCChangePageAction::ChangePage() {
    QVCProduct& product = *GetApplication();
    QVCProductDefinition* productDefinition = product.GetProductDefinition();
    QVCPageDefinition* target = CreateTargetDefinition(&m_PageId);
    if (target == nullptr) return 0;
    const QVCTemplate* targetTemplate =
        productDefinition ? productDefinition->FindTemplate(target->m_TemplateId) : nullptr;
    QVCPage* page = FindPageToChange(product, targetTemplate);
    if (page == nullptr || page->GetPageDefinition() == nullptr) {
        ReportMessageId(1013, "ChangePage() cannot find matching template");
        delete target;
        return 0;
    }

    QVCPageDefinition* current = page->GetPageDefinition();
    for (QVCListNode* n = current->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next)
        QVCPanelList::ItemOf(n)->CloseChildPages(nullptr, 0);
    if (page->GetPageDefinition() != current) { // closing the children cannot change the page; be sure
        delete target;
        return 0;
    }
    // The page already shows the target, so its panels stay and only the closing check runs.
    if (current->m_PageId == target->m_PageId) {
        delete target;
        return FinishPageChange();
    }
    return Refill(page, target) ? FinishPageChange() : 0;
}

// Takes over target, which becomes the page's definition, and deletes the old one even when a
// panel fails. The order matters: panels are sorted out first, then bound and prepared, then the
// window is moved, and the transition runs while the old panels still exist. False means that some
// panel could not be prepared or opened.
bool QVCChangePageAction::Refill(QVCPage* page, QVCPageDefinition* target) {
    QVCProduct& product = *GetApplication();
    QVCProductDefinition* productDefinition = product.GetProductDefinition();
    QVCPageDefinition* old = page->GetPageDefinition();
    // Size and window rectangle are recorded now, because later steps compare them with the values
    // under the new definition.
    QVCSize oldExtent;
    page->GetExtent(&oldExtent);
    const plat::Rect oldWindowRect = ScreenRectOf(page->GetWindow());

    // The page's own panels of the target come in; an old panel of the same id and rectangle is shared
    // (it makes the transition's old image), one of the same id elsewhere goes.
    QVCPanelList incoming;
    // This list only points at panels. They are without an owner until they are added to the
    // target again below, where the target's list takes them.
    incoming.SetOwnsItems(0);
    while (QVCPanelObject* panel = target->m_Panels.GetFirst()) {
        target->RemovePanel(panel);
        incoming.AddTail(panel);
    }
    QVCPanelList shared;
    // Suppose the old page has panels 1, 2 and 3, and the target brings 2 in the same place and 3
    // in another. Old panel 2 goes to the shared list, old panel 3 is deleted, and panel 1 stays
    // in the old definition to be kept or dropped below.
    for (QVCListNode* n = incoming.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCPanelObject* in = QVCPanelList::ItemOf(n);
        QVCPanelObject* was = FindPanelIn(old->m_Panels, in->GetDefinitionOrId());
        if (was == nullptr) continue;
        old->RemovePanel(was);
        if (was->GetRect() == in->GetRect()) {
            was->CloseChildPages(nullptr, 1);
            shared.AddTail(was);
        } else {
            delete was;
        }
    }

    // Panels the target does not bring itself come from its template, so they need sorting only
    // when the template differs. If the new template defines 1 and 4, the old panel 1 stays and 4
    // is made from its definition; had it not defined 1, that panel would be closed and removed.
    const bool templateChanged = old->m_TemplateId != target->m_TemplateId;
    QVCTemplate* newTemplate =
        productDefinition ? productDefinition->LookUpTemplate(target->m_TemplateId) : nullptr;
    bool failed = false;
    if (templateChanged && newTemplate != nullptr) {
        for (QVCListNode* n = old->m_Panels.GetHeadNode(); n != nullptr;) {
            // The next node is read first, because removing the panel also removes the node the
            // loop stands on.
            QVCListNode* next = n->m_Next;
            QVCPanelObject* panel = QVCPanelList::ItemOf(n);
            if (newTemplate->FindPanelDefinition(panel->GetDefinitionOrId()) == nullptr) {
                panel->CloseChildPages(nullptr, 1);
                old->m_Panels.Remove(panel);
            }
            n = next;
        }
        for (QVCListNode* n = newTemplate->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next) {
            const QVCPanelDefinition& definition = *QVCPanelDefinitionList::ItemOf(n);
            if (FindPanelIn(incoming, definition.m_PanelId) ||
                FindPanelIn(old->m_Panels, definition.m_PanelId))
                continue;
            // Used only to receive the new panel. It owns nothing, so emptying it after the
            // hand-over leaves the panel alive in the incoming list.
            QVCPanelList made;
            made.SetOwnsItems(0);
            if (product.AddPanelFromDefinition(definition, made, target)) {
                incoming.AddTail(made.GetFirst());
                made.RemoveAll();
            }
        }
    }

    // The template's panels both pages use move over unchanged; the incoming ones are bound and prepared.
    while (QVCPanelObject* panel = old->m_Panels.GetFirst()) {
        old->RemovePanel(panel);
        target->m_Panels.AddTail(panel);
        panel->SetPageDefinition(target);
    }
    page->SetDefinition(target);
    for (QVCListNode* n = incoming.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCPanelObject* panel = QVCPanelList::ItemOf(n);
        panel->SetPage(page);
        panel->SetPageDefinition(target);
        target->m_Panels.AddTail(panel);
    }
    // A second pass, so that each panel is prepared when all of them already have their page and
    // stand in the page's new definition.
    for (QVCListNode* n = incoming.GetHeadNode(); n != nullptr;) {
        QVCListNode* next = n->m_Next;
        QVCPanelObject* panel = QVCPanelList::ItemOf(n);
        if (!panel->Prepare()) {
            QVCString pageName;
            page->GetName(&pageName);
            ReportMessageId(1168, pageName, QVCErrorArg(static_cast<int>(panel->GetDefinitionOrId())));
            // Dropped from the list that owns nothing first, as the next call deletes the panel
            // and would leave a dead pointer here for the Open loop.
            incoming.Remove(panel);
            target->m_Panels.Remove(panel); // deletes it
            failed = true;
        }
        n = next;
    }
    target->SetReady();

    // After a failed Prepare the page keeps the new definition and its remaining panels, but is
    // not moved, animated or opened.
    if (!failed) {
        product.SetCurrentPage(page);
        QVCSize newExtent;
        page->GetExtent(&newExtent);
        QVCPage* first = product.GetFirstPage();
        const plat::WindowHandle window = page->GetWindow();
        // The main window keeps its place and size; the windows of other pages follow their definition.
        if ((newExtent != oldExtent || templateChanged) && window != product.GetMainWindow() &&
            plat::IsWindow(window)) {
            // A child window moves in its parent's client coordinates, any other on the screen.
            plat::Point parentOrigin{0, 0};
            // The offset stays 0,0 for a window that is not a child, so the same sums serve both
            // kinds.
            if (static_cast<u32>(plat::GetWindowLong(window, plat::GWL_STYLE)) & plat::WS_CHILD)
                plat::ClientToScreen(plat::GetParent(window), &parentOrigin);
            plat::Point at; // the window's new place on the screen
            const bool caption = page->HasCaption() != 0 && first != nullptr;
            if (caption) {
                // A page with a caption stays where it is over the first page (it may have been dragged).
                target->m_Position = page->GetOffsetTo(first);
                at = plat::Point{target->m_Position.x, target->m_Position.y};
                plat::ClientToScreen(first->GetWindow(), &at);
            } else {
                QVCRect placement;
                // Called before the position is read, because a page's GetPlacement may change it:
                // QVCBasePage sets its definition's position to 0,0 there.
                page->GetPlacement(&placement);
                const QVCPoint position = page->GetDefinitionPosition();
                // Summed in 64 bits and then clamped, so large values from a definition cannot
                // overflow. For a child at x 10, with placement left 0 and its parent's client
                // area at screen x 200, at.x is 210; MoveWindow subtracts the 200 again and gets
                // 10.
                at = plat::Point{ClampEdge(i64{position.x} + placement.left + parentOrigin.x),
                                 ClampEdge(i64{position.y} + placement.top + parentOrigin.y)};
            }
            const QVCSize size = page->GetFrameSize(newExtent);
            const plat::Rect newRect{at.x, at.y, ClampEdge(i64{at.x} + size.cx), ClampEdge(i64{at.y} + size.cy)};
            // A window without a caption that lies wholly within the first page is moved without a
            // repaint, since the step after the move and the panel updates further down do the
            // painting.
            const bool insideFirst =
                first != nullptr && !caption && Inside(newRect, ScreenRectOf(first->GetWindow()));
            plat::MoveWindow(window, at.x - parentOrigin.x, at.y - parentOrigin.y, size.cx, size.cy,
                             !insideFirst);
            // Needed only if the old rectangle sticks out of the new one; otherwise the move
            // uncovers nothing.
            if (insideFirst && !Inside(oldWindowRect, newRect)) {
                for (QVCListNode* n = product.GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next) {
                    QVCPage* open = QVCPageList::ItemOf(n);
                    const plat::WindowHandle w2 = open->GetWindow();
                    plat::Point origin{0, 0};
                    plat::ClientToScreen(w2, &origin);
                    // Screen coordinates become those of each window's client area: an old left
                    // edge at 300 is 50 in a window whose client area starts at 250. The area is
                    // painted at once without erasing, then validated so that no second paint
                    // follows.
                    plat::Rect uncovered{oldWindowRect.left - origin.x, oldWindowRect.top - origin.y,
                                         oldWindowRect.right - origin.x, oldWindowRect.bottom - origin.y};
                    plat::InvalidateRect(w2, &uncovered, false);
                    plat::UpdateWindow(w2);
                    plat::ValidateRect(w2, &uncovered);
                }
            }
            page->OnOwnerMoved();
        }

        // Floating pages pass to the page just changed. Each is added as a child once, leaves the
        // kept list and is taken from the first page and from its former owner before the new
        // owner is set, so it does not stay a child of either. A changed page that floats itself
        // takes none over.
        if (!page->IsFloating()) {
            QVCPageRefList& floating = product.GetFloatingList();
            for (QVCListNode* n = floating.GetHeadNode(); n != nullptr; n = n->m_Next) {
                QVCPage* f = QVCPageRefList::ItemOf(n);
                if (f == page) continue;
                if (!page->HasChild(f)) page->AddChild(f);
                product.GetKeptList().Remove(f);
                if (first != nullptr && first != page) first->RemoveChild(f);
                if (QVCPage* owner = f->GetOwnerPage(); owner != nullptr && owner != page)
                    owner->RemoveChild(f);
                f->SetOwnerPage(page);
                f->OnOwnerChanged();
            }
        }

        // Must come before the shared panels are deleted below, since their old images are painted
        // from them.
        RunPageTransition(page, target, m_TransitionId, shared);

        const i32 caption = page->GetCaptionHeight();
        for (QVCListNode* n = target->m_Panels.GetHeadNode(); n != nullptr; n = n->m_Next) {
            const QVCRect r = QVCPanelList::ItemOf(n)->GetRect();
            // Panel rectangles do not count the caption, while the window's client area does: with
            // a caption 20 high, a panel from 0 to 50 is invalidated from 20 to 70.
            const plat::Rect area{r.left, r.top + caption, r.right, r.bottom + caption};
            plat::InvalidateRect(page->GetWindow(), &area, false);
        }
        plat::UpdateWindow(page->GetWindow());

        // Opened only after the new picture is on the screen. A panel that fails to open makes the
        // result false but does not stop the others.
        for (QVCListNode* n = incoming.GetHeadNode(); n != nullptr; n = n->m_Next)
            if (!QVCPanelList::ItemOf(n)->Open()) failed = true;
    }

    // The incoming panels belong to the new definition now; the shared old ones and the old definition go.
    incoming.RemoveAll();
    shared.RemoveAll();
    delete old;
    return !failed;
}

// Animates only the panels in shared, which have both an old and a new image. A negative id or an
// unknown transition name leaves the screen as it is. The caller keeps ownership of the page, the
// definition and the list.
void RunPageTransition(QVCPage* page, QVCPageDefinition* target, i32 transitionId, QVCPanelList& shared) {
    if (page == nullptr || target == nullptr || transitionId < 0) return;
    Transition* transition = TransitionList::Instance().Find(TransitionNameOf(transitionId));
    if (transition == nullptr) return;
    QVCDrawingServices& drawing = Drawing();
    const QVCProduct* product = GetApplication();
    const QVCProductDefinition* definition = product ? product->GetProductDefinition() : nullptr;
    const QVCColour background = definition ? definition->m_Colour : QVCColour();
    for (QVCListNode* n = shared.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCPanelObject* was = QVCPanelList::ItemOf(n);
        QVCPanelObject* now = FindPanelIn(target->m_Panels, was->GetDefinitionOrId());
        if (now == nullptr) continue;
        const QVCRect rect = now->GetRect();
        // The images are of the part of the panel that shows.
        const QVCRect area = ShownPart(page, rect);
        if (area.IsEmpty()) continue;
        // Either image may be missing, so the transition runs only with both, and each is deleted
        // separately at the end.
        QVCSlate* withNew = drawing.CreateOffscreen(area, 1);
        QVCSlate* withOld = drawing.CreateOffscreen(area, 1);
        if (withNew != nullptr && withOld != nullptr) {
            drawing.FillSolid(withNew, area, background);
            page->DrawPanels(withNew, area, nullptr);
            // The old panel stands in for the new one while its image is painted.
            QVCListNode* node = target->m_Panels.FindNode(now);
            node->m_Item = was;
            was->SetPage(page);
            drawing.FillSolid(withOld, area, background);
            page->DrawPanels(withOld, area, nullptr);
            node->m_Item = now;
            if (QVCSlate* slate = now->CreateSlate()) {
                // The slate has its origin at the panel's corner, the images at the page's. For a
                // panel at x 100 whose shown part starts at 120, the area moves to x 20, and the
                // origins of both images shift by the same 100.
                QVCRect panelArea = area;
                panelArea.Offset(-rect.left, -rect.top);
                drawing.MoveOrigin(withNew, -rect.left, -rect.top);
                drawing.MoveOrigin(withOld, -rect.left, -rect.top);
                // Such a transition wants its two pictures in the opposite order, the old one
                // first.
                if (transition->SwapsPictures())
                    transition->Run(slate, withOld, withNew, &panelArea, 0);
                else
                    transition->Run(slate, withNew, withOld, &panelArea, 0);
                now->ReleaseSlate(slate);
            }
        }
        if (withNew) drawing.DeleteOffscreen(withNew);
        if (withOld) drawing.DeleteOffscreen(withOld);
    }
}

// ---------------------------------------------------------------------------------------------------------
// OPENPAGE and AppendPage

QVCOpenPageAction::~QVCOpenPageAction() {
    delete m_Pending;
}

i16 QVCOpenPageAction::Load(QVCStream* stream, QVCBaseObject* /*owner*/) {
    CheckClassHeader(*stream, "QVCOpenPageAction");
    ReadU32BE(*stream, m_PageId);
    ReadI16(*stream, m_Transition1);
    ReadI16(*stream, m_Transition2);
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCOpenPageAction::SetTarget(const u32* pageId, i32 transition1, QVCAction* pending) {
    return SetTarget2(pageId, transition1, 0, pending);
}

// Takes ownership of pending and deletes the action held before, unless it is the same one.
// Passing null drops the held action; a null pageId keeps the page.
i16 QVCOpenPageAction::SetTarget2(const u32* pageId, i32 transition1, i32 transition2, QVCAction* pending) {
    if (pageId) m_PageId = *pageId;
    m_Transition1 = transition1;
    m_Transition2 = transition2;
    if (pending != m_Pending) {
        delete m_Pending;
        m_Pending = pending;
    }
    return 1;
}

void QVCOpenPageAction::TakeFields(QVCOpenPageAction& source) {
    QVCAction* pending = source.m_Pending;
    // Cleared before the hand-over, so that only one of the two destructors deletes the pending
    // action.
    source.m_Pending = nullptr;
    SetTarget2(&source.m_PageId, source.m_Transition1, source.m_Transition2, pending);
}

i16 QVCOpenPageAction::Describe(QVCString* out) {
    if (out)
        *out = QVCString("m_PageName") + ", " + TransitionNameOf(m_Transition1) +
               TransitionNameOf(m_Transition2);
    return 1;
}

i16 QVCOpenPageAction::Start() {
    // The copy takes the pending action along, so this action has none left if it is started
    // again.
    return StartCopyOf(this, [this](QVCOpenPageAction& copy) { copy.TakeFields(*this); });
}

i16 QVCOpenPageAction::Activate() {
    QVCProduct* product = GetApplication();
    if (product == nullptr) return 0;
    QVCPageChangeTimer timing;
    product->BeginBusy(); // ended when the page's panels open, or by the opening that fails
    QVCAction* pending = m_Pending;
    // The pending action goes to OpenPageById with the call below, so it is let go here and the
    // destructor will not delete it.
    m_Pending = nullptr;
    if (product->OpenPageById(static_cast<i32>(m_PageId), m_Transition1, m_Transition2, 1, pending)) return 1;
    return static_cast<i16>(
        ReportError("Error in QVCOpenPageAction::Activate ()", 0x170, kSource, __LINE__, __DATE__, __TIME__));
}

i16 QVCAppendPageAction::Execute() {
    QVCProduct* product = GetApplication();
    if (product == nullptr) return 0;
    QVCPageChangeTimer timing;
    QVCPage* under = nullptr;
    // Walks back from the last page to one that does not survive its owner. With pages 1, 2 and 3
    // open and only 3 surviving its owner, the new page opens over 2. If there is no such page,
    // the action fails and nothing is opened.
    for (QVCListNode* n = product->GetPageList().GetTailNode(); n != nullptr && under == nullptr;
         n = n->m_Prev)
        if (!QVCPageList::ItemOf(n)->SurvivesOwner()) under = QVCPageList::ItemOf(n);
    if (under == nullptr) return 0;
    product->SetCurrentPage(under);
    product->SetActivePage(under);
    return Activate();
}

// ---------------------------------------------------------------------------------------------------------
// CLOSEPAGE

i16 QVCClosePageAction::Load(QVCStream* stream, QVCBaseObject* /*owner*/) {
    CheckClassHeader(*stream, "QVCClosePageAction");
    ReadU32BE(*stream, m_PageId);
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCClosePageAction::SetTarget(const u32* pageId) {
    if (pageId) m_PageId = *pageId;
    return 1;
}

i16 QVCClosePageAction::SetTarget2(const u32* pageId, u32 second) {
    SetTarget(pageId);
    m_Second = second;
    return 1;
}

i16 QVCClosePageAction::Describe(QVCString* out) {
    if (out) *out = "m_PageName";
    return 1;
}

i16 QVCClosePageAction::Start() {
    return StartCopyOf(this, [this](QVCClosePageAction& copy) { copy.SetTarget(&m_PageId); });
}

i16 QVCClosePageAction::Execute() {
    QVCProduct* product = GetApplication();
    if (product == nullptr) return 0;
    QVCPageChangeTimer timing;
    QVCPage* page = product->FindOpenPage(static_cast<i32>(m_PageId));
    if (page == nullptr) return 0;
    // The first page is never closed by this action; asking for it still answers 1. A page that is
    // not open answers 0.
    if (page != product->GetFirstPage()) {
        // The flag and the place in the kept list are cleared before the page leaves the list of
        // open pages, so that neither keeps it.
        page->SetSurvivesOwner(0);
        product->GetKeptList().Remove(page);
        // The owner is used only if it is still among the open pages, as it may have gone before
        // its child.
        if (QVCPage* owner = page->GetOwnerPage(); owner != nullptr && product->IsPageOpen(owner))
            owner->RemoveChild(page);
        product->GetPageList().Remove(page);
        // With the page gone from the list, the last one left becomes the current page.
        product->SetCurrentPage(product->GetPageList().GetLast());
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// sendmessage

i16 QVCSendMessageAction::Load(QVCStream* stream, QVCBaseObject* owner) {
    CheckClassHeader(*stream, "QVCSendMessageAction");
    ReadI16(*stream, m_ObjectId);
    ReadI16(*stream, m_Message);
    m_Target = owner;
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCSendMessageAction::SetTarget(const i32* objectId, const i32* message, QVCObject* owner) {
    if (objectId) m_ObjectId = *objectId;
    if (message) m_Message = *message;
    // Set even when null, unlike the two ids, so a caller that wants to keep the target has to
    // pass it again.
    m_Target = owner;
    return 1;
}

i16 QVCSendMessageAction::Describe(QVCString* out) {
    if (out) *out = "m_Objectname";
    return 1;
}

i16 QVCSendMessageAction::Start() {
    return StartCopyOf(this, [this](QVCSendMessageAction& copy) {
        // The copy starts without target or owner. While its target is null, Execute passes over
        // the sender's panel and searches the open pages.
        copy.SetTarget(&m_ObjectId, &m_Message, nullptr);
        copy.SetOwner(nullptr);
    });
}

i16 QVCSendMessageAction::Execute() {
    const u32 id = static_cast<u32>(m_ObjectId);
    if (auto* owner = dynamic_cast<QVCBaseObject*>(m_Target)) {
        // The target may be an object within a panel or the panel itself: its owner is tried if it
        // has one, else the target. If that is no panel, or holds no object with the id, the
        // search goes on through the open pages.
        QVCBaseObject* holder = owner->GetOwner();
        if (auto* panel = dynamic_cast<QVCPanelObject*>(holder ? holder : owner))
            if (QVCDisplayObject* object = panel->FindObjectById(&id))
                return object->ReceiveMessage(m_Message);
    }
    QVCProduct* product = GetApplication();
    if (product == nullptr) return 1;
    // The first match in page and panel order gets the message and its answer becomes the result;
    // later objects with the same id are not asked.
    for (QVCListNode* n = product->GetPageList().GetHeadNode(); n != nullptr; n = n->m_Next)
        if (QVCPageDefinition* definition = QVCPageList::ItemOf(n)->GetPageDefinition())
            for (QVCListNode* p = definition->m_Panels.GetHeadNode(); p != nullptr; p = p->m_Next)
                if (QVCDisplayObject* object = QVCPanelList::ItemOf(p)->FindObjectById(&id))
                    return object->ReceiveMessage(m_Message);
    // A message that finds no object counts as done, not as a failure.
    return 1;
}

// Empty because the static registration objects above do the work. A call to it still makes the
// linker bring this object file in from a static library, and those objects with it.
void RegisterPageNavigationActions() {}
