/*
 * Checks how the title's part of the data file is read, from styles and transitions to catalogues,
 * mapping data and the sprite pool, and tests page addresses and the page history by themselves.
 * Most tests take the description from FullPart, sometimes change a field, and pass it to Read,
 * which writes the file and reads the section through a new TitleProduct. Catalogue records are
 * fetched later from the file on the drive, so a test can empty that file in between. The
 * transition list and the sprite pool are shared between titles, which is why some loops clear the
 * list before each read.
 */
#include "components/map_settings.h"
#include "components/mapping_data.h"
#include "components/style_table.h"
#include "engine/transition.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "media/media_actions.h"
#include "script/sprite_object.h"
#include "script/sprite_panel.h"
#include "script/sprite_pool.h"
#include "text/style_sheet.h"
#include "engine/action.h"
#include "engine/base_object.h"
#include "engine/panel_object.h"
#include "title/link_action.h"
#include "title/index_entry.h"
#include "title/index_table.h"
#include "title/object_catalog.h"
#include "title/page_address.h"
#include "title/page_history.h"
#include "title/style_sheet_list.h"
#include "title/title_product.h"
#include "title/tour_record.h"
#include "mapping_writer.h"
#include "sprite_writer.h"
#include "title_fixture.h"

#include <memory>

using namespace testsupport;

namespace {

// A title part with something in every field the title reads.
TitlePartDescription FullPart() {
    TitlePartDescription part;
    CharStyleRecord style;
    style.m_Id = 7;
    style.m_Face = "Times New Roman";
    style.m_Bold = 1;
    part.m_CharStyles = {style};
    ParaStyleRecord para;
    para.m_Id = 3;
    para.m_Alignment = 'C';
    part.m_ParaStyles = {para};
    TransitionRecord dissolve{"Fade", kDisolveKind};
    TransitionRecord slide{"SlideUp", kSlideKind, 1, 8, 0, 400, 0, 0, 4};
    TransitionRecord unknown{"Odd", 9};
    TransitionRecord second{"fade", kNoneKind};
    part.m_Transitions = {dissolve, slide, unknown, second};
    part.m_StyleSheets = {{"newsscrn", "body: font Arial"}, {"NEWSSCRN", "second"}};
    part.m_NewsBarPanel = 2;
    part.m_NewsBarObject = 31;
    part.m_NothingToPrint = 4;
    part.m_NothingToCopy = 5;
    // Slot 13 is the last one, as GetSection(14) answers null. The chapter offsets 0, 40 and 80
    // all lie within the 120 bytes of m_StoryArea.
    part.m_Sections[0] = {"Politics", "pol.bmp", {{3, 0}, {2, 40}}};
    part.m_Sections[13] = {"Sport", "spo.bmp", {{1, 80}}};
    part.m_StoryArea.assign(120, 0xEE);
    // Two entries share the id 5 so that a lookup by id can be told from a load by position: the
    // id finds the levels 10 and 11, while position 2 gives the level 99.
    part.m_Xref = {{5, PageAddressBytes({{{10, "None"}, {11, "Opening"}}, "010201b"})},
                   {6, PageAddressBytes({{{12, "None"}}, std::nullopt})},
                   {5, PageAddressBytes({{{99, "None"}}, std::nullopt})}};
    part.m_Index = {{0, IndexEntryBytes({5, "Armistice", 3, {{"1918", 2}, {"November", 1}}})}};
    part.m_Tour = {{0, TourEntryBytes({6, 4000})}, {1, TourEntryBytes({5, 2500})}};
    return part;
}

class TitleDataTest : public TitleFixture {
protected:
    // Reads the part through a title object as the engine does; answers ReadData's result.
    bool Read(const TitlePartDescription& part, bool classHeaders = false) {
        m_Section = WriteTitle(part, classHeaders);
        // The assignment destroys the previous title before the new one starts reading. The order
        // matters because a title's end empties the shared sprite pool, which would otherwise wipe
        // what the new title had loaded.
        m_Title = std::make_unique<TitleProduct>();
        EXPECT_TRUE(m_Title->Init());
        QVCStream stream(m_Section.data(), static_cast<u32>(m_Section.size()));
        stream.Seek(static_cast<u32>(m_PartStart));
        const bool result = m_Title->ReadData(stream);
        // The position is kept whether or not the read succeeded, and counts from the start of the
        // section, not of the part.
        m_End = stream.Tell();
        return result;
    }
    void TearDown() override {
        // The title must go while the application object still exists; the base class deletes that
        // object.
        m_Title.reset();
        TitleFixture::TearDown();
    }

