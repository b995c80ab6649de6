// The science page's Print button and smoothed caption: the record the title file holds.

#include "sample_print.h"

#include "sample_pages.h"

namespace sampletitle {

namespace {

enum : std::uint16_t { kSamplePrintClass = 60 };

} // namespace

void AddSciencePrint(PageBuild& page) {
    page.m_Title.m_NameTables[0].push_back({"sampleprint", kSamplePrintClass});
    testsupport::RecordWriter w(page.m_Headers);
    const Area& a = kPrintObject;
    testsupport::WriteDisplayObject(w, At(60, a.m_Left, a.m_Top, a.m_Right, a.m_Bottom, 0));
    w.ClassHeader("SamplePrint");
    page.m_Content.m_Objects.emplace_back(kSamplePrintClass, w.Data());
}

} // namespace sampletitle
