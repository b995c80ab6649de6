#include "component_writer.h"

namespace testsupport {

std::vector<std::uint8_t> CollageTail(const CollageRecord& r) {
    RecordWriter w;
    w.Colour(r.red, r.green, r.blue).U16(r.horizontal).String(r.dataManager).String(r.arrangement);
    w.Bytes(r.dataManagerPart.data(), r.dataManagerPart.size());
    w.Bytes(r.arrangementPart.data(), r.arrangementPart.size());
    return w.Data();
}

} // namespace testsupport
