#pragma once

#include "record_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Records of the product-definition section and of the object area, built field by field. Name fields are
// the ids the title's name tables give; string fields marked "ref" are string-table references (0: empty,
// n: entry n - 1).

// One action of a handler: its type id and its own record.
struct ActionRecord {
    std::uint16_t m_Type = 0;
    std::vector<std::uint8_t> m_Record;
};
struct HandlerRecord {
    std::uint16_t m_Event = 0;
    std::vector<ActionRecord> m_Actions;
};
// A signed 16-bit count, then each handler: its class header, event id and action list.
void WriteHandlerList(RecordWriter& w, const std::vector<HandlerRecord>& handlers);

struct PanelDefinitionRecord {
    std::uint16_t m_PanelType = 1;
    std::int16_t m_PanelId = 0;
    bool m_Stored = false;
    std::uint32_t m_ObjectIndex = 0; // written only when stored
    std::uint8_t m_Red = 0, m_Green = 0, m_Blue = 0;
    std::int32_t m_Width = 0, m_Height = 0;
    std::int32_t m_X = 0, m_Y = 0;
    std::uint16_t m_Deep = 0;
};

// The page words, in record order.
enum PageWord { kNoActivate, kIndependent, kSurvivesOwner, kFloating, kTemplateFlag, kLastWord };

struct TemplateRecord {
    std::uint16_t m_PageType = 0;
    std::int16_t m_TemplateId = 0;
    bool m_PanelAnchor = false; // the anchor ids follow only when set
    std::int16_t m_AnchorTemplateId = 0, m_AnchorPanelId = 0;
    std::uint16_t m_Centre = 0;
    std::int32_t m_Width = 0, m_Height = 0;
    bool m_FixedPosition = false; // the position follows only when set
    std::int32_t m_X = 0, m_Y = 0;
    std::uint16_t m_Caption = 0;
    std::int16_t m_BorderWidth = 0;
    std::array<std::uint16_t, 6> m_PageWords{};
    std::array<std::uint16_t, 2> m_TitleWords{};
    std::uint16_t m_AnchorMode = 0;
    std::int16_t m_CaptionHeight = 0;
    std::uint16_t m_OnePagePerTemplate = 0;
    std::uint16_t m_Stored = 0;
    bool m_UseRect = false; // the rectangle follows only when set
    std::int32_t m_Left = 0, m_Top = 0, m_Right = 0, m_Bottom = 0;
    std::vector<std::int16_t> m_Values1, m_Values2;
    std::vector<PanelDefinitionRecord> m_Panels;
    std::vector<HandlerRecord> m_Handlers;
};

struct ProductRecord {
    std::int16_t m_ProductRef = 0;
    std::int32_t m_Width = 640, m_Height = 480;
    std::int16_t m_String1Ref = 0, m_String2Ref = 0;
    std::uint8_t m_Red = 0, m_Green = 0, m_Blue = 0;
    std::uint16_t m_CloseWithoutEffect = 0;
    std::uint16_t m_WindowAlignment = 1;
    // The product extension's record, present only while the title installs an extension factory.
    std::vector<std::uint8_t> m_Extension;
    std::int16_t m_TransparentIndex = 255;
    std::vector<std::uint32_t> m_StartPages;
    std::vector<TemplateRecord> m_Templates;
    std::vector<HandlerRecord> m_Handlers;
};
// The product definition record (the title's own data may follow it in the section).
std::vector<std::uint8_t> WriteProductRecord(const ProductRecord& product, bool classHeaders);

// A display object's record (after its class id): the class header, window number, id, style, cursor,
// visible, Z, transparent, the rectangle (unless style 0x100 leaves it out), the region mask (with style
// 0x800), the handlers and an empty extension.
struct RegionMaskRecord {
    std::int32_t m_OriginX = 0, m_OriginY = 0;
    std::uint16_t m_LineCount = 1, m_CellSize = 2, m_Rows = 1;
    std::vector<std::uint32_t> m_Runs;
    int m_DropRuns = 0; // runs the record says it has but does not hold
};
struct DisplayObjectRecord {
    std::int16_t m_Window = 0, m_Id = 0;
    std::uint32_t m_Style = 0;
    std::int16_t m_Cursor = 0;
    std::uint16_t m_Visible = 1;
    std::int16_t m_Z = 0;
    std::uint16_t m_Transparent = 0;
    std::int32_t m_Left = 0, m_Top = 0, m_Right = 0, m_Bottom = 0;
    RegionMaskRecord m_Mask;
    std::vector<HandlerRecord> m_Handlers;
};
void WriteDisplayObject(RecordWriter& w, const DisplayObjectRecord& object);

// A panel record: capture flag, class header, id, display objects (class id and record each), handlers
// and an empty extension.
struct PanelRecord {
    std::uint16_t m_CaptureFlag = 0;
    std::int16_t m_PanelId = 0;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> m_Objects;
    std::vector<HandlerRecord> m_Handlers;
    std::vector<std::uint8_t> m_Tail; // the panel type's own record, after the panel's
};
std::vector<std::uint8_t> WritePanelRecord(const PanelRecord& panel, bool classHeaders);
// A stored panel of a template: a leading value that readers skip, then the panel record.
std::vector<std::uint8_t> WriteStoredPanel(const PanelRecord& panel, bool classHeaders);

// A page definition record (the object at the page id); its panels are written after their type ids.
struct PageRecord {
    std::string m_Name;
    std::uint16_t m_PageType = 0;
    std::int16_t m_TemplateId = 0;
    std::int32_t m_X = 0, m_Y = 0;
    std::int16_t m_FolderRef = 0;
    std::vector<std::pair<std::uint16_t, PanelRecord>> m_Panels;
    std::vector<HandlerRecord> m_Handlers;
};
// Where a part of a written page record lies: its type or class id (written first), and its offset and size
// in the page's bytes, the id included. A display object's m_Panel is the index of its panel.
struct RecordSpan {
    std::uint16_t m_Type = 0;
    std::size_t m_Panel = 0;
    std::size_t m_Offset = 0, m_Size = 0;
};
struct PageRecordLayout {
    std::vector<RecordSpan> m_Panels, m_Objects;
};
std::vector<std::uint8_t> WritePageRecord(const PageRecord& page, bool classHeaders,
                                          PageRecordLayout* layout = nullptr);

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
    std::uint32_t m_H = 0;                      // end of the header
    std::vector<std::uint32_t> m_ObjectOffsets; // relative to A
};

// Header, string table, product-definition section, object index, object area, name tables.
std::vector<std::uint8_t> WriteTitleFile(const TitleFileDescription& title,
                                         TitleFileLayout* layout = nullptr);

} // namespace testsupport
