/*
 * Ties separate objects of a panel together so that they act as one list control. Load reads only
 * their ids; Prepare looks these up in the panel and makes the group the partner of each part it
 * finds. From then on the parts report to OnPartnerNotify, which passes a change on to the others,
 * and OnKey turns keys into selections in the collage. The collage holds the selection and the
 * scroll position, and the other parts are brought into line with it. Any part may be absent or go
 * at any time, so each use fetches it anew and tests for null.
 */
#include "components/group_collage.h"

#include "components/collage.h"
#include "components/collage_button.h"
#include "components/edit_box.h"
#include "engine/page.h"
#include "engine/panel_object.h"
#include "foundation/stream.h"
#include "platform/window/codes.h"
#include "shell/key_message.h"

#include <algorithm>
#include <new>

namespace {

// Reads an id behind a presence flag; 0 when the flag is clear.
i32 ReadFlaggedId(QVCStream& s) {
    // A clear flag means that no id follows. Reading one regardless would take the bytes of the
    // next field and shift the rest of the record.
    u16 present = 0;
    ReadU16BE(s, present);
    i32 id = 0;
    if (present) ReadI16(s, id);
    return id;
}

} // namespace

QVCDisplayObject* CreateGroupCollage() { return new (std::nothrow) QVCGroupCollage; }

QVCGroupCollage::~QVCGroupCollage() {
    // Parts that another group has claimed since keep that group.
    if (QVCCollage* collage = GetCollage(); collage != nullptr && collage->GetPartner() == this)
        collage->SetPartner(nullptr);
    if (QVCEditBox* edit = GetEditBox(); edit != nullptr && edit->GetPartner() == this) edit->SetPartner(nullptr);
    // The scroll bar and the extra part offer no way to ask for their partner, so their link is
    // cleared without a test.
    if (QVCGroupScrollBar* bar = GetScrollBar()) bar->SetScrollPartner(nullptr);
    if (QVCGroupExtraPart* extra = GetExtraPart()) extra->SetGroupPartner(nullptr);
    UnlinkButtons();
}

// The static casts here and in GetEditBox and GetButtons rest on Prepare, which stores a part only
// after a dynamic_cast to that type.
QVCCollage* QVCGroupCollage::GetCollage() const { return static_cast<QVCCollage*>(m_Collage.Get()); }
QVCEditBox* QVCGroupCollage::GetEditBox() const { return static_cast<QVCEditBox*>(m_EditBox.Get()); }
QVCGroupScrollBar* QVCGroupCollage::GetScrollBar() const {
    // QVCGroupScrollBar is an interface beside QVCDisplayObject, not derived from it, so only a
    // dynamic_cast can cross over; the extra part is reached likewise.
    return dynamic_cast<QVCGroupScrollBar*>(m_ScrollBar.Get());
}
QVCGroupExtraPart* QVCGroupCollage::GetExtraPart() const { return dynamic_cast<QVCGroupExtraPart*>(m_Extra.Get()); }

std::vector<QVCCollageButton*> QVCGroupCollage::GetButtons() const {
    std::vector<QVCCollageButton*> buttons;
    for (const QVCDisplayRef& button : m_Buttons) buttons.push_back(static_cast<QVCCollageButton*>(button.Get()));
    return buttons;
}

i16 QVCGroupCollage::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (QVCDisplayObject::Load(stream, owner, className) != 1) return 0;
    QVCStream& s = *stream;
    m_CollageId = ReadFlaggedId(s);
    m_EditBoxId = ReadFlaggedId(s);
    m_ScrollBarId = ReadFlaggedId(s);
    i32 count = 0;
    ReadI16(s, count);
    // The count comes from the stream, so the loop also ends at a short read instead of adding ids
    // that were never there.
    for (i32 i = 0; i < count && !s.HadShortRead(); ++i) {
        i32 id = 0;
        ReadI16(s, id);
        m_ButtonIds.push_back(id);
    }
    m_ExtraId = ReadFlaggedId(s);
    return s.HadShortRead() ? 0 : 1;
}

