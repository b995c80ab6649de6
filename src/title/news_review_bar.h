#pragma once

#include "engine/display_object.h"
#include "foundation/rect.h"
#include "title/story_ref.h"

class NewsReviewData;

// "NewsReviewBar": the invisible driver of a news screen's strip of three stories (the previous, the
// current and the next one) under the name of the current section. It fills the pictures and headline
// columns of its panel from the news review, makes all but the title's current story clickable, changes
// page on a click and fires "on_newstory", "on_atstart" and "on_atend".
class NewsReviewBar : public QVCDisplayObject {
public:
    enum : u32 { kPropStepForward = 72, kPropStepBack = 114, kPropShownSection = 115, kPropStoryCode = 118 };
    struct Slot {
        QVCDisplayRef m_Picture; // a "Bitmap" of the panel, not owned; null once it goes
        i32 m_PictureId = -1;
        QVCDisplayRef m_Headline; // a story column of the panel, not owned; null once it goes
        i32 m_HeadlineId = -1;
        QVCRect m_Hit;
        QVCRect m_StoryPicture;
        QVCRect m_SectionPicture;
        i32 m_TargetPage = -1; // -1: not clickable
    };

    NewsReviewBar();

    static QVCDisplayObject* Create();
    static QVCClassName& ClassName();

    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 HitTest(const QVCPoint* point) override;
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 GetIntProperty(u32 id, i32* out) override;
    i16 SetIntProperty(u32 id, i32 value) override;
    i16 SetBoolProperty(u32 id, u16 value) override;
    i16 SetStringProperty(u32 id, const QVCString* value) override;
    u32 GetPropertyInfo(u32 id, u32* labelId) override;

    // Shows the story in the middle (moved off either end of the review) between its neighbours.
    void SetStory(const StoryRef& story);
    // One story on (or back); nothing when the next (or previous) story is the last (or first) of the
    // review.
    void Step(bool forward);

    const Slot& GetSlot(i32 index) const { return m_Slots[index]; }
    const StoryRef& GetCurrentStory() const { return m_CurrentStory; }
    u16 IsDisabled() { return TestState(kStateDisabled); }

protected:
    // Starts a "CHANGEPAGE" to the page, without a transition.
    virtual void ChangePage(u32 page);

private:
    // Finds the partners in the panel by their window numbers.
    void ResolvePartners();
    // Fires the event with the bar's class as its value.
    void Fire(const char* event);
    void SetSlot(i32 index, const StoryRef& ref);
    void RepaintPanel();

    Slot m_Slots[3];
    QVCDisplayRef m_SectionTitle; // not owned; null once it goes
    i32 m_SectionTitleId = -1;
    StoryRef m_CurrentStory;
    i32 m_ShownSection = -1;
};

// Registers "NewsReviewBar"; called by the title's name table.
void RegisterNewsReviewBar();
