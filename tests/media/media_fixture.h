#pragma once

#include "../graphics/graphics_fixture.h"
#include "graphics/dib_handle.h"
#include "media/media_source.h"
#include "picture_writer.h"
#include "temp_drive.h"

#include <cstring>
#include <string>
#include <vector>

namespace media_test {

// Pictures written to a mapped drive and decoded through the picture source.
class PictureTest : public graphics_test::GraphicsTest {
protected:
    struct Decoded {
        u16 open = 0; // the source's Open
        u16 read = 0; // its ReadBlock
        QVCDibHandle dib;
    };

    void TearDown() override;
    // Writes the file and decodes it; the bitmap is deleted with the test.
    Decoded Decode(const testsupport::Bytes& file, const char* name = "PIC.BMP");
    // Decodes what a stream path names.
    Decoded DecodePath(const std::string& path);
    std::string Path(const char* name) const { return m_Drive.Path(name); }
    void Write(const char* name, const testsupport::Bytes& bytes) const;
    int Reports(const char* fragment) const;
    // The palette indexes of an 8-bit bitmap row by row, without the padding; none without a bitmap.
    static std::vector<u8> PixelsOf(const QVCDibHandle& dib);

    testsupport::TempDrive m_Drive{'T'};
    std::vector<plat::BitmapHandle> m_Made;
};

} // namespace media_test
