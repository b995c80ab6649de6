/*
 * Searches the dynamic linker's list of loaded objects for a name that contains the given text.
 */
#include "loaded_libraries.h"

#include <cstring>
#include <link.h>

namespace testsupport {

bool IsLoaded(const char* name) {
    struct Search {
        const char* name;
        bool found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, s->name) != nullptr)
                s->found = true;
            // Zero tells dl_iterate_phdr to go on, so the walk covers the whole list even after a
            // match.
            return 0;
        },
        &search);
    return search.found;
}

} // namespace testsupport
