/*
 * Shows named pictures in a collage and decodes each one only when it is drawn. Load reads the
 * names, and Attach, which needs them, gives equal names one shared slot and works out how many
 * pictures may be held. The draw hook then asks GetPicture, which decodes on first use and drops
 * the pictures drawn longest ago to keep to a limit on their number and one on their bytes.
 */
#include "components/picture_list.h"

#include "components/collage.h"
#include "engine/drawing_services.h"
#include "foundation/stream.h"

#include <new>
#include <string>
#include <unordered_map>

namespace {

constexpr i32 kMaxPictures = 4096;
constexpr i32 kFrame = 2;

u16 DrawPictureItem(const QVCItemRef& item, const QVCRect& rect, QVCSlate* slate, u16 selected, u16 /*hovered*/) {
    auto* list = static_cast<QVCPictureList*>(item.m_DataManager);
    const QVCDibHandle* picture = list->GetPicture(item.m_Index);
    QVCDrawingServices& drawing = Drawing();
    // The picture is inset by the frame's width, so the selection bars drawn below do not cover
    // it.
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

// The bytes of the picture's pixels; 0 when none was decoded.
size_t PixelBytes(const QVCDibHandle& dib) {
    QVCDibBits bits;
    plat::BitmapDesc desc;
    i64 rowBytes = 0, rows = 0;
    if (Drawing().GetDibBits(&dib, &bits)) {
        rowBytes = plat::DibStride(bits.m_Width, 8);
        rows = bits.m_Height;
    } else if (dib.m_Bitmap != plat::kNoBitmap && plat::GetObject(dib.m_Bitmap, &desc)) {
        rowBytes = desc.bmWidthBytes;
        rows = desc.bmHeight;
    }
    // A bitmap's height can be negative, marking its row order, so the size takes the absolute
    // value.
    return static_cast<size_t>(rowBytes * (rows < 0 ? -rows : rows));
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
    for (Picture& picture : m_Pictures) Drawing().ClearDib(&picture.m_Dib);
}

u16 QVCPictureList::Load(QVCStream* stream) {
    QVCStream& s = *stream;
    i32 count = 0;
    ReadI16(s, m_Unit);
    ReadI16(s, count);
    // Checked before any name is read, so a bad count cannot drive the loop.
    if (s.HadShortRead() || count < 0 || count > kMaxPictures) return 0;
    for (i32 i = 0; i < count; ++i) {
        QVCString name;
        ReadString(s, name);
        if (s.HadShortRead()) return 0;
        m_Names.push_back(name);
    }
    // Set last, so that items are announced only once all their names are in.
    SetCount(count);
    return 1;
}

u16 QVCPictureList::Attach(QVCCollage* collage) {
    if (collage == nullptr) return 1;
    if (collage->GetArrangement() != nullptr) collage->GetArrangement()->SetUnitSize(m_Unit);
    // The slots, the indices into them and the byte total go together, since m_PictureOf and
    // m_Held hold positions in m_Pictures.
    for (Picture& picture : m_Pictures) Drawing().ClearDib(&picture.m_Dib);
    m_Pictures.clear();
    m_PictureOf.clear();
    m_Held.clear();
    m_HeldBytes = 0;
    // The items the collage shows at once, one cut at each end; no more pictures are kept.
    const i32 unit = collage->GetArrangement() != nullptr ? collage->GetArrangement()->GetUnit() : 1;
    // With a shown length of 300 and a unit of 100 this gives 3 + 2 = 5.
    m_MostHeld = static_cast<size_t>(collage->ShownLength() / unit) + 2;
    std::unordered_map<std::string, size_t> named;
    for (const QVCString& name : m_Names) {
        QVCString key = name;
        key.MakeLower();
        // The next free slot is offered and taken only by a new name. Case is ignored: A, b, a
        // make two slots and the indices 0, 1, 0.
        const auto [at, added] = named.try_emplace(key.GetBuffer(), m_Pictures.size());
        if (added) m_Pictures.emplace_back();
        m_PictureOf.push_back(at->second);
    }
    m_Attached = collage;
    return 1;
}

const QVCDibHandle* QVCPictureList::GetPicture(i32 index) {
    if (index < 0 || static_cast<size_t>(index) >= m_PictureOf.size() || m_Attached == nullptr) return nullptr;
    const size_t which = m_PictureOf[static_cast<size_t>(index)];
    Picture& picture = m_Pictures[which];
    // A rising serial number instead of a time; the highest marks the picture drawn last.
    picture.m_Drawn = ++m_Draws;
    if (!picture.m_Tried) {
        if (m_Held.size() >= m_MostHeld) DropOldestPicture();
        // Set even if loading then fails, so a bad picture is not decoded again at each draw, only
        // after it has been dropped.
        picture.m_Tried = true;
        m_Held.push_back(which);
        m_Attached->LoadPicture(&picture.m_Dib, m_Names[static_cast<size_t>(index)], 0);
        picture.m_Bytes = PixelBytes(picture.m_Dib);
        m_HeldBytes += picture.m_Bytes;
        // Older pictures make room; the one just decoded, drawn last, stays however large it is.
        while (m_HeldBytes > kMostBytes && m_Held.size() > 1) DropOldestPicture();
    }
    // May hold no pixels after a failed load, hence the IsDibLoaded test in DrawPictureItem. A
    // later GetPicture can clear it, and Attach ends the pointer's life.
    return &picture.m_Dib;
}

void QVCPictureList::DropOldestPicture() {
    if (m_Held.empty()) return;
    auto oldest = m_Held.begin();
    for (auto it = m_Held.begin(); it != m_Held.end(); ++it)
        if (m_Pictures[*it].m_Drawn < m_Pictures[*oldest].m_Drawn) oldest = it;
    Picture& picture = m_Pictures[*oldest];
    Drawing().ClearDib(&picture.m_Dib);
    // Lets the next GetPicture for this slot decode it again.
    picture.m_Tried = false;
    m_HeldBytes -= picture.m_Bytes;
    picture.m_Bytes = 0;
    m_Held.erase(oldest);
}
