#pragma once

#include "foundation/string.h"
#include "foundation/types.h"
#include "title/object_catalog.h"
#include "title/story_ref.h"

// A place in the title: the stack of open pages (level 0 the base page) with the transition that opens
// each, and the story shown there, if any. The records of the "XREF" catalogue.
class PageAddress : public CatalogRecord {
public:
    PageAddress() = default;
    PageAddress(const PageAddress&) = delete;
    PageAddress& operator=(const PageAddress&) = delete;
    ~PageAddress() override { Clear(); }

    CatalogRecord* Create(const CatalogRecord* from) const override;
    // Count, then count x {page id, transition name}, the has-story flag and the story code. A count
    // below 0 or beyond what the stream holds reads as an empty address (0).
    u16 Read(QVCStream& stream) override;
    // The id of the last level (all bits set when there is none).
    virtual u32 GetLastId() const;

    // Takes the arrays (count entries each, new[]-allocated); the story is kept only when the review
    // says it is valid.
    u16 Set(i32 count, u32* ids, QVCString* names, const StoryRef* story, const NewsReviewData* review);
    void Assign(const PageAddress& other);
    void Clear();

    i32 GetCount() const { return m_Count; }
    // The level's page id or transition name; false outside 0..count-1.
    bool GetId(i32 level, u32* out) const;
    const QVCString* GetName(i32 level) const;
    const StoryRef* GetStory() const { return m_HasStory ? &m_Story : nullptr; }

private:
    i32 m_Count = 0;
    u32* m_Ids = nullptr;
    QVCString* m_Names = nullptr;
    StoryRef m_Story;
    u16 m_HasStory = 0;
};

u16 PageAddressEquals(const PageAddress& a, const PageAddress& b);
