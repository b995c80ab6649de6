/*
 * Loads picture objects from records built in memory and checks which file name, visibility and
 * message numbers they end with. A test starts from PictureRecord, appends the fields its type
 * reads after the picture, and passes the writer to LoadFrom. ToggleBitmap keeps its message
 * numbers, and TimelineBitmap its border names, in static state, so a load or an action can change
 * what other objects do. SetUp puts the border names back because the timeline test changes them.
 */
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "record_writer.h"
#include "title/link_action.h"
#include "title/registered_names.h"
#include "title/title_bitmaps.h"
#include "title_file_writer.h"
#include "title_fixture.h"

#include <memory>

using namespace testsupport;

namespace {

class TitleBitmapsTest : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        LinkRegisteredNames();
        TimelineBitmap::FirstBorderName() = QVCString("StaticBitmap");
        TimelineBitmap::SecondBorderName() = QVCString("StaticBitmap");
    }

    // A picture's record: the display object, the file name, then what follows.
    static RecordWriter PictureRecord(const char* file) {
        RecordWriter w;
        DisplayObjectRecord o;
        o.m_Left = 10, o.m_Top = 20, o.m_Right = 50, o.m_Bottom = 60;
        o.m_Visible = 0;
        WriteDisplayObject(w, o);
        w.ClassHeader("QVCBitmap").String(file);
        return w;
    }
    // The registered comparer of "SetTimelineBorder".
    static i16 Compare(const QVCAction* a, const QVCAction* b) {
        const auto* info = static_cast<const QVCActionInfo*>(
            ActionRegistry().GetValue(ActionRegistry().FindId(QVCString("settimelineborder"))));
        using Comparer = i16 (*)(const QVCAction*, const QVCAction*);
        // The registry keeps the comparer under another pointer type, so it must be cast back to
        // the signature it was defined with; a call through a different one is undefined.
        return reinterpret_cast<Comparer>(info->m_Comparer)(a, b);
    }
    template <class T>
    static i16 LoadFrom(T& object, const RecordWriter& w) {
        // A test may pass a temporary writer: it lives until the full expression holding the call
        // ends, by which time Load has returned.
        QVCStream s(w.Data().data(), static_cast<u32>(w.Data().size()));
        return object.Load(&s, nullptr, QVCClassName());
    }
};

// Every toggle bitmap hears the numbers of the one loaded last; it starts hidden and keeps "NOFILE" when
// its record names no picture.
TEST_F(TitleBitmapsTest, ToggleBitmapsShareTheLastLoadedMessageNumbers) {
    ToggleBitmap first, second;
    EXPECT_EQ(first.GetFileName(), QVCString("NOFILE"));
    EXPECT_EQ(first.IsVisible(), 0);
    ASSERT_EQ(LoadFrom(first, PictureRecord("").I16(101).I16(102)), 1);
    EXPECT_EQ(first.GetFileName(), QVCString("NOFILE"));
    ASSERT_EQ(LoadFrom(second, PictureRecord("LAMP").I16(201).I16(202)), 1);
    EXPECT_EQ(second.GetFileName(), QVCString("LAMP"));
    EXPECT_EQ(ToggleBitmap::ShowMessage(), 201);
    EXPECT_EQ(ToggleBitmap::HideMessage(), 202);

    struct Step {
        i32 message;
        u16 shown;
    };
    // 101 and 102 were the first bitmap's own numbers and no longer do anything, even to it. 201
    // shows both bitmaps, 555 and 102 leave them shown, and 202 hides both.
    for (const Step& step : {Step{101, 0}, Step{201, 1}, Step{555, 1}, Step{102, 1}, Step{202, 0}}) {
        EXPECT_EQ(first.ReceiveMessage(step.message), 1);
        EXPECT_EQ(second.ReceiveMessage(step.message), 1);
        EXPECT_EQ(first.IsVisible(), step.shown) << step.message;
        EXPECT_EQ(second.IsVisible(), step.shown) << step.message;
    }
    // Visibility is kept as 0 or 1, so 7 reads back as 1.
    EXPECT_EQ(first.SetShown(7), 1);
    EXPECT_EQ(first.IsVisible(), 1);
    EXPECT_EQ(first.Hide(0), 0); // no repaint asked for
    EXPECT_EQ(first.IsVisible(), 0);

    // A short record fails and leaves the shared numbers as they were.
    ToggleBitmap cut;
    // The record holds 301 but not the second number, so a load must have both before it stores
    // either.
    EXPECT_EQ(LoadFrom(cut, PictureRecord("X").I16(301)), 0);
    EXPECT_EQ(ToggleBitmap::ShowMessage(), 201);
}

// Timeline bitmaps take the border names as they stand when they load: "StaticBitmap" until a
// "SetTimelineBorder" runs.
TEST_F(TitleBitmapsTest, TimelineBitmapsTakeTheBorderNamesOfTheirLoad) {
    TimelineBitmap before0, before1;
    ASSERT_EQ(LoadFrom(before0, PictureRecord("IGNORED").U16(0)), 1);
    ASSERT_EQ(LoadFrom(before1, PictureRecord("IGNORED").U16(1)), 1);
    EXPECT_EQ(before0.GetFileName(), QVCString("StaticBitmap"));
    EXPECT_EQ(before1.GetFileName(), QVCString("StaticBitmap"));

    SetTimelineBorder action(ActionNamed("SetTimelineBorder"));
    RecordWriter w;
    w.String("BORDER1").String("BORDER2");
    QVCStream s(w.Data().data(), static_cast<u32>(w.Data().size()));
    ASSERT_EQ(action.Load(&s, nullptr), 1);
    EXPECT_EQ(action.Execute(), 1);

    // Selector 0 takes the second name and other values the first, so 7 gives "BORDER1" as 1 does.
    // The name in the record, "IGNORED", is not used.
    for (u16 selector : {0, 1, 7}) {
        TimelineBitmap after;
        ASSERT_EQ(LoadFrom(after, PictureRecord("IGNORED").U16(selector)), 1);
        EXPECT_EQ(after.GetFileName(), QVCString(selector == 0 ? "BORDER2" : "BORDER1")) << selector;
    }
    EXPECT_EQ(before0.GetFileName(), QVCString("StaticBitmap"));

    // Copies compare equal; another name does not.
    std::unique_ptr<QVCAction> copy(CopyAction(&action));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<SetTimelineBorder*>(copy.get())->m_SecondName, QVCString("BORDER2"));
    // The comparer answers nonzero for equal actions and 0 for different ones, the reverse of
    // strcmp.
    EXPECT_NE(Compare(&action, copy.get()), 0);
    static_cast<SetTimelineBorder*>(copy.get())->m_SecondName = QVCString("OTHER");
    EXPECT_EQ(Compare(&action, copy.get()), 0);
}

} // namespace
