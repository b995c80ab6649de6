/*
 * Loads, draws and handles a button that acts on whatever item its group's collage has selected. A
 * click goes from the group to its collage and on to the data manager, and the action is left out
 * when one of these is null.
 */
#include "components/collage_button.h"

#include "components/class_event.h"
#include "components/collage.h"
#include "components/group_collage.h"
#include "engine/hotspot.h"
#include "engine/panel_object.h"
#include "foundation/stream.h"

#include <new>

QVCDisplayObject* CreateCollageButton() { return new (std::nothrow) QVCCollageButton; }

QVCCollageButton::~QVCCollageButton() {
    if (QVCGroupCollage* group = GetPartner()) group->OnPartnerNotify(kPartnerButtonDestroyed, 0, 0, 0);
}

i16 QVCCollageButton::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (QVCButton::Load(stream, owner, className) != 1) return 0;
    ReadU16BE(*stream, m_Shown);
    ReadU32BE(*stream, m_Value);
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCCollageButton::Prepare() { return QVCButton::Prepare() > 0 ? 1 : 0; }

i16 QVCCollageButton::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!m_Shown) return 1;
    return QVCButton::Draw(slate, area);
}

QVCGroupCollage* QVCCollageButton::SetPartner(QVCGroupCollage* group) {
    QVCGroupCollage* previous = GetPartner();
    m_Group = group;
    return previous;
}

// The cast holds because SetPartner, which fills the reference, accepts nothing but a group
// collage.
QVCGroupCollage* QVCCollageButton::GetPartner() const { return static_cast<QVCGroupCollage*>(m_Group.Get()); }

// Takes a snapshot, -1 without a collage; OnClick reads the live selection instead.
void QVCCollageButton::UpdateFromGroup() {
    QVCCollage* collage = GetPartner() ? GetPartner()->GetCollage() : nullptr;
    m_GroupSelection = collage ? collage->GetSelection() : -1;
}

i16 QVCCollageButton::OnClick(const QVCPoint* point, u16 /*flags*/) {
    ClearState(kStateSelected);
    if (TestState(kStateDisabled)) return 1;
    QVCPanelObject* panel = GetPanel();
    // Repainted after the selected state is cleared, so the button shows as released before its
    // action runs. No panel or a failed paint ends the click here.
    if (panel == nullptr || panel->Paint(nullptr, &m_Rect, 1) == 0) return 0;
    if (point != nullptr && m_Rect.Contains(*point)) {
        // The event comes before the selection is read, so a change made by its handler counts.
        FireClassEvent(this, OnClickEvent());
        QVCCollage* collage = GetPartner() ? GetPartner()->GetCollage() : nullptr;
        QVCDataManager* manager = collage ? collage->GetDataManager() : nullptr;
        if (manager != nullptr) {
            QVCItemRef item(manager, collage->GetSelection(), collage);
            manager->m_DoubleClick(item, m_Value);
        }
    }
    return 1;
}
