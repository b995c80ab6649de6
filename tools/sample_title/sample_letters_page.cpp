// The Letters page: a letter to the editor typed into a field, beside the readers' letters that scroll by a
// text scroll bar.

#include "component_writer.h"
#include "sample_gallery_page.h"
#include "sample_letters.h"
#include "sample_pages.h"

#include <algorithm>

namespace sampletitle {

namespace {

enum : std::uint16_t { kLettersClass = 30, kTextScrollBarClass = 31 };

testsupport::DisplayObjectRecord WithWindow(testsupport::DisplayObjectRecord o) {
    o.m_Window = o.m_Id;
    return o;
}

} // namespace

void AddLettersNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"letters", kLettersClass});
    title.m_NameTables[0].push_back({"textscrollbar", kTextScrollBarClass});
}

void AddLettersPage(PageBuild& page) {
    const bool headers = page.m_Headers;
    auto& objects = page.m_Content.m_Objects;
    testsupport::RecordWriter letters(headers);
    testsupport::WriteDisplayObject(letters, WithWindow(At(100, 0, 0, kLettersRight, kLettersBottom, 2)));
    letters.ClassHeader("SampleLetters");
    objects.emplace_back(kLettersClass, letters.Data());

    // A text scroll bar right of the letters, moving them with their own line and page commands; it wears
    // the gallery's pictures.
    testsupport::RecordWriter w(headers);
    testsupport::WriteDisplayObject(w, WithWindow(At(kLettersBarWindow, kLettersRight, kLettersTop,
                                                     kLettersRight + kGalleryBarWidth, kLettersBottom, 3)));
    testsupport::ScrollBarRecord bar;
    bar.linked = 1;
    bar.partner = 100;
    bar.page = 1;
    for (int i = 0; i < 12; ++i) bar.names[i] = StringIndex(page.m_Title, GalleryBarPicture(i));
    const std::vector<std::uint8_t> tail = testsupport::ScrollBarTail(bar, headers);
    w.Bytes(tail.data(), tail.size());
    objects.emplace_back(kTextScrollBarClass, w.Data());
}

bool WriteLettersFiles(const std::string&, std::string*) { return true; }

} // namespace sampletitle
