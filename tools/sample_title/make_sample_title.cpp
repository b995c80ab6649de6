// Writes the sample title: make_sample_title <program folder> <CD folder> [<drive table>]
#include "sample_title.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_sample_title <program folder> <CD folder> [<drive table>]\n");
        return 2;
    }
    std::string error;
    // The drive table comes second and only when asked for: the || stops at the first failure, so
    // the shared error string holds the reason of the step that failed.
    if (!sampletitle::WriteSampleTitle(argv[1], argv[2], &error) ||
        (argc == 4 && !sampletitle::WriteDriveTable(argv[3], argv[2], &error))) {
        std::fprintf(stderr, "make_sample_title: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