i16 QVCGroupCollage::Prepare() {
    QVCPanelObject* panel = GetPanel();
    if (panel == nullptr) return 1;
    auto find = [panel](i32 id) -> QVCDisplayObject* {
        if (id == 0) return nullptr;
        const u32 number = static_cast<u32>(id);
        return panel->FindObjectByWindow(&number);
    };
    // Each part is kept only when it is of its kind.
    m_Collage = dynamic_cast<QVCCollage*>(find(m_CollageId));
    m_EditBox = dynamic_cast<QVCEditBox*>(find(m_EditBoxId));
    QVCDisplayObject* bar = find(m_ScrollBarId);
    m_ScrollBar = dynamic_cast<QVCGroupScrollBar*>(bar) ? bar : nullptr;
    // Lets go of the buttons of an earlier Prepare; without this a second call would append them
    // to the list again.
    UnlinkButtons();
    for (i32 id : m_ButtonIds) m_Buttons.emplace_back(dynamic_cast<QVCCollageButton*>(find(id)));
    QVCDisplayObject* extra = find(m_ExtraId);
    m_Extra = dynamic_cast<QVCGroupExtraPart*>(extra) ? extra : nullptr;

    QVCCollage* collage = GetCollage();
    if (collage != nullptr) collage->SetPartner(this);
    if (QVCEditBox* edit = GetEditBox()) edit->SetPartner(this);
    if (QVCGroupScrollBar* scrollBar = GetScrollBar()) {
        scrollBar->SetScrollPartner(this);
        // The last scroll position is the extent less one page, and the step is nine tenths of a
        // page but at least 1. An extent of 500 with a page of 200 gives the range 0 to 300 and a
        // step of 180.
        const i32 page = collage ? collage->GetPageSize() : 0;
        const i32 extent = collage && collage->GetArrangement() ? collage->GetArrangement()->GetExtent() : 0;
        const i32 step = std::max(static_cast<i32>(page * 0.9), 1);
        scrollBar->SetRangeAndPage(0, extent - page, step);
    }
    for (QVCCollageButton* button : GetButtons())
        if (button != nullptr) button->SetPartner(this);
    if (QVCGroupExtraPart* part = GetExtraPart()) part->SetGroupPartner(this);
    return 1;
}

void QVCGroupCollage::UnlinkButtons() {
    // A button that has another partner by now keeps it; the list is emptied either way, while the
    // ids stay for the next Prepare.
    for (QVCCollageButton* button : GetButtons())
        if (button != nullptr && button->GetPartner() == this) button->SetPartner(nullptr);
    m_Buttons.clear();
}

void QVCGroupCollage::UpdateButtons() {
    for (QVCCollageButton* button : GetButtons())
        if (button != nullptr) button->UpdateFromGroup();
}

void QVCGroupCollage::ScrollBarToCollage() {
    QVCGroupScrollBar* bar = GetScrollBar();
    QVCCollage* collage = GetCollage();
    if (bar != nullptr && collage != nullptr) bar->ScrollToPosition(collage->GetScrollPosition());
}

// Only the collage and the edit box are passed the change; the scroll bar, the buttons and the
// extra part are not called.
void QVCGroupCollage::Disable(u16 redraw) {
    SetState(kStateDisabled);
    if (QVCCollage* collage = GetCollage()) collage->Disable(redraw);
    if (QVCEditBox* edit = GetEditBox()) edit->Disable(redraw);
    if (redraw) RepaintInPanel(m_Rect);
}

void QVCGroupCollage::Enable(u16 redraw) {
    ClearState(kStateDisabled);
    if (QVCCollage* collage = GetCollage()) collage->Enable(redraw);
    if (QVCEditBox* edit = GetEditBox()) edit->Enable(redraw);
    if (redraw) RepaintInPanel(m_Rect);
}

QVCDisplayObject* QVCGroupCollage::OnSetFocus() {
    QVCPage* page = GetPanel() ? GetPanel()->GetPage() : nullptr;
    if (page == nullptr) return nullptr;
    QVCDisplayObject* previous = page->GetFocusObject();
    if (previous == this) return previous;
    page->SetFocusObject(this);
    RepaintInPanel(m_Rect);
    return previous;
}