    // The whole section, product record included, is kept so that a test can read it again; a
    // stream over it must first seek to m_PartStart.
    std::vector<std::uint8_t> m_Section;
    std::unique_ptr<TitleProduct> m_Title;
    u32 m_End = 0;
};

TEST_F(TitleDataTest, ReadsEveryPartInOrderAndStopsAfterTheCatalogues) {
    ASSERT_TRUE(Read(FullPart()));
    // FullPart sets neither mapping data nor a sprite pool, so here the section ends with the tour
    // catalogue.
    EXPECT_EQ(m_End, m_Section.size());
    EXPECT_EQ(m_Title->GetTitleDataPosition(), m_PartStart);

    QVCCharStyle* style = m_Title->GetStyleTable()->FindCharStyle(7);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->m_Face, QVCString("Times New Roman"));
    EXPECT_EQ(style->m_Bold, 1);
    EXPECT_EQ(m_Title->GetStyleTable()->GetParaStyles().GetFirst()->m_Alignment, 'C');

    TransitionList& list = TransitionList::Instance();
    ASSERT_EQ(list.GetCount(), 4);
    // The first of two entries of one name is found; an entry of an unknown kind keeps no transition, and
    // the entries after it are still read in place.
    EXPECT_NE(list.Find("FADE"), nullptr);
    EXPECT_EQ(list.Find("FADE")->GetKind(), kDisolveKind);
    EXPECT_EQ(list.Find("odd"), nullptr);
    // The entry of unknown kind still takes a place in the list, so index 3 is the second "fade",
    // as in the record.
    EXPECT_EQ(list.GetKind(3), kNoneKind);

    EXPECT_EQ(m_Title->GetStyleSheets()->GetCount(), 2);
    // The lookup ignores case, so "NewsScrn" matches both sheets, and the source shows that the
    // first one wins.
    EXPECT_EQ(m_Title->GetStyleSheets()->Find("NewsScrn")->m_Source, QVCString("body: font Arial"));
    EXPECT_EQ(m_Title->GetNewsBarAnchor().m_PanelId, 2);
    EXPECT_EQ(m_Title->GetNewsBarAnchor().m_ObjectId, 31);
    EXPECT_EQ(m_Title->GetNothingToPrintVariable(), 4);
    EXPECT_EQ(m_Title->GetNothingToCopyVariable(), 5);

    const NewsReviewSection* politics = m_Title->GetNewsReview().GetSection(0);
    ASSERT_NE(politics, nullptr);
    EXPECT_EQ(politics->m_Name, QVCString("Politics"));
    ASSERT_EQ(politics->m_ChapterCount, 2);
    EXPECT_EQ(politics->GetChapter(1)->m_StoryListOffset, 40u);
    EXPECT_EQ(m_Title->GetNewsReview().GetSection(13)->GetChapter(0)->m_StoryCount, 1);
    EXPECT_EQ(m_Title->GetNewsReview().GetSection(14), nullptr);

    EXPECT_EQ(m_Title->GetXref()->GetCount(), 3u);
    EXPECT_EQ(m_Title->GetIndexCatalog()->GetCount(), 1u);
    EXPECT_EQ(m_Title->GetTourCatalog()->GetCount(), 2u);
    EXPECT_EQ(Reports(), 0u);
}

// The title's part read a second time replaces what the first read gave: one copy of each named style
// sheet, transition and edit style, and one subscription of each kind, none left to a title that is gone.
TEST_F(TitleDataTest, ASecondReadReplacesTheFirst) {
    ASSERT_TRUE(Read(FullPart()));
    QVCStream again(m_Section.data(), static_cast<u32>(m_Section.size()));
    again.Seek(static_cast<u32>(m_PartStart));
    ASSERT_TRUE(m_Title->ReadData(again));
    EXPECT_EQ(again.Tell(), m_End);
    EXPECT_EQ(m_Title->GetStyleSheets()->GetCount(), 2);
    EXPECT_EQ(m_Title->GetStyleSheets()->Find("newsscrn")->m_Source, QVCString("body: font Arial"));
    EXPECT_EQ(TransitionList::Instance().GetCount(), 4);
    EXPECT_EQ(m_Title->GetStyleTable()->GetCharStyles().GetCount(), 1);
    EXPECT_EQ(m_Title->GetStyleTable()->GetParaStyles().GetCount(), 1);
    // The events the title heard reach nobody once it is gone.
    m_Title.reset();
    // A subscription left behind by either read would call into the deleted title here.
    BroadcastEventAfter(OnCloseEvent(), 0, nullptr);
    BroadcastActionFinish(ActionNamed("changepage"), 0, nullptr);
    EXPECT_EQ(Reports(), 0u);
}

