/*
 * Holds the program's instance handle, two lists of extra resource modules, the executable's
 * folder and the platform id. The lists are built together on first use and emptied by an exit
 * handler, which frees the modules still in them. The folder passes from GetModuleDirectory
 * through a cache to GetExeFolder, which trims it; pretending another folder clears the cache, so
 * callers see the change at their next call.
 */
#include "foundation/module.h"

#include <cstdlib>
#include <cstring>

#include "platform/files/files.h"

namespace {

plat::ModuleHandle g_Instance = nullptr;

void FreeExtraModules() {
    GetStreamResourceModules().FreeAll();
    GetStringResourceModules().FreeAll();
}

// The two lists, made together so that one exit handler frees both.
QVCResourceModuleList* ModuleLists() {
    static QVCResourceModuleList* lists = [] {
        auto* made = new QVCResourceModuleList[2];
        // Registered inside the initializer, so it happens once. The array itself is not deleted,
        // which keeps both lists usable while exit handlers run.
        std::atexit(FreeExtraModules);
        return made;
    }();
    return lists;
}

} // namespace

plat::ModuleHandle GetInstance() {
    if (g_Instance == nullptr) g_Instance = plat::GetModuleHandle();
    return g_Instance;
}

void SetInstance(plat::ModuleHandle instance) {
    if (instance != nullptr)
        g_Instance = instance;
    else
        GetInstance();
}

bool QVCResourceModuleList::Add(plat::ModuleHandle module) {
    return module && m_Modules.Add(module) >= 0;
}

bool QVCResourceModuleList::Remove(plat::ModuleHandle module) {
    for (u32 i = 0; i < m_Modules.GetCount(); ++i) {
        if (*m_Modules.GetAt(i) == module) {
            m_Modules.RemoveAt(i);
            return true;
        }
    }
    return false;
}

void QVCResourceModuleList::FreeAll() {
    for (u32 i = 0; i < m_Modules.GetCount(); ++i)
        plat::FreeModule(static_cast<plat::ModuleHandle>(*m_Modules.GetAt(i)));
    m_Modules.RemoveAll();
}

QVCResourceModuleList& GetStreamResourceModules() {
    return ModuleLists()[0];
}

QVCResourceModuleList& GetStringResourceModules() {
    return ModuleLists()[1];
}

namespace {
u32 g_PlatformId = 2;

QVCString& PretendedDirectory() {
    static QVCString* folder = new QVCString;
    return *folder;
}

bool g_HaveCachedDirectory = false;

QVCString& CachedDirectory() {
    static QVCString* folder = new QVCString;
    return *folder;
}
} // namespace

void SetModuleDirectory(const QVCString& folder) {
    PretendedDirectory() = folder;
    g_HaveCachedDirectory = false;
}

const QVCString& GetCachedModuleDirectory() {
    if (!g_HaveCachedDirectory) {
        CachedDirectory() = GetModuleDirectory();
        g_HaveCachedDirectory = true;
    }
    return CachedDirectory();
}

QVCString GetExeFolder() {
    const QVCString& folder = GetCachedModuleDirectory();
    const i32 length = folder.GetLength();
    return length > 0 && folder.GetBuffer()[length - 1] == '\\' ? folder.Left(length - 1) : folder;
}

QVCString GetModuleDirectory() {
    if (!PretendedDirectory().IsEmpty()) return PretendedDirectory();
    char path[plat::MAX_PATH];
    const u32 length = plat::GetModuleFileName(path, sizeof path);
    // A length that fills the buffer means the path was cut short, so no folder is taken from it.
    if (length == 0 || length >= sizeof path) return QVCString();
    char* slash = std::strrchr(path, '\\');
    if (slash == nullptr) return QVCString();
    // Ends the text just after the last backslash: C:\App\run.exe gives C:\App\.
    slash[1] = 0;
    return QVCString(path);
}

u32 GetPlatformId() { return g_PlatformId; }
bool IsWin32s() { return g_PlatformId == 0; }
void SetPlatformId(u32 id) { g_PlatformId = id; }
