/*
 * Keeps bitmaps in a list ordered by last use, with an index from key to list position. Add and
 * Find both copy the bitmap, so cache and caller never share one. Both turn path and area into a
 * key first, and NotePalette drops entries whose colours are out of date before a lookup. Entries
 * leave through Remove, which keeps list, index and byte count in step.
 */
#include "graphics/picture_cache.h"

#include "platform/files/drives.h"

#include <cstring>
#include <iterator>
#include <new>

namespace {

// A copy of the picture: its own bitmap with the same pixels; cleared when memory is short.
QVCDibHandle CopyDib(const QVCDibHandle& dib) {
    QVCDibHandle copy;
    copy.m_Bitmap = plat::CopyImage(dib.m_Bitmap, &copy.m_Bits);
    copy.m_TopDown = dib.m_TopDown;
    if (copy.m_Bitmap == plat::kNoBitmap) copy.Clear();
    return copy;
}

// A negative height only marks the row order, so its size counts. 0 means the bitmap could not be
// described, and Add then keeps nothing.
std::size_t PixelBytes(const QVCDibHandle& dib) {
    plat::BitmapDesc d;
    if (!plat::GetObject(dib.m_Bitmap, &d)) return 0;
    return static_cast<std::size_t>(d.bmWidthBytes) * static_cast<std::size_t>(d.bmHeight < 0 ? -d.bmHeight : d.bmHeight);
}

// The palette's colours as a number; the last palette's colours are kept, so that asking again for the same
// colours costs a comparison.
u64 HashColours(plat::PaletteHandle palette) {
    static plat::PaletteEntry s_Last[256];
    static u32 s_LastCount = 0;
    static u64 s_LastHash = 0;
    static bool s_Known = false;
    plat::PaletteEntry entries[256];
    const u32 n = plat::GetPaletteEntries(palette, 0, 256, entries);
    // Without s_Known, a first palette of no entries would match the initial count of 0 and return
    // a hash never computed.
    if (s_Known && n == s_LastCount && std::memcmp(entries, s_Last, n * sizeof *entries) == 0) return s_LastHash;
    // The count goes in first and then each byte is XORed before the multiply, as in FNV-1a. The
    // flags count too, so a change in them alone gives another hash.
    u64 h = 1469598103934665603ull ^ n;
    for (u32 i = 0; i < n; ++i) {
        for (u8 b : {entries[i].red, entries[i].green, entries[i].blue, entries[i].flags}) {
            h ^= b;
            h *= 1099511628211ull;
        }
    }
    std::memcpy(s_Last, entries, n * sizeof *entries);
    s_LastCount = n;
    s_LastHash = h;
    s_Known = true;
    return h;
}

} // namespace

QVCPictureCache& QVCPictureCache::Instance() {
    // Never deleted, so the destructor does not run for this instance at exit.
    static auto* cache = new QVCPictureCache;
    return *cache;
}

QVCPictureCache::~QVCPictureCache() {
    Clear();
}

