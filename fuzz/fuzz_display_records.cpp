#include "foundation/registry.h"
#include "foundation/stream.h"
#include "record_writer.h"
#include "sample_app.h"

#include <cstdint>

// The display objects of a title, each read by the running sample title inside a panel of the type it
// lies in there: the engine's own (bitmaps, buttons, hotspots, the resource controller), the video objects
// and the title's objects. The first byte's bit 0x10 switches class headers on; then the panel type id, the
// object's class id and its record (handlers and an extension of the panel may follow it). The panel holds that one object and is prepared on a page of its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    samplefuzz::App();
    QuietReports().Clear();
    if (size < 3) return 0;
    const bool headers = data[0] & 0x10;
    // The panel record around the object: the panel type, capture flag, class header, id, one object (its
    // class id and record), then no handlers and no extension.
    testsupport::RecordWriter panel(headers);
    panel.Bytes(data + 1, 2).U16(0).ClassHeader("QVCPanelObject").I16(1).I16(1);
    panel.Bytes(data + 3, size - 3).U16(0).U16(0);
    const std::vector<std::uint8_t>& record = panel.Data();
    samplefuzz::Headers on(headers);
    QVCStream s(record.data(), static_cast<u32>(record.size()));
    QVCPanelTypeName type;
    ReadPanelTypeName(s, type);
    samplefuzz::LoadPanel(type, s);
    return 0;
}