TEST_F(TitleDataTest, CataloguesLoadTheirRecordsOnDemandFromTheFile) {
    for (bool classHeaders : {false, true}) {
        ASSERT_TRUE(Read(FullPart(), classHeaders));
        // A fresh stream sets the class-header switch from the file again.
        if (classHeaders) DisableClassHeaders();
        else EnableClassHeaders();
        // The switch now says the opposite of how the file was written, so the record comes out
        // right only if the load sets it again. CatalogFind answers a new object, which the caller
        // must delete.
        std::unique_ptr<CatalogRecord> found(CatalogFind(m_Title->GetXref(), 5));
        ASSERT_NE(found, nullptr) << classHeaders;
        EXPECT_EQ(ClassHeadersEnabled(), classHeaders ? 1 : 0);
        const auto* address = static_cast<PageAddress*>(found.get());
        ASSERT_EQ(address->GetCount(), 2); // the first of the two entries with id 5
        u32 id = 0;
        EXPECT_TRUE(address->GetId(1, &id));
        EXPECT_EQ(id, 11u);
        EXPECT_EQ(*address->GetName(1), QVCString("Opening"));
        ASSERT_NE(address->GetStory(), nullptr);
        EXPECT_EQ(address->GetStory()->m_Chapter, 1);
        EXPECT_EQ(address->GetStory()->m_Suffix, QVCString("b"));
        EXPECT_EQ(address->GetLastId(), 11u);
        // An id that is not in the catalogue gives null and no report, as the count after the loop
        // confirms.
        EXPECT_EQ(CatalogFind(m_Title->GetXref(), 77), nullptr);

        std::unique_ptr<CatalogRecord> entry(CatalogFind(m_Title->GetIndexCatalog(), 0));
        ASSERT_NE(entry, nullptr);
        const auto* index = static_cast<IndexEntry*>(entry.get());
        // The entry's number in the catalogue, 0, and the m_Id inside its record, 5, are separate
        // values; the tour entry found under 1 holds 5 as well.
        EXPECT_EQ(index->m_Id, 5u);
        EXPECT_EQ(index->m_Name, QVCString("Armistice"));
        ASSERT_EQ(index->m_HeadingCount, 2);
        EXPECT_EQ(index->m_Headings[1], QVCString("November"));
        EXPECT_EQ(index->m_SkipIndexes[0], 2);
        EXPECT_EQ(index->m_NextIndex, 3);

        std::unique_ptr<CatalogRecord> tour(CatalogFind(m_Title->GetTourCatalog(), 1));
        ASSERT_NE(tour, nullptr);
        EXPECT_EQ(static_cast<TourRecord*>(tour.get())->m_Id, 5u);
        EXPECT_EQ(static_cast<TourRecord*>(tour.get())->m_DisplayMs, 2500u);
    }
    EXPECT_EQ(Reports(), 0u);
}

TEST_F(TitleDataTest, AMissingDataFileIsReportedAndLoadsNothing) {
    ASSERT_TRUE(Read(FullPart()));
    // The file must be emptied before the first lookup. A catalogue that had already loaded a
    // record would go on reading through the stream it holds.
    m_Exe.Write("quarn.png", "");
    EXPECT_EQ(CatalogFind(m_Title->GetXref(), 5), nullptr);
    EXPECT_EQ(m_Title->GetTitleDataStream(), nullptr);
    EXPECT_GE(Reports(), 1u);
}

