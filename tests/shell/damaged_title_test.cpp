// The program run headless on the sample title with one kind of its records or files damaged at a time:
// truncated, bytes flipped, counts and ids out of range, names unknown. Every run goes on or ends cleanly,
// without a sanitizer's report, and a page or a title that the damage stops is said (a report on standard
// error or in the error log).
#include "program_run.h"
#include "sample_layout.h"
#include "sample_timeline_page.h"
#include "sample_title.h"
#include "script_writer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <png.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using sampletitle::SampleTitleLayout;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint16_t GetU16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) << 8 | b.at(at + 1));
}

std::uint32_t GetU32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(GetU16(b, at)) << 16 | GetU16(b, at + 2);
}

// The sample's data file, damaged in place. A cut keeps the sections' bounds and the object index pointing
// where they pointed, so that the damage stays in the record it was made in.
class DataFile {
public:
    DataFile(Bytes bytes, const testsupport::TitleFileLayout& layout)
        : m_Bytes(std::move(bytes)), m_Layout(layout) {}

    const Bytes& Data() const { return m_Bytes; }
    const testsupport::TitleFileLayout& Layout() const { return m_Layout; }
    std::size_t ObjectStart(std::size_t i) const { return m_Layout.m_A + m_Layout.m_ObjectOffsets.at(i); }

    void PutU16(std::size_t at, std::uint16_t v) {
        m_Bytes.at(at) = static_cast<std::uint8_t>(v >> 8);
        m_Bytes.at(at + 1) = static_cast<std::uint8_t>(v);
    }
    void PutU32(std::size_t at, std::uint32_t v) {
        PutU16(at, static_cast<std::uint16_t>(v >> 16));
        PutU16(at + 2, static_cast<std::uint16_t>(v));
    }
    void Xor(std::size_t at, std::size_t n) {
        for (std::size_t i = at; i < at + n && i < m_Bytes.size(); ++i)
            m_Bytes[i] ^= 0xFF;
    }
    // Every count, length and id there reads large: 0x7F7F as 16 bits, 0x7F7F7F7F as 32.
    void Fill(std::size_t at, std::size_t n) {
        for (std::size_t i = at; i < at + n && i < m_Bytes.size(); ++i)
            m_Bytes[i] = 0x7F;
    }
    // Removes n bytes at an offset inside one section.
    void Cut(std::size_t at, std::size_t n) {
        testsupport::TitleFileLayout& l = m_Layout;
        const auto shift = [&](std::uint32_t& bound) {
            if (bound > at) bound -= static_cast<std::uint32_t>(n);
        };
        std::vector<std::uint32_t> absolute;
        for (std::uint32_t offset : l.m_ObjectOffsets)
            absolute.push_back(offset == 0xFFFFFFFFu ? offset : l.m_A + offset);
        if (at >= l.m_H && at < l.m_H + l.m_B) l.m_B -= static_cast<std::uint32_t>(n);
        if (at >= l.m_D && at < l.m_D + l.m_E) l.m_E -= static_cast<std::uint32_t>(n);
        shift(l.m_C);
        shift(l.m_A);
        shift(l.m_D);
        m_Bytes.erase(m_Bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      m_Bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        for (std::size_t i = 0; i < absolute.size(); ++i) {
            if (absolute[i] == 0xFFFFFFFFu) continue;
            shift(absolute[i]);
            l.m_ObjectOffsets[i] = absolute[i] - l.m_A;
            PutU32(l.m_C + 4 + 4 * i, l.m_ObjectOffsets[i]);
        }
        const std::uint32_t bounds[] = {l.m_A, l.m_B, l.m_C, l.m_D, l.m_E};
        for (int i = 0; i < 5; ++i)
            PutU32(l.m_BoundsField + 4 * static_cast<std::size_t>(i), bounds[i]);
    }

private:
    Bytes m_Bytes;
    testsupport::TitleFileLayout m_Layout;
};

// A name of a name table: where its text lies.
struct NameEntry {
    int m_Table = 0;
    std::string m_Name;
    std::uint16_t m_Id = 0;
    std::size_t m_Text = 0; // offset of the name's first byte
};

std::vector<NameEntry> NameTables(const Bytes& file, const testsupport::TitleFileLayout& layout) {
    std::vector<NameEntry> names;
    std::size_t at = layout.m_D;
    for (int table = 0; table < 7; ++table) {
        const std::uint16_t count = GetU16(file, at);
        at += 2;
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint16_t length = GetU16(file, at);
            NameEntry e{table,
                        std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                    file.begin() + static_cast<std::ptrdiff_t>(at + 2 + length)),
                        GetU16(file, at + 2 + length), at + 2};
            names.push_back(e);
            at += 4u + length;
        }
    }
    return names;
}

