// The title's transitions and catalogues: a dissolve step and a whole dissolve of a 640 x 480 picture
// beside a copy of the frame, a slide frame, and records loaded from a catalogue on demand; a 1 MB
// multi-buffer text file decoded buffer by buffer; a link followed to a painted page of the sample title;
// the line slots of a tall shaped frame; the news review's chapters loaded as its window moves; a news
// column of a 2,000-word story prepared; a page of news in brief drawn; an index heading of 1,000 entries
// opened and painted; a two-term search over 20,000 stories to the results painted, and the results
// scrolled by a page; a story page of 3,000 words prepared and scrolled.
#include "component_writer.h"
#include "components/collage.h"
#include "components/group_collage.h"
#include "components/map_settings.h"
#include "components/mapping_data.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "engine/product_services.h"
#include "engine/title_data.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "graphics/offscreen_slate.h"
#include "graphics/pixel_loops.h"
#include "index_source.h"
#include "mapping_writer.h"
#include "program_palette_host.h"
#include "sample_host.h"
#include "sample_news_page.h"
#include "sample_stories.h"
#include "sample_title.h"
#include "sgml_writer.h"
#include "str_file_writer.h"
#include "temp_drive.h"
#include "text/paragraph.h"
#include "title/dissolve_transition.h"
#include "title/index_list.h"
#include "title/link_action.h"
#include "title/news_briefs.h"
#include "title/news_review_data.h"
#include "title/ns_text_column.h"
#include "title/object_catalog.h"
#include "title/page_address.h"
#include "title/registered_names.h"
#include "title/results_control.h"
#include "title/results_list.h"
#include "title/s_text_column.h"
#include "title/search_settings.h"
#include "title/shaped_frame.h"
#include "title/slide_transition.h"
#include "title/story_ref.h"
#include "title/text_decoder.h"
#include "title_file_writer.h"
#include "title_part_writer.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 640, kH = 480;

// Off-screen 8-bit slates of the screen's size in the program palette (no desktop: frames are not waited
// for, so that the figures are the drawing's own).
struct Slates {
    testsupport::ProgramPaletteHost host;
    std::unique_ptr<QVCOffscreenSlate> oldPicture, newPicture, target;
    Slates() {
        SetDisplayHost(&host);
        oldPicture = std::make_unique<QVCOffscreenSlate>(kW, kH);
        newPicture = std::make_unique<QVCOffscreenSlate>(kW, kH);
        target = std::make_unique<QVCOffscreenSlate>(kW, kH);
        std::memset(oldPicture->GetBitmap().m_Bits, 10, kW * kH);
        std::memset(newPicture->GetBitmap().m_Bits, 30, kW * kH);
    }
    ~Slates() {
        oldPicture.reset();
        newPicture.reset();
        target.reset();
        SetDisplayHost(nullptr);
    }
};

void BM_FrameCopy(benchmark::State& state) {
    std::vector<std::uint8_t> from(kW * kH, 1), to(kW * kH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH);
}
BENCHMARK(BM_FrameCopy);

