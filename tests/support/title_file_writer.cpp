#include "title_file_writer.h"

#include "record_writer.h"

namespace testsupport {

std::vector<std::uint8_t> WriteTitleFile(const TitleFileDescription& title, TitleFileLayout* layoutOut) {
    TitleFileLayout layout;
    RecordWriter strings;
    strings.I16(static_cast<std::int16_t>(title.m_Strings.size()));
    for (const std::string& s : title.m_Strings) strings.String(s);

    RecordWriter index;
    RecordWriter objects;
    index.U32(static_cast<std::uint32_t>(title.m_Objects.size()));
    for (const auto& object : title.m_Objects) {
        if (!object) {
            index.U32(0xFFFFFFFF);
            layout.m_ObjectOffsets.push_back(0xFFFFFFFF);
            continue;
        }
        layout.m_ObjectOffsets.push_back(static_cast<std::uint32_t>(objects.Size()));
        index.U32(static_cast<std::uint32_t>(objects.Size()));
        objects.Bytes(object->data(), object->size());
    }

    RecordWriter names;
    for (const auto& table : title.m_NameTables) {
        names.U16(static_cast<std::uint16_t>(table.size()));
        for (const auto& [name, id] : table) names.String(name).U16(id);
    }

    RecordWriter file;
    file.String(title.m_First).String(title.m_VersionCode).String(title.m_CountryCode).String(title.m_Last);
    file.U16(title.m_ClassHeaders ? 1 : 0);
    layout.m_BoundsField = file.Size();
    const auto h = static_cast<std::uint32_t>(file.Size() + 20);
    layout.m_H = h;
    layout.m_B = static_cast<std::uint32_t>(strings.Size());
    layout.m_C = h + layout.m_B + static_cast<std::uint32_t>(title.m_ProductSection.size());
    layout.m_A = layout.m_C + static_cast<std::uint32_t>(index.Size());
    layout.m_D = layout.m_A + static_cast<std::uint32_t>(objects.Size());
    layout.m_E = static_cast<std::uint32_t>(names.Size());
    file.U32(layout.m_A).U32(layout.m_B).U32(layout.m_C).U32(layout.m_D).U32(layout.m_E);
    file.Append(strings);
    file.Bytes(title.m_ProductSection.data(), title.m_ProductSection.size());
    file.Append(index).Append(objects).Append(names);
    if (layoutOut) *layoutOut = layout;
    return file.Data();
}

} // namespace testsupport