// Pages of the sample, as stored objects (their index in the object index).
constexpr int kLastPage = sampletitle::kLastPage;
// The pages whose content colour tells them in a screenshot: all but the popup and the tour page.
bool Tellable(int page) {
    return page != sampletitle::kPopupPage && page != sampletitle::kTourPage;
}
// The pages a script opens: those of the navigation panel and the masthead, the popup and tour pages, and the
// Timeline screen from the front page. The news screens past the first, their popups and the era page are
// reached only through the objects of other pages.
bool Openable(std::size_t page) {
    return page <= static_cast<std::size_t>(kLastPage) ||
           page == static_cast<std::size_t>(sampletitle::kTimelinePage);
}
std::string Shot(int page) {
    return "page" + std::to_string(page) + ".png";
}

std::string ClickAt(int at, int x, int y) {
    // The main window's client area starts at (1, 21) on the screen.
    return std::to_string(at) + " click left " + std::to_string(x + 1) + " " + std::to_string(y + 21) + "\n";
}

// The script that opens a page from any other: the popup page opens from the front page's picture and is
// closed again, the tour page opens from the masthead; the search page searches.
std::string OpenPage(int page, int at) {
    if (page == sampletitle::kTourPage)
        return ClickAt(at, sampletitle::kTourButton.CentreX(), sampletitle::kTourButton.CentreY());
    if (page == sampletitle::kPopupPage) {
        const sampletitle::Area box = sampletitle::PopupCloseBox();
        return OpenPage(sampletitle::kFrontPage, at) +
               ClickAt(at + 700, sampletitle::kPopupHotspot.CentreX(), sampletitle::kPopupHotspot.CentreY()) +
               ClickAt(at + 1400, box.CentreX(), box.CentreY());
    }
    if (page == sampletitle::kTimelinePage)
        return OpenPage(sampletitle::kFrontPage, at) + ClickAt(at + 700,
                                                               sampletitle::kCenturyButton.CentreX(),
                                                               sampletitle::kCenturyButton.CentreY());
    if (page < sampletitle::kPageCount) {
        const sampletitle::Button& b = sampletitle::NavigationButtons().at(static_cast<std::size_t>(page));
        return ClickAt(at, b.CentreX(), b.CentreY());
    }
    const sampletitle::Button& b =
        sampletitle::MastheadButtons().at(static_cast<std::size_t>(page - sampletitle::kNewsPage));
    std::string script = ClickAt(at, b.CentreX(), b.CentreY());
    if (page == sampletitle::kSearchPage) {
        // The query typed, then searched for.
        script += std::to_string(at + 800) + " click left 161 121\n";
        for (int i = 0; i < 5; ++i)
            script += std::to_string(at + 850 + 50 * i) + " char " + "world"[i] + "\n";
        script += std::to_string(at + 1200) + " click left 451 123\n";
    }
    return script;
}

// Opens the pages one after another, the tour page last since it goes on by itself, with a screenshot of each
// page that can be told.
// A click on the last page, after its screenshot, when one is given (main-window client coordinates).
std::string Visit(const std::set<int>& pages, const std::string& dir,
                  const std::optional<std::pair<int, int>>& click) {
    std::vector<int> order(pages.begin(), pages.end());
    std::stable_partition(order.begin(), order.end(), [](int p) { return p != sampletitle::kTourPage; });
    std::string script;
    int t = 600;
    for (int page : order) {
        // The front page is open from the start.
        if (page != sampletitle::kFrontPage || t > 600) script += OpenPage(page, t);
        if (Tellable(page))
            script += std::to_string(t + 1400) + " screenshot " + dir + "/" + Shot(page) + "\n";
        t += 2000;
    }
    if (click) {
        script += ClickAt(t, click->first, click->second);
        t += 1500;
    }
    // The program ends half a second after the script's last line: the last page is given its time.
    return script + std::to_string(t) + " move 0 0\n";
}

std::set<int> EveryPage() {
    std::set<int> pages;
    for (int page = 0; page <= kLastPage; ++page)
        pages.insert(page);
    pages.insert(sampletitle::kTimelinePage);
    return pages;
}

// The colour of a pixel of a screenshot; false when it cannot be read.
bool PixelOf(const std::string& path, int x, int y, sampletitle::Colour* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 3;
    if (!read || i + 2 >= rgb.size()) return false;
    *out = {rgb[i], rgb[i + 1], rgb[i + 2]};
    return true;
}

// Whether the screenshot shows the page: its content colour in the content panel's bottom-right corner,
// which every page leaves free.
bool Shows(const std::string& shot, int page) {
    sampletitle::Colour c{};
    const sampletitle::Colour want = sampletitle::ContentColour(page);
    return PixelOf(shot, 1 + sampletitle::kContentLeft + 485, 21 + sampletitle::kContentTop + 380, &c) &&
           c.r == want.r && c.g == want.g && c.b == want.b;
}

// What a damaged title must do besides going on or ending cleanly: say why (a report of the system's), show
// every page it is asked for or say why not, or nothing more (its damage may go unseen: an event name of its
// own that nothing fires).
enum class Expect { kSays, kShows, kGoesOn };

