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
    u16 present = 0;
    ReadU16BE(s, present);
    i32 id = 0;
    if (present) ReadI16(s, id);
    return id;
}

} // namespace

QVCDisplayObject* CreateGroupCollage() { return new (std::nothrow) QVCGroupCollage; }

QVCGroupCollage::~QVCGroupCollage() {
    if (m_Collage != nullptr) m_Collage->SetPartner(nullptr);
    if (m_EditBox != nullptr) m_EditBox->SetPartner(nullptr);
    if (m_ScrollBar != nullptr) m_ScrollBar->SetScrollPartner(nullptr);
    if (m_Extra != nullptr) m_Extra->SetGroupPartner(nullptr);
    UnlinkButtons();
}

i16 QVCGroupCollage::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (QVCDisplayObject::Load(stream, owner, className) != 1) return 0;
    QVCStream& s = *stream;
    m_CollageId = ReadFlaggedId(s);
    m_EditBoxId = ReadFlaggedId(s);
    m_ScrollBarId = ReadFlaggedId(s);
    i32 count = 0;
    ReadI16(s, count);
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
    m_Collage = dynamic_cast<QVCCollage*>(find(m_CollageId));
    m_EditBox = dynamic_cast<QVCEditBox*>(find(m_EditBoxId));
    QVCDisplayObject* bar = find(m_ScrollBarId);
    m_ScrollBar = dynamic_cast<QVCGroupScrollBar*>(bar);
    UnlinkButtons();
    for (i32 id : m_ButtonIds) m_Buttons.push_back(dynamic_cast<QVCCollageButton*>(find(id)));
    m_Extra = dynamic_cast<QVCGroupExtraPart*>(find(m_ExtraId));

    if (m_Collage != nullptr) m_Collage->SetPartner(this);
    if (m_EditBox != nullptr) m_EditBox->SetPartner(this);
    if (m_ScrollBar != nullptr) {
        m_ScrollBar->SetScrollPartner(this);
        const i32 page = m_Collage ? m_Collage->GetPageSize() : 0;
        const i32 extent = m_Collage && m_Collage->GetArrangement() ? m_Collage->GetArrangement()->GetExtent() : 0;
        const i32 step = std::max(static_cast<i32>(page * 0.9), 1);
        m_ScrollBar->SetRangeAndPage(0, extent - page, step);
    }
    for (QVCCollageButton* button : m_Buttons)
        if (button != nullptr) button->SetPartner(this);
    if (m_Extra != nullptr) m_Extra->SetGroupPartner(this);
    return 1;
}

void QVCGroupCollage::UnlinkButtons() {
    for (QVCCollageButton* button : m_Buttons)
        if (button != nullptr) button->SetPartner(nullptr);
    m_Buttons.clear();
}

void QVCGroupCollage::UpdateButtons() {
    for (QVCCollageButton* button : m_Buttons)
        if (button != nullptr) button->UpdateFromGroup();
}

void QVCGroupCollage::ScrollBarToCollage() {
    if (m_ScrollBar != nullptr && m_Collage != nullptr) m_ScrollBar->ScrollToPosition(m_Collage->GetScrollPosition());
}

void QVCGroupCollage::Disable(u16 redraw) {
    SetState(kStateDisabled);
    if (m_Collage != nullptr) m_Collage->Disable(redraw);
    if (m_EditBox != nullptr) m_EditBox->Disable(redraw);
    if (redraw) RepaintInPanel(m_Rect);
}

void QVCGroupCollage::Enable(u16 redraw) {
    ClearState(kStateDisabled);
    if (m_Collage != nullptr) m_Collage->Enable(redraw);
    if (m_EditBox != nullptr) m_EditBox->Enable(redraw);
    if (redraw) RepaintInPanel(m_Rect);
}

i16 QVCGroupCollage::OnSetFocus() {
    QVCPage* page = GetPanel() ? GetPanel()->GetPage() : nullptr;
    if (page == nullptr || page->GetFocusObject() == this) return 0;
    page->SetFocusObject(this);
    RepaintInPanel(m_Rect);
    return 1;
}

i16 QVCGroupCollage::OnKillFocus() {
    QVCPage* page = GetPanel() ? GetPanel()->GetPage() : nullptr;
    if (page == nullptr || page->GetFocusObject() != this) return 0;
    page->ClearFocus();
    RepaintInPanel(m_Rect);
    return 0;
}

