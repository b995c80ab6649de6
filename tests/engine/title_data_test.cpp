/*
 * Builds title files in memory, writes them to a temporary drive and loads them through the title
 * data class, then checks what reached the registries, the string table, the product section's
 * loader and the object index. Sound files must read back exactly; cut or patched ones must be
 * refused with one message and leave no stream open. Loading changes process-wide state such as
 * the class header switch, the registries and the compiled strings, so the fixture sets what it
 * relies on before each test and detaches its own objects afterwards. The closing tests cover the
 * transition list and the title and caret factories, which are shared in the same way.
 */
#include "engine/caret_services.h"
#include "engine/title_data.h"
#include "engine/title_services.h"
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "foundation/scripted_presenter.h"
#include "foundation/table_string.h"
#include "foundation/text.h"
#include "allocation_probe.h"
#include "record_writer.h"
#include "temp_drive.h"
#include "title_file_writer.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::TitleFileDescription;
using testsupport::TitleFileLayout;

// Answers false for an unknown id and leaves the output untouched. The doubled backslash puts a
// backslash and an n into the text, not a line break, and the expected messages below keep those
// two characters.
bool Messages(u32 id, QVCString& out) {
    static const std::map<u32, const char*> texts = {
        {1001, "Cannot find file '%s'."},
        {1134, "Unable to open %s.\\n'%s' will now terminate."},
        {2502, "Error reading file '%1'"},
        {1019, "This application cannot run because there is a shortage of Windows resources."},
    };
    auto it = texts.find(id);
    if (it == texts.end()) return false;
    out = it->second;
    return true;
}

// Gives the registered class names a creation function; the tests look only at the ids, so it has
// no object to make.
QVCRootObject* MakeNothing() {
    return nullptr;
}

// Reaches the section loader through the loaders' context pointer. It records what the loader was
// given, and accept decides whether the load may go on.
struct ProductSeen {
    std::vector<u8> bytes;
    int calls = 0;
    bool accept = true;
};

// Sizes the buffer from the stream, so the stream must span exactly the product section: with the
// small title that is three bytes, and the comparison fails if it runs on into the rest of the
// file.
bool TakeProductSection(QVCStream& section, void* context) {
    auto* seen = static_cast<ProductSeen*>(context);
    ++seen->calls;
    seen->bytes.resize(section.GetSize());
    section.Read(seen->bytes.data(), section.GetSize());
    return seen->accept;
}

class TitleDataTest : public ::testing::Test {
protected:
    // Class headers are switched off first because the switch outlives a test and a load may have
    // turned it on.
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        SetMessageTextSource(Messages);
        ResetErrorReporting();
        m_Presenter.SetQuiet(true);
        SetErrorPresenter(&m_Presenter);
        DisableClassHeaders();
        m_Loaders.m_LoadProductSection = TakeProductSection;
        m_Loaders.m_Context = &m_Seen;
        m_Loaders.m_ProductName = "Quarn";
    }
    // The presenter is a member of the fixture, so the global pointer to it has to be cleared
    // before the fixture is destroyed.
    void TearDown() override {
        SetErrorPresenter(nullptr);
        SetMessageTextSource(nullptr);
        DisableClassHeaders();
    }

    // A small title: names in every table, strings, a product section and three objects, one missing.
    TitleFileDescription SmallTitle() {
        // The table's index decides which registry takes the names: 0 display classes, 1 actions,
        // 2 page types, 3 panel types, 4 events, 5 resource types, 6 transitions.
        TitleFileDescription t;
        t.m_NameTables[0] = {{"qvctdbitmap", 4}, {"qvctdbutton", 1}};
        t.m_NameTables[1] = {{"tdchangepage", 2}};
        t.m_NameTables[2] = {{"td_base_page", 0}};
        t.m_NameTables[3] = {{"tddisplay", 3}};
        t.m_NameTables[4] = {{"on_tdclick", 6}, {"on_tdnobody", 2}};
        t.m_NameTables[5] = {{"tdwaveres", 0}};
        t.m_NameTables[6] = {{"tdopening", 1}};
        // The explicit length 8 keeps the zero byte and the three letters after it; without it the
        // string would end at "with".
        t.m_Strings = {"Front page", "", std::string("with\0nul", 8), "last"};
        t.m_ProductSection = {0xAA, 0xBB, 0xCC};
        // The missing object still takes index 1, so the count is 3 and the last object stays at
        // index 2.
        t.m_Objects = {std::vector<u8>{1, 2, 3, 4}, std::nullopt, std::vector<u8>{9, 8}};
        return t;
    }

    // Writes a title file on the test drive and answers its Windows path.
    std::string Write(const std::vector<u8>& bytes) {
        // The counter gives each file of a test its own name, QUARN0.PNG, QUARN1.PNG and so on, so
        // a loop of loads never reuses a path.
        const std::string name = "QUARN" + std::to_string(m_Files++) + ".PNG";
        m_Drive.Write(name, std::string(bytes.begin(), bytes.end()));
        return m_Drive.Path(name);
    }

    QVCScriptedPresenter m_Presenter;
    ProductSeen m_Seen;
    QVCTitleData::Loaders m_Loaders;
    testsupport::TempDrive m_Drive{'T'};
    int m_Files = 0;
};