// One damaged title: what was done, the data file, the files of the CD or the program folder changed (by
// their path relative to the folder, "prog/" or "cd/"), and the pages the run opens.
struct Case {
    std::string m_What;
    Bytes m_Data;
    std::map<std::string, Bytes> m_Files;
    std::set<int> m_Pages;
    Expect m_Expect = Expect::kShows;
    std::optional<std::pair<int, int>> m_Click; // on the damaged object, once its page is shown
};

// The sample title as written once, with what the cases need to know of it.
struct Sample {
    std::string m_Dir;
    Bytes m_Data;
    SampleTitleLayout m_Layout;
    std::vector<NameEntry> m_Names;

    DataFile File() const { return DataFile(m_Data, m_Layout.m_File); }
    std::string ClassName(std::uint16_t id) const {
        for (const NameEntry& e : m_Names)
            if (e.m_Table == 0 && e.m_Id == id) return e.m_Name;
        return "class " + std::to_string(id);
    }
    std::size_t TitlePart() const {
        return m_Layout.m_File.m_H + m_Layout.m_File.m_B + m_Layout.m_ProductRecord;
    }
    // The pages (stored objects) that hold an object of the class.
    std::set<int> PagesWithClass(std::uint16_t id) const {
        std::set<int> pages;
        for (std::size_t page = 0; page < m_Layout.m_Pages.size(); ++page)
            for (const testsupport::RecordSpan& o : m_Layout.m_Pages[page].m_Objects)
                if (o.m_Type == id && Openable(page)) pages.insert(static_cast<int>(page));
        return pages;
    }
};

Case DataCase(std::string what, const DataFile& file, std::set<int> pages, Expect expect = Expect::kShows) {
    return Case{std::move(what), file.Data(), {}, std::move(pages), expect, std::nullopt};
}

// The display-object record after the class id: window, id, style, cursor, visible, Z, transparent, then the
// rectangle.
enum : std::size_t { kObjectId = 4, kObjectStyle = 6, kObjectCursor = 8, kObjectRect = 16 };

// Each class of the name table: its first object record.
template <typename Damage>
std::vector<Case> EachClass(const Sample& s, const char* how, Expect expect, Damage damage) {
    std::vector<Case> cases;
    std::set<std::uint16_t> done;
    for (std::size_t page = 0; page < s.m_Layout.m_Pages.size(); ++page)
        if (Openable(page))
            for (const testsupport::RecordSpan& o : s.m_Layout.m_Pages[page].m_Objects) {
                if (!done.insert(o.m_Type).second) continue;
                DataFile file = s.File();
                const std::size_t at = file.ObjectStart(page) + o.m_Offset;
                damage(file, at, o.m_Size);
                Case c = DataCase(s.ClassName(o.m_Type) + " " + how, file, {static_cast<int>(page)}, expect);
                // The object is clicked where it was, on a page of the main window (its panels: the masthead,
                // the navigation panel and the content).
                const int origins[3][2] = {{0, 0},
                                           {0, sampletitle::kContentTop},
                                           {sampletitle::kContentLeft, sampletitle::kContentTop}};
                if (Tellable(static_cast<int>(page)) && o.m_Panel < 3 &&
                    (GetU16(s.m_Data, at + kObjectStyle) & 0x100) == 0) {
                    const auto edge = [&](int i) {
                        return static_cast<int>(
                            GetU32(s.m_Data, at + kObjectRect + 4 * static_cast<std::size_t>(i)));
                    };
                    c.m_Click = std::make_pair(origins[o.m_Panel][0] + (edge(0) + edge(2)) / 2,
                                               origins[o.m_Panel][1] + (edge(1) + edge(3)) / 2);
                }
                cases.push_back(c);
            }
    return cases;
}

std::vector<Case> UnknownClasses(const Sample& s) {
    return EachClass(s, "named by an unknown class id", Expect::kSays,
                     [](DataFile& f, std::size_t at, std::size_t) { f.PutU16(at, 0x7777); });
}
std::vector<Case> CutObjects(const Sample& s) {
    return EachClass(s, "cut to half its length", Expect::kShows,
                     [](DataFile& f, std::size_t at, std::size_t n) { f.Cut(at + n / 2, n - n / 2); });
}
std::vector<Case> FlippedObjects(const Sample& s) {
    return EachClass(s, "with the second half of its bytes flipped", Expect::kShows,
                     [](DataFile& f, std::size_t at, std::size_t n) { f.Xor(at + n / 2, n - n / 2); });
}
std::vector<Case> FilledObjects(const Sample& s) {
    return EachClass(s, "with the second half of its bytes 0x7F", Expect::kShows,
                     [](DataFile& f, std::size_t at, std::size_t n) { f.Fill(at + n / 2, n - n / 2); });
}
std::vector<Case> OutOfRangeObjects(const Sample& s) {
    return EachClass(s, "with its id, cursor and rectangle out of range", Expect::kShows,
                     [](DataFile& f, std::size_t at, std::size_t) {
                         f.PutU16(at + kObjectId, 0xFFFF);
                         f.PutU16(at + kObjectCursor, 0x7FFF);
                         const std::uint32_t rect[] = {0x80000000u, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x80000000u};
                         for (int i = 0; i < 4; ++i)
                             f.PutU32(at + kObjectRect + 4 * static_cast<std::size_t>(i), rect[i]);
                     });
}

