/*
 * Tests display objects and what hangs on them: their records, hit tests, region masks, extensions
 * and numbered properties. The fixture writes four object records into a title, opens a page with
 * a panel of the same size, and Load turns one record into a box in that panel. Property tests
 * depend on this panel, as it gives the bounds for moves and the list that z-order changes sort.
 * Mask and extension tests mostly build their records in memory and read them through a stream of
 * their own.
 */
#include "engine/region_mask.h"
#include "engine_fixture.h"
#include "foundation/extension.h"
#include "foundation/stream.h"
#include "platform/window/window_manager.h"
#include "report_recorder.h"

#include <functional>
#include <gtest/gtest.h>
#include <iterator>

using namespace enginetest;

namespace {

class DisplayObjectTest : public ::testing::Test {
protected:
    // The order of the four records is the index that Load takes: 0 is the plain box with negative
    // fields, 1 has no rectangle, 2 has a usable mask and 3 has a broken one.
    void SetUp() override {
        ObjectSpec plain;
        plain.window = -2;
        plain.id = -3;
        plain.style = 0x8000 | kStyleFixedPosition; // sign-extended into the 32-bit word
        plain.cursor = 2;                           // "Arrow"
        plain.z = -5;
        plain.rect = QVCRect(10, 20, 50, 60);
        ObjectSpec noRect;
        noRect.style = kStyleNoRectScrunge;
        ObjectSpec masked;
        masked.style = kStylePolyRegion;
        masked.rect = QVCRect(0, 0, 100, 100);
        // One run that starts at cell 3, covers two cells and has step 0, so nothing is chained
        // after it.
        masked.mask.m_Runs = {PackRegionRun(3, 2, 0)};
        // Copied from the good masked object, so the line count is the one difference and must be
        // the reason the mask is dropped.
        ObjectSpec badMask = masked;
        badMask.mask.m_LineCount = 3; // more lines than runs
        std::vector<std::vector<std::uint8_t>> objects;
        for (const ObjectSpec* o : {&plain, &noRect, &masked, &badMask}) {
            testsupport::RecordWriter w;
            WriteObject(w, *o);
            objects.push_back(w.Data());
        }
        ASSERT_TRUE(m_World.LoadTitle(objects));
        // Page and panel are both 200 by 150. The property tests rely on these limits when they
        // move and resize a box.
        m_Page = m_World.OpenPage(QVCRect(0, 0, 200, 150));
        m_Panel.SetPage(m_Page);
        m_Panel.SetRect(QVCRect(0, 0, 200, 150));
    }
    TestBox* Load(i32 index) {
        auto* box = new TestBox;
        QVCClassName cls;
        // The class id is set by hand because the box is created directly here and not through the
        // class name tables.
        cls.m_Id = kBoxClass;
        QVCStream* s = m_World.m_Data.SeekObject(index);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_EQ(box->Load(s, &m_Panel, cls), 1);
        m_Panel.GetObjects().Insert(box);
        return box;
    }