QVCDisplayObject* QVCGroupCollage::OnKillFocus() {
    QVCPage* page = GetPanel() ? GetPanel()->GetPage() : nullptr;
    if (page == nullptr) return nullptr;
    QVCDisplayObject* previous = page->GetFocusObject();
    if (previous != this) return previous;
    page->ClearFocus();
    RepaintInPanel(m_Rect);
    return previous;
}

// Takes the reports of the parts, told apart by code. The parts are fetched once at the top and
// may be null, so each case tests the ones it uses. The codes for a destroyed part drop the
// reference to it.
i16 QVCGroupCollage::OnPartnerNotify(u32 code, u32, u32 value, u32) {
    QVCCollage* collage = GetCollage();
    QVCEditBox* edit = GetEditBox();
    QVCGroupScrollBar* bar = GetScrollBar();
    QVCGroupExtraPart* extra = GetExtraPart();
    switch (code) {
    case kPartnerTextChanged:
        if (edit != nullptr) {
            if (value == 0) edit->UpdateCaret();
            RepaintInPanel(edit->GetRect());
        }
        if (collage != nullptr && collage->GetDataManager() != nullptr) {
            const QVCString text(edit ? edit->GetBuffer().GetText() : "");
            const i32 index = collage->GetDataManager()->FindByKey(text);
            // The typing reason breaks a circle: the selection case below leaves the edit box
            // alone for it. With another reason the key of the item found would replace what the
            // user is typing.
            collage->SelectWithReason(index, kSelectByTyping, &QVCCollage::ScrollSelectionIntoView);
            ScrollBarToCollage();
            UpdateButtons();
        }
        break;
    case kPartnerEditDestroyed:
        m_EditBox = nullptr;
        break;
    case kPartnerSelection:
        if (static_cast<i32>(value) != kSelectByTyping && edit != nullptr && collage != nullptr) {
            // The key stays empty when nothing is selected, which clears the edit box. The
            // selection is set last because its end is the length of the new text; with all of it
            // selected, the next character typed replaces it.
            QVCString key;
            if (QVCDataManager* manager = collage->GetDataManager(); manager && collage->GetSelection() != -1) {
                QVCItemRef item(manager, collage->GetSelection(), collage);
                key = manager->GetItemKey(item);
            }
            edit->SetText(key.GetBuffer(), 1);
            edit->OnSetFocus();
            edit->SetSelection(0, edit->GetBuffer().GetLength(), 1);
        }
        UpdateButtons();
        break;
    case kPartnerScrolled:
        ScrollBarToCollage();
        break;
    case kPartnerRefreshed:
        if (bar != nullptr && collage != nullptr && collage->GetArrangement() != nullptr) {
            // The content or the page may have changed size, so the range is worked out anew. With
            // an extent of 500 and a page of 200 it is 300, and a collage standing at 350 is moved
            // back to 300. With an extent of 150 it is -50: the bar is disabled and the collage
            // goes to 0.
            const i32 range = collage->GetArrangement()->GetExtent() - collage->GetPageSize();
            if (range > 0)
                bar->EnableBar();
            else
                bar->DisableBar();
            bar->SetRange(0, range);
            const i32 last = std::max(range, 0);
            if (collage->GetScrollPosition() > last) collage->ScrollTo(last, &QVCCollage::Nothing);
            ScrollBarToCollage();
            bar->SetPageSize(collage->GetPageSize());
        }
        break;
    case kPartnerCollageDestroyed:
        m_Collage = nullptr;
        break;
    case kPartnerScrollBarMoved: {
        // The bar is asked for its position; the value sent along counts only when no bar is
        // bound.
        const i32 position = bar ? bar->GetPosition() : static_cast<i32>(value);
        if (collage != nullptr) collage->ScrollTo(position, &QVCCollage::Redraw);
        if (extra != nullptr) extra->TakePartPosition(position);
        if (edit != nullptr) edit->OnSetFocus();
        break;
    }
    case kPartnerScrollBarDestroyed:
        m_ScrollBar = nullptr;
        break;
    case kPartnerButtonDestroyed:
        // The report of one button drops the whole list and the ids too, so a later Prepare has no
        // buttons to bind unless Load fills the ids again.
        UnlinkButtons();
        m_ButtonIds.clear();
        break;
    case kPartnerUpdateRequest:
        if (collage != nullptr && !m_Buttons.empty()) UpdateButtons();
        break;
    case kPartnerExtraMoved:
        if (extra != nullptr) {
            // The extra part leads here, so the collage and the bar follow it and nothing is sent
            // back to it.
            const i32 position = extra->GetPartPosition();
            if (collage != nullptr) collage->ScrollTo(position, &QVCCollage::Redraw);
            if (bar != nullptr) bar->ScrollToPosition(position);
        }
        break;
    case kPartnerExtraDestroyed:
        m_Extra = nullptr;
        break;
    default:
        break;
    }
    return 1;
}