TEST_F(TitleDataTest, ReadsBackEverythingTheWriterPutIn) {
    // These names are registered before the load and in mixed case, while the file spells them in
    // lower case. The load has to match them regardless of case and write the file's ids into the
    // objects, as with 4 for the bitmap.
    QVCClassName bitmap, button;
    bitmap.Register("QVCTDBitmap", ToAnyFunction(MakeNothing), 1);
    button.Register("QVCTDButton", ToAnyFunction(MakeNothing), 1);
    QVCEventName click;
    click.Register("on_TDClick", 1);
    RegisterTransitionName("TDOpening", 0, 10);

    TitleFileDescription title = SmallTitle();
    // The fixture switched class headers off, so the 1 checked after the load must come from the
    // file.
    title.m_ClassHeaders = true;
    TitleFileLayout layout;
    const std::string path = Write(testsupport::WriteTitleFile(title, &layout));

    QVCTitleData data;
    ASSERT_TRUE(data.Load(path.c_str(), m_Loaders));
    EXPECT_TRUE(m_Presenter.GetShown().empty());
    EXPECT_EQ(ClassHeadersEnabled(), 1);
    EXPECT_STREQ(data.GetVersion().GetVersionCode().GetBuffer(), "10");
    EXPECT_STREQ(data.GetVersion().GetCountryCode().GetBuffer(), "US");
    EXPECT_STREQ(data.GetVersion().m_First.GetBuffer(), "QUARN");
    EXPECT_STREQ(data.GetVersion().m_Last.GetBuffer(), "END");

    // The registries took the file's ids, and bound names followed.
    EXPECT_EQ(bitmap.m_Id, 4);
    EXPECT_EQ(button.m_Id, 1);
    EXPECT_EQ(DisplayClassRegistry().FindId("qvctdbitmap"), 4);
    EXPECT_EQ(click.m_Id, 6);
    EXPECT_EQ(EventRegistry().FindId("on_tdnobody"), 2);
    EXPECT_EQ(EventRegistry().GetValue(2), nullptr); // named by the file, registered by nobody
    EXPECT_EQ(FindTransitionNameId("tdopening"), 1);
    // The file supplies the id 1 and the registration the value 10; the lookup by id works only if
    // the load joined the two by name.
    EXPECT_EQ(GetTransitionValue(1), 10u);
    EXPECT_EQ(ActionRegistry().FindId("tdchangepage"), 2);
    EXPECT_EQ(PageTypeRegistry().FindId("td_base_page"), 0);
    EXPECT_EQ(PanelTypeRegistry().FindId("tddisplay"), 3);
    EXPECT_EQ(ResourceTypeRegistry().FindId("tdwaveres"), 0);
    EXPECT_EQ(DisplayClassRegistry().IsLoaded(), 1);

    // Strings keep exactly their stored bytes.
    ASSERT_EQ(data.GetStringCount(), 4);
    // Compares by stored length, since the third string holds a zero byte at which a plain C
    // string comparison would stop.
    for (int i = 0; i < 4; ++i) {
        QVCString s;
        data.GetTableString(s, i);
        EXPECT_EQ(std::string(s.GetBuffer(), static_cast<size_t>(s.GetLength())), title.m_Strings[i]) << i;
    }
    testsupport::RecordWriter refs;
    // References count from 1, unlike GetTableString, which counts from 0: 1 is "Front page" and 4
    // is "last". 0, 5 and -3 name no entry and give an empty string.
    refs.I16(0).I16(1).I16(4).I16(5).I16(-3);
    QVCStream rs(refs.Data().data(), static_cast<u32>(refs.Size()));
    const char* expected[] = {"", "Front page", "last", "", ""};
    for (const char* e : expected) {
        // Starts with old text to show that a reference to no entry clears the string instead of
        // leaving it alone.
        QVCString s("old");
        data.ReadTableString(rs, s);
        EXPECT_STREQ(s.GetBuffer(), e);
    }
    // The shared table points at the title's own array rather than at a copy, which is why Clear
    // has to detach it at the end of this test.
    EXPECT_EQ(CompiledStrings().m_Count, 4);
    EXPECT_EQ(CompiledStrings().m_Entries, data.GetStrings());

    EXPECT_EQ(m_Seen.calls, 1);
    EXPECT_EQ(m_Seen.bytes, title.m_ProductSection);

    ASSERT_EQ(data.GetObjectCount(), 3u);
    // Object 2 is sought before object 0, so each seek must set its position from the index and
    // not rely on reading forwards. The four bytes of object 0 then read as 0x01020304, high byte
    // first.
    QVCStream* s = data.SeekObject(2);
    ASSERT_NE(s, nullptr);
    u8 b = 0;
    s->ReadByte(b);
    EXPECT_EQ(b, 9);
    s = data.SeekObject(0);
    ASSERT_NE(s, nullptr);
    u32 v = 0;
    ReadU32BE(*s, v);
    EXPECT_EQ(v, 0x01020304u);
    EXPECT_EQ(data.SeekObject(1), nullptr); // missing
    EXPECT_EQ(data.SeekObject(3), nullptr);
    EXPECT_EQ(data.SeekObject(-1), nullptr);

    data.Clear();
    EXPECT_EQ(CompiledStrings().m_Entries, nullptr);
}