i16 QVCGroupCollage::OnPartnerNotify(u32 code, u32, u32 value, u32) {
    switch (code) {
    case kPartnerTextChanged:
        if (m_EditBox != nullptr) {
            if (value == 0) m_EditBox->UpdateCaret();
            RepaintInPanel(m_EditBox->GetRect());
        }
        if (m_Collage != nullptr && m_Collage->GetDataManager() != nullptr) {
            const QVCString text(m_EditBox ? m_EditBox->GetBuffer().GetText() : "");
            const i32 index = m_Collage->GetDataManager()->FindByKey(text);
            m_Collage->SelectWithReason(index, kSelectByTyping, &QVCCollage::ScrollSelectionIntoView);
            ScrollBarToCollage();
            UpdateButtons();
        }
        break;
    case kPartnerEditDestroyed:
        m_EditBox = nullptr;
        break;
    case kPartnerSelection:
        if (static_cast<i32>(value) != kSelectByTyping && m_EditBox != nullptr && m_Collage != nullptr) {
            QVCString key;
            if (QVCDataManager* manager = m_Collage->GetDataManager(); manager && m_Collage->GetSelection() != -1) {
                QVCItemRef item(manager, m_Collage->GetSelection(), m_Collage);
                key = manager->GetItemKey(item);
            }
            m_EditBox->SetText(key.GetBuffer(), 1);
            m_EditBox->OnSetFocus();
            m_EditBox->SetSelection(0, m_EditBox->GetBuffer().GetLength(), 1);
        }
        UpdateButtons();
        break;
    case kPartnerScrolled:
        ScrollBarToCollage();
        break;
    case kPartnerRefreshed:
        if (m_ScrollBar != nullptr && m_Collage != nullptr && m_Collage->GetArrangement() != nullptr) {
            const i32 range = m_Collage->GetArrangement()->GetExtent() - m_Collage->GetPageSize();
            if (range > 0)
                m_ScrollBar->EnableBar();
            else
                m_ScrollBar->DisableBar();
            m_ScrollBar->SetRange(0, range);
            const i32 last = std::max(range, 0);
            if (m_Collage->GetScrollPosition() > last) m_Collage->ScrollTo(last, &QVCCollage::Nothing);
            ScrollBarToCollage();
            m_ScrollBar->SetPageSize(m_Collage->GetPageSize());
        }
        break;
    case kPartnerCollageDestroyed:
        m_Collage = nullptr;
        break;
    case kPartnerScrollBarMoved: {
        const i32 position = m_ScrollBar ? m_ScrollBar->GetPosition() : static_cast<i32>(value);
        if (m_Collage != nullptr) m_Collage->ScrollTo(position, &QVCCollage::Redraw);
        if (m_Extra != nullptr) m_Extra->TakePartPosition(position);
        if (m_EditBox != nullptr) m_EditBox->OnSetFocus();
        break;
    }
    case kPartnerScrollBarDestroyed:
        m_ScrollBar = nullptr;
        break;
    case kPartnerButtonDestroyed:
        UnlinkButtons();
        m_ButtonIds.clear();
        break;
    case kPartnerUpdateRequest:
        if (m_Collage != nullptr && !m_Buttons.empty()) UpdateButtons();
        break;
    case kPartnerExtraMoved:
        if (m_Extra != nullptr) {
            const i32 position = m_Extra->GetPartPosition();
            if (m_Collage != nullptr) m_Collage->ScrollTo(position, &QVCCollage::Redraw);
            if (m_ScrollBar != nullptr) m_ScrollBar->ScrollToPosition(position);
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

i16 QVCGroupCollage::OnKey(const QVCKeyMessage* key) {
    if (key == nullptr || m_Collage == nullptr) return 0;
    QVCArrangementManager* a = m_Collage->GetArrangement();
    if (a == nullptr) return 0;
    const i32 s = m_Collage->GetSelection();
    auto select = [this](i32 index, i32 reason) {
        if (index != -1) m_Collage->SelectWithReason(index, reason, &QVCCollage::ScrollSelectionIntoView);
    };
    if (key->m_Message == plat::WM_CHAR) {
        if (key->m_KeyCode != 13) return 0;
        QVCDataManager* manager = m_Collage->GetDataManager();
        if (!m_Buttons.empty() && s != -1 && manager != nullptr) {
            QVCItemRef item(manager, s, m_Collage);
            manager->m_DoubleClick(item, 0);
        }
        return 1;
    }
    if (key->m_Message != plat::WM_KEYDOWN) return 0;
    const i32 page = m_Collage->GetPageSize();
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
            i32 i = a->ItemAtPosition(static_cast<i32>(std::max<i64>(0, i64{end} - page)));
            if (i == -1 || a->ItemEnd(i) >= end) i = a->Previous(s);
            select(i, kSelectByPage);
        }
        return 1;
    case plat::VK_NEXT:
        if (s != -1) {
            const i32 end = a->ItemEnd(s);
            i32 i = a->ItemEndingAtPosition(
                static_cast<i32>(std::min<i64>(a->GetExtent(), i64{a->ItemStart(s)} + page)));
            if (i == -1 || a->ItemEnd(i) <= end) i = a->Next(s);
            select(i, kSelectByPage);
        }
        return 1;
    case plat::VK_HOME:
        select(a->Next(-1), kSelectByHomeEnd);
        return 1;
    case plat::VK_END:
        select(a->Previous(-1), kSelectByHomeEnd);
        return 1;
    default:
        return 0;
    }
}
