/*
 * Holds the place a link leads to, with an object id and anchor texts, and keeps one heap copy of
 * the most recently followed target as pending. SetPendingLinkTarget copies the target and has
 * PendingLinks build the engine's link setting from the copy; DeletePendingLinkTarget takes both
 * down. HyperlinkRecord compares a clicked text with its name and starts the link or page action
 * of its kind.
 */
#include "title/link_target.h"

#include "engine/change_page_action.h"
#include "engine/title_services.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "title/link_action.h"
#include "title/title_product.h"

#include <memory>
#include <new>

namespace {

LinkTarget*& Pending() {
    static LinkTarget* pending = nullptr;
    return pending;
}

// The link setting the engine's panel preparation reads while a followed link's target is pending: its
// object, and its anchor texts both as strings (news columns) and as hyperlink records (story columns).
class PendingLinks {
public:
    // Each record holds one parameter as its name; the two arrays point into the records, one at
    // the name and one at the record, and end with a null. With two parameters each array has
    // three entries. A target without parameters still publishes its object id, with links off.
    void Set(const LinkTarget& target) {
        Clear();
        const i32 n = target.GetParameterCount();
        m_Records.reset(new (std::nothrow) HyperlinkRecord[n + 1]);
        m_Anchors.reset(new (std::nothrow) const void*[n + 1]);
        m_StoryAnchors.reset(new (std::nothrow) const void*[n + 1]);
        if (!m_Records || !m_Anchors || !m_StoryAnchors) return Clear();
        for (i32 i = 0; i < n; ++i) {
            m_Records[i].m_Name = target.GetParameter(i);
            m_Anchors[i] = &m_Records[i].m_Name;
            m_StoryAnchors[i] = &m_Records[i];
        }
        m_Anchors[n] = m_StoryAnchors[n] = nullptr;
        m_Setting.m_TargetWindow = target.m_ObjectId;
        m_Setting.m_LinksOn = n > 0 ? 1 : 0;
        m_Setting.m_Records = m_Anchors.get();
        m_Setting.m_StoryRecords = m_StoryAnchors.get();
        g_LinkSetting = &m_Setting;
    }
    void Clear() {
        // The engine's pointer goes first, before the arrays it leads to are freed, and only when
        // it is ours.
        if (g_LinkSetting == &m_Setting) g_LinkSetting = nullptr;
        m_Setting = QVCLinkSetting();
        m_Anchors.reset();
        m_StoryAnchors.reset();
        m_Records.reset();
    }

private:
    QVCLinkSetting m_Setting;
    std::unique_ptr<HyperlinkRecord[]> m_Records;
    std::unique_ptr<const void*[]> m_Anchors, m_StoryAnchors;
};

PendingLinks& Links() {
    static auto* links = new PendingLinks;
    return *links;
}

void ClearPending() {
    Pending() = nullptr;
    Links().Clear();
}

QVCString WithoutTrailingBlanks(const QVCString& text) {
    i32 end = text.GetLength();
    while (end > 0 && text.GetBuffer()[end - 1] == ' ') --end;
    return text.Prefix(end);
}

} // namespace

LinkTarget::~LinkTarget() {
    ClearTarget();
}

u16 LinkTarget::Read(QVCStream& s) {
    // Parameters and object id are emptied before the address is read, so a failed read leaves no
    // old ones behind.
    ClearParameters();
    m_ObjectId = -1;
    if (!PageAddress::Read(s)) return 0;
    i16 objectId = -1;
    u16 count = 0;
    ReadI16(s, objectId);
    ReadU16BE(s, count);
    if (s.HadShortRead()) return 0;
    m_ObjectId = objectId;
    // Each parameter takes at least its two length bytes.
    if (static_cast<u64>(count) * 2 > s.GetSize() - s.Tell()) return 0;
    for (u16 i = 0; i < count; ++i) {
        QVCString text;
        ReadString(s, text);
        if (s.HadShortRead()) {
            ClearParameters();
            return 0;
        }
        if (!AddParameter(text)) return 0;
    }
    return 1;
}