TEST_F(TitleDataTest, ClassHeaderWordZeroSwitchesThemOff) {
    // Turned on beforehand, so the load must actively switch the headers off; a load that ignored
    // a zero word would leave 1 here.
    EnableClassHeaders();
    QVCTitleData data;
    ASSERT_TRUE(data.Load(Write(testsupport::WriteTitleFile(SmallTitle())).c_str(), m_Loaders));
    EXPECT_EQ(ClassHeadersEnabled(), 0);
}

TEST_F(TitleDataTest, EmptyTablesAndNoObjects) {
    TitleFileDescription title;
    // A title with nothing in it is still a valid file. With no objects, even index 0 is out of
    // range and gives null.
    QVCTitleData data;
    ASSERT_TRUE(data.Load(Write(testsupport::WriteTitleFile(title)).c_str(), m_Loaders));
    EXPECT_EQ(data.GetStringCount(), 0);
    EXPECT_EQ(data.GetObjectCount(), 0u);
    EXPECT_EQ(data.SeekObject(0), nullptr);
}

TEST_F(TitleDataTest, MissingFileNamesItselfAndTheProduct) {
    QVCTitleData data;
    EXPECT_FALSE(data.Load("T:\\NOWHERE\\QUARN.PNG", m_Loaders));
    // The CD dialogue asks first; given up, the file names itself and the product.
    ASSERT_EQ(m_Presenter.GetShown().size(), 2u);
    EXPECT_STREQ(m_Presenter.GetShown()[0].m_Message.GetBuffer(), "Cannot find file 'T:\\NOWHERE\\QUARN.PNG'.");
    EXPECT_STREQ(m_Presenter.GetShown()[1].m_Message.GetBuffer(),
                 "Unable to open T:\\NOWHERE\\QUARN.PNG.\\n'Quarn' will now terminate.");
}