// Answers 1 for a key the group deals with, even when there is nothing to move to, and 0 for
// others or when there is no collage or arrangement.
i16 QVCGroupCollage::OnKey(const QVCKeyMessage* key) {
    QVCCollage* collage = GetCollage();
    if (key == nullptr || collage == nullptr) return 0;
    QVCArrangementManager* a = collage->GetArrangement();
    if (a == nullptr) return 0;
    const i32 s = collage->GetSelection();
    // An index of -1 means there is no item to go to, and the selection then stays where it is.
    auto select = [collage](i32 index, i32 reason) {
        if (index != -1) collage->SelectWithReason(index, reason, &QVCCollage::ScrollSelectionIntoView);
    };
    if (key->m_Message == plat::WM_CHAR) {
        // Enter acts as a double click on the selected item, but only in a group with buttons;
        // otherwise it is taken without effect.
        if (key->m_KeyCode != 13) return 0;
        QVCDataManager* manager = collage->GetDataManager();
        if (!m_Buttons.empty() && s != -1 && manager != nullptr) {
            QVCItemRef item(manager, s, collage);
            manager->m_DoubleClick(item, 0);
        }
        return 1;
    }
    if (key->m_Message != plat::WM_KEYDOWN) return 0;
    const i32 page = collage->GetPageSize();
    switch (key->m_KeyCode) {
    case plat::VK_UP:
        if (s != -1) select(a->Previous(s), kSelectByArrow);
        return 1;
    case plat::VK_DOWN:
        if (s != -1) select(a->Next(s), kSelectByArrow);
        return 1;
    case plat::VK_PRIOR:
        if (s != -1) {
            const i32 end = a->ItemEnd(s);
            // Looks one page above the end of the selected item, not below 0: an end of 500 with a
            // page of 200 asks for position 300, an end of 150 for 0. When the item found does not
            // end before the selected one, as can happen with an item taller than the page, the
            // previous item is taken so that the key still moves.
            i32 i = a->ItemAtPosition(static_cast<i32>(std::max<i64>(0, i64{end} - page)));
            if (i == -1 || a->ItemEnd(i) >= end) i = a->Previous(s);
            select(i, kSelectByPage);
        }
        return 1;
    case plat::VK_NEXT:
        if (s != -1) {
            const i32 end = a->ItemEnd(s);
            // The mirror of page up: a start of 300 with a page of 200 asks for 500, or for 450
            // when the extent ends there. The sum is made in 64 bits so that it cannot overflow
            // before it is capped.
            i32 i = a->ItemEndingAtPosition(
                static_cast<i32>(std::min<i64>(a->GetExtent(), i64{a->ItemStart(s)} + page)));
            if (i == -1 || a->ItemEnd(i) <= end) i = a->Next(s);
            select(i, kSelectByPage);
        }
        return 1;
    case plat::VK_HOME:
        // Here -1 stands for no item: Next from it gives the first item, and Previous from it, as
        // used for End, the last.
        select(a->Next(-1), kSelectByHomeEnd);
        return 1;
    case plat::VK_END:
        select(a->Previous(-1), kSelectByHomeEnd);
        return 1;
    default:
        return 0;
    }
}
