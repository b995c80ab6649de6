#include "components/picture_list.h"

#include "components/collage.h"
#include "engine/drawing_services.h"
#include "foundation/stream.h"

#include <new>

namespace {

constexpr i32 kMaxPictures = 4096;
constexpr i32 kFrame = 2;

u16 DrawPictureItem(const QVCItemRef& item, const QVCRect& rect, QVCSlate* slate, u16 selected, u16 /*hovered*/) {
    auto* list = static_cast<QVCPictureList*>(item.m_DataManager);
    const QVCDibHandle* picture = list->GetPicture(item.m_Index);
    QVCDrawingServices& drawing = Drawing();
    QVCRect inner(rect.left + kFrame, rect.top + kFrame, rect.right - kFrame, rect.bottom - kFrame);
    if (picture != nullptr && drawing.IsDibLoaded(picture) && item.m_Collage != nullptr)
        item.m_Collage->DrawBitmapAt(&inner, QVCPoint(0, 0), picture, slate, 0);
    if (selected) {
        const QVCColour ink(0, 0, 0);
        drawing.FillSolid(slate, QVCRect(rect.left, rect.top, rect.right, rect.top + kFrame), ink);
        drawing.FillSolid(slate, QVCRect(rect.left, rect.bottom - kFrame, rect.right, rect.bottom), ink);
        drawing.FillSolid(slate, QVCRect(rect.left, rect.top, rect.left + kFrame, rect.bottom), ink);
        drawing.FillSolid(slate, QVCRect(rect.right - kFrame, rect.top, rect.right, rect.bottom), ink);
    }
    return 1;
}

void PictureKey(QVCString* out, const QVCItemRef& item) {
    auto* list = static_cast<QVCPictureList*>(item.m_DataManager);
    *out = item.m_Index >= 0 && item.m_Index < list->GetCount() ? list->GetName(item.m_Index) : QVCString();
}

} // namespace

QVCDataManager* CreatePictureList() { return new (std::nothrow) QVCPictureList; }

QVCPictureList::QVCPictureList() {
    SetItemHooks(DrawPictureItem, nullptr, nullptr, nullptr, nullptr);
    SetKeyHooks(PictureKey, FindByKeyLowerBound);
}

QVCPictureList::~QVCPictureList() {
    for (QVCDibHandle& picture : m_Pictures) Drawing().ClearDib(&picture);
}

u16 QVCPictureList::Load(QVCStream* stream) {
    QVCStream& s = *stream;
    i32 count = 0;
    ReadI16(s, m_Unit);
    ReadI16(s, count);
    if (s.HadShortRead() || count < 0 || count > kMaxPictures) return 0;
    for (i32 i = 0; i < count; ++i) {
        QVCString name;
        ReadString(s, name);
        if (s.HadShortRead()) return 0;
        m_Names.push_back(name);
    }
    SetCount(count);
    return 1;
}

u16 QVCPictureList::Attach(QVCCollage* collage) {
    if (collage == nullptr) return 1;
    if (collage->GetArrangement() != nullptr) collage->GetArrangement()->SetUnitSize(m_Unit);
    m_Pictures.assign(m_Names.size(), QVCDibHandle());
    for (size_t i = 0; i < m_Names.size(); ++i) collage->LoadPicture(&m_Pictures[i], m_Names[i], 0);
    return 1;
}

const QVCDibHandle* QVCPictureList::GetPicture(i32 index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_Pictures.size()) return nullptr;
    return &m_Pictures[static_cast<size_t>(index)];
}
