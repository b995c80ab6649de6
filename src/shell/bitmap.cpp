/*
 * Shows a picture by name, holding the decoded image in a cache shared by the objects that name
 * it. Load only reads the name; Prepare turns it into a counted cache entry and sizes the
 * rectangle, and Draw and HitTest work from that entry without loading anything themselves. A
 * non-null m_Entry stands for exactly one reference, so code that replaces it must release it or
 * hand it on. The last release deletes the platform bitmap.
 */
#include "shell/bitmap.h"

#include "engine/drawing_services.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"
#include "graphics/dib.h"

#include <new>

namespace {

constexpr u32 kFileProperty = 24;
constexpr u32 kTransparentProperty = 26;
constexpr u32 kKindBool = 2;
constexpr u32 kKindString = 3;

QVCDisplayObject* CreateBitmap() {
    return new (std::nothrow) QVCBitmap;
}

const QVCDisplayClassRegistration g_Bitmap("Bitmap", ToAnyFunction(&CreateBitmap), nullptr);

} // namespace

void RegisterBitmapClass() {}

// The cache is allocated once and not destroyed, so a bitmap object that dies during static
// destruction can still release its entry.
QVCBitmapCache& GetBitmapCache() {
    static auto* cache = new QVCBitmapCache;
    return *cache;
}

QVCBitmapCacheEntry* QVCBitmapCache::FindAndAddRef(const QVCString& name) {
    for (QVCListNode* n = GetHeadNode(); n != nullptr; n = n->m_Next) {
        QVCBitmapCacheEntry* entry = ItemOf(n);
        if (entry->m_Name == name) {
            ++entry->m_References;
            return entry;
        }
    }
    return nullptr;
}

// A null entry, or one that is not in the list, is ignored. The list is set not to own its items,
// so the entry is deleted here after it is taken out.
void QVCBitmapCache::Release(QVCBitmapCacheEntry* entry) {
    if (entry == nullptr || FindNode(entry) == nullptr) return;
    if (entry->m_References > 0) --entry->m_References;
    if (entry->m_References > 0) return;
    if (entry->m_Bitmap.m_Bitmap != plat::kNoBitmap) plat::DeleteObject(entry->m_Bitmap.m_Bitmap);
    Remove(entry);
    delete entry;
}

// Forcing the count to 1 makes the next Release drop the entry however many objects still refer to
// it, so the loop moves on with each pass.
void QVCBitmapCache::ReleaseAll() {
    while (QVCBitmapCacheEntry* entry = GetFirst()) {
        entry->m_References = 1;
        Release(entry);
    }
}

QVCBitmap::QVCBitmap() {
    m_CursorName = ArrowCursorName();
}

QVCBitmap::~QVCBitmap() {
    QVCBitmap::ReleaseBitmapNames();
}

i16 QVCBitmap::ReleaseBitmapNames() {
    GetBitmapCache().Release(m_Entry);
    m_Entry = nullptr;
    return 1;
}

// The class header and the name are read even when the base class fails, and the result is the
// base class's alone.
i16 QVCBitmap::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    const i16 loaded = QVCDisplayObject::Load(stream, owner, className);
    CheckClassHeader(*stream, "QVCBitmap");
    ReadString(*stream, m_FileName);
    // A name cut short leaves the object without a picture: it draws nothing and is never hit.
    return loaded ? 1 : 0;
}

i16 QVCBitmap::Prepare(std::uintptr_t* palette) {
    // The old reference goes first. If it was the last one, the picture leaves the cache and the
    // same name is loaded again below.
    ReleaseBitmapNames();
    QVCBitmapCacheEntry* entry = GetBitmapCache().FindAndAddRef(m_FileName);
    // A cached entry is loaded again when a palette is asked for and the entry holds 0 for it.
    if (entry == nullptr || (palette != nullptr && entry->m_Palette == 0)) {
        if (palette != nullptr) {
            Drawing().DeletePalette(*palette);
            *palette = 0;
        }
        QVCDibHandle loaded;
        LoadBitmap(&loaded, m_FileName, 0);
        if (!Drawing().IsDibLoaded(&loaded)) {
            // Only an entry found in the cache stays with the object.
            m_Entry = entry;
            return 0;
        }
        if (entry == nullptr) {
            entry = new (std::nothrow) QVCBitmapCacheEntry;
            // If the list refuses the entry, nothing else owns the new bitmap, so both are deleted
            // here.
            if (entry == nullptr || !GetBitmapCache().AddTail(entry)) {
                delete entry;
                plat::DeleteObject(loaded.m_Bitmap);
                return 0;
            }
            entry->m_Name = m_FileName;
            entry->m_References = 1;
            entry->m_Width = GetBitmapWidth(loaded.m_Bitmap);
            entry->m_Height = GetBitmapHeight(loaded.m_Bitmap);
        } else if (entry->m_Bitmap.m_Bitmap != plat::kNoBitmap) {
            // The entry survives and only its bitmap is replaced, so other objects that share the
            // entry see the new handle.
            plat::DeleteObject(entry->m_Bitmap.m_Bitmap);
        }
        entry->m_Bitmap = loaded;
        if (palette != nullptr) entry->m_Palette = *palette;
    } else if (palette != nullptr) {
        *palette = entry->m_Palette;
    }
    m_Entry = entry;
    const i32 width = GetBitmapWidth(entry->m_Bitmap.m_Bitmap),
              height = GetBitmapHeight(entry->m_Bitmap.m_Bitmap);
    // The top left corner stays and the sums are made in 64 bits: left 2147483600 plus width 100
    // would overflow 32 bits before ClampEdge saw it.
    m_Rect.Set(m_Rect.left, m_Rect.top, ClampEdge(i64{m_Rect.left} + width), ClampEdge(i64{m_Rect.top} + height));
    return 1;
}

