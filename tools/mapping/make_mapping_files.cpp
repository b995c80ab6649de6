// Builds the search's mapping files from a word list of stories:
//   make_mapping_files [--row-style <style>] <word list> <program folder>
// The word list has one story a line: first number TAB second number TAB heading TAB text, and in a list
// of the title's sections TAB the story's section (0-13), whose switches the title's search then applies.
// With a row style, the result rows' texts are set in that style's SGML tag (a style of the title's sheet of
// the results). The files and the mapping data record go into the program folder's "MAPBIN" folder.
#include "mapping_writer.h"
#include "title/search_settings.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    std::string rowStyle;
    int arg = 1;
    if (argc > 2 && std::string(argv[1]) == "--row-style") {
        rowStyle = argv[2];
        arg = 3;
    }
    if (argc - arg != 2 || rowStyle.find_first_of("<> \t\r\n") != std::string::npos) {
        std::fprintf(stderr, "usage: make_mapping_files [--row-style <style>] <word list> <program folder>\n");
        return 2;
    }
    std::ifstream in(argv[arg], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_mapping_files: cannot read %s\n", argv[arg]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const auto stories = testsupport::ParseWordList(text.str());
    const testsupport::SearchIndex index = testsupport::HasSections(stories)
                                               ? testsupport::BuildSectionedSearchIndex(stories, DatesControls::kSectionColumns,
                                                                                        testsupport::kCdromData, rowStyle)
                                               : testsupport::BuildSearchIndex(stories, testsupport::kCdromData, rowStyle);
    std::string error;
    if (!testsupport::WriteSearchIndex(index, std::string(argv[arg + 1]) + "/MAPBIN", &error)) {
        std::fprintf(stderr, "make_mapping_files: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu stories, %zu words\n", stories.size(), index.m_Words.size());
    return 0;
}
