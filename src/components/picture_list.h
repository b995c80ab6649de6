#pragma once

#include "components/data_manager.h"
#include "graphics/dib_handle.h"

#include <vector>

// "PictureList": a data manager whose items are pictures named in its record, one per unit of the
// arrangement's unit size; the selected item is framed. Item keys are the picture names. A picture is
// decoded when an item showing it is first drawn, once for every item that names it, and kept while the
// pictures drawn since are fewer than the items the collage shows at once and the pictures kept fit in
// kMostBytes of pixels.
class QVCPictureList : public QVCDataManager {
public:
    static constexpr size_t kMostBytes = size_t{32} << 20;

    QVCPictureList();
    ~QVCPictureList() override;
    // The unit size (i16), the count (i16) and that many picture names.
    u16 Load(QVCStream* stream) override;
    u16 Attach(QVCCollage* collage) override;

    const QVCString& GetName(i32 index) const { return m_Names[static_cast<size_t>(index)]; }
    // The item's picture, decoded now if it has not been tried yet; null before the list is attached.
    const QVCDibHandle* GetPicture(i32 index);
    // How many pictures are decoded (or were tried) and kept, and how many may be.
    size_t GetHeldCount() const { return m_Held.size(); }
    size_t GetMostHeld() const { return m_MostHeld; }
    size_t GetHeldBytes() const { return m_HeldBytes; }

private:
    struct Picture {
        QVCDibHandle m_Dib;
        bool m_Tried = false;
        u64 m_Drawn = 0;    // when an item last showed it
        size_t m_Bytes = 0; // of its pixels
    };

    // Lets the picture drawn least lately go, so that a picture more may be kept.
    void DropOldestPicture();

    i32 m_Unit = 1;
    std::vector<QVCString> m_Names;
    std::vector<Picture> m_Pictures;  // one for each name, whatever its letter case, however often named
    std::vector<size_t> m_PictureOf;  // for each item
    QVCCollage* m_Attached = nullptr; // decodes the pictures
    std::vector<size_t> m_Held;       // the pictures tried and kept
    size_t m_MostHeld = 1;
    size_t m_HeldBytes = 0;
    u64 m_Draws = 0;
};

QVCDataManager* CreatePictureList();
