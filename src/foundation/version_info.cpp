/*
 * Reads the module's version resource into one cached object and serves every getter from it. The
 * getters go through Loaded, which calls Read on first use; constructing a QVCVersionInfo calls
 * Read regardless and so refreshes the same object.
 */
#include "foundation/version_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/module.h"
#include "platform/version/version.h"

namespace {

struct VersionTexts {
    bool m_Loaded = false;
    QVCString m_ProductName;
    QVCString m_FileVersion;
    QVCString m_LegalCopyright;
    QVCString m_CompanyName;
    u16 m_Language = 0;
    u16 m_CodePage = 0;
    char m_Code[3] = {};
};

// The object is never deleted, so the getters still work while other static objects are being
// destroyed at exit.
VersionTexts& Texts() {
    static VersionTexts* texts = new VersionTexts;
    return *texts;
}

void Read(VersionTexts& t) {
    t = VersionTexts{};
    // Set before the early returns, so a module without a version resource is not searched again
    // on every getter call.
    t.m_Loaded = true;
    const plat::ModuleHandle module = GetInstance();
    const u32 size = plat::GetFileVersionInfoSize(module);
    if (size == 0) return;
    void* block = std::malloc(size);
    if (block == nullptr) return;
    if (plat::GetFileVersionInfo(module, size, block)) {
        const void* value = nullptr;
        u32 length = 0;
        // The translation is a pair of 16-bit values, language then code page, so fewer than 4
        // bytes cannot be used.
        const bool translated = plat::VerQueryValue(block, "\\VarFileInfo\\Translation", &value, &length) && length >= 4;
        if (translated) {
            u16 pair[2];
            std::memcpy(pair, value, sizeof pair);
            t.m_Language = pair[0];
            t.m_CodePage = pair[1];
        }
        struct {
            const char* name;
            QVCString* out;
        } const keys[] = {{"ProductName", &t.m_ProductName},
                          {"FileVersion", &t.m_FileVersion},
                          {"LegalCopyright", &t.m_LegalCopyright},
                          {"CompanyName", &t.m_CompanyName}};
        for (const auto& key : keys) {
            char path[96];
            bool found = false;
            if (translated) {
                // Language 1033 and code page 1252 give the block name 040904e4, both as four hex
                // digits.
                std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", t.m_Language, t.m_CodePage, key.name);
                found = plat::VerQueryValue(block, path, &value, &length);
            }
            // Falls back to the US English, code page 1252 block, per text: a translation that
            // lacks only CompanyName still supplies the other three.
            if (!found) {
                std::snprintf(path, sizeof path, "\\StringFileInfo\\040904e4\\%s", key.name);
                found = plat::VerQueryValue(block, path, &value, &length);
            }
            if (found) *key.out = static_cast<const char*>(value);
        }
    }
    std::free(block);
    const char* v = t.m_FileVersion.GetBuffer();
    int n = 0;
    // A FileVersion of one or two characters gives a one-character code, and an empty one gives
    // "". m_Code has room for two characters and the terminator.
    if (t.m_FileVersion.GetLength() > 0) t.m_Code[n++] = v[0];
    if (t.m_FileVersion.GetLength() > 2) t.m_Code[n++] = v[2];
    t.m_Code[n] = 0;
}

const VersionTexts& Loaded() {
    VersionTexts& t = Texts();
    if (!t.m_Loaded) Read(t);
    return t;
}

} // namespace

void LoadVersionInfo() { Loaded(); }
QVCString GetProductName() { return Loaded().m_ProductName; }
QVCString GetFileVersionText() { return Loaded().m_FileVersion; }
QVCString GetLegalCopyright() { return Loaded().m_LegalCopyright; }
QVCString GetCompanyName() { return Loaded().m_CompanyName; }
u16 GetVersionLanguage() { return Loaded().m_Language; }
// The pointer stays valid for the whole run, but making a QVCVersionInfo rewrites the characters
// behind it.
const char* GetVersionCode() { return Loaded().m_Code; }

QVCVersionInfo::QVCVersionInfo() { Read(Texts()); }
QVCVersionInfo::~QVCVersionInfo() = default;