// The first handler of an object lies after the display-object record's rectangle (objects without a region
// mask, whose rectangle is stored): its count, then the event, the action count and the first action's type.
enum : std::size_t { kHandlerCount = 32, kHandlerEvent = 34, kActionCount = 36, kActionType = 38 };

// Each action type of the objects' first handlers, at its first object: the type unknown, the handler's
// action count out of range, and its event unknown.
std::vector<Case> Actions(const Sample& s) {
    std::vector<Case> cases;
    std::set<std::uint16_t> done;
    for (std::size_t page = 0; page < s.m_Layout.m_Pages.size(); ++page)
        if (Openable(page))
            for (const testsupport::RecordSpan& o : s.m_Layout.m_Pages[page].m_Objects) {
                const std::size_t at = s.File().ObjectStart(page) + o.m_Offset;
                if ((GetU16(s.m_Data, at + kObjectStyle) & 0x900) != 0 || o.m_Size <= kActionType + 2)
                    continue;
                if (GetU16(s.m_Data, at + kHandlerCount) == 0 || GetU16(s.m_Data, at + kActionCount) == 0)
                    continue;
                const std::uint16_t type = GetU16(s.m_Data, at + kActionType);
                if (!done.insert(type).second) continue;
                std::string name = "action " + std::to_string(type);
                for (const NameEntry& e : s.m_Names)
                    if (e.m_Table == 1 && e.m_Id == type) name = e.m_Name;
                name += " of a " + s.ClassName(o.m_Type);
                const std::set<int> pages{static_cast<int>(page)};
                struct Word {
                    const char* what;
                    std::size_t at;
                    std::uint16_t value;
                    Expect expect;
                };
                for (const Word& w :
                     {Word{" of an unknown type", kActionType, 0x7777, Expect::kSays},
                      Word{" with an action count out of range", kActionCount, 0x7FFF, Expect::kShows},
                      Word{" for an unknown event", kHandlerEvent, 0x7777, Expect::kShows}}) {
                    DataFile f = s.File();
                    f.PutU16(at + w.at, w.value);
                    cases.push_back(DataCase(name + w.what, f, pages, w.expect));
                }
            }
    return cases;
}

// Each panel type's first panel record: the type's id, the object count, or the record cut.
std::vector<Case> Panels(const Sample& s) {
    std::vector<Case> cases;
    std::set<std::uint16_t> done;
    for (std::size_t page = 0; page < s.m_Layout.m_Pages.size(); ++page)
        if (Openable(page))
            for (const testsupport::RecordSpan& p : s.m_Layout.m_Pages[page].m_Panels) {
                if (!done.insert(p.m_Type).second) continue;
                const std::size_t at = s.File().ObjectStart(page) + p.m_Offset;
                const std::string name =
                    "panel type " + std::to_string(p.m_Type) + " of page " + std::to_string(page);
                const std::set<int> pages{static_cast<int>(page)};
                // Type id, capture flag, panel id, object count.
                const std::size_t count = at + 6;
                for (const auto& [what, value] :
                     {std::pair<const char*, std::uint16_t>{"an unknown type", 0x7777}}) {
                    DataFile f = s.File();
                    f.PutU16(at, value);
                    cases.push_back(DataCase(name + " named by " + what, f, pages, Expect::kSays));
                }
                for (std::uint16_t value : {std::uint16_t{0x7FFF}, std::uint16_t{0xFFFF}}) {
                    DataFile f = s.File();
                    f.PutU16(count, value);
                    cases.push_back(
                        DataCase(name + " with an object count of " + std::to_string(value), f, pages));
                }
                DataFile f = s.File();
                f.Cut(at + p.m_Size / 2, p.m_Size - p.m_Size / 2);
                cases.push_back(DataCase(name + " cut to half its length", f, pages));
            }
    return cases;
}

