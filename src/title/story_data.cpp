/*
 * Gives scripts a one-based view of a zero-based story reference. Each read or write of a place
 * first calls Follow, which takes over the title's current story if that has moved, and then works
 * on the object's own reference. Writes go through the StoryRef setters, which check them against
 * the review's counts and do not change the title's story.
 */
#include "title/story_data.h"

#include "foundation/registry.h"
#include "foundation/saturating.h"
#include "title/news_review_data.h"
#include "title/title_product.h"

#include <new>

namespace {

QVCDisplayObject* CreateStoryData() {
    return new (std::nothrow) StoryData;
}

QVCClassName& Handle() {
    static auto* handle = new QVCClassName;
    return *handle;
}

const QVCDisplayClassRegistration g_StoryData("StoryData", ToAnyFunction(&CreateStoryData), &Handle());

// The review the story's counts come from: the title's, or an empty one without a title.
const NewsReviewData& Review() {
    // Kept for the life of the program, so the returned reference stays valid.
    static const auto* empty = new NewsReviewData;
    const TitleProduct* title = GetTitleProduct();
    return title ? title->GetNewsReview() : *empty;
}

// The properties of the story's place: section, chapter and story.
bool IsPlace(u32 id) {
    return id == StoryData::kPropSection || id == StoryData::kPropChapter || id == StoryData::kPropStory;
}

} // namespace

void RegisterStoryData() {}

// The code parses to section 0, chapter 0, story 0 and suffix "1", so scripts read 1, 1, 1 until a
// title's story is taken.
StoryData::StoryData() : m_Story(StoryRefParse(QVCString("0101011"))) {}

void StoryData::Follow() {
    const TitleProduct* title = GetTitleProduct();
    if (title == nullptr) return;
    const StoryRef& current = title->GetCurrentStory();
    // Compares with the story last taken, not with m_Story, which a script may have changed. If
    // the title stays put after a script sets section 5, section 5 holds; once the title moves,
    // its story replaces it.
    if (m_HasFollowed && StoryRefEquals(current, m_Followed)) return;
    m_Story = current;
    m_Followed = current;
    m_HasFollowed = 1;
}

u32 StoryData::GetPropertyInfo(u32 id, u32* labelId) {
    if (IsPlace(id)) return kPropertyInt;
    if (id == kPropSectionName) return kPropertyString;
    return QVCDisplayObject::GetPropertyInfo(id, labelId);
}

i16 StoryData::GetIntProperty(u32 id, i32* out) {
    if (IsPlace(id)) Follow();
    switch (id) {
    case kPropSection:
        return GiveIntProperty(m_Story.m_Section + 1, out);
    case kPropChapter:
        return GiveIntProperty(m_Story.m_Chapter + 1, out);
    case kPropStory:
        return GiveIntProperty(m_Story.m_Story + 1, out);
    default:
        return QVCDisplayObject::GetIntProperty(id, out);
    }
}

i16 StoryData::SetIntProperty(u32 id, i32 value) {
    // Following first keeps a title move that is still pending from overwriting the new value at
    // the next read.
    if (IsPlace(id)) Follow();
    // One-based: a script's least value is no place at all.
    const i32 place = SumI32(value, -1);
    // A place out of range leaves the reference as it was and still returns kPropertyDone. Chapter
    // and story are checked against the current section and chapter, so a script should set
    // section, chapter and story in that order.
    switch (id) {
    case kPropSection:
        StoryRefSetSection(m_Story, place, Review());
        return kPropertyDone;
    case kPropChapter:
        StoryRefSetChapter(m_Story, place, Review());
        return kPropertyDone;
    case kPropStory:
        StoryRefSetStory(m_Story, place, Review());
        return kPropertyDone;
    default:
        return QVCDisplayObject::SetIntProperty(id, value);
    }
}

i16 StoryData::GetStringProperty(u32 id, QVCString* out) {
    if (id != kPropSectionName) return QVCDisplayObject::GetStringProperty(id, out);
    if (out == nullptr) return kPropertyBadArgument;
    Follow();
    const NewsReviewSection* section = StoryRefGetSection(m_Story, Review());
    *out = section ? section->m_Name : QVCString();
    return kPropertyDone;
}

i16 StoryData::SetStringProperty(u32 id, const QVCString* value) {
    if (id == kPropSectionName) return kPropertyReadOnly;
    return QVCDisplayObject::SetStringProperty(id, value);
}