// The version check runs before the product section is read, so a refusal there leaves the
// loader's call count at 0. The second load has no version check and gets as far as the loader,
// which refuses. The same data object serves both loads, so a failed load must leave it fit for
// another.
TEST_F(TitleDataTest, RefusedVersionAndProductStopLoading) {
    const std::string path = Write(testsupport::WriteTitleFile(SmallTitle()));
    m_Loaders.m_CheckVersion = [](const QVCVersionRecord& v, void*) {
        return v.GetVersionCode() == "99" ? QVCVersionVerdict::kAccept : QVCVersionVerdict::kReject;
    };
    QVCTitleData data;
    EXPECT_FALSE(data.Load(path.c_str(), m_Loaders));
    EXPECT_EQ(m_Seen.calls, 0);
    m_Loaders.m_CheckVersion = nullptr;
    m_Seen.accept = false;
    EXPECT_FALSE(data.Load(path.c_str(), m_Loaders));
    EXPECT_EQ(data.GetStream(), nullptr);
    EXPECT_TRUE(m_Presenter.GetShown().empty()); // the loaders report their own reasons
}

// The product section's loader keeps a string of the table and refuses the section.
struct KeptString {
    // Has to be set before the load starts, as the loader receives nothing but the context and the
    // section.
    QVCTitleData* data = nullptr;
    QVCString kept;
    QVCNameString first;
};

// Runs in the middle of a load, so the string table must already be readable when the product
// section is handed over. It takes the first string by two routes, through the title data and
// through a table string object, and then makes the load fail.
bool KeepAStringAndRefuse(QVCStream&, void* context) {
    auto* k = static_cast<KeptString*>(context);
    k->data->GetTableString(k->kept, 0);
    QVCTableString table;
    k->first = table.GetFirst();
    return false;
}

TEST_F(TitleDataTest, StringsKeptFromTheTableOutliveALoadThatFails) {
    const std::string path = Write(testsupport::WriteTitleFile(SmallTitle()));
    QVCTitleData data;
    KeptString k;
    k.data = &data;
    m_Loaders.m_LoadProductSection = KeepAStringAndRefuse;
    m_Loaders.m_Context = &k;
    // This flag is shared by the whole process, so it is set for this one load and put back
    // straight after. The check between the two must stay an EXPECT: an ASSERT that failed would
    // leave the function with the flag still set.
    CompiledStrings().m_CompiledData = 1;
    EXPECT_FALSE(data.Load(path.c_str(), m_Loaders));
    CompiledStrings().m_CompiledData = 0;
    // The table is gone after the failed load, yet both kept strings must still hold their text,
    // so neither may depend on the title's storage.
    EXPECT_EQ(data.GetStringCount(), 0);
    EXPECT_EQ(std::string(k.kept.GetBuffer()), "Front page");
    EXPECT_EQ(std::string(k.first.GetBuffer()), "Front page");
}