// Each stored page: its record cut, its page type unknown, its template and panel count out of range, and its
// index entry pointing past the object area or marked missing.
std::vector<Case> Pages(const Sample& s) {
    std::vector<Case> cases;
    for (std::size_t page = 0; page < s.m_Layout.m_Pages.size(); ++page) {
        if (!Openable(page)) continue;
        const DataFile pristine = s.File();
        const std::size_t at = pristine.ObjectStart(page);
        const std::size_t end =
            page + 1 < s.m_Layout.m_Pages.size() ? pristine.ObjectStart(page + 1) : pristine.Layout().m_D;
        const std::size_t type = at + 2 + GetU16(s.m_Data, at); // after the name
        const std::size_t panels = type + 2 + 2 + 8 + 2 + 2;    // type, template, position, folder, extension
        const std::string name = "page " + std::to_string(page);
        const std::set<int> pages{static_cast<int>(page)};
        struct Word {
            const char* what;
            std::size_t at;
            std::uint16_t value;
        };
        for (const Word& w : {Word{"an unknown page type", type, 0x7777},
                              Word{"a template id out of range", type + 2, 0x7FFF},
                              Word{"a panel count out of range", panels, 0x7FFF},
                              Word{"a negative panel count", panels, 0xFFFF}}) {
            DataFile f = s.File();
            f.PutU16(w.at, w.value);
            cases.push_back(DataCase(name + " with " + w.what, f, pages));
        }
        DataFile cut = s.File();
        cut.Cut(at + (end - at) / 2, (end - at) - (end - at) / 2);
        cases.push_back(DataCase(name + " cut to half its length", cut, pages));
        DataFile filled = s.File();
        filled.Fill(at + (end - at) / 2, (end - at) - (end - at) / 2);
        cases.push_back(DataCase(name + " with the second half of its bytes 0x7F", filled, pages));
        for (std::uint32_t entry : {0x7FFFFFF0u, 0xFFFFFFFFu}) {
            DataFile f = s.File();
            f.PutU32(f.Layout().m_C + 4 + 4 * page, entry);
            cases.push_back(
                DataCase(name + "'s index entry set to " + std::to_string(entry), f, pages, Expect::kSays));
        }
    }
    return cases;
}

// The name tables: each name made unknown in turn (the pages that use a class open), and each table's count
// out of range.
std::vector<Case> Names(const Sample& s) {
    std::vector<Case> cases;
    for (const NameEntry& e : s.m_Names) {
        Bytes data = s.m_Data;
        data.at(e.m_Text) = '~'; // its length stays
        // A class of the pages' records, an action, a page type or a panel type that does not exist is said;
        // a resource type or a transition that nothing names goes unseen; an event of the title's own is
        // simply never fired.
        // Names only the pages that a script does not open use (the era page over the Timeline screen, the
        // later news screens, the Search page's windows) go unseen there.
        static const std::set<std::string> unopened = {
            "appendpage", "child_page", "closepage",      "enableback", "playambientsound", "playwave",      "seekwave",
            "seekwavech", "stopwave",       "timelinebitmap", "transparent",  "datescontrols", "resultsmincontrol",
            "datespanel", "resultspanel"};
        const Expect expect = unopened.count(e.m_Name) ? Expect::kShows
                              : e.m_Table <= 3         ? Expect::kSays
                              : e.m_Table == 4         ? Expect::kGoesOn
                                                       : Expect::kShows;
        std::set<int> pages = e.m_Table == 0 ? s.PagesWithClass(e.m_Id) : std::set<int>{};
        if (pages.empty()) pages = EveryPage(); // a class of objects inside others'
        cases.push_back(Case{"name \"" + e.m_Name + "\" of table " + std::to_string(e.m_Table) + " unknown",
                             data,
                             {},
                             pages,
                             expect,
                             std::nullopt});
    }
    std::size_t at = s.m_Layout.m_File.m_D;
    for (int table = 0; table < 7; ++table) {
        DataFile f = s.File();
        f.PutU16(at, 0x7FFF);
        cases.push_back(
            DataCase("name table " + std::to_string(table) + " with a count out of range", f, EveryPage()));
        const std::uint16_t count = GetU16(s.m_Data, at);
        at += 2;
        for (std::uint16_t i = 0; i < count; ++i)
            at += 4u + GetU16(s.m_Data, at);
    }
    return cases;
}

