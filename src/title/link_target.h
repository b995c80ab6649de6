#pragma once

#include "foundation/string.h"
#include "foundation/types.h"
#include "title/page_address.h"

class QVCStream;

// A place to go and what to do there: the display object of the target page to address (-1: none) and
// the anchor texts its text columns highlight.
class LinkTarget : public PageAddress {
public:
    LinkTarget() = default;
    LinkTarget(const LinkTarget& other) : PageAddress() { Copy(other); }
    LinkTarget& operator=(const LinkTarget&) = delete;
    ~LinkTarget() override;

    // The address, the object id (i16, sign-extended), a u16 parameter count and the parameters. A count
    // beyond what the stream holds reads as a target without parameters (0).
    u16 Read(QVCStream& stream) override;
    u16 AddParameter(const QVCString& text);
    // The parameter at min(index, count - 1); the empty string when there is none.
    const QVCString& GetParameter(i32 index) const;
    i32 GetParameterCount() const { return m_ParameterCount; }
    // Loads the "XREF" entry of the id and takes its address and the object id; unchanged when there is
    // no such entry.
    void SetFromCatalog(u32 xrefId, i32 objectId);
    void ClearTarget();
    void Copy(const LinkTarget& other);

    i32 m_ObjectId = -1;

private:
    void ClearParameters();

    QVCString* m_Parameters = nullptr; // owned, m_ParameterCount entries
    i32 m_ParameterCount = 0;
};

// The target of the most recently followed link, read by the panels of the pages it opens; null when
// none.
LinkTarget* PendingLinkTarget();
// A copy of the target becomes the pending one, replacing (and deleting) the one before.
void SetPendingLinkTarget(const LinkTarget& target);
void DeletePendingLinkTarget();

// One anchor of a text column: clicking its text follows a link (kind 1, an "XREF" id), changes to a
// page (2) or opens one (3).
class HyperlinkRecord : public QVCRootObject {
public:
    enum Kind : i16 { kLink = 1, kChangePage = 2, kOpenPage = 3 };

    // Name, target id (u32), kind (u16).
    u16 Read(QVCStream& stream);
    // Follows the anchor when the text is its name (letter case and trailing blanks ignored); answers
    // whether it matched.
    u16 FollowIfMatch(const QVCString& text);

    QVCString m_Name;
    u32 m_TargetId = 0;
    i16 m_Kind = 0;
};
