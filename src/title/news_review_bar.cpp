/*
 * Shows three neighbouring places of the news review, the middle one being m_CurrentStory, by
 * filling picture and headline objects that stand elsewhere on the panel. Load keeps only their
 * ids and rectangles; SetStory looks the objects up and fills all slots, while Step shifts the row
 * by one place. Both go through SetSlot, which also decides the page a slot leads to, and HitTest
 * and OnClick rely on that page. Other code drives the bar through its properties and hears of new
 * stories and of the ends of the review through events.
 */
#include "title/news_review_bar.h"

#include "engine/change_page_action.h"
#include "engine/panel_object.h"
#include "engine/resource.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "shell/bitmap.h"
#include "title/link_action.h"
#include "title/news_review_data.h"
#include "title/story_column.h"
#include "title/title_product.h"

#include <new>

namespace {

const QVCDisplayClassRegistration g_NewsReviewBar("NewsReviewBar", ToAnyFunction(&NewsReviewBar::Create),
                                                  &NewsReviewBar::ClassName());

const char* const kCurrentStyle = "NEWSREVB";
const char* const kOtherStyle = "NEWSREVR";

QVCEventName Event(const char* name) {
    return QVCEventName(EventRegistry().FindId(QVCString(name)));
}

// The review of the title, or an empty one without a title.
NewsReviewData& Review() {
    // Made once and never freed, so the reference handed out stays valid for the life of the
    // program.
    static auto* empty = new NewsReviewData;
    TitleProduct* title = GetTitleProduct();
    return title ? title->GetNewsReview() : *empty;
}

StoryRef TitleStory() {
    const TitleProduct* title = GetTitleProduct();
    return title ? title->GetCurrentStory() : StoryRef();
}

// The same place of the review, whatever the suffixes.
bool SamePlace(const StoryRef& a, const StoryRef& b) {
    return a.m_Section == b.m_Section && a.m_Chapter == b.m_Chapter && a.m_Story == b.m_Story &&
           a.m_SectionStart == b.m_SectionStart;
}

// An id of -1 stands for no partner. The answer may be null for an unknown id too, and the code
// that uses partners has to allow for it.
QVCDisplayObject* Resolve(QVCPanelObject* owner, i32 id) {
    if (owner == nullptr || id == -1) return nullptr;
    const u32 number = static_cast<u32>(id);
    return owner->FindObjectByWindow(&number);
}

void SetText(QVCDisplayObject* column, const QVCString& text) {
    // The cast gives null for a missing object as well as for one of another class, so both are
    // passed over. The layout has to follow the new text, which otherwise would not be arranged in
    // the column.
    if (auto* c = dynamic_cast<StoryColumn*>(column)) {
        c->SetInlineText(text);
        c->Layout();
    }
}

void SetPicture(QVCDisplayObject* object, const QVCRect& rect, const QVCString& name) {
    if (object == nullptr) return;
    // The rectangle is set each time because a slot uses a different one for a story picture than
    // for a section picture. An object that is not a bitmap is still moved, but gets no picture.
    object->SetRect(rect);
    if (auto* bitmap = dynamic_cast<QVCBitmap*>(object)) bitmap->SetPicture(name, 0);
}

} // namespace

void RegisterNewsReviewBar() {}

QVCDisplayObject* NewsReviewBar::Create() { return new (std::nothrow) NewsReviewBar; }

QVCClassName& NewsReviewBar::ClassName() {
    static auto* name = new QVCClassName;
    return *name;
}

// This start value matters when kPropDisabled is set before any story code, since that refills the
// slots from m_CurrentStory.
NewsReviewBar::NewsReviewBar() : m_CurrentStory(StoryRefParse(QVCString("010102a"))) {}

i16 NewsReviewBar::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    QVCStream& s = *stream;
    ReadI16(s, m_SectionTitleId);
    // The rectangles are held within the edge limit: the pictures placed on them measure them.
    for (Slot& slot : m_Slots) {
        ReadI16(s, slot.m_PictureId);
        ReadI16(s, slot.m_HeadlineId);
        ReadClampedRect(s, slot.m_Hit);
        ReadClampedRect(s, slot.m_StoryPicture);
        ReadClampedRect(s, slot.m_SectionPicture);
    }
    return 1;
}