// One step of a 640 x 480 dissolve: a tenth of the pixels in register order.
void BM_DissolveStep(benchmark::State& state) {
    std::vector<std::uint8_t> from(kW * kH, 1), to(kW * kH);
    const u32 mask = LfsrTapMask(LfsrBitCount(kW + 1) + LfsrBitCount(kH + 1));
    u32 s = 1;
    for (auto _ : state) {
        s = DissolveStep(from.data(), to.data(), kW * kH, s, mask, kW * kH / 10, kW + 1);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_DissolveStep);

// A whole dissolve: every step and the copy to the target after each.
void BM_WholeDissolve(benchmark::State& state) {
    Slates slates;
    const QVCRect area(0, 0, kW, kH);
    for (auto _ : state) {
        DissolveTransition dissolve;
        dissolve.Run(slates.target.get(), slates.oldPicture.get(), slates.newPicture.get(), &area, 0);
        state.PauseTiming();
        std::memset(slates.oldPicture->GetBitmap().m_Bits, 10, kW * kH);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholeDissolve)->Unit(benchmark::kMillisecond);

// One frame of a slide across the screen, 32 pixels a frame, drawn composed.
void BM_SlideFrame(benchmark::State& state) {
    Slates slates;
    const std::vector<std::uint8_t> record =
        testsupport::RecordWriter().U16(1).U16(32).U16(0).U32(0).U16(state.range(0)).I16(2).U16(0).Data();
    QVCStream s(record.data(), static_cast<u32>(record.size()));
    SlideTransition slide;
    slide.Read(s, 3);
    const QVCRect area(0, 0, kW, kH);
    std::int64_t frames = 0;
    for (auto _ : state) {
        slide.Run(slates.target.get(), slates.oldPicture.get(), slates.newPicture.get(), &area, 0);
        frames += slide.GetFrames();
    }
    state.counters["frame_us"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SlideFrame)->Arg(0)->Arg(1)->ArgNames({"compose"});

// Every record of a catalogue of 10,000 page addresses, each loaded on demand from the data file as the title
// loads them.
void BM_CatalogLoad10000(benchmark::State& state) {
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    SetErrorPresenter(&presenter);
    testsupport::TempDrive exe('E');
    SetModuleDirectory(exe.Path("").c_str());
    QVCProduct app;
    SetApplication(&app);

    testsupport::TitlePartDescription part;
    for (std::uint32_t id = 0; id < 10000; ++id)
        part.m_Xref.push_back({id, testsupport::PageAddressBytes({{{id, "None"}, {id + 1, "Opening"}}, "010101a"})});
    testsupport::RecordWriter w;
    testsupport::TitlePartLayout layout;
    testsupport::WriteTitlePart(w, part, &layout);
    testsupport::TitleFileDescription file;
    file.m_ProductSection = w.Data();
    const std::vector<std::uint8_t> bytes = testsupport::WriteTitleFile(file);
    exe.Write("quarn.png", std::string(bytes.begin(), bytes.end()));

    // The XREF block where the writer put it; read it as the title does.
    QVCStream section(w.Data().data(), static_cast<u32>(w.Size()));
    section.Seek(static_cast<u32>(layout.m_Xref));
    ObjectCatalog catalog(new PageAddress, "XREF");
    // A skip before the loop runs no iteration.
    if (!catalog.Read(section) || catalog.GetCount() != 10000) state.SkipWithError("catalogue not read");
    for (auto _ : state) {
        u32 loaded = 0;
        for (u32 i = 0; i < catalog.GetCount(); ++i) {
            CatalogRecord* record = catalog.Load(i);
            loaded += record != nullptr;
            delete record;
        }
        if (loaded != catalog.GetCount()) {
            state.SkipWithError("records not loaded");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10000);
    SetApplication(nullptr);
    SetModuleDirectory("");
    SetErrorPresenter(nullptr);
}
BENCHMARK(BM_CatalogLoad10000)->Unit(benchmark::kMillisecond);

// Every buffer of a 1 MB ".STR" file of 256 texts of 4 KB, opened and read through the text source.
void BM_StrFileDecode1MB(benchmark::State& state) {
    LinkRegisteredNames();
    testsupport::TempDrive drive('S');
    std::vector<std::string> texts;
    for (int i = 0; i < 256; ++i) texts.emplace_back(4096, static_cast<char>('a' + i % 26));
    const std::vector<std::uint8_t> bytes = testsupport::StrFileBytes(texts);
    drive.Write("STORIES.STR", std::string(bytes.begin(), bytes.end()));
    const std::string path = drive.Path("STORIES.STR");
    for (auto _ : state) {
        TextSource source;
        source.Open(path.c_str(), 0, 0, 4096);
        TextItem item;
        QVCStoreItem* read = &item;
        std::size_t total = 0;
        for (u32 i = 0; i < texts.size(); ++i) {
            if (source.ReadBlockAt(i, read, 0) != 0) state.SkipWithError("buffer not read");
            total += static_cast<std::size_t>(item.m_Text.GetLength());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_StrFileDecode1MB)->Unit(benchmark::kMillisecond);

// A "Link" on the sample title from the sports page to the world page or back, until the page it goes to
// is painted.
void BM_FollowLinkToPaintedPage(benchmark::State& state) {
    sampletitle::SampleHost host;
    if (!host.Start()) {
        state.SkipWithError("the sample title did not start");
        return;
    }
    int target = sampletitle::kSportsPage;
    for (auto _ : state) {
        LinkAction link(ActionNamed("Link"));
        link.m_Target.SetFromCatalog(static_cast<u32>(target), -1);
        link.Start();
        host.Pump();
        if (host.ShownPage() != target) state.SkipWithError("the link did not arrive");
        target = target == sampletitle::kSportsPage ? sampletitle::kWorldPage : sampletitle::kSportsPage;
    }
    host.Stop();
}
BENCHMARK(BM_FollowLinkToPaintedPage)->Unit(benchmark::kMillisecond);

// The sample title's Briefs page: its list of briefs drawn again, every brief's text and link buttons.
void BM_DrawNewsInBriefPage(benchmark::State& state) {
    sampletitle::SampleHost host;
    if (!host.Start()) {
        state.SkipWithError("the sample title did not start");
        return;
    }
    host.ClickClient(102, 21); // the masthead's Briefs button
    host.Pump();
    QVCPage* page = host.App()->FindOpenPage(sampletitle::kBriefsPage);
    QVCCollage* list = nullptr;
    if (page != nullptr)
        for (QVCPanelObject* panel = page->GetPageDefinition()->m_Panels.GetFirst(); panel != nullptr && list == nullptr;
             panel = page->GetPageDefinition()->m_Panels.GetNext(panel))
            if (FindNewsInBrief(panel) != nullptr)
                for (QVCDisplayObject* o = panel->GetObjects().GetFirst(); o != nullptr; o = panel->GetObjects().GetNext(o))
                    if (auto* collage = dynamic_cast<QVCCollage*>(o)) list = collage;
    if (list == nullptr || list->GetDataManager()->GetCount() == 0) {
        state.SkipWithError("the Briefs page shows no briefs");
        host.Stop();
        return;
    }
    for (auto _ : state) list->Redraw();
    state.counters["briefs"] = list->GetDataManager()->GetCount();
    host.Stop();
}
BENCHMARK(BM_DrawNewsInBriefPage)->Unit(benchmark::kMicrosecond);

// The line slots of a text laid out in a tall outline, a slot every 12 pixels from top to bottom; the
// argument is the number of samples (one every 2 pixels).
void BM_ShapedFrameLineSlots(benchmark::State& state) {
    const i32 samples = static_cast<i32>(state.range(0));
    ShapeOutline outline;
    for (i32 i = 0; i < samples; ++i) outline.push_back({(i * 7) % 40, i * 2, 300 - (i * 13) % 60});
    ShapedTextFrame frame(&outline, 0, 1, 0, 10);
    i64 lines = 0;
    for (auto _ : state) {
        for (i32 y = 0; y < frame.GetColumnHeight(); y += 12) {
            QVCLineSlot slot;
            frame.GetLineSlot(y, slot);
            benchmark::DoNotOptimize(slot);
            ++lines;
        }
    }
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ShapedFrameLineSlots)->Arg(100)->Arg(5000);

// Moving the news review's window between the two ends of a review of 14 x 4 chapters of 40 stories, read
// from a file as the title's data stream is: each move loads five chapters' lists (and frees five).
void BM_NewsReviewChapterLoad(benchmark::State& state) {
    testsupport::TempDrive drive('E');
    std::array<testsupport::NewsSectionRecord, 14> sections;
    for (auto& section : sections) section.m_Chapters.resize(4);
    const std::size_t areaStart = testsupport::NewsReviewAreaOffset(sections);
    std::vector<std::uint8_t> area;
    std::vector<testsupport::NewsStoryRecord> stories;
    for (std::uint32_t n = 0; n < 40; ++n)
        stories.push_back({1000 + n, "STORY" + std::to_string(n), "A headline of the day, number " + std::to_string(n)});
    for (int s = 0; s < 14; ++s)
        for (int c = 0; c < 4; ++c) testsupport::PlaceNewsStories(sections, area, areaStart, s, c, stories);
    testsupport::RecordWriter w;
    testsupport::WriteNewsReview(w, sections, area);
    drive.Write("review.bin", std::string(w.Data().begin(), w.Data().end()));
    QVCStream file(0, drive.Path("review.bin").c_str());
    NewsReviewData review;
    if (!file.IsOpen() || !review.Read(file)) state.SkipWithError("review not read");
    review.SetStreamSource([&file] { return &file; });
    StoryRef first, last;
    last.m_Section = 13;
    last.m_Chapter = 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(review.GetStory(first));
        benchmark::DoNotOptimize(review.GetStory(last));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10);
    state.SetLabel("items: chapters loaded");
}
BENCHMARK(BM_NewsReviewChapterLoad);

// A news column of a 2,000-word story with a link in every paragraph, on the sample title with its news
// sheet: the record read, the text laid out, the link texts marked and the column painted on a 640 x 480
// slate.
void BM_NewsColumnPrepare(benchmark::State& state) {
    sampletitle::SampleHost host;
    if (!host.Start()) {
        state.SkipWithError("the sample title did not start");
        return;
    }
    std::string story;
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
        std::string text = "<link>Cup final</link>";
        for (int word = 2; word < 50; ++word) text += word % 9 == 0 ? " supporters," : " crowds";
        story += "<p>" + text + ".</p>";
    }
    testsupport::NSTextColumnRecord record;
    record.m_Rect = {10, 12, 155, 20};
    const QVCTitleData* data = Product().GetTitleData();
    for (i32 i = 0; data != nullptr && i < data->GetStringCount(); ++i)
        if (data->GetStrings()[i] == QVCString(sampletitle::kNewsSheet)) record.m_StyleSheet = static_cast<std::int16_t>(i + 1);
    if (record.m_StyleSheet == 0) state.SkipWithError("no news sheet");
    record.m_Text.m_Text = story;
    record.m_Links = {{"Cup final", static_cast<std::uint32_t>(sampletitle::kSportsPage), 1}};
    testsupport::RecordWriter w;
    record.Write(w);
    QVCOffscreenSlate slate(kW, kH);
    const QVCString anchor("cup final");
    const QVCString* anchors[] = {&anchor, nullptr};
    const QVCRect all(0, 0, kW, kH);
    for (auto _ : state) {
        QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
        NSTextColumn column;
        column.Load(&s, nullptr, NSTextColumn::ClassName());
        column.Prepare();
        column.SetLinks(1, anchors, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
        column.Draw(&slate, &all);
        benchmark::DoNotOptimize(column.GetRect());
    }
    host.Stop();
}
BENCHMARK(BM_NewsColumnPrepare)->Unit(benchmark::kMillisecond);
// A heading of 1,000 (or 30,000) entries opened by a click on its row, and the first page of 20 rows of 15
// pixels made and painted into a 640 x 480 slate; the heading is closed again outside the timing.
void BM_IndexHeadingOpenToPainted(benchmark::State& state) {
    LinkRegisteredNames();
    QVCScriptedPresenter presenter;
    presenter.SetQuiet(true);
    SetErrorPresenter(&presenter);
    Slates slates;
    testsupport::IndexSourceFixture source;
    const i32 entries = static_cast<i32>(state.range(0));
    source.Set(testsupport::WideIndex(entries));
    const std::vector<std::uint8_t> record = testsupport::IndexListRecord(15, "", "", 12, "row", 0);
    QVCStream stream(record.data(), static_cast<u32>(record.size()));
    IndexDataManager index;
    index.Load(&stream);
    index.SetSource(&source);
    index.Attach(nullptr);
    index.m_RowWidth = 240;
    index.SetWindowSize(21);
    const auto paint = [&] {
        for (i32 r = 0; r < 20 && r < index.GetCount(); ++r) {
            QVCItemRef item(&index, r, nullptr);
            index.m_DrawItem(item, QVCRect(0, 16 * r, 240, 16 * r + 15), slates.target.get(), 0, 0);
        }
    };
    paint();
    for (auto _ : state) {
        index.RefreshAt(QVCPoint(100, 4)); // opens
        paint();
        state.PauseTiming();
        if (index.GetCount() != entries + 1) state.SkipWithError("the heading did not open");
        index.RefreshAt(QVCPoint(100, 4)); // closes
        paint();
        state.ResumeTiming();
    }
    SetErrorPresenter(nullptr);
}
BENCHMARK(BM_IndexHeadingOpenToPainted)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);
// The search data over 20,000 stories of the sample title's kind, and a results list of 300 x 240 pixels on a
// panel of its own, painted into an off-screen slate.
struct ResultsWorld {
    static constexpr int kStories = 20000;
    QVCScriptedPresenter presenter;
    testsupport::TempDrive drive{'R'};
    QVCMapSettings map;
    std::unique_ptr<QVCMappingData> data;
    std::unique_ptr<QVCMapColumnSet> set;
    std::unique_ptr<QVCMapSearch> search;
    SearchSettings settings;
    QVCDisplayPanel panel;
    QVCCollage* collage = nullptr;
    ResultsControl* control = nullptr;
    Slates slates;
    std::vector<std::vector<std::uint8_t>> records;

    ResultsWorld() {
        presenter.SetQuiet(true);
        SetErrorPresenter(&presenter);
        LinkRegisteredNames();
        SetModuleDirectory(drive.Path("").c_str());
        SetTitleMapSettings(&map);
        // Every story holds "news" and one of a hundred years; its heading names both.
        std::vector<testsupport::StoryWords> stories;
        for (int i = 0; i < kStories; ++i) {
            const std::string year = std::to_string(1900 + i % 100);
            stories.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i % 50),
                               "News of " + year + ", story " + std::to_string(i),
                               "the news of the year " + year + " in brief"});
        }
        const testsupport::SearchIndex index = testsupport::BuildSearchIndex(stories);
        std::string error;
        if (!testsupport::WriteSearchIndex(index, drive.HostPath("MAPBIN"), &error)) std::abort();
        drive.MakeFolder("maptmp");
        data = std::make_unique<QVCMappingData>(QVCString(drive.Path("").c_str()));
        set = std::make_unique<QVCMapColumnSet>(0, 34, 8);
        data->AddColumnSet(set.get());
        QVCStream stream(index.m_MappingData.data(), static_cast<u32>(index.m_MappingData.size()));
        if (!data->Read(stream)) std::abort();
        search = std::make_unique<QVCMapSearch>(data.get(), 0);
        SetSearchContext(&settings, search.get());
        testsupport::CollageRecord list;
        list.dataManager = "ResultsListDataManager";
        list.arrangement = "ResultsArrangement";
        list.dataManagerPart = testsupport::RecordWriter().String("heads").U32(0).Data();
        collage = Add<QVCCollage>(1, QVCRect(0, 0, 300, 240), testsupport::CollageTail(list));
        auto* group = Add<QVCGroupCollage>(2, QVCRect(0, 0, 300, 240),
                                           testsupport::RecordWriter().U16(1).I16(1).U16(0).U16(0).I16(0).U16(0).Data());
        testsupport::RecordWriter c;
        for (int i = 0; i < 6; ++i) c.U16(0);
        c.U16(1).I16(2);
        control = Add<ResultsControl>(3, QVCRect(), c.Data());
        for (QVCDisplayObject* o : std::initializer_list<QVCDisplayObject*>{collage, group, control}) o->Prepare();
    }
    ~ResultsWorld() {
        panel.GetObjects().RemoveAll();
        SetSearchContext(nullptr, nullptr);
        SetTitleMapSettings(nullptr);
        SetModuleDirectory("");
        SetErrorPresenter(nullptr);
    }
    template <class T>
    T* Add(std::int16_t window, const QVCRect& r, const std::vector<std::uint8_t>& tail) {
        testsupport::DisplayObjectRecord base;
        base.m_Window = window;
        base.m_Left = r.left, base.m_Top = r.top, base.m_Right = r.right, base.m_Bottom = r.bottom;
        testsupport::RecordWriter w;
        testsupport::WriteDisplayObject(w, base);
        w.Bytes(tail.data(), tail.size());
        records.push_back(w.Data());
        QVCStream s(records.back().data(), static_cast<u32>(records.back().size()));
        auto* object = new T;
        if (object->Load(&s, &panel, QVCClassName()) != 1) std::abort();
        panel.GetObjects().Insert(object);
        return object;
    }
    // What the search button does with two terms, then the list painted.
    i32 SearchAndPaint() {
        search->Start(nullptr);
        search->SetSourceMode(1);
        settings.SetQuery1(QVCString("news"));
        settings.SetQuery2(QVCString("1950"));
        search->Search(settings.GetQuery1(), settings.GetQuery2());
        control->RefreshResults();
        collage->Draw(slates.target.get(), nullptr);
        return collage->GetDataManager()->GetCount();
    }
};

// From the search button's two-term search to the results list painted.
void BM_SearchToResultsPainted(benchmark::State& state) {
    ResultsWorld world;
    if (world.SearchAndPaint() != ResultsWorld::kStories / 100) state.SkipWithError("unexpected hits");
    for (auto _ : state) benchmark::DoNotOptimize(world.SearchAndPaint());
}
BENCHMARK(BM_SearchToResultsPainted)->Unit(benchmark::kMillisecond);

// The results of a search that finds every story, scrolled and painted a page at a time.
void BM_ResultsScrollByPage(benchmark::State& state) {
    ResultsWorld world;
    world.search->Start(nullptr);
    world.search->Search(QVCString("news"), QVCString(""));
    world.control->RefreshResults();
    QVCCollage* list = world.collage;
    const i32 extent = list->GetArrangement()->GetExtent();
    if (extent != ResultsWorld::kStories) state.SkipWithError("unexpected hits");
    list->Draw(world.slates.target.get(), nullptr);
    i32 position = 0;
    for (auto _ : state) {
        position += list->GetPageSize();
        if (position >= extent - list->GetPageSize()) position = 0;
        list->ScrollTo(position, &QVCCollage::Nothing);
        list->Draw(world.slates.target.get(), nullptr);
    }
    state.counters["measured_rows"] = static_cast<double>(static_cast<ResultsArrangement*>(list->GetArrangement())->m_Measured);
}
BENCHMARK(BM_ResultsScrollByPage)->Unit(benchmark::kMicrosecond);

} // namespace