TEST_F(TitleDataTest, EveryTruncationIsRefused) {
    const std::vector<u8> whole = testsupport::WriteTitleFile(SmallTitle());
    // Tries every length from the empty file to one byte short of the whole; the full length is
    // left out because that file loads.
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::string path =
            Write(std::vector<u8>(whole.begin(), whole.begin() + static_cast<long>(length)));
        QVCTitleData data;
        m_Presenter.Clear();
        EXPECT_FALSE(data.Load(path.c_str(), m_Loaders)) << length;
        // An ASSERT, because the next check indexes the first message and would read past an empty
        // list.
        ASSERT_EQ(m_Presenter.GetShown().size(), 1u) << length;
        EXPECT_EQ(std::string(m_Presenter.GetShown()[0].m_Message.GetBuffer()),
                  "Error reading file '" + path + "'");
    }
}

TEST_F(TitleDataTest, DamagedCountsOffsetsAndLengthsAreRefused) {
    TitleFileLayout layout;
    const std::vector<u8> whole = testsupport::WriteTitleFile(SmallTitle(), &layout);
    // Overwrites bytes in a fresh copy and keeps the file's length, so each case has a single
    // damaged field. The offset plus the new bytes must lie inside the file, as nothing here
    // checks it.
    auto patched = [&](size_t offset, std::vector<u8> bytes) {
        std::vector<u8> copy = whole;
        for (size_t i = 0; i < bytes.size(); ++i)
            copy[offset + i] = bytes[i];
        return copy;
    };
    // Numbers in the file are stored high byte first: 0x40000000 becomes 40 00 00 00.
    auto u32be = [](u32 v) { return std::vector<u8>{u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)}; };
    const size_t bounds = layout.m_BoundsField;
    // Some cases miss by the least amount, such as 5 strings where there are 4, or 4 index entries
    // for 3 objects, to catch a comparison that is off by one. Others use extreme values to catch
    // sums that wrap. The length bytes FF FF are -1 as a signed 16-bit number.
    const std::vector<std::pair<const char*, std::vector<u8>>> cases = {
        {"A before C", patched(bounds + 0, u32be(layout.m_C - 1))},
        {"A past the end", patched(bounds + 0, u32be(static_cast<u32>(whole.size()) + 1))},
        {"B past C", patched(bounds + 4, u32be(layout.m_C))},
        {"B huge", patched(bounds + 4, u32be(0xFFFFFFF0))},
        {"C before the strings end", patched(bounds + 8, u32be(layout.m_H))},
        {"D past the end", patched(bounds + 12, u32be(0xFFFFFFFF))},
        {"E past the end", patched(bounds + 16, u32be(layout.m_E + 1))},
        {"string count too large", patched(layout.m_H, {0x00, 0x05})},
        {"negative string length", patched(layout.m_H + 2, {0xFF, 0xFF})},
        {"string length past the table", patched(layout.m_H + 2, {0x7F, 0x00})},
        {"index count too large", patched(layout.m_C, u32be(4))},
        {"index count huge", patched(layout.m_C, u32be(0x40000000))},
        {"name table count too large", patched(layout.m_D, {0x7F, 0xFF})},
    };
    for (const auto& [what, bytes] : cases) {
        QVCTitleData data;
        // Cleared for each case so that the count of 1 belongs to this load alone. The case's name
        // goes with each failure, since the loop carries on to the remaining cases.
        m_Presenter.Clear();
        EXPECT_FALSE(data.Load(Write(bytes).c_str(), m_Loaders)) << what;
        EXPECT_EQ(m_Presenter.GetShown().size(), 1u) << what;
        EXPECT_EQ(data.GetStream(), nullptr) << what;
    }
}

