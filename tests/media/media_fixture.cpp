/*
 * Puts picture bytes on the mapped drive, opens them through a picture source and hands the test
 * the bitmap with both status codes. A bitmap taken from its item is recorded in m_Made, so it
 * outlives source and item until TearDown deletes it. PixelsOf and Reports then let a test check
 * pixels and shown messages.
 */
#include "media_fixture.h"

#include "graphics/dib.h"

namespace media_test {

void PictureTest::TearDown() {
    for (plat::BitmapHandle b : m_Made)
        plat::DeleteObject(b);
    GraphicsTest::TearDown();
}

void PictureTest::Write(const char* name, const testsupport::Bytes& bytes) const {
    m_Drive.Write(name, std::string(bytes.begin(), bytes.end()));
}

PictureTest::Decoded PictureTest::Decode(const testsupport::Bytes& file, const char* name) {
    Write(name, file);
    return DecodePath(Path(name));
}

PictureTest::Decoded PictureTest::DecodePath(const std::string& path) {
    Decoded d;
    QVCPictureSource source;
    d.open = source.Open(path.c_str(), 0, 0, 0x1000);
    // After a failed open, read is still 0, so open has to be checked first.
    if (d.open != 0) return d;
    QVCStoreItem* item = nullptr;
    d.read = source.ReadBlock(item, 0);
    if (item != nullptr && item->GetKind() == kItemPicture) {
        auto* picture = static_cast<QVCBitmapItem*>(item);
        d.dib = picture->m_Dib;
        // Ownership passes to the fixture: the item is deleted below while d.dib still refers to
        // the bitmap.
        picture->m_OwnsBitmap = 0;
        if (d.dib.m_Bitmap != plat::kNoBitmap) m_Made.push_back(d.dib.m_Bitmap);
    }
    delete item;
    return d;
}

int PictureTest::Reports(const char* fragment) const {
    int n = 0;
    for (const auto& shown : m_Presenter.GetShown())
        if (std::strstr(shown.m_Message.GetBuffer(), fragment) != nullptr) ++n;
    return n;
}

std::vector<u8> PictureTest::PixelsOf(const QVCDibHandle& dib) {
    std::vector<u8> out;
    if (dib.m_Bitmap == plat::kNoBitmap) return out;
    const i32 w = GetBitmapWidth(dib.m_Bitmap), h = GetBitmapHeight(dib.m_Bitmap);
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x)
            out.push_back(At(dib, x, y));
    return out;
}

} // namespace media_test
