/*
 * Stores a place as two parallel arrays, level ids and names, with an optional story reference
 * beside them. Read fills it from a stream, Set takes over ready-made arrays and Assign makes a
 * deep copy; each drops the old contents through Clear first.
 */
#include "title/page_address.h"

#include "foundation/stream.h"

#include <new>

// The source must be a PageAddress, as the cast is unchecked. If only the copy's arrays cannot be
// allocated, the result is an empty address, not null.
CatalogRecord* PageAddress::Create(const CatalogRecord* from) const {
    auto* address = new (std::nothrow) PageAddress;
    if (address != nullptr && from != nullptr) address->Assign(*static_cast<const PageAddress*>(from));
    return address;
}

u16 PageAddress::Read(QVCStream& s) {
    Clear();
    i32 count = 0;
    ReadI16(s, count);
    // Each level takes at least six bytes.
    if (count < 0 || static_cast<u64>(count) * 6 > s.GetSize() - s.Tell()) return 0;
    if (count > 0) {
        m_Ids = new (std::nothrow) u32[count];
        m_Names = new (std::nothrow) QVCString[count];
        // One array may exist without the other; Clear frees whichever does. m_Count is still 0,
        // as it is set only once both are filled.
        if (m_Ids == nullptr || m_Names == nullptr) {
            Clear();
            return 0;
        }
        for (i32 i = 0; i < count; ++i) {
            m_Ids[i] = 0;
            ReadU32BE(s, m_Ids[i]);
            ReadString(s, m_Names[i]);
        }
        m_Count = count;
    }
    ReadU16BE(s, m_HasStory);
    if (m_HasStory) {
        QVCString code;
        ReadString(s, code);
        m_Story = StoryRefParse(code);
    }
    // Checked once for the whole record: a read cut short anywhere also drops the levels already
    // read.
    if (s.HadShortRead()) {
        Clear();
        return 0;
    }
    return 1;
}

u32 PageAddress::GetLastId() const {
    return m_Count > 0 ? m_Ids[m_Count - 1] : 0xFFFFFFFFu;
}

// The arrays are taken, not copied, so they must not be this object's own: Clear frees those
// first. Nor may story point to m_Story, which Clear resets.
u16 PageAddress::Set(i32 count, u32* ids, QVCString* names, const StoryRef* story, const NewsReviewData* review) {
    Clear();
    m_Count = count > 0 ? count : 0;
    m_Ids = ids;
    m_Names = names;
    if (story != nullptr && review != nullptr && StoryRefIsValid(*story, *review)) {
        m_Story = *story;
        m_HasStory = 1;
    }
    return 1;
}

void PageAddress::Assign(const PageAddress& other) {
    // Without this test Clear would wipe the source.
    if (&other == this) return;
    Clear();
    if (other.m_Count > 0) {
        m_Ids = new (std::nothrow) u32[other.m_Count];
        m_Names = new (std::nothrow) QVCString[other.m_Count];
        if (m_Ids == nullptr || m_Names == nullptr) {
            Clear();
            return;
        }
        for (i32 i = 0; i < other.m_Count; ++i) {
            m_Ids[i] = other.m_Ids[i];
            m_Names[i] = other.m_Names[i];
        }
        m_Count = other.m_Count;
    }
    m_HasStory = other.m_HasStory;
    m_Story = other.m_Story;
}

void PageAddress::Clear() {
    delete[] m_Ids;
    delete[] m_Names;
    m_Ids = nullptr;
    m_Names = nullptr;
    m_Count = 0;
    m_HasStory = 0;
    m_Story = StoryRef();
}

bool PageAddress::GetId(i32 level, u32* out) const {
    if (level < 0 || level >= m_Count) return false;
    if (out) *out = m_Ids[level];
    return true;
}

const QVCString* PageAddress::GetName(i32 level) const {
    return level >= 0 && level < m_Count ? &m_Names[level] : nullptr;
}

u16 PageAddressEquals(const PageAddress& a, const PageAddress& b) {
    if (&a == &b) return 1;
    const StoryRef* sa = a.GetStory();
    const StoryRef* sb = b.GetStory();
    // Past this test sb is non-null whenever sa is, and each i below is a valid level on both
    // sides, so GetName cannot return null.
    if ((sa != nullptr) != (sb != nullptr) || a.GetCount() != b.GetCount()) return 0;
    if (sa != nullptr && !StoryRefEquals(*sa, *sb)) return 0;
    for (i32 i = 0; i < a.GetCount(); ++i) {
        u32 x = 0, y = 0;
        a.GetId(i, &x);
        b.GetId(i, &y);
        if (x != y || !(*a.GetName(i) == *b.GetName(i))) return 0;
    }
    return 1;
}
