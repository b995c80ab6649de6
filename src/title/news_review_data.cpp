#include "title/news_review_data.h"

#include "foundation/error_report.h"
#include "foundation/stream.h"
#include "title/story_ref.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kSource = "Newsrevd";
constexpr u32 kChapterBytes = 6;  // its story count and the offset of its list
constexpr u32 kSmallestStory = 8; // its page and the lengths of two empty strings

// Message 1063 under the review data's own source name; the foundation's ReportLowMemory names the allocator.
void ReportReviewLowMemory(int line) {
    ReportErrorId(1063, 0x170, kSource, line, __DATE__, __TIME__);
}

} // namespace

u16 NewsReviewChapter::LoadStories(QVCStream* stream) {
    if (m_Stories != nullptr) return 1;
    if (stream == nullptr) return 0;
    if (m_StoryCount < 1) return 1;
    // A story takes at least its page and two lengths; those past the end of the stream read as empty
    // stories, which are not made.
    const u32 size = stream->GetSize();
    const u32 room = m_StoryListOffset < size ? (size - m_StoryListOffset) / kSmallestStory : 0;
    m_HeldStories = static_cast<i32>(std::min<u32>(static_cast<u32>(m_StoryCount), room));
    m_Stories = new (std::nothrow) NewsReviewStory[std::max(m_HeldStories, 1)];
    if (m_Stories == nullptr) {
        ReportReviewLowMemory(__LINE__);
        return 0;
    }
    // The file gives the page first and the headline last.
    stream->Seek(m_StoryListOffset);
    for (i32 i = 0; i < m_HeldStories; ++i) {
        ReadU32BE(*stream, m_Stories[i].m_TargetPage);
        ReadString(*stream, m_Stories[i].m_Picture);
        ReadString(*stream, m_Stories[i].m_Headline);
    }
    return 1;
}

void NewsReviewChapter::FreeStories() {
    delete[] m_Stories;
    m_Stories = nullptr;
    m_HeldStories = 0;
}

const NewsReviewStory* NewsReviewChapter::Story(i32 i) const {
    static const NewsReviewStory empty;
    return i < m_HeldStories ? &m_Stories[i] : &empty;
}

u16 NewsReviewSection::Read(QVCStream& s) {
    ReadString(s, m_Name);
    ReadString(s, m_Picture);
    i32 count = 0;
    ReadI16(s, count);
    delete[] m_Chapters;
    m_Chapters = nullptr;
    m_ChapterCount = 0;
    if (count < 1) return 1;
    // Chapters the stream cannot hold are not made; the read stops short at the end as before.
    const i32 held = static_cast<i32>(std::min<u32>(static_cast<u32>(count), s.Remaining() / kChapterBytes));
    m_Chapters = new (std::nothrow) NewsReviewChapter[std::max(held, 1)];
    if (m_Chapters == nullptr) ReportReviewLowMemory(__LINE__);
    for (i32 i = 0; i < count; ++i) {
        i32 stories = 0;
        u32 offset = 0;
        ReadI16(s, stories);
        ReadU32BE(s, offset);
        if (m_Chapters == nullptr || i >= held) continue;
        m_Chapters[i].m_StoryCount = stories < 0 ? 0 : stories;
        m_Chapters[i].m_StoryListOffset = offset;
    }
    if (m_Chapters == nullptr) return 0;
    m_ChapterCount = held;
    return 1;
}

u16 NewsReviewData::Read(QVCStream& s) {
    ClearWindow();
    u16 result = 1;
    for (NewsReviewSection& section : m_Sections)
        if (!section.Read(s)) result = 0;
    u32 areaSize = 0;
    ReadU32BE(s, areaSize);
    const u64 end = static_cast<u64>(s.Tell()) + areaSize;
    if (s.HadShortRead() || end > s.GetSize()) return 0;
    s.Seek(static_cast<u32>(end));
    return result;
}

NewsReviewChapter* NewsReviewData::GetChapter(const StoryRef& ref) {
    NewsReviewSection* section = GetSection(ref.m_Section);
    return section ? section->GetChapter(ref.m_Chapter) : nullptr;
}

const NewsReviewStory* NewsReviewData::GetStory(const StoryRef& ref) {
    NewsReviewChapter* chapter = GetChapter(ref);
    if (chapter == nullptr || ref.m_Story < 0 || ref.m_Story >= chapter->m_StoryCount) return nullptr;
    if (!chapter->IsLoaded()) MoveWindow(ref);
    return chapter->IsLoaded() ? chapter->Story(ref.m_Story) : nullptr;
}

void NewsReviewData::MoveWindow(const StoryRef& ref) {
    StoryRef place = ref;
    StoryRefAdvanceChapters(place, 2, *this);
    StoryRefBackChapters(place, 4, *this);
    NewsReviewChapter* old[kWindow];
    for (i32 i = 0; i < kWindow; ++i) old[i] = m_Window[i];
    for (NewsReviewChapter*& slot : m_Window) {
        NewsReviewChapter* chapter = GetChapter(place);
        slot = chapter;
        if (chapter != nullptr) {
            if (!chapter->IsLoaded()) chapter->LoadStories(m_Source ? m_Source() : nullptr);
            for (NewsReviewChapter*& o : old)
                if (o == chapter) o = nullptr;
        }
        StoryRefAdvanceChapters(place, 1, *this);
    }
    for (NewsReviewChapter* o : old)
        if (o != nullptr) o->FreeStories();
}

void NewsReviewData::ClearWindow() {
    for (NewsReviewChapter*& slot : m_Window) {
        if (slot != nullptr) slot->FreeStories();
        slot = nullptr;
    }
}