u16 LinkTarget::AddParameter(const QVCString& text) {
    auto* grown = new (std::nothrow) QVCString[m_ParameterCount + 1];
    if (grown == nullptr) return 0;
    for (i32 i = 0; i < m_ParameterCount; ++i) grown[i] = m_Parameters[i];
    // Copied before the old array is freed, so text may be one of this target's own parameters.
    grown[m_ParameterCount] = text;
    delete[] m_Parameters;
    m_Parameters = grown;
    ++m_ParameterCount;
    return 1;
}

const QVCString& LinkTarget::GetParameter(i32 index) const {
    static const QVCString* empty = new QVCString;
    // With 3 parameters, index 5 gives entry 2; with none, i is at most -1 and the shared empty
    // string is returned.
    const i32 i = index < m_ParameterCount - 1 ? index : m_ParameterCount - 1;
    return i >= 0 ? m_Parameters[i] : *empty;
}

void LinkTarget::SetFromCatalog(u32 xrefId, i32 objectId) {
    TitleProduct* title = GetTitleProduct();
    CatalogRecord* entry = title ? CatalogFind(title->GetXref(), xrefId) : nullptr;
    if (entry == nullptr) return;
    Assign(*static_cast<PageAddress*>(entry));
    m_ObjectId = objectId;
    // Assign has taken the address, and the loaded entry belongs to this call.
    delete entry;
}

void LinkTarget::ClearParameters() {
    delete[] m_Parameters;
    m_Parameters = nullptr;
    m_ParameterCount = 0;
}

void LinkTarget::ClearTarget() {
    Clear();
    m_ObjectId = -1;
    ClearParameters();
    // Also reached from the destructor, so a pending target that is destroyed directly does not
    // stay behind as a dangling pointer.
    if (Pending() == this) ClearPending();
}

void LinkTarget::Copy(const LinkTarget& other) {
    if (&other == this) return;
    ClearTarget();
    Assign(other);
    m_ObjectId = other.m_ObjectId;
    for (i32 i = 0; i < other.m_ParameterCount; ++i) AddParameter(other.m_Parameters[i]);
}

LinkTarget* PendingLinkTarget() {
    return Pending();
}

void SetPendingLinkTarget(const LinkTarget& target) {
    // Without this test the pending target, passed to itself, would be deleted before it is
    // copied.
    if (&target == Pending()) return;
    DeletePendingLinkTarget();
    Pending() = new (std::nothrow) LinkTarget(target);
    if (Pending() != nullptr) Links().Set(*Pending());
}

void DeletePendingLinkTarget() {
    LinkTarget* pending = Pending();
    // Cleared before the delete, so the target's destructor no longer finds itself pending.
    ClearPending();
    delete pending;
}

u16 HyperlinkRecord::Read(QVCStream& s) {
    u16 kind = 0;
    ReadString(s, m_Name);
    ReadU32BE(s, m_TargetId);
    ReadU16BE(s, kind);
    m_Kind = static_cast<i16>(kind);
    return s.HadShortRead() ? 0 : 1;
}

// The answer tells only whether the text matched: an unknown kind, or an action that could not be
// given its target, still answers 1. For kind 1 without a catalog entry the link keeps its empty
// target, which LinkAction::Execute refuses.
u16 HyperlinkRecord::FollowIfMatch(const QVCString& text) {
    if (!(WithoutTrailingBlanks(text) == WithoutTrailingBlanks(m_Name))) return 0;
    const i32 transition = TransitionNameIdOrZero(QVCString("TRNS_T"));
    switch (m_Kind) {
    case kLink: {
        LinkAction link(ActionNamed("link"));
        link.m_Target.SetFromCatalog(m_TargetId, -1);
        link.Start();
        break;
    }
    case kOpenPage: {
        QVCOpenPageAction open(ActionNamed("openpage"));
        if (open.SetTarget2(&m_TargetId, transition, 0, nullptr)) open.Start();
        break;
    }
    case kChangePage: {
        QVCChangePageAction change(ActionNamed("changepage"));
        if (change.SetTarget(&m_TargetId, transition)) change.Start();
        break;
    }
    default:
        break;
    }
    return 1;
}
