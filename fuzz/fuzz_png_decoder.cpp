#include "graphics/png_reader.h"
#include "media/picture_decoders.h"
#include "picture_fuzz.h"

// Arbitrary bytes as a PNG file: through the PNG decoder and converter, and the reader from a stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::Start();
    testsupport::MemoryStream stream(data, size);
    QVCPngDecoder decoder(&stream);
    QVCPngConverter converter;
    picturefuzz::Decode(decoder, converter, PngTag());
    testsupport::MemoryStream again(data, size);
    QVCDibHandle dib;
    if (LoadPngImage(&again, &dib, nullptr, 0) == kPngOk) plat::DeleteObject(dib.m_Bitmap);
    return 0;
}
