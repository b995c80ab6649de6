#pragma once

// Where the sample title's records lie in its data file, as WriteSampleTitle wrote them.

#include "sample_title.h"
#include "title_file_writer.h"
#include "title_part_writer.h"

#include <cstddef>
#include <vector>

namespace sampletitle {

struct SampleTitleLayout {
    testsupport::TitleFileLayout m_File;
    std::size_t m_ProductRecord = 0; // the product record's size: the title's part follows it in its section
    testsupport::TitlePartLayout m_Part;
    std::vector<testsupport::PageRecordLayout> m_Pages; // one a stored object, in the index's order
};

} // namespace sampletitle
