/*
 * Serialises collage and scroll bar parts through RecordWriter; the order of the chained calls is
 * the order of the fields.
 */
#include "component_writer.h"

namespace testsupport {

std::vector<std::uint8_t> CollageTail(const CollageRecord& r) {
    RecordWriter w;
    w.Colour(r.red, r.green, r.blue).U16(r.horizontal).String(r.dataManager).String(r.arrangement);
    // Both data parts follow both names, the data manager's first.
    w.Bytes(r.dataManagerPart.data(), r.dataManagerPart.size());
    w.Bytes(r.arrangementPart.data(), r.arrangementPart.size());
    return w.Data();
}

CollageRecord PictureListCollage(std::int16_t unit, const std::vector<std::string>& names) {
    CollageRecord r;
    r.dataManager = "PictureList";
    RecordWriter w;
    // The count precedes the names and is narrowed to 16 bits, so a list must stay within 32767
    // names.
    w.I16(unit).I16(static_cast<std::int16_t>(names.size()));
    for (const std::string& name : names) w.String(name);
    r.dataManagerPart = w.Data();
    return r;
}

std::vector<std::uint8_t> ScrollBarTail(const ScrollBarRecord& r, bool classHeaders) {
    RecordWriter w(classHeaders);
    w.ClassHeader("QVCScrollingThing").U16(r.linked).I16(r.partner).I32(r.minimum).I32(r.maximum).I32(r.start);
    // All twelve slots are written, unused ones as 0.
    for (std::int16_t name : r.names) w.I16(name);
    w.I16(r.a).I16(r.b).I16(r.c).I16(r.d).U16(r.notifyWhileDragging).U32(r.page);
    return w.Data();
}

} // namespace testsupport
