// The Letters page: a letter to the editor typed into a field, beside a text that scrolls.

#include "component_writer.h"
#include "sample_gallery_page.h"
#include "sample_letters.h"
#include "sample_pages.h"

#include <algorithm>

namespace sampletitle {

namespace {

enum : std::uint16_t { kLetterFieldClass = 30, kScrollTextClass = 31, kTextScrollBarClass = 32 };
// The window numbers by which the scroll bar and its text find each other.
enum : std::int16_t { kLettersWindow = 102, kBarWindow = 103 };
// The gallery's scroll-bar pictures, which the letters' bar wears too (in the bar's order).
const char* const kBarPictures[] = {"GALUP",   "GALDOWN", "GALTHUMB", "GALTRACK", "GALUPP",  "GALDOWNP",
                                    "GALTHUMD", "GALTRAKP", "GALTOP",  "GALBOT",  "GALTOPP", "GALBOTP"};

// The heading over the two: what each of them is.
Picture LettersHeading() {
    Picture p(kLettersRight - kLetterLeft, 26, kPaper);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
    Letter(p, "Write to the Editor", "Times New Roman", 17, true, (kLetterRight - kLetterLeft) / 2, 19, kInk);
    Letter(p, "Readers' letters", "Times New Roman", 17, true,
           kLettersLeft - kLetterLeft + (kLettersRight - kLettersLeft) / 2, 19, kInk);
    return p;
}

testsupport::RecordWriter FieldRecord(std::int16_t id, int l, int t, int r, int b, const char* header, bool headers) {
    testsupport::RecordWriter w(headers);
    testsupport::DisplayObjectRecord o = At(id, l, t, r, b, 2);
    o.m_Window = id;
    testsupport::WriteDisplayObject(w, o);
    w.ClassHeader(header);
    return w;
}

// A text scroll bar right of the letters, moving them with their own line and page commands.
std::vector<std::uint8_t> BarRecord(const testsupport::TitleFileDescription& title, bool headers) {
    testsupport::RecordWriter w(headers);
    testsupport::DisplayObjectRecord o = At(kBarWindow, kLettersRight, kLettersTop, kLettersRight + kGalleryBarWidth,
                                            kLettersBottom, 2);
    o.m_Window = kBarWindow;
    testsupport::WriteDisplayObject(w, o);
    testsupport::ScrollBarRecord bar;
    bar.linked = 1;
    bar.partner = kLettersWindow;
    bar.page = 1;
    for (int i = 0; i < 12; ++i) {
        const auto it = std::find(title.m_Strings.begin(), title.m_Strings.end(), kBarPictures[i]);
        bar.names[i] = it == title.m_Strings.end() ? 0 : static_cast<std::int16_t>(it - title.m_Strings.begin() + 1);
    }
    const std::vector<std::uint8_t> tail = testsupport::ScrollBarTail(bar, headers);
    w.Bytes(tail.data(), tail.size());
    return w.Data();
}

} // namespace

void AddLettersNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"sampleletter", kLetterFieldClass});
    title.m_NameTables[0].push_back({"samplescroll", kScrollTextClass});
    title.m_NameTables[0].push_back({"textscrollbar", kTextScrollBarClass});
}

void AddLettersPage(PageBuild& page) {
    page.m_Content.m_Objects.emplace_back(
        kBitmapClass, ObjectRecord(At(100, kLetterLeft, 12, kLettersRight, 38, 1), kBitmapClass, "LETHEAD", page.m_Headers));
    page.m_Content.m_Objects.emplace_back(
        kLetterFieldClass,
        FieldRecord(101, kLetterLeft, kLetterTop, kLetterRight, kLetterBottom, "SampleLetterField", page.m_Headers).Data());
    page.m_Content.m_Objects.emplace_back(
        kScrollTextClass, FieldRecord(kLettersWindow, kLettersLeft, kLettersTop, kLettersRight, kLettersBottom,
                                      "SampleScrollText", page.m_Headers)
                              .I16(kBarWindow)
                              .Data());
    page.m_Content.m_Objects.emplace_back(kTextScrollBarClass, BarRecord(page.m_Title, page.m_Headers));
}

bool WriteLettersFiles(const std::string& cdFolder, std::string* error) {
    return WritePngFile(cdFolder + "/PICS/LETHEAD.PNG", LettersHeading(), error);
}

} // namespace sampletitle