// A count far beyond its table is refused, or its table read, without room made for what is not there.
TEST_F(TitleDataTest, CountsBeyondTheirTablesTakeNoRoomForThem) {
    if (!testsupport::AllocationProbe::Available()) GTEST_SKIP() << "allocations cannot be seen in this build";
    TitleFileLayout layout;
    const std::vector<u8> whole = testsupport::WriteTitleFile(SmallTitle(), &layout);
    auto patched = [&](size_t offset, std::vector<u8> bytes) {
        std::vector<u8> copy = whole;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<long>(offset));
        return copy;
    };
    // The counts are 32767 and 65535. Reserving even 4 bytes for each of 32767 entries would take
    // 131068 bytes, well over the limit of 65536 checked below.
    const std::vector<std::pair<const char*, std::vector<u8>>> cases = {
        {"string count", patched(layout.m_H, {0x7F, 0xFF})},
        {"name table count", patched(layout.m_D, {0xFF, 0xFF})},
    };
    for (const auto& [what, bytes] : cases) {
        // The file is written before measuring starts, so only the load's own allocations are
        // compared with the limit.
        const std::string path = Write(bytes);
        QVCTitleData data;
        const size_t largest = testsupport::AllocationProbe::LargestDuring([&] { data.Load(path.c_str(), m_Loaders); });
        EXPECT_LE(largest, 64u * 1024) << what; // what a sound load takes at most
    }
}

TEST(TitleServicesTest, TransitionsAreFoundByNameInAnyCaseFirstEntryFirst) {
    struct Fake : Transition {
        bool Run(QVCSlate*, QVCSlate*, QVCSlate*, const QVCRect*, u32) override { return true; }
    };
    // Static because the list is shared and keeps these addresses after the test ends; nothing
    // here takes the entries out again.
    static Fake opening, second;
    TransitionList::Instance().Add("TestOpening", &opening);
    TransitionList::Instance().Add("TESTOPENING", &second);
    // The second entry differs only in case, so both spellings find the first one and the later
    // entry stays hidden behind it.
    EXPECT_EQ(TransitionList::Instance().Find("TestOpening"), &opening);
    EXPECT_EQ(TransitionList::Instance().Find("testopening"), &opening);
    EXPECT_EQ(TransitionList::Instance().Find("TestClosing"), nullptr);
    EXPECT_TRUE(opening.SwapsPictures()); // a new transition's settings are 1
}

TEST(TitleServicesTest, TitleFactory) {
    struct FakeTitle : QVCTitle {
        bool Init() override { return true; }
        bool ReadData(QVCStream&) override { return true; }
    };
    // Without a factory there is no title at all. This holds only if no factory was left behind,
    // so the test clears its own at the end.
    EXPECT_EQ(CreateTitle(), nullptr);
    SetTitleFactory([]() -> QVCTitle* { return new FakeTitle; });
    QVCTitle* title = CreateTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->Init());
    EXPECT_EQ(title->m_AutoPlaySuppressed, 0);
#if defined(__x86_64__)
    // Every x86-64 processor has MMX, so the answer is certain there; other processors are not
    // checked.
    EXPECT_EQ(title->HasMmx(), 1);
#endif
    delete title;
    SetTitleFactory(nullptr);
}

TEST(CaretServicesTest, FactoryOrNoCaret) {
    // Unlike the title factory, a missing caret factory gives a working manager instead of null,
    // so callers can use the result without a check.
    QVCCaretManager* none = CreateCaretManager();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->OnSetFocus(plat::kNoWindow), 1);
    EXPECT_EQ(none->OnKillFocus(plat::kNoWindow), 0);
    delete none;
    struct Counting : QVCCaretManager {
        void OnWindowDestroyed(plat::WindowHandle) override {}
        // Answers 0 where the manager made without a factory answers 1, which is how the check
        // below tells that the factory was used.
        u16 OnSetFocus(plat::WindowHandle) override { return 0; }
        u16 OnKillFocus(plat::WindowHandle) override { return 0; }
        void HideForPaint(plat::WindowHandle, const QVCRect*) override {}
        void RestoreAfterPaint() override {}
    };
    SetCaretManagerFactory([]() -> QVCCaretManager* { return new Counting; });
    QVCCaretManager* made = CreateCaretManager();
    EXPECT_EQ(made->OnSetFocus(plat::kNoWindow), 0);
    delete made;
    // Takes the factory out again so that later callers get the default manager.
    SetCaretManagerFactory(nullptr);
}

} // namespace
