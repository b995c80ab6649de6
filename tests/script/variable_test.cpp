/*
 * Checks how QVCVariable loads from a record, turns subscripts into positions, guards its elements
 * and exposes parts of points and rectangles, and how the context picks among variables of one
 * name. Most tests describe a variable as a VariableRecord, which ReadVariable writes to bytes and
 * reads back, so they cover the stored form as well. The lookup and object tests also need pages
 * and panels, which must exist before scopes or objects are attached to them.
 */
#include "script_fixture.h"

namespace scripttest {
namespace {

using A = ArgRecord;
using Subs = QVCVariable::Subscripts;

// Returns the variable even when reading failed, so a caller that cares must pass ok. The bytes
// die with the writer on return, and the variable outlives them.
std::unique_ptr<QVCVariable> ReadVariable(const VariableRecord& record, bool* ok = nullptr) {
    RecordWriter w;
    testsupport::WriteVariable(w, record);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    auto v = std::make_unique<QVCVariable>();
    const bool done = v->Read(s);
    if (ok != nullptr) *ok = done;
    return v;
}

// Subscripts count from 1, and the second extent is the row length: {2, 3} gives (2 - 1) * 4 + (3
// - 1) = 6, and {9, 1} gives 8 * 4 = 32 although there are 3 rows. The result alone therefore does
// not prove that an element exists.
TEST_F(ScriptTest, FlatIndexIsRowMajorWithoutTheFirstExtent) {
    auto v = ReadVariable(NumberVariable(1, std::vector<std::int32_t>(12, 0), {3, 4}));
    EXPECT_EQ(v->FlatIndex({}), 0);
    EXPECT_EQ(v->FlatIndex({2, 3}), 6);
    EXPECT_EQ(v->FlatIndex({2, 3, 9}), 6) << "subscripts beyond the dimensions are ignored";
    EXPECT_EQ(v->FlatIndex({9, 1}), 32) << "the first extent never enters";
    // The product does not fit in 32 bits, and -1 is answered in place of a wrapped index that
    // might hit an element.
    EXPECT_EQ(v->FlatIndex({0x7FFFFFFF, 0x7FFFFFFF}), -1);
}

TEST_F(ScriptTest, ElementsOutsideTheArrayReadZeroAndRefuseWrites) {
    auto v = ReadVariable(NumberVariable(1, {5, 6, 7}, {3}));
    ASSERT_EQ(v->m_Numbers.size(), 3u);
    EXPECT_EQ(v->GetNumberAt({3}), 7);
    // Covers one past the end, the zero below the first subscript, and both extremes, where
    // subtracting 1 from INT32_MIN would overflow.
    const Subs outside[] = {{4}, {0}, {-5}, {0x7FFFFFFF}, {INT32_MIN}};
    for (const Subs& subs : outside) {
        EXPECT_EQ(v->GetNumberAt(subs), 0);
        EXPECT_EQ(v->SetNumberAt(1, subs, 0), 0);
    }
    // A record whose arrays are shorter than its dimensions say keeps the arrays it holds.
    VariableRecord shortRecord = NumberVariable(2, {1}, {10});
    auto shorter = ReadVariable(shortRecord);
    EXPECT_EQ(shorter->m_Numbers.size(), 1u);
    // Element 5 lies within the declared 10 but beyond the one number held, so the write is
    // refused and the array does not grow.
    EXPECT_EQ(shorter->SetNumberAt(3, {5}, 0), 0);
    // Strings grow on assignment, within a bound.
    VariableRecord strings;
    strings.m_Name = 3;
    strings.m_Type = 3;
    auto text = ReadVariable(strings);
    // Writing element 4 of an empty string array extends it to four entries, unlike the number
    // arrays above.
    EXPECT_EQ(text->SetStringAt("x", {4}), 1);
    EXPECT_EQ(text->m_Strings.size(), 4u);
    EXPECT_STREQ(text->GetStringAt({4}).GetBuffer(), "x");
    EXPECT_EQ(text->SetStringAt("y", {0x7FFFFFFF}), 0);
}

// Fractions are cut toward zero, and values beyond 32 bits stop at the nearest limit. The limits
// have to be applied before converting, since C++ leaves an out-of-range conversion undefined.
TEST_F(ScriptTest, RealElementsReadAsNumbersSaturate) {
    VariableRecord reals;
    reals.m_Type = 7;
    reals.m_Reals = {3.9e9, -7.8, -3.9e9};
    reals.m_Dimensions = {3};
    auto v = ReadVariable(reals);
    EXPECT_EQ(v->GetNumberAt({1}), 2147483647);
    EXPECT_EQ(v->GetNumberAt({2}), -7);
    EXPECT_EQ(v->GetNumberAt({3}), INT32_MIN);
}

TEST_F(ScriptTest, MemberSelectorsOfPointsAndRects) {
    VariableRecord point;
    point.m_Type = 4;
    point.m_Points = {{10, 20}};
    auto p = ReadVariable(point);
    struct Case {
        i32 selector;
        i16 status;
        i32 value;
    };
    // Status 0 means the value was delivered. Selectors 4 and 101, which a rectangle accepts
    // below, answer 7 for a point, while 99, accepted by neither, answers 1.
    const Case pointCases[] = {{1, 0, 10}, {2, 0, 20}, {43, 0, 20}, {3, 0, 10}, {4, 7, 0}, {101, 7, 0}, {99, 1, 0}};
    for (const Case& c : pointCases) {
        i32 value = 0;
        EXPECT_EQ(p->GetNumberMember(c.selector, &value, {}), c.status) << c.selector;
        if (c.status == 0) {
            EXPECT_EQ(value, c.value) << c.selector;
        }
    }
    EXPECT_EQ(p->GetNumberMember(1, nullptr, {}), 2);
    // Selector 43 is the second coordinate of a point but the right side of a rectangle, so its
    // meaning depends on the variable's type.
    EXPECT_EQ(p->SetNumberMember(43, 5, {}), 0);
    EXPECT_EQ(p->GetPointAt({}), QVCPoint(10, 5));

    VariableRecord rect;
    rect.m_Type = 5;
    rect.m_Rects = {{1, 2, 11, 22}};
    auto r = ReadVariable(rect);
    // Selectors 3 and 4 are computed, not stored: 11 - 1 = 10 for the width and 22 - 2 = 20 for
    // the height.
    const Case rectCases[] = {{1, 0, 1}, {2, 0, 2}, {43, 0, 11}, {101, 0, 22}, {3, 0, 10}, {4, 0, 20}, {7, 1, 0}};
    for (const Case& c : rectCases) {
        i32 value = 0;
        EXPECT_EQ(r->GetNumberMember(c.selector, &value, {}), c.status) << c.selector;
        if (c.status == 0) {
            EXPECT_EQ(value, c.value) << c.selector;
        }
    }
    EXPECT_EQ(r->SetNumberMember(101, 50, {}), 0);
    EXPECT_EQ(r->GetRectAt({}).bottom, 50);
    auto n = ReadVariable(NumberVariable(1, {4}));
    i32 value = 0;
    EXPECT_EQ(n->GetNumberMember(1, &value, {}), 7);
    EXPECT_EQ(n->SetNumberMember(3, 1, {}), 1);
}

TEST_F(ScriptTest, RecordsThatCannotBeReadFail) {
    bool ok = true;
    VariableRecord unknown = NumberVariable(1, {});
    unknown.m_Type = 9;
    ReadVariable(unknown, &ok);
    EXPECT_FALSE(ok);
    // A count larger than the record holds.
    RecordWriter w;
    // The record ends with the count, so not one of the 2147483647 announced elements follows and
    // Read has to report failure.
    w.I16(1).I16(3).I16(0).I16(0).I16(0).I16(0).I16(0).U32(0x7FFFFFFF);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    QVCVariable v;
    EXPECT_FALSE(v.Read(s));
}

// Three scopes hold a variable 7 with the values 1, 2 and 3, so the value read tells which scope
// answered. They are added in the order global, panel, block; a panel id of -1 and a page id of
// all ones leave the search unqualified.
TEST_F(ScriptTest, LookupWalksTheScopesFromTheLastQualifiedByPanelAndPage) {
    OpenPage& page = AddPage(5);
    QVCPanelObject* panel = page.AddPanel(2);
    ASSERT_TRUE(ReadContext({{NumberVariable(7, {1})}, {}, {}, {}}));
    AttachScope(panel, {{NumberVariable(7, {2})}, {}});
    QVCScriptBlock block;
    AttachScope(&block, {{NumberVariable(7, {3})}, {}});

    struct Case {
        i32 panelId;
        u32 pageId;
        i32 expected;
    };
    const Case cases[] = {
        {-1, 0xFFFFFFFFu, 3}, // the last pushed
        {2, 0xFFFFFFFFu, 2},  // the panel's, though the block's is pushed later
        {2, 5, 2},
        {2, 6, 1},            // another page: the global scope
        {3, 0xFFFFFFFFu, 1},
        {-1, 5, 1},           // no page scope
    };
    for (const Case& c : cases) {
        QVCVariable* v = m_Context->FindVariable(7, c.panelId, c.pageId);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetNumberAt({}), c.expected) << c.panelId << " " << c.pageId;
    }
    // A name found in no scope gives null, not a new variable.
    EXPECT_EQ(m_Context->FindVariable(8, -1, 0xFFFFFFFFu), nullptr);
}

TEST_F(ScriptTest, ObjectElementsNameDisplayObjects) {
    OpenPage& page = AddPage(5);
    QVCPanelObject* panel = page.AddPanel(2);
    QVCPanelObject* other = page.AddPanel(3);
    FakeObject* context = OpenPage::AddObject(panel, 1);
    FakeObject* target = OpenPage::AddObject(other, 4);
    VariableRecord objects;
    objects.m_Name = 9;
    objects.m_Type = 6;
    objects.m_Dimensions = {2};
    // Both elements name object 4, the first in panel 3 and the second, by -1, in the context's
    // own panel. The page list is one shorter than the dimension, so element 2 has no page id of
    // its own.
    objects.m_ObjectIds = {4, 4};
    objects.m_PanelIds = {3, -1};
    objects.m_PageIds = {0xFFFFFFFFu};
    auto v = ReadVariable(objects);
    EXPECT_EQ(v->GetObjectAt(context, {1}), target);
    EXPECT_EQ(v->GetObjectAt(context, {2}), nullptr) << "object 4 is not in the context's panel";
    // Being set depends on the stored id and not on whether the object can be found, so element 2
    // counts although the lookup above gave null.
    EXPECT_EQ(v->IsElementSet({2}), 1);
    EXPECT_EQ(v->IsElementSet({3}), 0);
    // Object 1 of the context's panel is the context itself, which the next lookup returns.
    EXPECT_EQ(v->SetObjectAt(1, -1, 0xFFFFFFFFu, {2}), 1);
    EXPECT_EQ(v->GetObjectAt(context, {2}), context);
    EXPECT_EQ(v->SetObjectAt(1, -1, 0xFFFFFFFFu, {3}), 0);
}

} // namespace
} // namespace scripttest
