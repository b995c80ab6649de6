/*
 * Implements toggling buttons and a group that tracks which of its children is selected. A press
 * on the group finds the child under the point, clicks the formerly selected child so that it
 * toggles off, then clicks the new one and remembers it together with the point. A button holds
 * its own checked flag while the group holds only a pointer to the selected child; OnMouseDown
 * keeps the two in step for the mouse, and SelectById does so for selections made by code or
 * through the value property.
 */
#include "components/radio_group.h"

#include "components/class_event.h"
#include "engine/drawing_services.h"
#include "engine/hotspot.h"
#include "engine/panel_object.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"
#include "graphics/slate.h"
#include "shell/developer_options.h"

#include <new>

namespace {

// Where the last selection of any group was made: the previous child is clicked there to uncheck it.
QVCPoint g_LastSelectPoint;

// Gives a child a whole click, press and release. A radio button gets it through ClickAt, which is
// virtual; other display objects get the two calls separately.
void ClickChildAt(QVCDisplayObject* child, const QVCPoint* point) {
    if (auto* radio = dynamic_cast<QVCRadioButton*>(child)) {
        radio->ClickAt(point);
        return;
    }
    child->OnMouseDown(point);
    child->OnClick(point, 0);
}

// A child that is no radio button counts as unchecked, so the group does not click it again when
// the selection moves on.
u16 IsChildChecked(QVCDisplayObject* child) {
    auto* radio = dynamic_cast<QVCRadioButton*>(child);
    return radio ? radio->IsChecked() : 0;
}

} // namespace

QVCDisplayObject* CreateRadioGroup() { return new (std::nothrow) QVCRadioGroup; }
QVCDisplayObject* CreateRadioButton() { return new (std::nothrow) QVCRadioButton; }

// ---------------------------------------------------------------------------------------------------------
// Radio button

QVCRadioButton::QVCRadioButton() { m_CursorName = "Hand"; }

// The button's own record comes first and the value string after it; a record that ends early
// makes the load fail.
i16 QVCRadioButton::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (QVCButton::Load(stream, owner, className) != 1) return 0;
    ReadString(*stream, m_Value);
    return stream->HadShortRead() ? 0 : 1;
}

i16 QVCRadioButton::Prepare() {
    const i16 result = QVCButton::Prepare();
    QVCDibBits bits;
    if (Drawing().GetDibBits(&GetNormalPicture(), &bits)) {
        // A DIB stored top-down has a negative height, so the sign is dropped before the rectangle
        // is sized. With top 20 and height -16 the bottom becomes 36.
        const i32 height = bits.m_Height < 0 ? -bits.m_Height : bits.m_Height;
        m_Rect.right = m_Rect.left + bits.m_Width;
        m_Rect.bottom = m_Rect.top + height;
    }
    return result;
}

i16 QVCRadioButton::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!IsVisible()) return 1;
    // Pictures are prepared on the first draw that finds none current; if that fails, nothing is
    // drawn and the answer is 0.
    if (GetCurrentPicture() == nullptr && !Prepare()) return 0;
    const QVCDibHandle* picture = m_Checked ? &GetNormalPicture() : &GetPressedPicture();
    // The disabled picture wins over the checked state, so this test has to come after the choice
    // above.
    if (TestState(kStateDisabled)) picture = &GetDisabledPicture();
    return DrawBitmap(slate, area, picture, HasTransparentPictures());
}

// Flips the flag wherever the point lies. The group relies on this: clicking a checked button once
// more is how it unchecks it.
i16 QVCRadioButton::OnMouseDown(const QVCPoint* /*point*/) {
    if (TestState(kStateDisabled)) return 1;
    m_Checked = m_Checked ? 0 : 1;
    RepaintInPanel(m_Rect);
    return 1;
}

i16 QVCRadioButton::OnClick(const QVCPoint* point, u16 /*flags*/) {
    if (TestState(kStateDisabled)) return 1;
    // The press has already toggled the flag, so a click that unchecked the button fires nothing.
    // A release outside the rectangle fires nothing either, though the flag stays toggled.
    if (point != nullptr && m_Rect.Contains(*point) && m_Checked) FireClassEvent(this, OnClickEvent());
    return 1;
}