void NewsReviewBar::ResolvePartners() {
    QVCPanelObject* owner = GetPanel();
    m_SectionTitle = Resolve(owner, m_SectionTitleId);
    for (Slot& slot : m_Slots) {
        slot.m_Picture = Resolve(owner, slot.m_PictureId);
        slot.m_Headline = Resolve(owner, slot.m_HeadlineId);
    }
}

void NewsReviewBar::Fire(const char* event) {
    // With the bar's class as the value, so that a subscriber can hear the bars alone.
    FireEvent(Event(event), static_cast<u16>(ClassName().m_Id));
}

void NewsReviewBar::SetStory(const StoryRef& story) {
    // The panel drops the partners that could not be prepared since the record was read: find them again.
    ResolvePartners();
    // Sent before the slots are filled, so an on_atstart or on_atend from SetSlot arrives after
    // it. Step does not send it.
    Fire("on_newstory");
    NewsReviewData& review = Review();
    m_CurrentStory = story;
    // The ends of the review belong in the outer slots, so a story given as the start moves one
    // place on and one given as the last moves one place back. m_CurrentStory can thus differ from
    // the story passed in.
    if (StoryRefIsNull(m_CurrentStory))
        StoryRefNext(m_CurrentStory, review);
    else if (StoryRefIsLast(m_CurrentStory, review))
        StoryRefPrev(m_CurrentStory, review);
    SetSlot(0, StoryRefBackward(m_CurrentStory, 1, review));
    SetSlot(1, m_CurrentStory);
    SetSlot(2, StoryRefForward(m_CurrentStory, 1, review));
}

void NewsReviewBar::SetSlot(i32 index, const StoryRef& ref) {
    Slot& slot = m_Slots[index];
    NewsReviewData& review = Review();
    const NewsReviewSection* section = StoryRefGetSection(ref, review);
    // A section start shows the section's picture in its own rectangle, hides the headline and
    // leads to no page. It returns early, so it fires neither end event and leaves the section
    // title as it was.
    if (ref.m_SectionStart) {
        SetPicture(slot.m_Picture, slot.m_SectionPicture, section ? section->m_Picture : QVCString());
        if (slot.m_Headline) slot.m_Headline->SetBoolProperty(kPropVisible, 0);
        slot.m_TargetPage = -1;
        return;
    }
    // The title follows the middle slot alone, and m_ShownSection saves laying it out again while
    // stepping within one section.
    if (index == 1 && ref.m_Section != m_ShownSection) {
        SetText(m_SectionTitle, section ? section->m_Name : QVCString());
        m_ShownSection = ref.m_Section;
    }
    // The story the title already has open gets the current style and no target page, so clicking
    // it does not change to the page again.
    const bool current = StoryRefEquals(ref, TitleStory()) != 0;
    if (const NewsReviewStory* story = review.GetStory(ref)) {
        SetPicture(slot.m_Picture, slot.m_StoryPicture, story->m_Picture);
        if (slot.m_Headline) {
            SetText(slot.m_Headline, story->m_Headline);
            // A disabled bar gives the current style to its other stories too, so IsDisabled must
            // be up to date before a slot is filled.
            const QVCString style(IsDisabled() || current ? kCurrentStyle : kOtherStyle);
            slot.m_Headline->SetStringProperty(StoryColumn::kPropStyleSheet, &style);
            slot.m_Headline->SetBoolProperty(kPropVisible, 1);
        }
        slot.m_TargetPage = current ? -1 : static_cast<i32>(story->m_TargetPage);
    } else {
        // Without its story the slot keeps what it showed, and cannot be clicked.
        slot.m_TargetPage = -1;
    }
    if (StoryRefIsNull(ref))
        Fire("on_atstart");
    else if (StoryRefIsLast(ref, review))
        Fire("on_atend");
}

void NewsReviewBar::Step(bool forward) {
    NewsReviewData& review = Review();
    // Going forward, a step that reaches the last place or does not move at all is refused; going
    // back, one that reaches the place of an empty StoryRef is. Nothing has been changed by then.
    const StoryRef to = forward ? StoryRefForward(m_CurrentStory, 1, review) : StoryRefBackward(m_CurrentStory, 1, review);
    // Neither end of the review comes to the middle.
    if (forward ? StoryRefIsLast(to, review) || SamePlace(to, m_CurrentStory) : SamePlace(to, StoryRef())) return;
    // The old middle goes to the side the row moves away from. With A, B, C shown, a forward step
    // puts B in slot 0, C in slot 1 and the place after C in slot 2. A backward step puts B in
    // slot 2, A in slot 1 and the place before A in slot 0.
    const i32 behind = forward ? 0 : 2;
    SetSlot(behind, m_CurrentStory);
    SetSlot(1, to);
    SetSlot(2 - behind, forward ? StoryRefForward(to, 1, review) : StoryRefBackward(to, 1, review));
    m_CurrentStory = to;
    RepaintPanel();
}