// A catalogue opens the data file at its first load and reads every later record through that stream, in
// any order; reading the catalogue again lets go of it.
TEST_F(TitleDataTest, ACatalogueReadsItsRecordsThroughTheStreamOfItsFirstLoad) {
    ASSERT_TRUE(Read(FullPart()));
    const ObjectCatalog* xref = m_Title->GetXref();
    ASSERT_NE(xref, nullptr);
    // Load takes a position, not an id, so 2 is the last of the three entries.
    std::unique_ptr<CatalogRecord> first(xref->Load(2));
    ASSERT_NE(first, nullptr);
    // The file goes; what the catalogue opened stays with it.
    m_Exe.Write("quarn.png", "");
    // CatalogLoad is given the entry without the catalogue, so it cannot use the open stream and
    // fails on the emptied file. The reports are counted after it, so the loads that follow must
    // add none.
    EXPECT_EQ(CatalogLoad(xref->GetEntry(0), xref->GetPrototype(), xref->GetBlockStart()), nullptr);
    const u32 reports = Reports();
    // The order goes backwards as well as forwards and repeats position 0, so each load has to
    // seek for itself. The first ids met are 12, 10, 99 and 10.
    for (u32 index : {1u, 0u, 2u, 0u}) {
        std::unique_ptr<CatalogRecord> record(xref->Load(index));
        ASSERT_NE(record, nullptr) << index;
        u32 id = 0;
        EXPECT_TRUE(static_cast<PageAddress*>(record.get())->GetId(0, &id));
        EXPECT_EQ(id, index == 0 ? 10u : index == 1 ? 12u : 99u) << index;
    }
    // A position past the last entry gives null without a report.
    EXPECT_EQ(xref->Load(3), nullptr);
    EXPECT_EQ(Reports(), reports);

    RecordWriter part;
    TitlePartLayout layout;
    // The part is written a second time just to learn the offset of the cross-reference block; the
    // bytes read below come from m_Section. That offset counts from the start of the part, so
    // m_PartStart is added to it.
    WriteTitlePart(part, FullPart(), &layout);
    QVCStream stream(m_Section.data(), static_cast<u32>(m_Section.size()));
    stream.Seek(static_cast<u32>(m_PartStart + layout.m_Xref));
    ObjectCatalog* reread = m_Title->GetXref();
    ASSERT_EQ(reread->Read(stream), 1);
    EXPECT_EQ(reread->GetCount(), 3u);
    // The entries are known again, since the block came from memory, but the old stream is gone.
    // The load has to open the file anew, finds it empty and reports that.
    EXPECT_EQ(reread->Load(0), nullptr);
    EXPECT_GT(Reports(), reports);
}

