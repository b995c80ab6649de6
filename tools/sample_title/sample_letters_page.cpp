// The Letters page: a letter to the editor typed into a field, beside a text that scrolls.

#include "sample_letters.h"
#include "sample_pages.h"

namespace sampletitle {

namespace {

enum : std::uint16_t { kLetterFieldClass = 30, kScrollTextClass = 31 };

// The heading over the two: what each of them is.
Picture LettersHeading() {
    Picture p(kLettersRight - kLetterLeft, 26, kPaper);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
    Letter(p, "Write to the Editor", "Times New Roman", 17, true, (kLetterRight - kLetterLeft) / 2, 19, kInk);
    Letter(p, "Readers' letters", "Times New Roman", 17, true,
           kLettersLeft - kLetterLeft + (kLettersRight - kLettersLeft) / 2, 19, kInk);
    return p;
}

std::vector<std::uint8_t> FieldRecord(std::int16_t id, int l, int t, int r, int b, const char* header, bool headers) {
    testsupport::RecordWriter w(headers);
    testsupport::WriteDisplayObject(w, At(id, l, t, r, b, 2));
    w.ClassHeader(header);
    return w.Data();
}

} // namespace

void AddLettersNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"sampleletter", kLetterFieldClass});
    title.m_NameTables[0].push_back({"samplescroll", kScrollTextClass});
}

void AddLettersPage(PageBuild& page) {
    page.m_Content.m_Objects.emplace_back(
        kBitmapClass, ObjectRecord(At(100, kLetterLeft, 12, kLettersRight, 38, 1), kBitmapClass, "LETHEAD", page.m_Headers));
    page.m_Content.m_Objects.emplace_back(
        kLetterFieldClass, FieldRecord(101, kLetterLeft, kLetterTop, kLetterRight, kLetterBottom, "SampleLetterField",
                                       page.m_Headers));
    page.m_Content.m_Objects.emplace_back(
        kScrollTextClass, FieldRecord(102, kLettersLeft, kLettersTop, kLettersRight, kLettersBottom, "SampleScrollText",
                                      page.m_Headers));
}

bool WriteLettersFiles(const std::string& cdFolder, std::string* error) {
    return WritePngFile(cdFolder + "/PICS/LETHEAD.PNG", LettersHeading(), error);
}

} // namespace sampletitle
