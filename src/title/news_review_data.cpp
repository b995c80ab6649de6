#include "title/news_review_data.h"

#include "foundation/stream.h"

#include <new>

u16 NewsReviewSection::Read(QVCStream& s) {
    ReadString(s, m_Name);
    ReadString(s, m_Picture);
    i32 count = 0;
    ReadI16(s, count);
    delete[] m_Chapters;
    m_Chapters = nullptr;
    m_ChapterCount = 0;
    if (count < 1) return 1;
    m_Chapters = new (std::nothrow) NewsReviewChapter[count];
    for (i32 i = 0; i < count; ++i) {
        NewsReviewChapter chapter;
        ReadI16(s, chapter.m_StoryCount);
        if (chapter.m_StoryCount < 0) chapter.m_StoryCount = 0;
        ReadU32BE(s, chapter.m_StoryListOffset);
        if (m_Chapters) m_Chapters[i] = chapter;
    }
    if (m_Chapters == nullptr) return 0;
    m_ChapterCount = count;
    return 1;
}

u16 NewsReviewData::Read(QVCStream& s) {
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