// The string table and the product definition record.
std::vector<Case> StringsAndProduct(const Sample& s) {
    std::vector<Case> cases;
    const testsupport::TitleFileLayout& l = s.m_Layout.m_File;
    struct Word {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool wide;
        Expect expect = Expect::kShows;
    };
    const std::size_t product = l.m_H + l.m_B;
    const std::size_t extension = testsupport::ScriptContextBytes({}).size();
    const std::size_t templates = product + 31 + extension;
    const std::vector<Word> words = {
        {"a string count out of range", l.m_H, 0x7FFF, false},
        {"a negative string count", l.m_H, 0x8000, false},
        {"a string longer than the table", l.m_H + 2, 0x7FFF, false},
        {"a string of negative length", l.m_H + 2, 0xFFF0, false},
        {"a product string reference out of range", product, 0x7FFF, false},
        // The main window is made as wide as the record says: nothing shows in it.
        {"a product size out of range", product + 2, 0x80000000u, true, Expect::kGoesOn},
        {"a start-page count out of range", product + 23 + extension, 0xFFFFFFFFu, true},
        {"a start page out of range", product + 27 + extension, 0x7FFFFFFFu, true},
        {"a template count out of range", templates, 0x7FFF, false},
        {"a negative template count", templates, 0xFFFF, false},
        {"a template of an unknown page type", templates + 2, 0x7777, false},
        {"a template of a negative width", templates + 2 + 8, 0x80000000u, true},
        {"a template's panel-definition count out of range", templates + 2 + 48 + 4, 0x7FFF, false},
        {"section bound A past the file", l.m_BoundsField, 0x7FFFFFF0u, true},
        {"section bound C before the string table", l.m_BoundsField + 8, 4, true},
        {"name tables past the file", l.m_BoundsField + 16, 0x00FFFFFFu, true},
    };
    for (const Word& w : words) {
        DataFile f = s.File();
        if (w.wide)
            f.PutU32(w.at, w.value);
        else
            f.PutU16(w.at, static_cast<std::uint16_t>(w.value));
        cases.push_back(DataCase(w.what, f, {sampletitle::kFrontPage, sampletitle::kWorldPage}, w.expect));
    }
    DataFile cut = s.File();
    cut.Cut(product + s.m_Layout.m_ProductRecord / 2,
            s.m_Layout.m_ProductRecord - s.m_Layout.m_ProductRecord / 2);
    cases.push_back(DataCase("the product record cut to half its length", cut, {sampletitle::kFrontPage}));
    DataFile strings = s.File();
    strings.Cut(l.m_H + l.m_B / 2, l.m_B - l.m_B / 2);
    cases.push_back(DataCase("the string table cut to half its length", strings, {sampletitle::kFrontPage}));
    return cases;
}

// The title's own part of the data: each kind of its records with its count out of range, its bytes flipped,
// or cut to half.
std::vector<Case> TitlePart(const Sample& s) {
    const testsupport::TitlePartLayout& p = s.m_Layout.m_Part;
    struct Kind {
        const char* what;
        std::size_t begin, end;
        bool wideCount;
        std::size_t countAt = 0; // where the count lies in the record
    };
    const std::vector<Kind> kinds = {
        {"character styles", p.m_CharStyles, p.m_ParaStyles, false},
        {"paragraph styles", p.m_ParaStyles, p.m_Transitions, false},
        {"transitions", p.m_Transitions, p.m_StyleSheets, false},
        {"style sheets", p.m_StyleSheets, p.m_NewsBar, false},
        {"news bar ids", p.m_NewsBar, p.m_NewsReview, false},
        {"news review", p.m_NewsReview, p.m_StoryArea, false},
        {"news story lists", p.m_StoryArea, p.m_Xref, true},
        {"places catalogue", p.m_Xref, p.m_Index, true},
        {"index catalogue", p.m_Index, p.m_Tour, true},
        {"tour catalogue", p.m_Tour, p.m_Mappings, true},
        {"mapping data", p.m_Mappings, p.m_SpritePool, true},
        {"sprite pool", p.m_SpritePool, p.m_End, false, 2}, // after the name of its pictures' folder
    };
    std::vector<Case> cases;
    const std::size_t base = s.TitlePart();
    for (const Kind& k : kinds) {
        const std::size_t at = base + k.begin, n = k.end - k.begin;
        DataFile count = s.File();
        if (k.wideCount) {
            count.PutU32(at, 0x7FFFFFF0u);
            // A catalogue's record count follows its size.
            if (k.begin >= p.m_Xref && k.begin < p.m_Mappings) count.PutU32(at + 4, 0x10000000u);
        } else {
            count.PutU16(at + k.countAt, 0x7FFF);
        }
        cases.push_back(DataCase(std::string(k.what) + " with a count out of range", count, EveryPage()));
        DataFile flipped = s.File();
        flipped.Xor(at, n);
        cases.push_back(DataCase(std::string(k.what) + " with every byte flipped", flipped, EveryPage()));
        DataFile filled = s.File();
        filled.Fill(at, n);
        cases.push_back(DataCase(std::string(k.what) + " with every byte 0x7F", filled, EveryPage()));
        DataFile cut = s.File();
        cut.Cut(at + n / 2, n - n / 2);
        cases.push_back(DataCase(std::string(k.what) + " cut to half its length", cut, EveryPage()));
    }
    return cases;
}

