#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A title data file described in code. The seven name tables are, in order: display classes, actions,
// page types, panel types, events, resource types, transition names.
struct TitleFileDescription {
    std::string m_First = "QUARN";
    std::string m_VersionCode = "10";
    std::string m_CountryCode = "US";
    std::string m_Last = "END";
    bool m_ClassHeaders = false;
    std::array<std::vector<std::pair<std::string, std::uint16_t>>, 7> m_NameTables;
    std::vector<std::string> m_Strings;
    std::vector<std::uint8_t> m_ProductSection; // the product definition record, then the title's own data
    std::vector<std::optional<std::vector<std::uint8_t>>> m_Objects; // no value: a missing object
};

// Where the parts of a written file lie, for tests that damage it.
struct TitleFileLayout {
    std::size_t m_BoundsField = 0; // offset of the five u32 section bounds A, B, C, D, E
    std::uint32_t m_A = 0, m_B = 0, m_C = 0, m_D = 0, m_E = 0;
    std::uint32_t m_H = 0; // end of the header
    std::vector<std::uint32_t> m_ObjectOffsets; // relative to A
};

// Header, string table, product-definition section, object index, object area, name tables.
std::vector<std::uint8_t> WriteTitleFile(const TitleFileDescription& title, TitleFileLayout* layout = nullptr);


} // namespace testsupport
