#include "media/picture_decoders.h"
#include "picture_fuzz.h"

// Arbitrary bytes as a BMP file, through the BMP decoder and converter.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::Start();
    testsupport::MemoryStream stream(data, size);
    QVCBmpDecoder decoder(&stream);
    QVCBmpConverter converter;
    picturefuzz::Decode(decoder, converter, BmpTag());
    return 0;
}
