/*
 * Checks a string table that keeps its own entries but answers from a shared array once the
 * compiled strings are switched on. A walk hands the string it last got back to GetNext, and the
 * table's remembered position tells equal entries apart. The shared switch outlives a table, so
 * the fixture resets it on both sides of each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/table_string.h"
#include "foundation/text.h"
#include "report_recorder.h"

namespace {

class TableStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        CompiledStrings() = QVCCompiledStrings{};
    }
    // The array a test installs is local to its body and gone by now, so the pointer to it has to
    // be dropped.
    void TearDown() override { CompiledStrings() = QVCCompiledStrings{}; }
};

std::string Text(const QVCString& s) { return s.GetBuffer(); }

TEST_F(TableStringTest, WalksItsOwnEntries) {
    QVCTableString table;
    EXPECT_EQ(Text(table.GetFirst()), "");
    table.Add("one");
    table.Add("two");
    table.Add("ONE"); // equal to the first, ignoring case
    table.Add("three");
    QVCString s = table.GetFirst();
    EXPECT_EQ(Text(s), "one");
    s = table.GetNext(s);
    EXPECT_EQ(Text(s), "two");
    s = table.GetNext(s);
    EXPECT_EQ(Text(s), "ONE");
    QVCString cur = table.GetNext(s); // the cursor decides among equal entries
    EXPECT_EQ(Text(cur), "three");
    EXPECT_EQ(Text(table.GetNext(cur)), "");
    EXPECT_EQ(Text(table.GetNext(QVCString("one"))), "two"); // from the head, without a cursor
    EXPECT_EQ(Text(table.GetNext(QVCString("absent"))), "");
    EXPECT_EQ(Text(*table.GetAt(3)), "three");
    // Indexes start at 0, so four entries end at 3 and 4 gives null.
    EXPECT_EQ(table.GetAt(4), nullptr);
}

TEST_F(TableStringTest, RemovingTheCursorNodeIsSafe) {
    QVCTableString table;
    table.Add("a");
    table.Add("b");
    QVCString first = table.GetFirst();
    table.RemoveAll();
    table.Add("c");
    // The cursor's node went with RemoveAll, and "a" is not in the new list, so the walk ends
    // instead of going on to "c".
    EXPECT_EQ(Text(table.GetNext(first)), "");
    EXPECT_EQ(Text(table.GetFirst()), "c");
}

TEST_F(TableStringTest, CompiledDataReadsTheDataFileTable) {
    QVCString entries[3] = {"alpha", "beta", "gamma"};
    CompiledStrings() = QVCCompiledStrings{1, 3, entries};
    QVCTableString table;
    EXPECT_EQ(Text(table.GetFirst()), "alpha");
    EXPECT_EQ(Text(table.GetNext(entries[0])), "beta");
    EXPECT_EQ(Text(table.GetNext(entries[1])), "gamma");
    EXPECT_EQ(Text(table.GetNext(entries[2])), "");
    EXPECT_EQ(Text(table.GetNext(QVCString("GAMMA"))), ""); // equal to the last entry
    // The address is compared, so GetAt must point into the shared array and not at a copy.
    EXPECT_EQ(table.GetAt(1), &entries[1]);
    EXPECT_EQ(table.GetAt(3), nullptr);

    testsupport::ReportRecorder recorder;
    // Adding while compiled strings are on raises one report but still returns 1.
    EXPECT_EQ(table.Add("late"), 1);
    ASSERT_EQ(recorder.Reports().size(), 1u);
    const auto& report = recorder.Reports()[0];
    EXPECT_EQ(report.messageId, 1068u);
    EXPECT_EQ(report.flags, 0x170u);
    EXPECT_EQ(report.source, "Core\\General\\Collect");
    EXPECT_EQ(report.line, 158);
    EXPECT_EQ(report.args, std::vector<std::string>{"QVCTableString::add"});
    EXPECT_EQ(table.GetCount(), 1); // still appended to its own list
}

TEST_F(TableStringTest, CompiledDataWithAnEmptyTable) {
    CompiledStrings() = QVCCompiledStrings{1, 0, nullptr};
    QVCTableString table;
    EXPECT_EQ(Text(table.GetFirst()), "");
    EXPECT_EQ(Text(table.GetNext(QVCString("x"))), "");
    EXPECT_EQ(table.GetAt(0), nullptr);
}

} // namespace