    // Members are destroyed in reverse order, so the panel goes while the fixture, with its page,
    // desktop and services, is still alive. Keep m_World first.
    EngineFixture m_World;
    TestPage* m_Page = nullptr;
    QVCDisplayPanel m_Panel;
};

TEST_F(DisplayObjectTest, TheRecordIsReadWithItsSignedFieldsAndOptionalParts) {
    TestBox* box = Load(0);
    EXPECT_EQ(box->GetHwnd(), -2);
    EXPECT_EQ(box->GetObjectId(), -3);
    // The style is stored in 16 bits. Its top bit, 0x8000, is taken as a sign and fills the upper
    // half, which gives 0xFFFF8000.
    EXPECT_EQ(box->GetStyle(), 0xFFFF8000u | kStyleFixedPosition);
    EXPECT_EQ(box->GetZOrder(), -5);
    EXPECT_STREQ(box->GetCursorName().GetBuffer(), "Arrow");
    EXPECT_EQ(box->GetRect(), QVCRect(10, 20, 50, 60));
    EXPECT_EQ(box->GetDrawRect(), QVCRect(10, 20, 50, 60));
    // The offset is added to the rectangle that was loaded, so 10, 20 becomes 15, 25 and the size
    // stays 40 by 40.
    box->PlaceAtOffset(QVCPoint(5, 5));
    EXPECT_EQ(box->GetRect(), QVCRect(15, 25, 55, 65));
    EXPECT_EQ(box->GetPanel(), &m_Panel);

    TestBox* noRect = Load(1);
    EXPECT_EQ(noRect->GetRect(), QVCRect());
    // A mask that cannot be evaluated is dropped; the object loads.
    EXPECT_NE(Load(2)->GetRegionMask(), nullptr);
    EXPECT_EQ(Load(3)->GetRegionMask(), nullptr);
    // A mask record cut short is dropped, and nothing past its end is read.
    testsupport::RecordWriter w;
    // The header announces four runs and a single run follows, so twelve bytes are missing.
    w.I32(0).I32(0).I32(0).I32(0).U16(1).U16(2).U16(4).U16(1).U32(PackRegionRun(0, 1, 0));
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    QVCRegionMask mask;
    EXPECT_EQ(mask.Load(s), QVCRegionMask::LoadResult::kDropped);
    testsupport::RecordWriter zero;
    zero.I32(0).I32(0).I32(0).I32(0).U16(1).U16(0).U16(1).U16(1).U32(PackRegionRun(0, 1, 0));
    QVCStream z(zero.Data().data(), static_cast<u32>(zero.Size()));
    // A zero cell size cannot be kept, because the hit test divides the point by it to find the
    // line and the cell.
    EXPECT_EQ(mask.Load(z), QVCRegionMask::LoadResult::kDropped); // cell size 0
}

// A run count beyond the runs the record holds is reported, and the mask takes room for those it holds only.
TEST_F(DisplayObjectTest, ACountOfRunsBeyondTheRecordTakesRoomForTheHeldRunsOnly) {
    const struct {
        std::uint16_t count;
        int written;
        std::uint16_t kept;
        bool reported;
    } cases[] = {{0xFFFF, 2, 2, true}, {0xFFFF, 0, 0, true}, {3, 2, 2, true}, {2, 2, 2, false}};
    for (const auto& c : cases) {
        testsupport::RecordWriter w;
        w.I32(0).I32(0).I32(0).I32(0).U16(1).U16(2).U16(c.count).U16(1);
        for (int i = 0; i < c.written; ++i)
            w.U32(PackRegionRun(0, 1, 0));
        // Two bytes too few for a run. With count 3 and two runs written, ten bytes remain, which
        // make two whole runs and a rest that must not be counted as a third.
        w.U16(0x55); // half a run
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        // A new recorder for each case, so the number of reports belongs to that case alone.
        testsupport::ReportRecorder recorder;
        QVCRegionMask mask;
        const QVCRegionMask::LoadResult result = mask.Load(s);
        EXPECT_EQ(mask.m_RunCount, c.kept) << c.count << "/" << c.written;
        // This must stop the test on a mismatch, since Reports()[0] is read just below when a
        // report is expected.
        ASSERT_EQ(recorder.Reports().size(), c.reported ? 1u : 0u) << c.count << "/" << c.written;
        if (c.reported) {
            EXPECT_EQ(recorder.Reports()[0].messageId, 2502u);
        }
        // The runs that were read stay in the mask after a wrong count, but the result still says
        // dropped, which tells the caller not to use it.
        EXPECT_EQ(result,
                  c.reported ? QVCRegionMask::LoadResult::kDropped : QVCRegionMask::LoadResult::kLoaded);
        // A cut count reads to the end of the record, as the whole count would have.
        EXPECT_EQ(s.HadShortRead(), c.reported) << c.count << "/" << c.written;
    }
}

TEST_F(DisplayObjectTest, HitTestsIncludeTheEdgesAndSkipDisabledObjects) {
    TestBox* box = Load(0);
    // The rectangle is 10, 20 to 50, 60 and its right and bottom edges belong to it: 50, 60 hits
    // and 51, 60 misses. Drawing treats those two edges as outside.
    const QVCPoint inside[] = {{10, 20}, {50, 60}, {30, 40}};
    const QVCPoint outside[] = {{9, 20}, {51, 60}, {30, 61}};
    for (const QVCPoint& p : inside)
        EXPECT_EQ(box->HitTest(&p), 1) << p.x << "," << p.y;
    for (const QVCPoint& p : outside)
        EXPECT_EQ(box->HitTest(&p), 0) << p.x << "," << p.y;
    box->SetState(kStateDisabled);
    EXPECT_EQ(box->HitTest(&inside[2]), 0);
}

TEST_F(DisplayObjectTest, RegionMaskHits) {
    TestBox* box = Load(2); // cell size 2, rows, one line: start 3, length 2
    struct Case {
        i32 x, y;
        i16 hit;
    };
    const Case cases[] = {{5, 0, 0}, {6, 0, 1}, {9, 1, 1}, {10, 0, 0}, {-1, 0, 0}, {6, 2, 0}, {6, -1, 1}};
    for (const Case& c : cases) {
        const QVCPoint p(c.x, c.y);
        // The mask alone: divisions truncate toward zero, so y = -1 still lies on line 0.
        EXPECT_EQ(box->GetRegionMask()->HitTest(&p), c.hit) << c.x << "," << c.y;
        // The object test also asks for the point to be in the rectangle, so it can agree with the
        // mask only there. Point 6, -1 hits the mask but lies above the object.
        if (box->GetRect().Contains(p)) {
            EXPECT_EQ(box->HitTest(&p), c.hit) << c.x << "," << c.y;
        }
    }
}

// An extension that reads one u16 and counts its deletions.
int g_ExtensionsDeleted = 0;
class CountedExtension : public QVCObjectExtension {
public:
    ~CountedExtension() override { ++g_ExtensionsDeleted; }
    // Returns 0 when the stream ran out, which is how the "cut short" case makes LoadExtension
    // fail after the extension has been created.
    i16 Load(QVCStream* stream) override {
        ReadU16BE(*stream, m_Value);
        return stream->HadShortRead() ? 0 : 1;
    }
    u16 m_Value = 0;
};

// Lets a test choose the kind that LoadExtension sees, since the kind decides whether the
// extension joins the product context's list.
class KindObject : public QVCBaseObject {
public:
    explicit KindObject(u32 kind) : m_Kind(kind) {}
    u32 GetObjectKind() override { return m_Kind; }
    u32 m_Kind;
};

class TestContext : public QVCProductExtension {
public:
    i16 ReadRecord(QVCStream*) override { return 1; }
};

TEST(ObjectExtensionTest, FlaggedRecordsAttachAnExtensionThatReadsItsOwnRecord) {
    EngineFixture world;
    TestContext context;
    // The listed extensions go into this context. It is declared after world and so is destroyed
    // first, which is why the pointer is cleared again at the end of the test.
    world.m_Product.m_Context = &context;
    struct Case {
        const char* what;
        std::vector<u8> record;
        u32 kind;
        i16 loaded;
        bool attached, listed;
        u16 value;
    } cases[] = {
        {"no extension", {0, 0}, kKindDisplay, 1, false, false, 0},
        {"a display object's", {0, 1, 0x12, 0x34}, kKindDisplay, 1, true, true, 0x1234},
        {"a page's", {0, 1, 0, 7}, kKindPage, 1, true, true, 7},
        {"a script function's stays out of the list", {0, 1, 0, 5}, 5, 1, true, false, 5},
        {"a script block's stays out of the list", {0, 1, 0, 6}, 6, 1, true, false, 6},
        {"a record cut short", {0, 1, 0x12}, kKindDisplay, 0, true, true, 0}, // kept until its object goes
    };
    ObjectExtensionRegistry().Add(1, [] { return static_cast<QVCRootObject*>(new CountedExtension); });
    for (const Case& c : cases) {
        g_ExtensionsDeleted = 0;
        {
            // The inner block ends the object's life before the checks below it, so they see the
            // extension deleted once and the context's list empty again.
            KindObject object(c.kind);
            // The first 16-bit word is the extension id: 0 for none, 1 for the factory registered
            // above. What follows is the extension's own record, so {0, 1, 0x12, 0x34} gives the
            // value 0x1234.
            QVCStream s(c.record.data(), static_cast<u32>(c.record.size()));
            EXPECT_EQ(object.LoadExtension(&s), c.loaded) << c.what;
            auto* extension = static_cast<CountedExtension*>(object.GetExtension());
            ASSERT_EQ(extension != nullptr, c.attached) << c.what;
            EXPECT_EQ(context.FindNode(extension) != nullptr, c.listed) << c.what;
            if (extension) {
                EXPECT_EQ(extension->m_Owner, &object) << c.what;
                if (c.loaded) {
                    EXPECT_EQ(extension->m_Value, c.value) << c.what;
                }
            }
        }
        EXPECT_EQ(g_ExtensionsDeleted, c.attached ? 1 : 0) << c.what << ": goes with its object";
        EXPECT_TRUE(context.IsEmpty()) << c.what;
    }
    ObjectExtensionRegistry().Remove(1);
    // The same kind of record as before, but id 1 no longer has a factory, so loading has to fail
    // and not go on without the extension.
    const std::vector<u8> flagged = {0, 1, 0, 1};
    QVCStream s(flagged.data(), static_cast<u32>(flagged.size()));
    QVCBaseObject object;
    EXPECT_EQ(object.LoadExtension(&s), 0) << "no factory";
    world.m_Product.m_Context = nullptr;
}

TEST(RegionMaskTest, ACopyHasRunsOfItsOwnAndEqualsItsSource) {
    QVCRegionMask source;
    source.SetRuns(new u32[2]{PackRegionRun(1, 2, 0), PackRegionRun(3, 1, 0)}, 2, 2);
    source.m_Origin = QVCPoint(4, 5);
    source.m_Extent = QVCPoint(20, 10);
    source.m_CellSize = 3;
    source.m_Rows = 0;
    source.m_Word = 7;
    QVCRegionMask copy;
    // The target already holds a run that differs from the source's, so Assign has to replace old
    // contents and not just fill an empty mask.
    copy.SetRuns(new u32[1]{PackRegionRun(0, 9, 0)}, 1, 1);
    ASSERT_TRUE(copy.Assign(source));
    EXPECT_TRUE(copy.Equals(source));
    EXPECT_TRUE(source.Equals(copy));
    // Equal contents in separate arrays: with a shared array, changing or freeing one mask's runs
    // would affect the other.
    ASSERT_NE(copy.m_Runs, source.m_Runs);
    for (const QVCPoint& p : {QVCPoint(4, 8), QVCPoint(7, 14), QVCPoint(8, 8), QVCPoint(10, 5)})
        EXPECT_EQ(copy.HitTest(&p), source.HitTest(&p)) << p.x << "," << p.y;

    // Any one field apart makes them differ.
    const std::function<void(QVCRegionMask&)> changes[] = {
        [](QVCRegionMask& m) { m.m_Origin.x += 1; },   [](QVCRegionMask& m) { m.m_Extent.y += 1; },
        [](QVCRegionMask& m) { m.m_LineCount = 1; },   [](QVCRegionMask& m) { m.m_CellSize = 2; },
        [](QVCRegionMask& m) { m.m_Rows = 1; },        [](QVCRegionMask& m) { m.m_Word = 1; },
        [](QVCRegionMask& m) { m.m_Runs[1] ^= 1u << 22; },
        [](QVCRegionMask& m) { m.SetRuns(new u32[3]{m.m_Runs[0], m.m_Runs[1], 0}, 3, 2); },
    };
    // Each change is made to a new copy, so exactly one difference is tested at a time. One of
    // them flips a bit inside a run, which comparing pointers or counts would miss.
    for (size_t i = 0; i < std::size(changes); ++i) {
        QVCRegionMask other;
        ASSERT_TRUE(other.Assign(source));
        changes[i](other);
        EXPECT_FALSE(other.Equals(source)) << i;
    }
    EXPECT_TRUE(source.Equals(copy)); // the source's runs were never touched

    QVCRegionMask empty, alsoEmpty;
    EXPECT_TRUE(empty.Equals(alsoEmpty));
    // Assigning an empty mask to a filled one must also drop the old runs, not leave them behind
    // with a count of zero.
    ASSERT_TRUE(copy.Assign(empty));
    EXPECT_EQ(copy.m_Runs, nullptr);
    EXPECT_TRUE(copy.Equals(empty));
}

TEST_F(DisplayObjectTest, RegionMasksStayWithinTheirRuns) {
    QVCRegionMask mask;
    // Columns: line = x / 4, position = y / 4; line 1 chains to a second run three entries on.
    auto* runs = new u32[5]{PackRegionRun(0, 1, 0), PackRegionRun(0, 1, 3), 0, 0, PackRegionRun(5, 1, 0)};
    // Five entries but two lines: the first two entries start the lines, and the others are
    // reached by a step from an earlier run.
    mask.SetRuns(runs, 5, 2);
    mask.m_Rows = 0;
    mask.m_CellSize = 4;
    const QVCPoint hits[] = {{0, 0}, {4, 0}, {4, 20}, {7, 23}};
    const QVCPoint misses[] = {{0, 4}, {4, 8}, {8, 0}, {4, 24}};
    for (const QVCPoint& p : hits)
        EXPECT_EQ(mask.HitTest(&p), 1) << p.x << "," << p.y;
    for (const QVCPoint& p : misses)
        EXPECT_EQ(mask.HitTest(&p), 0) << p.x << "," << p.y;
    // A step that leads past the last run ends the chain.
    auto* broken = new u32[2]{PackRegionRun(0, 1, 4000), PackRegionRun(0, 1, 0)};
    mask.SetRuns(broken, 2, 2);
    const QVCPoint far(0, 100);
    EXPECT_EQ(mask.HitTest(&far), 0);

    // The segment test finds the first point inside on the way in.
    QVCRegionMask square;
    square.SetRuns(new u32[3]{PackRegionRun(2, 3, 0), PackRegionRun(2, 3, 0), PackRegionRun(2, 3, 0)}, 3, 3);
    square.m_CellSize = 1;
    square.m_Origin = QVCPoint(0, 0);
    const QVCPoint from(0, 1), to(4, 1);
    QVCPoint out;
    square.SegmentTest(&out, &from, &to);
    EXPECT_EQ(out, QVCPoint(2, 1));
    square.SegmentTest(&out, &to, &from); // starting inside: no search
    EXPECT_EQ(out, to);
}

TEST_F(DisplayObjectTest, IntegerPropertiesAndTheirStatuses) {
    TestBox* box = Load(0);
    // A second object gives the z-order checks a neighbour to sort against.
    TestBox* other = Load(1);
    i32 v = 0;
    EXPECT_EQ(box->GetIntProperty(kPropWidth, &v), kPropertyDone);
    EXPECT_EQ(v, 40);
    EXPECT_EQ(box->GetIntProperty(kPropWidth, nullptr), kPropertyBadArgument);
    // Disabled is a boolean property, so the integer getter does not know it. The status tells
    // this apart from a null result pointer, which is a bad argument.
    EXPECT_EQ(box->GetIntProperty(kPropDisabled, &v), kPropertyUnknown);
    struct Case {
        u32 id;
        i32 value;
        i16 status;
        QVCRect after;
    };
    // The cases run in order on one box, and each starts from the rectangle the last one left. The
    // box is 40 wide, so left 170 would end at 210, beyond the panel's 200, and 160 ends exactly
    // on it. Then width 41 would end at 201. A refused value leaves the rectangle as it was.
    const Case cases[] = {
        {kPropLeft, 170, kPropertyOutside, {10, 20, 50, 60}},
        {kPropLeft, -1, kPropertyOutside, {10, 20, 50, 60}},
        {kPropLeft, 160, kPropertyDone, {160, 20, 200, 60}},
        {kPropTop, 0, kPropertyDone, {160, 0, 200, 40}},
        {kPropWidth, 41, kPropertyOutside, {160, 0, 200, 40}},
        {kPropHeight, 150, kPropertyDone, {160, 0, 200, 150}},
        {kPropHeight, -1, kPropertyOutside, {160, 0, 200, 150}},
        {kPropSelected, 1, kPropertyUnknown, {160, 0, 200, 150}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box->SetIntProperty(c.id, c.value), c.status) << c.id << " " << c.value;
        EXPECT_EQ(box->GetRect(), c.after) << c.id << " " << c.value;
    }
    // A move repaints the old and the new place.
    plat::Rect update;
    EXPECT_TRUE(plat::GetUpdateRect(m_Page->GetWindow(), &update, false));

    // Z values run from -30000 to 30000. 30001 is refused as a bad argument and the list keeps its
    // order; an accepted value moves the object to its new place at once.
    EXPECT_EQ(box->SetIntProperty(kPropZOrder, 30001), kPropertyBadArgument);
    ASSERT_EQ(m_Panel.GetObjects().GetFirst(), box); // -5 before 0
    EXPECT_EQ(box->SetIntProperty(kPropZOrder, 100), kPropertyDone);
    EXPECT_EQ(m_Panel.GetObjects().GetLast(), box);
    EXPECT_EQ(box->SetIntProperty(kPropZOrder, -30000), kPropertyDone);
    EXPECT_EQ(m_Panel.GetObjects().GetFirst(), box);
    EXPECT_EQ(m_Panel.GetObjects().GetLast(), other);
}

TEST_F(DisplayObjectTest, BooleanAndStringProperties) {
    TestBox* box = Load(2);
    // Starts as neither 0 nor 1, so a getter that reports success without writing would be
    // noticed.
    u16 b = 7;
    EXPECT_EQ(box->SetBoolProperty(kPropDisabled, 1), kPropertyDone);
    EXPECT_TRUE(box->TestState(kStateDisabled));
    EXPECT_EQ(box->SetBoolProperty(kPropDisabled, 2), kPropertyDone); // only 1 sets
    EXPECT_FALSE(box->TestState(kStateDisabled));
    EXPECT_EQ(box->SetBoolProperty(kPropNoRefresh, 1), kPropertyDone);
    EXPECT_TRUE(box->TestStyle(kStyleNoRefresh));
    EXPECT_EQ(box->GetBoolProperty(kPropPolyRegion, &b), kPropertyDone);
    EXPECT_EQ(b, 1);
    // Clearing the style does not need the mask to go. Setting it is different: it takes effect
    // only on an object that has a mask.
    EXPECT_EQ(box->SetBoolProperty(kPropPolyRegion, 0), kPropertyDone);
    EXPECT_FALSE(box->TestStyle(kStylePolyRegion));
    EXPECT_EQ(box->GetBoolProperty(kPropZOrder, &b), kPropertyUnknown);
    EXPECT_EQ(box->GetBoolProperty(kPropVisible, nullptr), kPropertyBadArgument);
    EXPECT_EQ(box->SetBoolProperty(31, 1), kPropertyUnknown);
    // The call reports done though the style stays clear. The new object is the last in the list
    // because it has the same z value as the box loaded before it.
    EXPECT_EQ(Load(1)->SetBoolProperty(kPropPolyRegion, 1), kPropertyDone);
    EXPECT_FALSE(m_Panel.GetObjects().GetLast()->TestStyle(kStylePolyRegion)); // no mask: stays clear

    QVCString s;
    EXPECT_EQ(box->GetStringProperty(kPropName, &s), kPropertyDone);
    EXPECT_STREQ(s.GetBuffer(), "m_Name");
    const QVCString name("Other");
    EXPECT_EQ(box->SetStringProperty(kPropName, &name), kPropertyReadOnly);
    // Two failures are told apart: left exists but is not a string, and 5 is no property of this
    // object.
    EXPECT_EQ(box->GetStringProperty(kPropLeft, &s), kPropertyOtherKind);
    EXPECT_EQ(box->GetStringProperty(5, &s), kPropertyUnknown);
    // Cursor names are matched without regard to case and kept in their listed spelling, so
    // "POINTER" becomes "Pointer". An unknown name is also answered with done, and the earlier
    // cursor stays.
    const QVCString pointer("POINTER"), missing("Nowhere");
    EXPECT_EQ(box->SetStringProperty(kPropCursor, &pointer), kPropertyDone);
    EXPECT_STREQ(box->GetCursorName().GetBuffer(), "Pointer");
    EXPECT_EQ(box->SetStringProperty(kPropCursor, &missing), kPropertyDone);
    EXPECT_STREQ(box->GetCursorName().GetBuffer(), "Pointer");

    u32 label = 0;
    EXPECT_EQ(box->GetPropertyInfo(kPropCursor, &label), kPropertyString);
    EXPECT_EQ(label, 1333u);
    EXPECT_EQ(box->GetPropertyInfo(kPropZOrder, &label), kPropertyInt);
    EXPECT_EQ(label, 1328u);
    EXPECT_EQ(box->GetPropertyInfo(kPropTransparent, &label), kPropertyNone);
}

TEST_F(DisplayObjectTest, TheBitmapPixelTestReadsThePixelUpAndToTheLeft) {
    TestBox* box = Load(0); // at 10, 20
    // Bottom-up, rows padded to 4 bytes.
    const QVCDibHandle dib = Drawer().MakePicture("x", 3, 2, {7, 255, 7, 0, /* bottom row */ 255, 7, 7, 0});
    struct Case {
        i32 x, y;
        i16 seeThrough;
    };
    // Point (11, 21) reads pixel (0, 0), the top row, which is stored last.
    const Case cases[] = {{11, 21, 1}, {12, 21, 0}, {12, 22, 1}, {11, 22, 0}, {10, 21, 1}, {14, 21, 1}};
    for (const Case& c : cases) {
        const QVCPoint p(c.x, c.y);
        EXPECT_EQ(box->HitTestBitmapPixel(&dib, &p), c.seeThrough) << c.x << "," << c.y;
    }
    QVCDibHandle none;
    const QVCPoint p(11, 21);
    // Without a picture the answer is 0, the opposite of a point beside a loaded picture.
    EXPECT_EQ(box->HitTestBitmapPixel(&none, &p), 0);
}

} // namespace