// Damaged catalogue blocks: the catalogue is refused and reading goes on after the block where its end can
// be known.
TEST_F(TitleDataTest, DamagedCatalogueBlocksAreRefusedWithinTheirBounds) {
    struct Case {
        const char* what;
        std::uint32_t size, count;
    };
    // Each block is 16 bytes long: size, count and eight bytes more. Three entries do not fit in
    // those eight. The huge count, multiplied by an entry size of eight, would wrap to 0 in 32
    // bits and slip past a check done that way. A size of 4 does not even cover the size and count
    // fields.
    const Case cases[] = {
        {"count past the block", 16, 3},
        {"count huge", 1u << 16, 0x20000000},
        {"size past the stream", 1u << 30, 1},
        {"size below its own fields", 4, 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = RecordWriter().U32(c.size).U32(c.count).U32(0).U32(0).Data();
        QVCStream stream(bytes.data(), static_cast<u32>(bytes.size()));
        ObjectCatalog catalog(new PageAddress, "XREF");
        EXPECT_EQ(catalog.Read(stream), 0) << c.what;
        EXPECT_EQ(catalog.GetCount(), 0u) << c.what;
        EXPECT_EQ(CatalogFind(&catalog, 0), nullptr) << c.what;
    }
}

TEST_F(TitleDataTest, ACatalogueLeavesTheStreamAtTheEndOfItsBlock) {
    RecordWriter w;
    WriteCatalogBlock(w, {{1, PageAddressBytes({{{3, "None"}}, std::nullopt})}});
    // The size field at offset 0 counts the whole block, itself included, so adding six to it
    // makes the padding part of the block. A reader that stopped after the last entry would take
    // the padding for the next field; 0xBEEF stands just past the right place.
    const std::size_t blockEnd = w.Size() + 6;
    w.PatchU32(0, static_cast<std::uint32_t>(blockEnd)); // six bytes of padding inside the block
    w.Bytes("\0\0\0\0\0\0", 6).U16(0xBEEF);
    QVCStream stream(w.Data().data(), static_cast<u32>(w.Size()));
    ObjectCatalog catalog(new PageAddress, "XREF");
    EXPECT_EQ(catalog.Read(stream), 1);
    EXPECT_EQ(stream.Tell(), blockEnd);
}

TEST_F(TitleDataTest, ATitlePartCutShortAnywhereReadsWithoutHarm) {
    const std::vector<std::uint8_t> full = WriteTitle(FullPart());
    // Steps of seven bytes let the cuts fall inside fields as well as between them, and the first
    // cut leaves no part at all. ReadData's answer is not checked; what counts is that the title
    // survives and the stream stays within the cut.
    for (std::size_t cut = m_PartStart; cut < full.size(); cut += 7) {
        TransitionList::Instance().Clear();
        TitleProduct title;
        ASSERT_TRUE(title.Init());
        QVCStream stream(full.data(), static_cast<u32>(cut));
        stream.Seek(static_cast<u32>(m_PartStart));
        title.ReadData(stream);
        EXPECT_LE(stream.Tell(), cut);
    }
}

TEST_F(TitleDataTest, OptionsBlockTheSoundsOfTheirOwnNamesOnly) {
    QVCString section("Options");
    GetProgramSettings().WriteInt("Transition Sounds", 0, section, 1);
    GetProgramSettings().WriteInt("Auto Narrations", 1, section, 1);
    // The actions are registered and the settings written before Init, because no title data is
    // read here and the flags are checked right after it. The setting of 0 blocks "trplaywavech",
    // the setting of 1 leaves "anplaywavech" free, and plain "playwavech" is untouched.
    RegisterMediaActions();
    TitleProduct title;
    ASSERT_TRUE(title.Init());
    auto flags = [](const char* name) {
        return QVCActionName(ActionRegistry().FindId(QVCString(name))).GetFlags();
    };
    EXPECT_NE(flags("trplaywavech"), 0);
    EXPECT_EQ(flags("playwavech"), 0);
    EXPECT_EQ(flags("anplaywavech"), 0);
    // The flag sits in the registry, which outlives this title, so it is cleared for the tests
    // that follow.
    QVCActionName(ActionRegistry().FindId(QVCString("trplaywavech"))).SetFlags(0);
}

TEST(PageHistoryTest, KeepsThirteenDistinctPlacesNewestFirst) {
    PageHistory history;
    auto place = [](u32 id) {
        auto* ids = new u32[1]{id};
        auto* names = new QVCString[1]{QVCString("None")};
        auto* a = new PageAddress;
        a->Set(1, ids, names, nullptr, nullptr);
        return std::unique_ptr<PageAddress>(a);
    };
    // The place passed in is destroyed at the end of each statement, so the history has to keep a
    // copy of its own. After fourteen pushes it holds 14 down to 2; pushing 5 again makes the
    // order 5, 14, 13 and so on, still thirteen places.
    for (u32 id = 1; id <= 14; ++id) history.Push(*place(id));
    EXPECT_EQ(history.GetCount(), PageHistory::kMaximum);
    history.Push(*place(5)); // already there: moves to the head
    EXPECT_EQ(history.GetCount(), PageHistory::kMaximum);
    std::unique_ptr<PageAddress> newest(history.TakeNewest());
    EXPECT_EQ(newest->GetLastId(), 5u);
    std::unique_ptr<PageAddress> next(history.TakeNewest());
    EXPECT_EQ(next->GetLastId(), 14u);
    EXPECT_EQ(history.Find(*place(1)), nullptr); // the oldest went when the fourteenth came
    PageHistory empty;
    // An empty history answers an address without levels instead of null, so a caller can use the
    // result unchecked but still has to delete it.
    std::unique_ptr<PageAddress> none(empty.TakeNewest());
    EXPECT_EQ(none->GetCount(), 0);
}

TEST(PageAddressTest, EqualityLooksAtLevelsNamesAndStories) {
    auto read = [](const PageAddressRecord& r) {
        const std::vector<std::uint8_t> bytes = PageAddressBytes(r);
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        auto a = std::make_unique<PageAddress>();
        EXPECT_EQ(a->Read(s), 1);
        return a;
    };
    const auto base = read({{{1, "None"}, {2, "Opening"}}, "010101a"});
    // Names and story suffixes are compared without regard to case. Each later line changes one
    // thing from the base: an id, the presence of a story, the number of levels, or the story's
    // digits.
    EXPECT_TRUE(PageAddressEquals(*base, *read({{{1, "NONE"}, {2, "opening"}}, "010101A"})));
    EXPECT_FALSE(PageAddressEquals(*base, *read({{{1, "None"}, {3, "Opening"}}, "010101a"})));
    EXPECT_FALSE(PageAddressEquals(*base, *read({{{1, "None"}, {2, "Opening"}}, std::nullopt})));
    EXPECT_FALSE(PageAddressEquals(*base, *read({{{1, "None"}}, "010101a"})));
    EXPECT_FALSE(PageAddressEquals(*base, *read({{{1, "None"}, {2, "Opening"}}, "010102a"})));
    // A count that the record cannot hold reads as an empty address.
    const std::vector<std::uint8_t> bad = RecordWriter().U16(0x7FFF).U32(1).Data();
    // The count claims 32767 levels, while four bytes follow it.
    QVCStream s(bad.data(), static_cast<u32>(bad.size()));
    PageAddress a;
    EXPECT_EQ(a.Read(s), 0);
    EXPECT_EQ(a.GetCount(), 0);
}

} // namespace