// A story column of the Stories page with 3,000 words and the page's two pictures, loaded from its record
// into the page's content panel; null when the sample title is not showing the page.
STextColumn* LoadStoryColumn(QVCPanelObject* content, const std::vector<std::uint8_t>& record) {
    QVCStream s(record.data(), static_cast<u32>(record.size()));
    auto* column = new STextColumn;
    if (column->Load(&s, content, STextColumn::ClassName()) != 1) {
        delete column;
        return nullptr;
    }
    return column;
}

std::vector<std::uint8_t> StoryColumnRecord() {
    std::string story;
    int words = 0;
    for (int i = 0; words < 3000; ++i) {
        if (i == 2 || i == 12) {
            story += "<pic source=" + std::string(sampletitle::kStoryPictures[i == 2 ? 0 : 1]) +
                     "><caption>The span at dusk</caption></pic>\n";
            continue;
        }
        // 30 words a paragraph.
        story += testsupport::SgmlElement("p", "The ferries that had carried the city across the water for eighty "
                                               "years sailed half empty that evening; their crews lined the rails "
                                               "and waved at the <em>trams</em> overhead, and one captain sounded "
                                               "his horn.") + "\n";
        words += 30;
    }
    testsupport::STextColumnRecord r;
    r.m_Object.m_Left = sampletitle::kStoryLeft;
    r.m_Object.m_Top = sampletitle::kStoryTop;
    r.m_Object.m_Right = sampletitle::kStoryRight;
    r.m_Object.m_Bottom = sampletitle::kStoryBottom;
    r.m_View = {sampletitle::kStoryLeft, sampletitle::kStoryTop, sampletitle::kStoryRight, sampletitle::kStoryBottom};
    r.m_Text.m_Text = story;
    r.m_Links = {{"trams", 1, 1}};
    testsupport::RecordWriter w;
    r.Write(w);
    return w.Data();
}