namespace {

TEST(RegionMaskRecordTest, WrittenMasksReadBackAndHitTheSame) {
    QVCRegionMask mask;
    auto* runs = new u32[3]{PackRegionRun(0, 2, 2), PackRegionRun(1, 1, 0), PackRegionRun(4, 3, 0)};
    mask.SetRuns(runs, 3, 2);
    mask.m_Origin = QVCPoint(10, 20);
    mask.m_Extent = QVCPoint(30, 40);
    mask.m_CellSize = 3;
    QVCOutputStream out;
    WriteRegionMask(out, mask);
    // The header takes 24 bytes and each run four, so three runs make 36 bytes. Byte 24 is
    // therefore the first byte of the first run.
    ASSERT_EQ(out.GetSize(), 24u + 4u * 3);
    EXPECT_EQ(out.GetData()[24], static_cast<u8>(runs[0])); // runs go out least significant byte first

    QVCStream in(out.GetData(), out.GetSize());
    QVCRegionMask copy;
    ReadRegionMask(in, copy);
    EXPECT_EQ(copy.m_Origin, mask.m_Origin);
    EXPECT_EQ(copy.m_Extent, mask.m_Extent);
    EXPECT_EQ(copy.m_LineCount, 2);
    EXPECT_EQ(copy.m_CellSize, 3);
    ASSERT_EQ(copy.m_RunCount, 3);
    // Compares what the masks answer, negative coordinates included, so the runs and the row or
    // column direction have to act alike after the round trip.
    for (int y = -2; y < 12; ++y)
        for (int x = -2; x < 30; ++x) {
            const QVCPoint p(x, y);
            EXPECT_EQ(copy.HitTest(&p), mask.HitTest(&p)) << x << "," << y;
        }
    // The reader must take exactly what the writer produced, because other data follows a mask in
    // an object's record.
    EXPECT_TRUE(in.AtEnd());
}

} // namespace
