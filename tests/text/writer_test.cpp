/*
 * These tests drive the text writer through its four output formats and check the result by
 * reading it back where they can. Markup is parsed, written and parsed again, and the two layouts
 * are compared glyph by glyph; RTF goes through a temporary file to the external unrtf program,
 * whose text or HTML is then searched. Embedded pictures are checked down to the single words of
 * their metafile, next to tests of the shared picture cache and of the forms put on the clipboard.
 * The display host, the picture name hook and the desktop clipboard sink are shared by the whole
 * process, so a test that replaces one puts it back or clears it at its end.
 */
#include "graphics/display_host.h"
#include "text/boxes.h"
#include "text/markup.h"
#include "text/paragraph.h"
#include "text/picture.h"
#include "text/text.h"
#include "text/text_writer.h"
#include "image_magick.h"
#include "picture_writer.h"
#include "temp_drive.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <utility>
#include <unistd.h>
#include <vector>

using namespace text_test;

namespace {

// Formats used here: 0 is plain text, 1 is 16-bit text, 2 is markup and 3 is RTF. The result is
// built from the stored length and not from a terminated string, because format 1 puts zero bytes
// between its characters.
std::string Write(const QVCText& text, u32 format, u32 options) {
    QVCCharString out;
    text.Write(out, format, options);
    return std::string(out.Text(), out.m_Length);
}

// Everything the reader made, paragraph by paragraph: glyph kinds, codes, fonts, runs, kerns and formats.
void ExpectSameLayout(const QVCText& a, const QVCText& b) {
    // The counts are asserted before anything is indexed, so the second text is never read past
    // its end. A failed ASSERT leaves only this helper; the calling test carries on with its next
    // statement.
    ASSERT_EQ(a.GetParagraphCount(), b.GetParagraphCount());
    for (QVCParagraph *p = a.m_First, *q = b.m_First; p && q; p = p->m_Next, q = q->m_Next) {
        ASSERT_EQ(p->GetGlyphCount(), q->GetGlyphCount());
        for (u32 i = 0; i < p->GetGlyphCount(); ++i) {
            QVCGlyph* g = p->m_Glyphs[i].Get();
            QVCGlyph* h = q->m_Glyphs[i].Get();
            SCOPED_TRACE(i);
            // typeid on the dereferenced pointers gives the dynamic type, so a glyph of another
            // kind with the same code and the same measures still fails.
            EXPECT_EQ(typeid(*g), typeid(*h));
            EXPECT_EQ(g->CharCode(), h->CharCode());
            EXPECT_EQ(g->GetFont(), h->GetFont());
            EXPECT_EQ(g->Width(), h->Width());
            EXPECT_EQ(g->Height(), h->Height());
            EXPECT_EQ(g->Depth(), h->Depth());
        }
        ASSERT_EQ(p->m_Runs.size(), q->m_Runs.size());
        for (std::size_t i = 0; i < p->m_Runs.size(); ++i) {
            EXPECT_EQ(p->m_Runs[i].m_Length, q->m_Runs[i].m_Length);
            EXPECT_TRUE(p->m_Runs[i].m_Format == q->m_Runs[i].m_Format);
            // Checked on its own, so that the rule colour is covered whether or not operator== of
            // the format looks at it.
            EXPECT_TRUE(p->m_Runs[i].m_Format.m_RuleColour == q->m_Runs[i].m_Format.m_RuleColour);
        }
        ASSERT_EQ(p->m_Kerns.size(), q->m_Kerns.size());
        for (std::size_t i = 0; i < p->m_Kerns.size(); ++i) {
            EXPECT_EQ(p->m_Kerns[i].m_Index, q->m_Kerns[i].m_Index);
            EXPECT_EQ(p->m_Kerns[i].m_Extra, q->m_Kerns[i].m_Extra);
        }
        EXPECT_EQ(p->m_Format.m_Justify, q->m_Format.m_Justify);
        EXPECT_EQ(p->m_Format.m_Leading, q->m_Format.m_Leading);
        EXPECT_EQ(p->m_Format.m_LeftIndents.Entries().size(), q->m_Format.m_LeftIndents.Entries().size());
        EXPECT_EQ(p->m_Format.m_LeftIndents.IndentFor(0), q->m_Format.m_LeftIndents.IndentFor(0));
    }
}

// Two things must hold for each case: the written markup reads back to the same layout, and
// writing that second text gives the same string again. The written markup need not equal the
// original, since one layout can be spelled in several ways.
TEST(TextWriterTest, MarkupReadsBackToTheSameText) {
    const char* cases[] = {
        "plain words",
        "a\\[b\\]b\\[i\\]c\\[b\\|0\\]d",
        "\\[tc\\|255\\]x\\[bc\\|red\\]y\\[bm\\|o\\]z\\[htc\\|1,2,3\\]\\[hbc\\|cyan\\]\\[rc\\|blue\\]w",
        "\\[h\\|20\\]big\\[f\\|2\\]arial \\[f\\|Courier\\]named\\[w\\|300\\]\\[wi\\|700\\]thin",
        "\\[j\\|c\\]centre\n\\[in\\|5,1,9,2\\]\\[rin\\|3,1\\]indented\\[le\\|2\\]\\[above\\|3\\]\\[below\\|4\\]x\n\nend",
        "\\[hs\\]x\\[ls\\]y\\[hs\\|0.5em\\]z",
        "\\[r\\|10\\|2\\|1\\|1\\|1\\|2\\|2\\]\\[r\\]",
        "\\[info\\|abc\\]x",
        "\\[dummy\\|30\\|20\\|A \\[b\\]bold\\|B\\]\\[dummy\\|10\\|10\\|\\|\\|1\\|2\\|3\\|4\\]",
        "\\[text\\|inner \\[b\\]bold\\]\\[text\\|x\\|2\\|40\\|0\\|2\\|8\\]",
        "see \\[hotspot\\|this \\[i\\]link\\|page 4\\] now",
        "\\[k\\|4\\]k\\[k\\|-2\\]j",
        "soft\\[-\\]hyphen \\\\ back",
        "\\(e9\\)\\(2014\\)\\(263a\\)",
        "\\[os\\|-2\\]up\\[os\\|0\\]\\[u\\]sup\\[u\\|0\\]\\[d\\]sub",
        "\\[hi\\]x\\[ess\\|3\\]y",
        "\\[uc\\]upper\\[uc\\|0\\] \\[sc\\]Small",
        "bond \\[gg\\|dbond\\|20\\] arrow \\[gg\\|rarrlg\\] \\[gg\\|nothing\\|5\\]",
        "\\[fr\\|3\\|4\\] \\[over\\|a+b\\|c\\] \\[over\\|1\\|2\\|0\\] \\[root\\|x\\|3\\] \\[ss\\|x\\|2\\|i\\]",
        "\\[table\\|\\[\\[a\\|b1\\]\\[\\]\\[wide cell\\|jr,vb\\]\\|a2\\]\\[\\[span\\|s3,i\\]\\]\\|0\\|1\\|l\\]",
        // A soft line break after the last space of a paragraph keeps the paragraph end.
        "a long line of words that runs on past the sixtieth character of it \nnext\n\nlast ",
    };
    // Lengths in pixels are written as pixels; in points they are whole twips.
    const char* inPoints[] = {
        "\\[le\\|3pt\\]\\[in\\|6pt,2\\]\\[above\\|1.5pt\\]\\[minh\\|12pt\\]x\\[os\\|-2pt\\]y\\[k\\|3pt\\]z",
        "\\[r\\|3pt\\|6pt\\|1.5pt\\]\\[text\\|x\\|1\\|30pt\\|0\\|2\\|6pt\\]",
    };
    // Both texts are made with the same size arguments, so a difference in layout can come only
    // from the markup. The two traces add the original and the written markup to a failure
    // message.
    auto roundTrip = [](const char* markup, u32 options) {
        SCOPED_TRACE(markup);
        QVCText first(markup, QVCText::kMarkup, 300, 2000, 1, 16);
        const std::string written = Write(first, 2, options);
        SCOPED_TRACE(written);
        QVCText second(written.c_str(), QVCText::kMarkup, 300, 2000, 1, 16);
        ExpectSameLayout(first, second);
        EXPECT_EQ(Write(second, 2, options), written);
    };
    for (const char* markup : cases)
        roundTrip(markup, 0x202);
    // The runs differ in option bit 0x200: it is set for the list with pixel lengths and clear for
    // the lengths in points. A point is 20 twips, so 1.5pt is 30 twips and nothing is lost to
    // rounding.
    for (const char* markup : inPoints)
        roundTrip(markup, 0x2);
}

// Tests the style state apart from a text: one builder collects a style from markup, the style is
// written as markup, and a second builder parsing only that output must arrive at the same style.
TEST(TextWriterTest, WholeStyleReadsBack) {
    QVCText text;
    QVCMarkupBuilder first(&text);
    first.Parse("\\[f\\|2\\]\\[h\\|18\\]\\[i\\]\\[tc\\|red\\]\\[bm\\|o\\]\\[j\\|r\\]\\[in\\|4,2\\]\\[sc\\]\\[es\\|2\\]\\[n\\]");
    QVCCharString out;
    WriteStyleState(first.Style(), out, 2, 0x200, nullptr);
    QVCMarkupBuilder second(&text);
    second.Parse(out.Text());
    QVCStyleState& a = first.Style();
    QVCStyleState& b = second.Style();
    EXPECT_EQ(a.GetFont(), b.GetFont()) << out.Text();
    EXPECT_TRUE(a.m_CharFormat == b.m_CharFormat);
    EXPECT_EQ(a.m_ParFormat.m_Justify, b.m_ParFormat.m_Justify);
    EXPECT_EQ(a.m_ParFormat.m_LeftIndents.IndentFor(1), b.m_ParFormat.m_LeftIndents.IndentFor(1));
    EXPECT_EQ(a.m_CaseMode, b.m_CaseMode);
    EXPECT_EQ(a.m_LetterSpacing, b.m_LetterSpacing);
    EXPECT_EQ(a.m_Flags & 1, b.m_Flags & 1);
    // The builders were needed only for their styles, so both drop their paragraph before they go
    // out of scope.
    first.DiscardParagraph();
    second.DiscardParagraph();
}

TEST(TextWriterTest, PlainAndWideText) {
    QVCText two("a\nb", QVCText::kPlain, 300, 300, 1, 16);
    EXPECT_EQ(Write(two, 0, 0), "a\r\nb");
    // Two bytes a character, low byte first, then a single zero byte: 3 * 2 + 1 = 7. The paragraph
    // end is one line feed here, not the CR LF of format 0. The explicit length keeps std::string
    // from stopping at the first zero.
    EXPECT_EQ(Write(two, 1, 0), std::string("a\0\n\0b\0\0", 7));
    EXPECT_EQ(Write(two, 2, 0x800).find("\\[par\\|1\\]") != std::string::npos, true);

    std::string words;
    // Ends at exactly 70 characters, 14 times the five of "word ".
    while (words.size() < 70)
        words += "word ";
    QVCText line(words.c_str(), QVCText::kPlain, 2000, 300, 1, 16);
    // Option 0x100 breaks long lines. The break must come at character 60 or later, which leaves
    // at most ten of the 70 characters, too few for a second break. Without the option the same
    // text stays on one line.
    const std::string broken = Write(line, 0, 0x100);
    const std::size_t at = broken.find("\r\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GE(at, 60u);
    EXPECT_EQ(broken.find("\r\n", at + 2), std::string::npos);
    EXPECT_EQ(Write(line, 0, 0).find("\r\n"), std::string::npos);

    QVCText empty;
    EXPECT_EQ(Write(empty, 0, 0), "");
    EXPECT_EQ(Write(empty, 2, 0), "");
    // An empty text gives empty plain text and markup, but RTF still needs its header and font
    // table to be a valid document.
    const std::string rtf = Write(empty, 3, 0);
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi{\\fonttbl", 0), 0u) << rtf;

    QVCText lifted("a\\[os\\|-2\\]b\\[os\\|0\\]c\\[os\\|3\\]d", QVCText::kMarkup, 300, 300, 1, 16);
    // Option 0x80 shows vertical offsets in plain text: going up by 2 writes ^, the return to 0
    // writes a blank and going down by 3 writes _.
    EXPECT_EQ(Write(lifted, 0, 0x80), "a^b c_d");
    QVCText box("a\\[text\\|in\\]b\\[ls\\]c", QVCText::kMarkup, 300, 300, 1, 16);
    // The content of a text block is written in line with the text around it. The \[ls\] space
    // becomes four blanks here, while the 16-bit form below has nothing for it: five characters, 5
    // * 2 + 1 = 11 bytes.
    EXPECT_EQ(Write(box, 0, 0), "ainb    c");
    EXPECT_EQ(Write(box, 1, 0), std::string("a\0i\0n\0b\0c\0\0", 11));
}

// A folder that lives as long as the object. Its name joins the process id and the name of the
// running test, so test processes running side by side do not share files. It must be made inside
// a test, because current_test_info() is null elsewhere.
class TempFolder {
public:
    TempFolder() {
        m_Path = std::filesystem::temp_directory_path() /
                 ("quarn_markup_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Path);
    }
    ~TempFolder() {
        std::error_code ignored;
        // The overload with an error code is used because a destructor must not throw; a folder
        // that cannot be removed is left behind without failing the test.
        std::filesystem::remove_all(m_Path, ignored);
    }
    // With empty content no file is created and only the path comes back, which is how the tests
    // name the outputs of unrtf. Otherwise the temporary stream is closed at the end of its
    // statement, so the content is on disk before the path is returned.
    std::string File(const std::string& name, const std::string& content = {}) const {
        const std::string path = (m_Path / name).string();
        if (!content.empty()) std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string Folder() const { return m_Path.string(); }

private:
    std::filesystem::path m_Path;
};

// A file that cannot be opened gives an empty string, so the searches that follow fail and no
// error is raised here.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The RTF read back by a real reader: its text, and the colours it shows.
TEST(TextWriterTest, RtfReadsBackInAnRtfReader) {
    QVCText text("Plain \\[tc\\|255,0,0\\]red \\[tc\\|0,0,255\\]blue \\[b\\]bold\\[b\\|0\\] {braces} \\\\ end\nsecond",
                 QVCText::kMarkup, 400, 400, 1, 16);
    const std::string rtf = Write(text, 3, 0);
    EXPECT_NE(rtf.find("{\\colortbl"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\cf"), std::string::npos);
    EXPECT_NE(rtf.find("\\cb"), std::string::npos);
    TempFolder folder;
    const std::string input = folder.File("text.rtf", rtf);
    const std::string plain = folder.File("text.txt"), html = folder.File("text.html");
    ASSERT_TRUE(testsupport::RunProgram({"/usr/bin/unrtf", "--text", input}, plain)) << "unrtf (scripts/deps)";
    const std::string read = ReadFile(plain);
    // Braces and the backslash are RTF syntax, so they come out as plain characters only if the
    // writer escaped them.
    EXPECT_NE(read.find("Plain red blue bold {braces} \\ end"), std::string::npos) << read;
    EXPECT_NE(read.find("second"), std::string::npos) << read;
    ASSERT_TRUE(testsupport::RunProgram({"/usr/bin/unrtf", "--html", input}, html));
    const std::string colours = ReadFile(html);
    EXPECT_NE(colours.find("#ff0000"), std::string::npos) << colours;
    EXPECT_NE(colours.find("#0000ff"), std::string::npos) << colours;
    // Red comes before blue in the text, so its first use must come first in the HTML as well.
    EXPECT_LT(colours.find("#ff0000"), colours.find("#0000ff"));
}

// The words of an RTF reader's HTML with the colour each is shown in.
std::vector<std::pair<std::string, std::string>> ColouredWords(const std::string& html) {
    std::vector<std::pair<std::string, std::string>> words;
    // A stack of the open font tags. The bottom entry stands for text outside a coloured tag and
    // is never popped, so back() is always valid.
    std::vector<std::string> colours{"none"};
    std::string word;
    auto endWord = [&] {
        // A word takes the colour on top of the stack when it ends. That is why endWord runs
        // before a tag is looked at: in <font color="#ff0000">red</font> the word is stored at the
        // second <, before the pop.
        if (!word.empty()) words.emplace_back(word, colours.back());
        word.clear();
    };
    const std::size_t body = html.find("<body>");
    // Starting at the body keeps words of the HTML head, such as a title, out of the list.
    for (std::size_t i = body == std::string::npos ? 0 : body; i < html.size(); ++i) {
        if (html[i] != '<') {
            if (std::isalpha(static_cast<unsigned char>(html[i])))
                word += html[i];
            else
                endWord();
            continue;
        }
        endWord();
        const std::size_t end = html.find('>', i);
        if (end == std::string::npos) break;
        const std::string tag = html.substr(i + 1, end - i - 1);
        if (tag.rfind("font", 0) == 0) {
            const std::size_t colour = tag.find("color=\"");
            // A font tag without a colour pushes the current colour again, so that its closing tag
            // has an entry of its own to pop. The 7 skips color=" and the next seven characters
            // are #rrggbb.
            colours.push_back(colour == std::string::npos ? colours.back() : tag.substr(colour + 7, 7));
        } else if (tag == "/font" && colours.size() > 1) {
            colours.pop_back();
        }
        // Moves to the closing >, which the loop's own increment then steps over.
        i = end;
    }
    endWord();
    return words;
}

// Nested texts (a hotspot's link text, a text block, a table's cells) write no colour table of their own: their runs index
// the one table of the document, and a reader shows every word in the colour the text had.
TEST(TextWriterTest, RtfColoursOfNestedTextsIndexTheOneTable) {
    QVCText text("\\[tc\\|255,0,0\\]red \\[hotspot\\|\\[tc\\|0,128,0\\]green\\|page\\] "
                 "\\[text\\|\\[tc\\|0,0,255\\]blue \\[hotspot\\|\\[tc\\|255,0,255\\]pink\\|p\\]\\] back "
                 "\\[table\\|\\[\\[\\[tc\\|0,128,128\\]teal\\]\\[cell\\]\\]\\]",
                 QVCText::kMarkup, 400, 400, 1, 16);
    const std::string rtf = Write(text, 3, 0);
    EXPECT_EQ(CountOf(rtf, "\\colortbl"), 1) << rtf;
    TempFolder folder;
    const std::string input = folder.File("nested.rtf", rtf), html = folder.File("nested.html");
    ASSERT_TRUE(testsupport::RunProgram({"/usr/bin/unrtf", "--html", input}, html)) << "unrtf (scripts/deps)";
    const auto words = ColouredWords(ReadFile(html));
    // "back" is red again after the text block, and "cell" is red although the cell before it is
    // teal: a colour set in a nested text ends with it, and a nested text that sets none takes the
    // colour around it.
    EXPECT_EQ(words, (std::vector<std::pair<std::string, std::string>>{
                         {"red", "#ff0000"}, {"green", "#008000"}, {"blue", "#0000ff"}, {"pink", "#ff00ff"},
                         {"back", "#ff0000"}, {"teal", "#008080"}, {"cell", "#ff0000"}}))
        << ReadFile(html);
}

TEST(TextWriterTest, TableRtfReadsBackAsRowsAndCells) {
    QVCText text("\\[table\\|\\[\\[Year\\]\\[Event\\]\\]\\[\\[1815\\]\\[Waterloo\\]\\]\\[\\[across\\|s2\\]\\]\\|0\\|1\\]",
                 QVCText::kMarkup, 400, 400, 1, 16);
    const std::string rtf = Write(text, 3, 0);
    TempFolder folder;
    const std::string input = folder.File("table.rtf", rtf), html = folder.File("table.html");
    ASSERT_TRUE(testsupport::RunProgram({"/usr/bin/unrtf", "--html", input}, html)) << "unrtf (scripts/deps)";
    const std::string read = ReadFile(html);
    ASSERT_NE(read.find("<table"), std::string::npos) << read;
    std::vector<std::string> cells;
    // Collects the content of each cell without inner tags or line feeds. The flag is set before a
    // character is added and cleared after it, so both angle brackets are dropped too.
    for (std::size_t at = read.find("<td>"); at != std::string::npos; at = read.find("<td>", at + 4)) {
        const std::size_t end = read.find("</td>", at);
        std::string cell;
        bool tag = false;
        for (std::size_t i = at + 4; i < end; ++i) {
            if (read[i] == '<') tag = true;
            if (!tag && read[i] != '\n') cell += read[i];
            if (read[i] == '>') tag = false;
        }
        cells.push_back(cell);
    }
    // Three rows of two columns make six cells. The last row has one cell spanning both columns,
    // which the reader shows as "across" followed by an empty cell.
    EXPECT_EQ(cells, (std::vector<std::string>{"Year", "Event", "1815", "Waterloo", "across", ""}));
    EXPECT_EQ(CountOf(read, "<tr>"), 3);
}

TEST(TextWriterTest, RtfFontTableNamesTheFaces) {
    QVCText text("\\[f\\|ARIAL\\]a\\[f\\|My{Odd};Face\\]b", QVCText::kMarkup, 400, 400, 1, 16);
    const std::string rtf = Write(text, 3, 0);
    // ARIAL is written as Helvetica in the swiss family. A face the writer does not know keeps its
    // name under \fnil, with {, } and ; as the hex escapes 7b, 7d and 3b, because braces group in
    // RTF and a semicolon ends a font table entry.
    EXPECT_NE(rtf.find("\\fswiss Helvetica;"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\fnil My\\'7bOdd\\'7d\\'3bFace;"), std::string::npos) << rtf;
}

// A picture file of the given size with a gradient of 8-bit pixels, by its path on the drive.
std::string MakeBmp(const testsupport::TempDrive& drive, const std::string& name, i32 width, i32 height) {
    testsupport::BmpSpec spec;
    spec.width = width;
    spec.height = height;
    for (int i = 0; i < 256; ++i)
        spec.colours.push_back({static_cast<u8>(i), static_cast<u8>(255 - i), 0});
    // A negative height in a BMP means rows stored top down, so the number of rows is its absolute
    // value and the flag carries the order.
    spec.pixels = testsupport::PackRows8(width, height < 0 ? -height : height, height < 0,
                                         [](int x, int y) { return static_cast<u8>(x * 16 + y); });
    const testsupport::Bytes bytes = testsupport::WriteBmp(spec);
    drive.Write(name, std::string(bytes.begin(), bytes.end()));
    return drive.Path(name);
}

TEST(PictureCacheTest, SharedCountedAndRenamed) {
    testsupport::TempDrive drive;
    const std::string path = MakeBmp(drive, "pic.bmp", 5, 3);
    // The cache is shared by the process and may already hold pictures, so the counts below are
    // taken relative to this one. The inner block ends the references, after which the count must
    // be back here.
    const u32 before = CachedPictureCount();
    {
        QVCPictureRef a = FindPicture(path.c_str());
        std::string upper = path;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        QVCPictureRef b = FindPicture(upper.c_str());
        // Names differing only in case lead to the same entry, so a and b are two references to
        // one picture.
        EXPECT_EQ(a.Get(), b.Get());
        EXPECT_EQ(a.Get()->m_Count, 2u);
        EXPECT_EQ(CachedPictureCount(), before + 1);
        i32 w = -1, h = -1;
        EXPECT_EQ(GetPictureSize(a, &w, &h), 1);
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
        EXPECT_EQ(a.Get()->m_Bitmap.m_Bitmap, plat::kNoBitmap); // not loaded to be measured
        QVCPictureRef copy = a;
        EXPECT_EQ(a.Get()->m_Count, 3u);
    }
    EXPECT_EQ(CachedPictureCount(), before);

    QVCPictureRef missing = FindPicture(drive.Path("none.bmp").c_str());
    i32 w = -1, h = -1;
    // A file that cannot be found returns 0 and sets both sizes to 0; the -1 they start with shows
    // that they were written.
    EXPECT_EQ(GetPictureSize(missing, &w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // The hook turns names into load names; an empty one is no picture.
    static std::string s_Drive;
    // The hook is a plain function pointer, so its lambda can capture nothing and reaches the
    // folder through a static.
    s_Drive = drive.Path("");
    QVCPictureNameHook previous = SetPictureNameHook([](QVCString& name) {
        name = name == "gone" ? QVCString("") : QVCString((s_Drive + name.GetBuffer() + ".bmp").c_str());
    });
    EXPECT_FALSE(FindPicture("gone"));
    QVCPictureRef hooked = FindPicture("pic");
    ASSERT_TRUE(hooked);
    // The picture keeps the name it was asked for, not the path the hook made from it.
    EXPECT_STREQ(hooked.Get()->m_Name.GetBuffer(), "pic");
    EXPECT_EQ(GetPictureSize(hooked, &w, &h), 1);
    EXPECT_EQ(w, 5);
    QVCPictureRef none;
    // An empty reference counts as measured, with size 0, unlike a named picture that cannot be
    // read, which returns 0.
    EXPECT_EQ(GetPictureSize(none, &w, &h), 1);
    EXPECT_EQ(w, 0);
    SetPictureNameHook(previous);
}

TEST(PictureCacheTest, FiguresAndPictureCharacters) {
    testsupport::TempDrive drive;
    const std::string path = MakeBmp(drive, "fig.bmp", 6, 4);
    const std::string markup = "\\[bmchar\\|" + path + "\\|1\\]\\[figure\\|" + path + "\\|Top\\|\\|2\\|3\\]";
    QVCText text(markup.c_str(), QVCText::kMarkup, 400, 400, 1, 16);
    QVCParagraph* p = text.GetParagraph(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetGlyphCount(), 2u);
    QVCGlyph* character = p->m_Glyphs[0].Get();
    EXPECT_EQ(character->Width(), 6);
    // The picture is 4 rows high; the argument 1 puts one of them below the baseline, leaving
    // height 3 and depth 1.
    EXPECT_EQ(character->Height(), 3);
    EXPECT_EQ(character->Depth(), 1);
    auto* figure = dynamic_cast<QVCFigureGlyph*>(p->m_Glyphs[1].Get());
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->m_Content[2] - figure->m_Content[0], 6);
    EXPECT_EQ(figure->m_Content[3] - figure->m_Content[1], 4);
    // The frame adds 6 to the content width of 6, so the figure is 12 wide.
    EXPECT_EQ(figure->Width(), 6 + 2 * 3);
    // The picture character and the figure name the same file and share one cached picture, hence
    // two references. Cloning the figure adds a third and loads no second picture.
    EXPECT_EQ(figure->m_Picture.m_Picture.Get()->m_Count, 2u);
    QVCGlyphRef copy(figure->Clone());
    EXPECT_EQ(figure->m_Picture.m_Picture.Get()->m_Count, 3u);

    // Reads back the same, and embeds the picture in RTF without having drawn it.
    const std::string written = Write(text, 2, 0x2);
    QVCText again(written.c_str(), QVCText::kMarkup, 400, 400, 1, 16);
    ExpectSameLayout(text, again);
    const std::string rtf = Write(text, 3, 0);
    EXPECT_NE(rtf.find("{\\pict\\wmetafile8\\picw"), std::string::npos) << rtf;
    // Pictures go into RTF only while drawing uses WinG surfaces.
    QVCDisplayHost* const wing = &GetDisplayHost();
    QVCDisplayHost noWinG;
    SetDisplayHost(&noWinG);
    const std::string withoutWinG = Write(text, 3, 0);
    // The host must be put back before noWinG, a local object, goes out of scope. The caption
    // "Top" is still written when the picture itself is left out.
    SetDisplayHost(wing);
    EXPECT_EQ(withoutWinG.find("\\pict"), std::string::npos) << withoutWinG;
    EXPECT_NE(withoutWinG.find("Top"), std::string::npos);

    // A picture that cannot be read is an empty frame.
    QVCText broken("\\[figure\\|nothing-here.bmp\\|\\|\\|0\\|0\\]", QVCText::kMarkup, 400, 400, 1, 16);
    QVCGlyph* empty = broken.GetParagraph(0)->m_Glyphs[0].Get();
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_EQ(empty->Height(), 0);
    EXPECT_EQ(Write(broken, 3, 0).find("\\pict"), std::string::npos);
}

// The metafile: header words, the DIB with its colour table, odd sizes padded.
TEST(PictureCacheTest, RtfMetafileOfBothRowOrders) {
    testsupport::TempDrive drive;
    struct Case {
        i32 m_Width, m_Height;
    } cases[] = {{5, 3}, {4, 2}, {3, -3}, {8, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_Width) + "x" + std::to_string(c.m_Height));
        const std::string path = MakeBmp(drive, "m" + std::to_string(c.m_Width) + std::to_string(c.m_Height) + ".bmp",
                                         c.m_Width, c.m_Height);
        QVCPictureRef picture = FindPicture(path.c_str());
        QVCCharString out;
        WritePictureRtf(picture, out, nullptr);
        const std::string rtf = out.Text();
        ASSERT_EQ(rtf.rfind("{\\pict\\wmetafile8\\picw", 0), 0u) << rtf;
        const std::size_t blank = rtf.find(' ');
        ASSERT_NE(blank, std::string::npos);
        // The hex digits lie between the first blank and the closing brace. A metafile word is
        // four digits, low byte first, and the offsets below count in such words.
        const std::string hex = rtf.substr(blank + 1, rtf.size() - blank - 2);
        EXPECT_EQ(rtf.back(), '}');
        const i32 rows = c.m_Height < 0 ? -c.m_Height : c.m_Height;
        // Rows are padded to 4 bytes: at width 5, (40 + 31) / 32 * 4 = 8 bytes, times 3 rows = 24.
        // With 1024 bytes of colour table and the 40-byte header that is 1088 bytes, or 544 words.
        const u32 image = ((c.m_Width * 8 + 31) / 32) * 4 * rows;
        const u32 size = image + 256 * 4 + 40;
        const u32 words = (size + (size & 1)) / 2;
        // 9 header words, five small records (5+5+5+5+4 words), the picture record, the end record.
        EXPECT_EQ(hex.size(), (9 + 24 + (words + 14) + 3) * 4u);
        EXPECT_EQ(hex.substr(0, 12), "010009000003");
        char fileWords[16];
        // The file size in words: 9 + 24 + 14 + 3 = 50 around the DIB. For 5x3 that is 544 + 50 =
        // 594, or 0x0252, written as 5202.
        std::snprintf(fileWords, sizeof fileWords, "%02x%02x", (words + 50) & 0xFF, ((words + 50) >> 8) & 0xFF);
        EXPECT_EQ(hex.substr(12, 4), fileWords);
        EXPECT_EQ(hex.substr(hex.size() - 12), "030000000000");
        // The picture record's DIB header has a positive height.
        const std::size_t record = (9 + 24) * 4;
        // The first 8 digits are the record's 32-bit size; the function number after them is
        // 0x0F43, the StretchDIBits record. Its size, function and parameters take 14 words, and
        // the DIB follows them.
        EXPECT_EQ(hex.substr(record + 8, 4), "430f");
        const std::size_t dib = record + 14 * 4;
        EXPECT_EQ(hex.substr(dib, 8), "28000000");
        char height[16];
        std::snprintf(height, sizeof height, "%02x000000", rows);
        // The height is 8 bytes into the DIB header, hence 16 digits. The row counts here fit into
        // its lowest byte.
        EXPECT_EQ(hex.substr(dib + 16, 8), height);
        // Destination height negative for top-down bitmaps (whatever order the file had).
        const std::string destHeight = hex.substr(record + 12 + 4 * 7, 4);
        // The seven words skipped above are the raster operation (2), the colour usage (1) and the
        // source rectangle (4). A negative height is stored as a 16-bit two's complement: -3 is
        // 0xFFFD, written as fdff.
        const u16 signedRows = picture.Get()->m_Bitmap.m_TopDown ? static_cast<u16>(-rows) : static_cast<u16>(rows);
        char expected[8];
        std::snprintf(expected, sizeof expected, "%02x%02x", signedRows & 0xFF, signedRows >> 8);
        EXPECT_EQ(destHeight, expected);
    }
}

} // namespace

#include "platform/clipboard/clipboard.h"

namespace {

std::string ClipboardText(u32 format) {
    plat::MemoryHandle block = plat::GetClipboardData(format);
    if (block == nullptr) return "<none>";
    const char* bytes = static_cast<const char*>(plat::GlobalLock(block));
    std::string text = bytes ? bytes : "";
    plat::GlobalUnlock(block);
    return text;
}

TEST(TextClipboardTest, FormsInOrderAndTheDesktopGetsPlainText) {
    static std::string s_Desktop;
    // The static keeps its value between runs in one process, so it is cleared before the sink is
    // set.
    s_Desktop.clear();
    plat::SetDesktopClipboardSink([](const std::string& utf8) { s_Desktop = utf8; });
    QVCText text("one \\[b\\]two\nthree", QVCText::kMarkup, 400, 400, 1, 16);
    ASSERT_EQ(text.CopyToClipboard(nullptr, nullptr, 1, 1, 1), 1);
    const u32 rtf = plat::RegisterClipboardFormat("Rich Text Format");
    const u32 markup = plat::RegisterClipboardFormat("QV Text Markup");
    ASSERT_TRUE(plat::OpenClipboard(plat::kNoWindow));
    // Formats are listed in the order they were put there, and a program that pastes usually takes
    // the first one it knows. RTF therefore has to come before plain text.
    EXPECT_EQ(plat::EnumClipboardFormats(0), rtf);
    EXPECT_EQ(plat::EnumClipboardFormats(rtf), plat::CF_TEXT);
    EXPECT_EQ(plat::EnumClipboardFormats(plat::CF_TEXT), markup);
    EXPECT_EQ(plat::EnumClipboardFormats(markup), 0u);
    EXPECT_EQ(ClipboardText(plat::CF_TEXT), "one two\r\nthree");
    EXPECT_EQ(ClipboardText(rtf).rfind("{\\rtf1", 0), 0u);
    QVCText back(ClipboardText(markup).c_str(), QVCText::kMarkup, 400, 400, 1, 16);
    ExpectSameLayout(text, back);
    plat::CloseClipboard();
    EXPECT_EQ(s_Desktop, "one two\r\nthree");

    // A range, plain only.
    QVCTextPos from{0, 4}, to{1, 2};
    ASSERT_EQ(text.CopyToClipboard(&from, &to, 1, 0, 0), 1);
    ASSERT_TRUE(plat::OpenClipboard(plat::kNoWindow));
    EXPECT_EQ(plat::CountClipboardFormats(), 1u);
    EXPECT_EQ(ClipboardText(plat::CF_TEXT), "two\r\nth");
    plat::CloseClipboard();

    // Nothing asked: emptied all the same.
    EXPECT_EQ(text.CopyToClipboard(nullptr, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(plat::CountClipboardFormats(), 0u);

    // Held by another opening: refused.
    ASSERT_TRUE(plat::OpenClipboard(plat::kNoWindow));
    // The copy returns 0 because the clipboard is already open here; it has to be closed again
    // before other code can use it.
    EXPECT_EQ(text.CopyToClipboard(nullptr, nullptr, 1, 0, 0), 0);
    plat::CloseClipboard();
    plat::SetDesktopClipboardSink(nullptr);
}

} // namespace