// Invalidates the whole visible part of the panel, since the partners are objects of their own.
// The area is in scrolled coordinates: a 400 by 300 panel scrolled to (0,120) gives
// (0,120,400,420).
void NewsReviewBar::RepaintPanel() {
    QVCPanelObject* panel = GetPanel();
    if (panel == nullptr) return;
    const QVCRect r = panel->GetRect();
    const QVCSize scroll = panel->GetScrollOrigin();
    panel->InvalidateArea(QVCRect(scroll.cx, scroll.cy, scroll.cx + r.Width(), scroll.cy + r.Height()));
}

// Only a slot with a target page counts as hit, so a section start or the story already open does
// not answer to the pointer, nor does a disabled bar.
i16 NewsReviewBar::HitTest(const QVCPoint* point) {
    if (point == nullptr || IsDisabled()) return 0;
    for (const Slot& slot : m_Slots)
        if (slot.m_TargetPage != -1 && slot.m_Hit.Contains(*point)) return 1;
    return 0;
}

i16 NewsReviewBar::OnClick(const QVCPoint* point, u16 /*flags*/) {
    ServiceResources(0);
    if (point == nullptr || IsDisabled()) return 1;
    for (const Slot& slot : m_Slots) {
        if (slot.m_TargetPage != -1 && slot.m_Hit.Contains(*point)) ChangePage(static_cast<u32>(slot.m_TargetPage));
    }
    return 1;
}

void NewsReviewBar::ChangePage(u32 page) {
    QVCChangePageAction change(ActionNamed("changepage"));
    if (change.SetTarget(&page, 0)) change.Start();
}

u32 NewsReviewBar::GetPropertyInfo(u32 id, u32* labelId) {
    switch (id) {
    case kPropStepForward:
    case kPropStepBack:
        if (labelId) *labelId = 0;
        return kPropertyBool;
    case kPropShownSection:
        if (labelId) *labelId = 0;
        return kPropertyInt;
    case kPropStoryCode:
        if (labelId) *labelId = 0;
        return kPropertyString;
    default:
        return QVCDisplayObject::GetPropertyInfo(id, labelId);
    }
}

i16 NewsReviewBar::GetIntProperty(u32 id, i32* out) {
    // The section is given out one higher than it is stored: a stored 2 reads as 3.
    if (id == kPropShownSection) return GiveIntProperty(m_ShownSection + 1, out);
    return QVCDisplayObject::GetIntProperty(id, out);
}

i16 NewsReviewBar::SetIntProperty(u32 id, i32 value) {
    // The section follows from the story, so it changes only through kPropStoryCode or a step.
    if (id == kPropShownSection) return kPropertyReadOnly;
    return QVCDisplayObject::SetIntProperty(id, value);
}

i16 NewsReviewBar::SetBoolProperty(u32 id, u16 value) {
    switch (id) {
    case kPropDisabled:
        // The state has to change before SetStory, which picks the headline styles by it.
        // Refilling the slots also fires on_newstory, although the story is the same.
        if (value)
            SetState(kStateDisabled);
        else
            ClearState(kStateDisabled);
        SetStory(m_CurrentStory);
        RepaintPanel();
        return kPropertyDone;
    // The step properties act as commands: setting one makes the move, and the value is not looked
    // at.
    case kPropStepForward:
        Step(true);
        return kPropertyDone;
    case kPropStepBack:
        Step(false);
        return kPropertyDone;
    default:
        return QVCDisplayObject::SetBoolProperty(id, value);
    }
}

i16 NewsReviewBar::SetStringProperty(u32 id, const QVCString* value) {
    if (id != kPropStoryCode) return QVCDisplayObject::SetStringProperty(id, value);
    if (value == nullptr) return kPropertyBadArgument;
    // SetStory does not repaint, so the repaint has to follow it here.
    SetStory(StoryRefParse(*value));
    RepaintPanel();
    return kPropertyDone;
}
