#include "title/link_target.h"

#include "engine/change_page_action.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "title/link_action.h"
#include "title/title_product.h"

#include <new>

namespace {

LinkTarget*& Pending() {
    static LinkTarget* pending = nullptr;
    return pending;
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
    grown[m_ParameterCount] = text;
    delete[] m_Parameters;
    m_Parameters = grown;
    ++m_ParameterCount;
    return 1;
}

const QVCString& LinkTarget::GetParameter(i32 index) const {
    static const QVCString* empty = new QVCString;
    const i32 i = index < m_ParameterCount - 1 ? index : m_ParameterCount - 1;
    return i >= 0 ? m_Parameters[i] : *empty;
}

void LinkTarget::SetFromCatalog(u32 xrefId, i32 objectId) {
    TitleProduct* title = GetTitleProduct();
    CatalogRecord* entry = title ? CatalogFind(title->GetXref(), xrefId) : nullptr;
    if (entry == nullptr) return;
    Assign(*static_cast<PageAddress*>(entry));
    m_ObjectId = objectId;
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
    if (Pending() == this) Pending() = nullptr;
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
    if (&target == Pending()) return;
    DeletePendingLinkTarget();
    Pending() = new (std::nothrow) LinkTarget(target);
}

void DeletePendingLinkTarget() {
    LinkTarget* pending = Pending();
    Pending() = nullptr;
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