// The content panel of the sample title's Stories page, opened by its navigation button; null, with the
// benchmark skipped, when the title does not show it.
QVCPanelObject* StoriesContent(sampletitle::SampleHost& host, benchmark::State& state) {
    if (!host.Start()) {
        state.SkipWithError("the sample title did not start");
        return nullptr;
    }
    const auto& button = sampletitle::NavigationButtons()[sampletitle::kStoriesPage];
    host.ClickClient(button.CentreX(), button.CentreY());
    host.Pump();
    QVCPage* page = host.ShownPage() == sampletitle::kStoriesPage ? host.App()->GetCurrentPage() : nullptr;
    QVCPanelObject* content = page ? page->FindPanel(3) : nullptr;
    if (content == nullptr) state.SkipWithError("the sample title did not show the Stories page");
    return content;
}

// Preparing a story page's column: its record read, the SGML of 3,000 words with two pictures built and
// laid out, the page's links marked, and the view drawn off screen.
void BM_PrepareStoryPage(benchmark::State& state) {
    sampletitle::SampleHost host;
    QVCPanelObject* content = StoriesContent(host, state);
    if (content == nullptr) return;
    const std::vector<std::uint8_t> record = StoryColumnRecord();
    HyperlinkRecord anchor;
    anchor.m_Name = QVCString("ferries");
    const HyperlinkRecord* anchors[] = {&anchor, nullptr};
    const QVCRect view(sampletitle::kStoryLeft, sampletitle::kStoryTop, sampletitle::kStoryRight,
                       sampletitle::kStoryBottom);
    QVCOffscreenSlate slate(view.Width(), view.Height(), view.left, view.top);
    for (auto _ : state) {
        STextColumn* column = LoadStoryColumn(content, record);
        column->Prepare();
        column->SetLinks(1, anchors, QVCTextPos{0, 0}, QVCTextPos{0x7FFFFFFF, 0x7FFFFFFF});
        column->Draw(&slate, &view);
        benchmark::DoNotOptimize(column->GetText().GetMaxScroll());
        delete column;
    }
    host.Stop();
}
BENCHMARK(BM_PrepareStoryPage)->Unit(benchmark::kMillisecond);

// One scroll step of that column on the page: a line down (or back up at the end), drawn off screen and
// copied to the page.
void BM_StoryColumnScrollStep(benchmark::State& state) {
    sampletitle::SampleHost host;
    QVCPanelObject* content = StoriesContent(host, state);
    if (content == nullptr) return;
    STextColumn* column = LoadStoryColumn(content, StoryColumnRecord());
    content->GetObjects().Insert(column);
    column->Prepare();
    bool down = true;
    for (auto _ : state) {
        const i32 before = column->GetText().GetScroll();
        if (down) column->LineDown(); else column->LineUp();
        if (column->GetText().GetScroll() == before) down = !down;
    }
    host.Stop();
}
BENCHMARK(BM_StoryColumnScrollStep)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
