/*
 * Loads the same bytes as four object types in turn, the low bit of the first byte choosing
 * whether class headers are on.
 */
#include <cstdint>

#include "engine/anim_hotspot.h"
#include "engine/button.h"
#include "engine/hotspot.h"
#include "engine/scrolling_thing.h"
#include "foundation/stream.h"
#include "quiet_reports.h"

namespace {

template <class T>
void LoadAs(const std::uint8_t* data, std::size_t size, bool headers) {
    // Set explicitly both ways, so a choice made for an earlier input doesn't carry over.
    if (headers)
        EnableClassHeaders();
    else
        DisableClassHeaders();
    // A new stream for each type, so every load starts at the first byte of the record.
    QVCStream stream(data, static_cast<u32>(size));
    T object;
    object.Load(&stream, nullptr, QVCClassName());
}

} // namespace

// Reads arbitrary bytes as the records of the interactive display objects, with and without class headers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietReports().Clear();
    if (size == 0) return 0;
    const bool headers = data[0] & 1;
    ++data;
    --size;
    LoadAs<QVCButton>(data, size, headers);
    LoadAs<QVCHotspot>(data, size, headers);
    LoadAs<QVCAnimHotspot>(data, size, headers);
    LoadAs<QVCScrollingThing>(data, size, headers);
    return 0;
}
