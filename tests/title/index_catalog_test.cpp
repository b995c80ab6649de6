// The index outline read from the title's own "Index" catalogue, as the program reads it: each entry
// loaded from the title data file when the walk reaches it.

#include "component_writer.h"
#include "foundation/stream.h"
#include "index_source.h"
#include "record_writer.h"
#include "title/index_list.h"
#include "title/ns_text_column.h"
#include "title/registered_names.h"
#include "title/title_product.h"
#include "title_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;

namespace {

using V = std::vector<std::string>;

class IndexCatalogTest : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        LinkRegisteredNames();
    }
    // The title with the records as its "Index" catalogue, and an outline over it.
    void Open(const std::vector<std::vector<std::uint8_t>>& records) {
        TitlePartDescription part;
        for (std::size_t i = 0; i < records.size(); ++i) part.m_Index.push_back({static_cast<std::uint32_t>(i), records[i]});
        TitleProduct* title = ReadTitle(part);
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(title->GetIndexCatalog()->GetCount(), records.size());

        m_Index = std::make_unique<IndexDataManager>();
        const std::vector<std::uint8_t> record = IndexListRecord(15, "", "", 12, "row", 0);
        QVCStream s(record.data(), static_cast<u32>(record.size()));
        ASSERT_EQ(m_Index->Load(&s), 1);
        m_Index->Attach(nullptr);
        m_Index->m_RowWidth = 200;
        m_Index->SetWindowSize(40);
    }
    static std::vector<std::vector<std::uint8_t>> Records(const std::vector<IndexEntryRecord>& entries) {
        std::vector<std::vector<std::uint8_t>> records;
        for (const IndexEntryRecord& e : entries) records.push_back(IndexEntryBytes(e));
        return records;
    }
    // A click on the text of a row, with every row loaded at its place.
    void Click(i32 row) {
        PlaceRows(*m_Index, m_Index->GetCount(), 200);
        m_Index->RefreshAt(QVCPoint(150, 16 * row + 4));
    }
    V Rows() { return OutlineRows(m_Index->GetRoot(), m_Index->GetCount()); }

    std::unique_ptr<IndexDataManager> m_Index;
};

// Headings open and close with the rows after them renumbered, reading each entry from the title data.
TEST_F(IndexCatalogTest, TheTitlesCatalogueOpensAndClosesWithTheRowsRenumbered) {
    Open(Records(SmallIndex()));
    EXPECT_EQ(Rows(), (V{"-People", "-Places", "Armistice"}));
    Click(1);
    EXPECT_EQ(Rows(), (V{"-People", "+Places", "  -France", "  Versailles", "Armistice"}));
    Click(2);
    EXPECT_EQ(Rows(), (V{"-People", "+Places", "  +France", "    Verdun", "    Paris", "  Versailles", "Armistice"}));
    Click(0);
    EXPECT_EQ(Rows(), (V{"+People", "  Clemenceau", "  Foch", "  Wilson", "+Places", "  +France", "    Verdun",
                         "    Paris", "  Versailles", "Armistice"}));
    EXPECT_EQ(m_Index->GetCount(), 10);
    // Rows carry the story column's class even without a panel, as their events' value.
    PlaceRows(*m_Index, 1, 200);
    ASSERT_NE(m_Index->CachedRow(0), nullptr);
    EXPECT_EQ(m_Index->CachedRow(0)->GetClassName().m_Id, NSTextColumn::ClassName().m_Id);
    Click(4);
    EXPECT_EQ(Rows(), (V{"+People", "  Clemenceau", "  Foch", "  Wilson", "-Places", "Armistice"}));
    EXPECT_EQ(Reports(), 0u);
}

// Damaged records end the walk where they stand: a record that does not read (its heading count negative,
// or more headings than the file holds) reads as an empty entry, and a skip index that points back stops
// the walk there. Headings that differ only in letter case are one heading.
TEST_F(IndexCatalogTest, DamagedRecordsEndTheWalkAndHeadingsIgnoreLetterCase) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<std::vector<std::uint8_t>>&);
        bool openPeople;
        V rows;
    };
    const Case cases[] = {
        {"a negative heading count",
         [](auto& r) { r[3] = RecordWriter().U32(20).String("Verdun").U16(0xFFFF).U16(3).Data(); }, false,
         {"-People"}},
        {"more headings than the file holds",
         [](auto& r) { r.back() = RecordWriter().U32(30).String("Armistice").U16(30000).U16(6).String("Index").Data(); },
         false, {"-People", "-Places"}},
        {"a skip index pointing back",
         [](auto& r) {
             IndexEntryRecord e = SmallIndex()[3];
             e.m_Headings[0].second = 1;
             r[3] = IndexEntryBytes(e);
         },
         false, {"-People", "-Places"}},
        {"a heading in capitals",
         [](auto& r) {
             IndexEntryRecord e = SmallIndex()[1];
             e.m_Headings[1].first = "PEOPLE";
             r[1] = IndexEntryBytes(e);
         },
         true, {"+People", "  Clemenceau", "  Foch", "  Wilson", "-Places", "Armistice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<std::uint8_t>> records = Records(SmallIndex());
        c.damage(records);
        Open(records);
        if (c.openPeople) Click(0);
        EXPECT_EQ(Rows(), c.rows);
    }
}

} // namespace
