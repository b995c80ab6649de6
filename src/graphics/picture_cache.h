#pragma once

#include "foundation/rect.h"
#include "foundation/string.h"
#include "graphics/dib_handle.h"
#include "platform/gdi/gdi.h"

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

// Decoded pictures kept for their next decoding, so that a page that shows a picture again does not read
// and decode its file again. A picture is found by its path (letter case ignored, with the folder its drive
// stands for; the program's own resources named with "@") and the area it was decoded for; one decoded in the program palette (not in a palette of its own) counts only while the
// program palette has the same colours, and goes when those change. The cache is bounded in bytes (each
// picture's pixels, its bitmap and its entry) and in pictures; the pictures used longest ago go first. The
// picture files are taken to stay as they are while the program runs.
class QVCPictureCache {
public:
    static constexpr std::size_t kDefaultLimit = 16u << 20;
    static constexpr std::size_t kMostPictures = 1024;
    // What a picture costs beside its pixels and its key: the bitmap with its colour table, the entry and
    // the nodes that find it.
    static constexpr std::size_t kEntryOverhead = 1536;

    static QVCPictureCache& Instance();
    QVCPictureCache() = default;
    QVCPictureCache(const QVCPictureCache&) = delete;
    QVCPictureCache& operator=(const QVCPictureCache&) = delete;
    ~QVCPictureCache();

    // A copy of the picture into *out (the caller owns it); false when it is not kept.
    bool Find(const QVCString& path, const QVCRect* area, plat::PaletteHandle palette, QVCDibHandle* out);
    // Keeps a copy of the picture, decoded in the palette (or in its own palette when ownPalette is set).
    void Add(const QVCString& path, const QVCRect* area, plat::PaletteHandle palette, bool ownPalette,
             const QVCDibHandle& dib);
    void Clear();
    // The bound in bytes; pictures beyond it go at once. 0 keeps nothing.
    void SetLimit(std::size_t bytes);
    std::size_t GetLimit() const { return m_Limit; }
    // Bytes of the pictures kept, with what each costs beside its pixels.
    std::size_t GetBytes() const { return m_Bytes; }
    std::size_t GetCount() const { return m_Entries.size(); }

private:
    struct Entry {
        std::string m_Key;
        QVCDibHandle m_Dib; // owned
        std::size_t m_Bytes = 0; // pixels, overhead and both copies of the key
        bool m_OwnPalette = false;
        u64 m_Palette = 0; // the colours' hash when it was decoded in the program palette
    };
    using Entries = std::list<Entry>;

    // The path as it names a file: with the folder its drive stands for; false for a path of no drive,
    // which is not kept.
    static bool KeyOf(const QVCString& path, const QVCRect* area, std::string* key);
    // The program palette's colours as they are now: the pictures decoded in other colours go.
    u64 NotePalette(plat::PaletteHandle palette);
    void Remove(Entries::iterator at);
    void Trim();

    Entries m_Entries; // most recently used first
    std::unordered_map<std::string, Entries::iterator> m_Index;
    std::size_t m_Bytes = 0;
    std::size_t m_Limit = kDefaultLimit;
    u64 m_Palette = 0;
    bool m_HasPalette = false;
};
