#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

class QVCStream;

struct NewsReviewChapter {
    i32 m_StoryCount = 0;
    u32 m_StoryListOffset = 0; // from the start of the title's data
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
};

// The table of contents of the news review: 14 sections of chapters of stories. The story lists lie in a
// story area that follows the sections.
class NewsReviewData {
public:
    static constexpr i32 kSections = 14;

    // The sections, then the story area's size, and the stream left past the area. 0 when a section
    // failed (the rest is still read past) or the stream ran out.
    u16 Read(QVCStream& stream);
    const NewsReviewSection* GetSection(i32 index) const {
        return index >= 0 && index < kSections ? &m_Sections[index] : nullptr;
    }

private:
    NewsReviewSection m_Sections[kSections];
};
