#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

#include <functional>

class QVCStream;
struct StoryRef;

struct NewsReviewStory {
    QVCString m_Headline;
    QVCString m_Picture;
    u32 m_TargetPage = 0xFFFFFFFFu;
};

struct NewsReviewChapter {
    i32 m_StoryCount = 0;
    u32 m_StoryListOffset = 0; // from the start of the title's data stream
    NewsReviewStory* m_Stories = nullptr; // owned; null while the list is not loaded
    i32 m_HeldStories = 0; // how many the list's bytes can hold; the others read as empty stories

    NewsReviewChapter() = default;
    NewsReviewChapter(const NewsReviewChapter&) = delete;
    NewsReviewChapter& operator=(const NewsReviewChapter&) = delete;
    ~NewsReviewChapter() { FreeStories(); }

    bool IsLoaded() const { return m_Stories != nullptr; }
    // Reads the story list at its offset; 1 at once when it is loaded, 0 without a stream or memory.
    u16 LoadStories(QVCStream* stream);
    void FreeStories();
    // Story i of the loaded list (i in 0 .. m_StoryCount - 1).
    const NewsReviewStory* Story(i32 i) const;
};

struct NewsReviewSection {
    QVCString m_Name;
    QVCString m_Picture;
    i32 m_ChapterCount = 0;
    NewsReviewChapter* m_Chapters = nullptr; // owned

    NewsReviewSection() = default;
    NewsReviewSection(const NewsReviewSection&) = delete;
    NewsReviewSection& operator=(const NewsReviewSection&) = delete;
    ~NewsReviewSection() { delete[] m_Chapters; }

    // Name, picture, the chapter count and each chapter's story count and story-list offset; 0 when the
    // chapters cannot be held (they are read past all the same, so that what follows stays in place).
    u16 Read(QVCStream& stream);
    const NewsReviewChapter* GetChapter(i32 index) const {
        return index >= 0 && index < m_ChapterCount && m_Chapters ? &m_Chapters[index] : nullptr;
    }
    NewsReviewChapter* GetChapter(i32 index) {
        return index >= 0 && index < m_ChapterCount && m_Chapters ? &m_Chapters[index] : nullptr;
    }
};

// The table of contents of the news review: 14 sections of chapters of stories. The story lists lie in a
// story area that follows the sections; they are read when a story is asked for, and only the lists of a
// window of five chapters around the last one asked for stay loaded.
class NewsReviewData {
public:
    static constexpr i32 kSections = 14;
    static constexpr i32 kWindow = 5;
    // The stream the story lists are read from; it stays its giver's.
    using StreamSource = std::function<QVCStream*()>;

    NewsReviewData() = default;
    NewsReviewData(const NewsReviewData&) = delete;
    NewsReviewData& operator=(const NewsReviewData&) = delete;

    // The sections, then the story area's size, and the stream left past the area. 0 when a section
    // failed (the rest is still read past) or the stream ran out.
    u16 Read(QVCStream& stream);
    const NewsReviewSection* GetSection(i32 index) const {
        return index >= 0 && index < kSections ? &m_Sections[index] : nullptr;
    }
    NewsReviewSection* GetSection(i32 index) { return index >= 0 && index < kSections ? &m_Sections[index] : nullptr; }
    NewsReviewChapter* GetChapter(const StoryRef& ref);

    void SetStreamSource(StreamSource source) { m_Source = std::move(source); }
    // The story at a place; when its chapter's list is not loaded the window moves to it first. Null for
    // a place outside the review or a list that cannot be read.
    const NewsReviewStory* GetStory(const StoryRef& ref);
    // Loads the lists of the five chapters around the place (kept inside the review at its ends) and frees
    // those that leave the window.
    void MoveWindow(const StoryRef& ref);
    const NewsReviewChapter* GetWindowSlot(i32 slot) const {
        return slot >= 0 && slot < kWindow ? m_Window[slot] : nullptr;
    }

private:
    void ClearWindow();

    NewsReviewSection m_Sections[kSections];
    NewsReviewChapter* m_Window[kWindow] = {}; // not owned: chapters of the sections
    StreamSource m_Source;
};