// The press must come first, because OnClick decides by the flag that OnMouseDown has just
// flipped.
void QVCRadioButton::ClickAt(const QVCPoint* point) {
    OnMouseDown(point);
    OnClick(point, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Radio group

QVCRadioGroup::QVCRadioGroup() { m_CursorName = "Arrow"; }

i16 QVCRadioGroup::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (QVCDisplayObject::Load(stream, owner, className) != 1) return 0;
    QVCStream& s = *stream;
    i32 count = 0;
    ReadI16(s, count);
    // A count of zero or less loads no children and succeeds. Children read before a failure stay
    // in the list.
    for (i32 i = 0; i < count; ++i) {
        if (s.HadShortRead() || s.AtEnd()) return 0; // the count promises more children than the record holds
        QVCClassName childClass;
        ReadClassName(s, childClass);
        QVCDisplayObject* child = childClass.CreateObject<QVCDisplayObject>();
        if (child == nullptr) {
            // The child's record cannot be stepped over without its class, so the rest is lost too.
            ReportError(LoadMessageText(1030, childClass.Describe()), 0x170, "Group", __LINE__, __DATE__, __TIME__);
            return 0;
        }
        // Until the list has taken the child it belongs to this method, which therefore deletes it
        // when its load or the insertion fails.
        if (child->Load(stream, owner, childClass) != 1 || !m_Children.Insert(child)) {
            delete child;
            return 0;
        }
    }
    return s.HadShortRead() ? 0 : 1;
}

// Stops at the first child that answers 0 and passes that on; the children after it stay
// unprepared. An empty group answers 1.
i16 QVCRadioGroup::Prepare() {
    i16 result = 1;
    for (auto* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next)
        if ((result = QVCDisplayList::ItemOf(n)->Prepare()) == 0) break;
    return result;
}

i16 QVCRadioGroup::ReleaseBitmapNames() {
    i16 result = 1;
    for (auto* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next)
        if ((result = QVCDisplayList::ItemOf(n)->ReleaseBitmapNames()) == 0) break;
    return result;
}

i16 QVCRadioGroup::Draw(QVCSlate* slate, const QVCRect* area) {
    // A null area stands for the whole group.
    const QVCRect drawn = area ? *area : m_Rect;
    for (auto* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next) {
        // Each child draws the part of the area that it covers.
        QVCDisplayObject* child = QVCDisplayList::ItemOf(n);
        // An area spanning x 0 to 50 and a child spanning 40 to 60 leave 40 to 50 to draw; a child
        // wholly outside is skipped.
        const QVCRect part = CommonRect(drawn, child->GetDrawRect());
        if (part.IsEmpty()) continue;
        // A child that fails ends the drawing of those after it, but the group still answers 1.
        if (child->Draw(slate, &part) == 0) break;
    }
    if (DeveloperOptions().m_DisplayHotspots && slate != nullptr) slate->FrameRect(&m_Rect, QVCColour(0, 0, 255));
    return 1;
}

// Where children overlap, the first in list order gets the point.
QVCDisplayObject* QVCRadioGroup::ChildAt(const QVCPoint& point) {
    for (auto* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCDisplayObject* child = QVCDisplayList::ItemOf(n);
        if (child->GetRect().Contains(point)) return child;
    }
    return nullptr;
}

// Positions count from 0 in list order; -1 means the object is not a child.
i32 QVCRadioGroup::PositionOf(const QVCDisplayObject* child) {
    i32 position = 0;
    for (auto* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next, ++position)
        if (QVCDisplayList::ItemOf(n) == child) return position;
    return -1;
}

i16 QVCRadioGroup::OnMouseDown(const QVCPoint* point) {
    if (point == nullptr) return 0;
    QVCDisplayObject* child = ChildAt(*point);
    if (child == nullptr) return 0;
    // The old child is clicked only if it is checked, since a click on an unchecked button would
    // check it. It gets the point that once selected it, which lies inside its own rectangle
    // rather than the new child's.
    if (m_Selected != nullptr && m_Selected != child && IsChildChecked(m_Selected))
        ClickChildAt(m_Selected, &g_LastSelectPoint);
    // A press on the child already selected is ignored; passing it on would toggle the child off
    // and leave the group without a checked button.
    if (child != m_Selected) {
        ClickChildAt(child, point);
        g_LastSelectPoint = *point;
        m_Selected = child;
    }
    return 0;
}

i16 QVCRadioGroup::OnMouseMove(const QVCPoint* point) {
    if (point != nullptr)
        for (auto* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next) {
            QVCDisplayObject* child = QVCDisplayList::ItemOf(n);
            // Children under the point are asked in list order until one handles the move; if none
            // does, the group handles it as a plain display object.
            if (child->GetRect().Contains(*point) && child->OnMouseMove(point)) return 1;
        }
    return QVCDisplayObject::OnMouseMove(point);
}

i16 QVCRadioGroup::GetIntProperty(u32 id, i32* out) {
    if (id != kPropValue) return QVCDisplayObject::GetIntProperty(id, out);
    return GiveIntProperty(m_Selected ? PositionOf(m_Selected) : -1, out);
}

i16 QVCRadioGroup::SetIntProperty(u32 id, i32 value) {
    if (id != kPropValue) return QVCDisplayObject::SetIntProperty(id, value);
    QVCDisplayObject* child = nullptr;
    i32 position = 0;
    for (auto* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next, ++position)
        if (position >= value) {
            child = QVCDisplayList::ItemOf(n);
            break;
        }
    if (child != nullptr) {
        SelectById(child->GetHwnd(), 1, 1);
        // SelectById sets the flags without firing anything, so the click event is sent from here.
        FireClassEvent(child, OnClickEvent());
    }
    return 0;
}

u32 QVCRadioGroup::GetPropertyInfo(u32 id, u32* labelId) {
    if (id != kPropValue) return QVCDisplayObject::GetPropertyInfo(id, labelId);
    // For the value property, 28, the label id is 1299 + 28 = 1327.
    if (labelId != nullptr) *labelId = 1299 + id;
    return kPropertyInt;
}

u16 QVCRadioGroup::GetSelectedId(i32* out) const {
    // With nothing selected, out is left untouched.
    if (m_Selected == nullptr) return 0;
    if (out != nullptr) *out = m_Selected->GetHwnd();
    return 1;
}

// Sets the flags directly instead of clicking, so nothing toggles and no event fires. An id that
// no child has clears the selection, and with uncheckOthers it also unchecks all the children.
u16 QVCRadioGroup::SelectById(i32 id, u16 uncheckOthers, u16 repaint) {
    m_Selected = nullptr;
    for (auto* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCDisplayObject* child = QVCDisplayList::ItemOf(n);
        if (child->GetHwnd() == id) {
            m_Selected = child;
            break;
        }
    }
    if (m_Selected != nullptr) m_Selected->SetChecked(1);
    if (uncheckOthers)
        for (auto* n = m_Children.GetHeadNode(); n != nullptr; n = n->m_Next) {
            QVCDisplayObject* child = QVCDisplayList::ItemOf(n);
            if (child != m_Selected) child->SetChecked(0);
        }
    // One repaint of the whole group covers both the child checked and those unchecked.
    if (repaint) RepaintInPanel(m_Rect);
    return 1;
}