// For d:\a.bmp and an area of 0,0,10,20 the key is folder|label|D:\A.BMP|0,0,10,20. Without an
// area it ends at the last bar, so it differs from the key of any rectangle.
bool QVCPictureCache::KeyOf(const QVCString& path, const QVCRect* area, std::string* key) {
    const char* p = path.GetBuffer();
    const i32 n = path.GetLength();
    key->clear();
    if (n >= 2 && p[1] == ':') {
        plat::DriveInfo drive;
        if (!plat::GetDrive(p[0], &drive)) return false;
        *key = drive.m_Folder + '|' + drive.m_Label + '|';
    } else if (n < 1 || p[0] != '@') {
        return false;
    }
    // Only the path is put in upper case, and only its letters a-z; folder and label stay as they
    // are.
    const std::size_t start = key->size();
    key->append(p, static_cast<std::size_t>(n));
    for (std::size_t i = start; i < key->size(); ++i) {
        char& c = (*key)[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    *key += '|';
    if (area != nullptr)
        *key += std::to_string(area->left) + "," + std::to_string(area->top) + "," + std::to_string(area->right) +
                "," + std::to_string(area->bottom);
    return true;
}

u64 QVCPictureCache::NotePalette(plat::PaletteHandle palette) {
    const u64 colours = HashColours(palette);
    if (m_HasPalette && colours == m_Palette) return colours;
    m_Palette = colours;
    m_HasPalette = true;
    for (auto at = m_Entries.begin(); at != m_Entries.end();) {
        // Taken first, because Remove invalidates the iterator it is given.
        const auto next = std::next(at);
        if (!at->m_OwnPalette && at->m_Palette != colours) Remove(at);
        at = next;
    }
    return colours;
}

bool QVCPictureCache::Find(const QVCString& path, const QVCRect* area, plat::PaletteHandle palette,
                           QVCDibHandle* out) {
    std::string key;
    if (out == nullptr || m_Entries.empty() || !KeyOf(path, area, &key)) return false;
    // What the palette's colours no longer match goes first.
    NotePalette(palette);
    const auto found = m_Index.find(key);
    if (found == m_Index.end()) return false;
    const Entries::iterator at = found->second;
    // Copied before anything is handed out: if this fails, *out and the order of use stay
    // unchanged.
    const QVCDibHandle copy = CopyDib(at->m_Dib);
    if (copy.m_Bitmap == plat::kNoBitmap) return false;
    *out = copy;
    // Splicing moves the node itself, so the iterators held in m_Index stay valid.
    m_Entries.splice(m_Entries.begin(), m_Entries, at);
    return true;
}

void QVCPictureCache::Add(const QVCString& path, const QVCRect* area, plat::PaletteHandle palette, bool ownPalette,
                          const QVCDibHandle& dib) {
    if (dib.m_Bitmap == plat::kNoBitmap) return;
    const std::size_t pixels = PixelBytes(dib);
    std::string key;
    if (pixels == 0 || !KeyOf(path, area, &key)) return;
    // The key is held twice: in the entry and in the index.
    const std::size_t bytes = pixels + kEntryOverhead + 2 * key.size();
    // A picture larger than the whole limit would make Trim empty the cache and then drop the
    // picture too.
    if (bytes > m_Limit) return;
    const u64 colours = ownPalette ? 0 : NotePalette(palette);
    // An old entry under this key goes before the copy is made, so a failed copy leaves neither.
    if (const auto found = m_Index.find(key); found != m_Index.end()) Remove(found->second);
    Entry entry;
    entry.m_Dib = CopyDib(dib);
    if (entry.m_Dib.m_Bitmap == plat::kNoBitmap) return;
    entry.m_Key = std::move(key);
    entry.m_Bytes = bytes;
    entry.m_OwnPalette = ownPalette;
    entry.m_Palette = colours;
    m_Entries.push_front(std::move(entry));
    // The local key was moved from, so it is read back from the entry.
    m_Index[m_Entries.front().m_Key] = m_Entries.begin();
    m_Bytes += bytes;
    Trim();
}

void QVCPictureCache::Remove(Entries::iterator at) {
    plat::DeleteObject(at->m_Dib.m_Bitmap);
    m_Bytes -= at->m_Bytes;
    // The key lives in the list node, so the index entry has to go before the node.
    m_Index.erase(at->m_Key);
    m_Entries.erase(at);
}

void QVCPictureCache::Trim() {
    while ((m_Bytes > m_Limit || m_Entries.size() > kMostPictures) && !m_Entries.empty())
        Remove(std::prev(m_Entries.end()));
}

void QVCPictureCache::Clear() {
    while (!m_Entries.empty()) Remove(m_Entries.begin());
    // Makes the next NotePalette record the colours afresh.
    m_HasPalette = false;
}

void QVCPictureCache::SetLimit(std::size_t bytes) {
    m_Limit = bytes;
    Trim();
}
