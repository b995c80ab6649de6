#include "foundation/stream.h"
#include "record_writer.h"
#include "title/style_sheet_list.h"
#include "title_part_writer.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The sheets are compiled as they are read; a sheet is found by its name, the first of two of one name.
TEST(StyleSheetListTest, SheetsAreCompiledWhenReadAndFoundByName) {
    StyleSheetList list;
    EXPECT_EQ(list.FindStyleSheet("newsscrn"), nullptr);
    RecordWriter w;
    WriteStyleSheets(w, {{"newsscrn", "style body { height 12 pt } style head, body { new_par 1 }"},
                         {"NEWSSCRN", "style other { }"},
                         {"broken", "style kept { italic 1 } style lost { height 12 }"},
                         {"empty", ""}});
    QVCStream stream(w.Data().data(), static_cast<u32>(w.Data().size()));
    ASSERT_EQ(list.Read(stream), 1);
    ASSERT_EQ(list.GetCount(), 4);

    QVCStyleSheet* news = list.FindStyleSheet("NewsScrn");
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->Count(), 2u);
    ASSERT_NE(FindStyle(news, "head"), nullptr);
    EXPECT_EQ(FindStyle(news, "head")->m_NewParagraph, 1);
    EXPECT_EQ(FindStyle(news, "other"), nullptr);

    // A sheet that fails to compile stays with the styles before the error.
    QVCStyleSheet* broken = list.FindStyleSheet("BROKEN");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->Count(), 1u);
    EXPECT_NE(FindStyle(broken, "kept"), nullptr);
    EXPECT_EQ(FindStyle(broken, "lost"), nullptr);
    ASSERT_NE(list.FindStyleSheet("empty"), nullptr);
    EXPECT_EQ(list.FindStyleSheet("empty")->Count(), 0u);
    EXPECT_EQ(list.FindStyleSheet("missing"), nullptr);
}

TEST(StyleSheetListTest, ACountBelowOneReadsNothing) {
    RecordWriter w;
    w.I16(-1).String("x").String("style a { }");
    QVCStream stream(w.Data().data(), static_cast<u32>(w.Data().size()));
    StyleSheetList list;
    EXPECT_EQ(list.Read(stream), 1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.FindStyleSheet("x"), nullptr);
}

} // namespace