namespace {

TEST_F(TitleDataTest, MappingDataAndTheSearchFollowTheCatalogues) {
    const SearchIndex index = BuildSearchIndex({{7, 1969, "Moon landing", "men walk on the moon"},
                                                {8, 1970, "Jumbo jet", "the first jumbo flies"}});
    // The search files must be in place beside the data file before the search starts, as they are
    // not part of the section.
    for (const auto& [name, bytes] : index.m_Files) m_Exe.Write("MAPBIN/" + name, bytes);
    TitlePartDescription part = FullPart();
    part.m_MappingData = index.m_MappingData;
    ASSERT_TRUE(Read(part));
    EXPECT_EQ(m_End, m_Section.size());
    EXPECT_EQ(Reports(), 0u);
    ASSERT_NE(m_Title->GetMapSettings(), nullptr);
    EXPECT_EQ(m_Title->GetMapSettings(), GetTitleMapSettings());
    // The index table is the column set numbered 0 of the mapping data, the same object and not a
    // copy.
    EXPECT_EQ(m_Title->GetMappingData()->FindColumnSet(0), m_Title->GetIndexTable());
    QVCMapSearch* search = m_Title->GetSearch();
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(search->Start(nullptr), 1);
    ASSERT_EQ(search->Search(QVCString("moon"), QVCString("")), 1);
    ASSERT_EQ(search->GetHits().size(), 1u);
    EXPECT_EQ(search->GetHits()[0].GetFirstNumber(), 7);
    // The total counts both stories in the index, not the hits: "moon" is found in story 7 alone.
    EXPECT_EQ(search->GetTotalCount(), 2);
    // The title's data names "SetMap" actions.
    QVCAction* action = CreateActionByType(QVCActionName(ActionRegistry().FindId(QVCString("setmap"))));
    EXPECT_NE(dynamic_cast<SetMap*>(action), nullptr);
    delete action;
}

} // namespace

namespace {

// Reading the title data leaves the markup style command without a sheet: the sheets are read after it
// is given the news screen's, so a sheet left from before is not kept.
TEST_F(TitleDataTest, ReadingTheDataClearsTheStyleCommandsSheet) {
    QVCStyleSheet earlier;
    SetStyleSheetForStyleCommand(&earlier);
    ASSERT_TRUE(Read(FullPart()));
    // The setter answers the sheet it replaces, so passing null reads the current one and clears
    // it. A pointer to the local sheet left in place would dangle once this test returned.
    EXPECT_EQ(SetStyleSheetForStyleCommand(nullptr), nullptr);
}

} // namespace