// Loads on demand and gives an empty handle on failure. The bitmap still belongs to the cache, so
// the caller must not delete it.
QVCDibHandle QVCBitmap::GetDIB() {
    if (m_Entry == nullptr) Prepare(nullptr);
    return m_Entry ? m_Entry->m_Bitmap : QVCDibHandle();
}

// A hidden object counts as drawn, while a visible one without a picture answers 0.
i16 QVCBitmap::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!m_Visible) return 1;
    if (m_Entry == nullptr) return 0;
    return DrawBitmap(slate, area, &m_Entry->m_Bitmap, IsTransparent());
}

i16 QVCBitmap::HitTest(const QVCPoint* point) {
    if (m_Entry == nullptr || !QVCDisplayObject::HitTest(point)) return 0;
    if (!IsTransparent()) return 1;
    // In a transparent picture the rectangle is not enough: the point hits only where
    // HitTestBitmapPixel answers 0.
    return HitTestBitmapPixel(&m_Entry->m_Bitmap, point) == 0 ? 1 : 0;
}

// The old picture is given up before the new one loads, so a failure leaves the new name and no
// entry. SetStringProperty restores the old state instead.
i16 QVCBitmap::SetPicture(const QVCString& name, u16 redraw) {
    ReleaseBitmapNames();
    m_FileName = name;
    Prepare(nullptr);
    if (m_Entry == nullptr) return 0;
    if (redraw) {
        QVCPanelObject* panel = GetPanel();
        if (panel == nullptr || !panel->Paint(nullptr, &m_Rect, 0)) return 0;
    }
    return 1;
}

i16 QVCBitmap::GetBoolProperty(u32 id, u16* out) {
    if (const i16 status = CheckPropertyKind(id, kKindBool)) return status;
    if (out == nullptr) return 2;
    return QVCDisplayObject::GetBoolProperty(id, out);
}

i16 QVCBitmap::SetBoolProperty(u32 id, u16 value) {
    if (const i16 status = CheckPropertyKind(id, kKindBool)) return status;
    return QVCDisplayObject::SetBoolProperty(id, value);
}

i16 QVCBitmap::GetStringProperty(u32 id, QVCString* out) {
    if (const i16 status = CheckPropertyKind(id, kKindString)) return status;
    if (id != kFileProperty) return QVCDisplayObject::GetStringProperty(id, out);
    if (out == nullptr) return 2;
    *out = m_FileName;
    return 0;
}

i16 QVCBitmap::SetStringProperty(u32 id, const QVCString* value) {
    if (const i16 status = CheckPropertyKind(id, kKindString)) return status;
    if (id != kFileProperty) return QVCDisplayObject::SetStringProperty(id, value);
    if (value == nullptr) return 2;
    const QVCRect oldRect = m_Rect;
    const QVCString oldName = m_FileName;
    // The old entry keeps its reference until the new picture is ready, so a failed load can go
    // back to it.
    QVCBitmapCacheEntry* oldEntry = m_Entry;
    m_FileName = *value;
    // Names set while authoring join the string table.
    if (QVCProduct* app = GetApplication(); app != nullptr && !app->IsCompiledData())
        app->AddTableString(&m_FileName, *value);
    // Cleared so that Prepare does not release the entry saved in oldEntry.
    m_Entry = nullptr;
    if (!Prepare(nullptr) || m_Entry == nullptr) {
        GetBitmapCache().Release(m_Entry);
        m_FileName = oldName;
        m_Entry = oldEntry;
        m_Rect = oldRect;
        return 6;
    }
    // If both names find the same entry, its count went from 1 to 2 in Prepare and returns to 1
    // here, without a reload.
    GetBitmapCache().Release(oldEntry);
    // Covers the old and the new picture, which share the top left corner. From (10,10,110,60) to
    // a picture of 80 by 90 the new rectangle is (10,10,90,100) and the area is (10,10,110,100).
    QVCRect area = oldRect;
    if (m_Rect.right > area.right) area.right = m_Rect.right;
    if (m_Rect.bottom > area.bottom) area.bottom = m_Rect.bottom;
    if (QVCPanelObject* panel = GetPanel()) panel->Paint(nullptr, &area, 1);
    return 0;
}

u32 QVCBitmap::GetPropertyInfo(u32 id, u32* labelId) {
    // These ids answer 0 here and do not reach the base class.
    if ((id >= 8 && id <= 12) || (id >= 16 && id <= 18)) return 0;
    if (id == kFileProperty) {
        if (labelId) *labelId = 1323;
        return kKindString;
    }
    if (id == kTransparentProperty) {
        if (labelId) *labelId = 1325;
        return kKindBool;
    }
    return QVCDisplayObject::GetPropertyInfo(id, labelId);
}
