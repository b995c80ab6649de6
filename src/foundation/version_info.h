#pragma once

#include "foundation/string.h"
#include "foundation/types.h"

// The executable's version information, read at most once per run: four texts and the first translation.
// Without the version library or the resource every text is empty.
void LoadVersionInfo();
QVCString GetProductName();
QVCString GetFileVersionText();
QVCString GetLegalCopyright();
QVCString GetCompanyName();
// The language of the first translation; 0 when there is none.
u16 GetVersionLanguage();
// The first and third characters of FileVersion ("1.0..." gives "10"); characters FileVersion lacks are
// left out, so a missing version never matches a data version.
const char* GetVersionCode();

// Holds the version library while it lives; making one reads the information again.
class QVCVersionInfo {
public:
    QVCVersionInfo();
    ~QVCVersionInfo();
    QVCVersionInfo(const QVCVersionInfo&) = delete;
    QVCVersionInfo& operator=(const QVCVersionInfo&) = delete;
};