// The files beside the data file and on the CD, by kind: cut to half, emptied, with their first bytes
// flipped, or with the sizes of their headers large.
std::vector<Case> Files(const Sample& s) {
    std::map<std::string, std::vector<std::string>> kinds; // extension, paths
    for (const char* folder : {"prog/MAPBIN", "cd"})
        for (const auto& entry : fs::recursive_directory_iterator(s.m_Dir + "/" + folder)) {
            if (!entry.is_regular_file()) continue;
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            const std::string relative = fs::relative(entry.path(), s.m_Dir).string();
            if (extension == ".TXT") continue; // the word list the mapping files were made from
            kinds[std::string(folder).rfind("prog", 0) == 0 ? "mapping " + extension : extension].push_back(
                relative);
        }
    std::vector<Case> cases;
    using Change = std::function<void(Bytes&)>;
    const std::pair<const char*, Change> changes[] = {
        {"cut to half", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"emptied", [](Bytes& b) { b.clear(); }},
        {"with their first 64 bytes flipped",
         [](Bytes& b) {
             for (std::size_t i = 0; i < b.size() && i < 64; ++i)
                 b[i] ^= 0xFF;
         }},
        // Past the first 12 bytes (a RIFF file's form type, a PNG file's first chunk length) every size reads
        // large.
        {"with the sizes of their headers large",
         [](Bytes& b) {
             for (std::size_t i = 12; i < b.size() && i < 76; ++i)
                 b[i] = 0x7F;
         }},
    };
    for (const auto& [kind, paths] : kinds)
        for (const auto& [how, change] : changes) {
            // A picture that cannot be read is left out without a word, and a button drawn from it with it:
            // the navigation buttons are drawn from DIB pictures, and without them their pages cannot be
            // reached.
            Case c{"the " + kind + " files " + how,
                   s.m_Data,
                   {},
                   EveryPage(),
                   kind == ".DIB" ? Expect::kGoesOn : Expect::kShows,
                   std::nullopt};
            for (const std::string& path : paths) {
                Bytes bytes = ReadBytes(s.m_Dir + "/" + path);
                change(bytes);
                c.m_Files[path] = bytes;
            }
            cases.push_back(c);
        }
    return cases;
}

// What a run left: its exit code (-1: it did not end by itself in time, or a signal ended it), its output
// and its error log.
struct Outcome {
    int m_Code = 0;
    std::string m_Output, m_Log;
    std::set<int> m_Unshown; // the pages asked for that its screenshots do not show
};