namespace {

// A pool of two idler sprites, by their handle numbers.
std::vector<std::uint8_t> SpritePoolBytes(std::int16_t count) {
    SpritePoolRecord pool;
    for (std::int16_t id : {7, 9}) {
        SpriteRecord sprite;
        // The number put in m_Window is what GetHwnd answers later, and the tests tell the sprites
        // apart by it.
        sprite.m_Object.m_Window = id;
        sprite.m_Object.m_Right = 20, sprite.m_Object.m_Bottom = 10;
        sprite.m_Flags = static_cast<std::int16_t>(kSpriteIdler | kSpriteMouseInteractive);
        pool.m_Sprites.push_back({1, sprite});
    }
    RecordWriter w;
    pool.Write(w);
    std::vector<std::uint8_t> bytes = w.Data();
    // The count lies at bytes 2 and 3, high byte first, and is overwritten so that it can disagree
    // with the two sprites written: 3 becomes 00 03, and -1 becomes FF FF.
    bytes[2] = static_cast<std::uint8_t>(count >> 8), bytes[3] = static_cast<std::uint8_t>(count);
    return bytes;
}

// The shared sprite pool, whose sprites the idler areas show, is read from the record that may close the
// title's part. Without the record the pool is empty; a damaged one is said, and the pool is left empty while
// the title goes on.
TEST_F(TitleDataTest, TheSpritePoolIsReadFromTheRecordThatClosesThePart) {
    const std::vector<std::uint8_t> whole = SpritePoolBytes(2);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> record;
        std::vector<i32> sprites;
        bool said;
    };
    // Cases with a good record come before the missing and the cut one, so an empty pool there is
    // not just what was left from before. A count of 3 runs out of data and is reported, while a
    // negative count reads as no sprites and stays silent.
    const Case cases[] = {
        {"two sprites", whole, {7, 9}, false},
        {"no record", {}, {}, false},
        {"two sprites again", whole, {7, 9}, false},
        {"a record cut to half", std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2), {}, true},
        {"a count past its sprites", SpritePoolBytes(3), {}, true},
        {"a negative count", SpritePoolBytes(-1), {}, false},
    };
    for (const Case& c : cases) {
        TransitionList::Instance().Clear();
        TitlePartDescription part = FullPart();
        part.m_SpritePool = c.record;
        // Reports add up over the whole test, so each case compares with the count taken just
        // before its read.
        const std::size_t reports = Reports();
        EXPECT_TRUE(Read(part)) << c.what;
        // The tour catalogue comes before the pool in the part, so a damaged pool does not cost
        // the title its records.
        EXPECT_EQ(m_Title->GetTourCatalog()->GetCount(), 2u) << c.what;
        std::vector<i32> ids;
        for (SpriteObject* sprite : SpritePool().m_Sprites) ids.push_back(static_cast<i32>(sprite->GetHwnd()));
        EXPECT_EQ(ids, c.sprites) << c.what;
        ASSERT_EQ(Reports(), reports + (c.said ? 1 : 0)) << c.what;
        if (c.said) {
            const std::string shown = m_Presenter.GetShown().back().m_Message.GetBuffer();
            EXPECT_NE(shown.find("An error has occurred reading from file"), std::string::npos) << shown;
        }
    }
    // An idler area of a sprite panel finds its sprite in the pool read, and lends it once the panel has been
    // left alone for the first delay.
    TransitionList::Instance().Clear();
    TitlePartDescription part = FullPart();
    part.m_SpritePool = whole;
    ASSERT_TRUE(Read(part));
    SpritePanel panel;
    auto* area = new ClipRect;
    area->InitObject(&panel, ClipRect::ClassName());
    area->SetRect(QVCRect(100, 50, 200, 90));
    // The id 9 picks the second sprite of the pool. The offset is added to the area's top left
    // corner, so the sprite starts at 100 + 5 and 50 + 6, that is 105, 56.
    area->m_Ids = {9};
    area->m_Offsets = {QVCPoint(5, 6)};
    panel.GetObjects().Insert(area);
    panel.Idlers().Add(area);
    panel.Idlers().Reset();
    EXPECT_EQ(panel.Idlers().m_Total, 1);
    // The first delay is 500, counted from the Reset above: 499 is still too early, and 500 itself
    // is enough.
    EXPECT_EQ(panel.Idlers().Poll(499), nullptr);
    SpriteObject* idler = panel.Idlers().Poll(500);
    ASSERT_NE(idler, nullptr);
    EXPECT_EQ(idler->GetHwnd(), 9);
    EXPECT_EQ(idler->GetPanel(), &panel);
    EXPECT_EQ(idler->m_StartPosition, QVCPoint(105, 56));
    // The title's end empties the pool.
    m_Title.reset();
    EXPECT_TRUE(SpritePool().m_Sprites.IsEmpty());
}

} // namespace