std::string ReadText(const std::string& path) {
    const Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

class DamagedTitleTest
    : public ::testing::TestWithParam<std::pair<const char*, std::vector<Case> (*)(const Sample&)>> {
protected:
    static constexpr int kTimeoutMs = 120000, kParallel = 3;

    void SetUp() override {
        char pattern[] = "/tmp/quarn-damage-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Sample.m_Dir = pattern;
        std::string error;
        ASSERT_TRUE(sampletitle::WriteSampleTitle(m_Sample.m_Dir + "/prog", m_Sample.m_Dir + "/cd", &error,
                                                  &m_Sample.m_Layout))
            << error;
        m_Sample.m_Data = ReadBytes(m_Sample.m_Dir + "/prog/quarn.png");
        // The executable once in the test's folder, where every case links it beside its own data file.
        const std::string program = m_Sample.m_Dir + "/quarn";
        if (link(QUARN_EXECUTABLE, program.c_str()) != 0) fs::copy_file(QUARN_EXECUTABLE, program);
        m_Sample.m_Names = NameTables(m_Sample.m_Data, m_Sample.m_Layout.m_File);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_Sample.m_Dir, ignored);
    }

    // Lays out the case's folders: a program folder with the executable, the data file and the mapping files;
    // the CD, shared unless the case changes it; the drive table, settings and runtime folder of its own.
    std::string Prepare(const Case& c, int number) {
        const std::string dir = m_Sample.m_Dir + "/case" + std::to_string(number);
        fs::create_directories(dir + "/prog");
        const std::string program = dir + "/prog/quarn";
        if (link((m_Sample.m_Dir + "/quarn").c_str(), program.c_str()) != 0)
            fs::copy_file(m_Sample.m_Dir + "/quarn", program);
        fs::copy(m_Sample.m_Dir + "/prog/MAPBIN", dir + "/prog/MAPBIN", fs::copy_options::recursive);
        WriteBytes(dir + "/prog/quarn.png", c.m_Data);
        std::string cd = m_Sample.m_Dir + "/cd";
        for (const auto& [path, bytes] : c.m_Files) {
            if (path.rfind("cd/", 0) == 0 && cd == m_Sample.m_Dir + "/cd") {
                cd = dir + "/cd";
                fs::copy(m_Sample.m_Dir + "/cd", cd, fs::copy_options::recursive);
            }
            WriteBytes(dir + "/" + path, bytes);
        }
        std::string error;
        EXPECT_TRUE(sampletitle::WriteDriveTable(dir + "/drives.txt", cd, &error)) << error;
        std::ofstream(dir + "/script.txt") << Visit(c.m_Pages, dir, c.m_Click);
        return dir;
    }

    static pid_t Start(const std::string& dir) {
        testsupport::ProgramRun run{
            dir + "/prog/quarn", dir, dir + "/drives.txt", {"--input=" + dir + "/script.txt"}, {}};
        return run.Start();
    }

    // Runs the cases, a few side by side.
    std::vector<Outcome> RunAll(const std::vector<Case>& cases) {
        std::vector<Outcome> outcomes(cases.size());
        struct Running {
            pid_t pid;
            std::size_t index;
            std::string dir;
            std::chrono::steady_clock::time_point started;
        };
        std::vector<Running> running;
        std::size_t next = 0;
        while (next < cases.size() || !running.empty()) {
            while (next < cases.size() && running.size() < kParallel) {
                const std::string dir = Prepare(cases[next], static_cast<int>(next));
                running.push_back({Start(dir), next, dir, std::chrono::steady_clock::now()});
                ++next;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (auto r = running.begin(); r != running.end();) {
                int status = 0;
                const bool late =
                    std::chrono::steady_clock::now() - r->started > std::chrono::milliseconds(kTimeoutMs);
                if (late) kill(r->pid, SIGKILL);
                if (waitpid(r->pid, &status, late ? 0 : WNOHANG) == 0) {
                    ++r;
                    continue;
                }
                Outcome& o = outcomes[r->index];
                o.m_Code = !late && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                o.m_Output = ReadText(r->dir + "/output.txt");
                o.m_Log = ReadText(r->dir + "/prog/QVERRORS.LOG");
                for (int page : cases[r->index].m_Pages)
                    if (Tellable(page) && !Shows(r->dir + "/" + Shot(page), page)) o.m_Unshown.insert(page);
                std::error_code ignored;
                fs::remove_all(r->dir, ignored);
                r = running.erase(r);
            }
        }
        return outcomes;
    }

    Sample m_Sample;
};

std::set<std::string> Lines(const std::string& text, const std::string& prefix = "") {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.insert(line);
    return lines;
}

// A report that the undamaged title does not give: a line of the system's on standard error, or of the log.
bool SaysSomething(const Outcome& o, const Outcome& pristine) {
    const std::set<std::string> reports = Lines(o.m_Output, "quarn: "),
                                known = Lines(pristine.m_Output, "quarn: ");
    const std::set<std::string> logged = Lines(o.m_Log), knownLogged = Lines(pristine.m_Log);
    const auto news = [](const std::set<std::string>& now, const std::set<std::string>& before) {
        return std::any_of(now.begin(), now.end(),
                           [&](const std::string& l) { return !l.empty() && l != "\r" && !before.count(l); });
    };
    return news(reports, known) || news(logged, knownLogged);
}

TEST_P(DamagedTitleTest, GivesTheMessageAndGoesOnOrEndsCleanly) {
    std::vector<Case> cases = GetParam().second(m_Sample);
    ASSERT_FALSE(cases.empty());
    // The undamaged title first: what it says by itself is no report of damage, and it shows every page.
    cases.insert(cases.begin(),
                 Case{"the undamaged title", m_Sample.m_Data, {}, EveryPage(), Expect::kShows, std::nullopt});
    const std::vector<Outcome> outcomes = RunAll(cases);
    const Outcome& pristine = outcomes.front();
    ASSERT_EQ(pristine.m_Code, 0) << pristine.m_Output;
    ASSERT_TRUE(pristine.m_Unshown.empty())
        << "the undamaged title does not show page " << *pristine.m_Unshown.begin();
    for (std::size_t i = 1; i < cases.size(); ++i) {
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(cases[i].m_What);
        EXPECT_TRUE(o.m_Code == 0 || o.m_Code == 1) << "exit code " << o.m_Code << "\n" << o.m_Output;
        EXPECT_FALSE(testsupport::SanitizerReported(o.m_Output)) << o.m_Output;
        const bool says = SaysSomething(o, pristine);
        if (cases[i].m_Expect == Expect::kSays) {
            EXPECT_TRUE(says) << "no message\n" << o.m_Output << o.m_Log;
        } else if (cases[i].m_Expect == Expect::kShows && !says) {
            EXPECT_TRUE(o.m_Unshown.empty())
                << "page " << *o.m_Unshown.begin() << " not shown, and no message\n"
                << o.m_Output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, DamagedTitleTest,
                         ::testing::Values(std::make_pair("UnknownClasses", &UnknownClasses),
                                           std::make_pair("CutObjects", &CutObjects),
                                           std::make_pair("FlippedObjects", &FlippedObjects),
                                           std::make_pair("FilledObjects", &FilledObjects),
                                           std::make_pair("OutOfRangeObjects", &OutOfRangeObjects),
                                           std::make_pair("Actions", &Actions),
                                           std::make_pair("Panels", &Panels), std::make_pair("Pages", &Pages),
                                           std::make_pair("Names", &Names),
                                           std::make_pair("StringsAndProduct", &StringsAndProduct),
                                           std::make_pair("TitlePart", &TitlePart),
                                           std::make_pair("Files", &Files)),
                         [](const auto& param) { return std::string(param.param.first); });

} // namespace
