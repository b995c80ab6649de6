#pragma once

#include "foundation/ptr_array.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/resources/resources.h"

// The program's instance, and the extra resource modules searched after it.

// The cached instance, fetched on first use.
plat::ModuleHandle GetInstance();
// Sets the cached instance; null keeps the cached one, or fetches it when there is none.
void SetInstance(plat::ModuleHandle instance);

// Extra resource modules in search order. A module added to a list belongs to it: every module still
// in a list is freed at exit.
class QVCResourceModuleList {
public:
    QVCResourceModuleList() = default;
    QVCResourceModuleList(const QVCResourceModuleList&) = delete;
    QVCResourceModuleList& operator=(const QVCResourceModuleList&) = delete;

    // Appends a module; false when it cannot be added.
    bool Add(plat::ModuleHandle module);
    // Takes a module out without freeing it; false when it is not in the list.
    bool Remove(plat::ModuleHandle module);
    i32 GetCount() const { return static_cast<i32>(m_Modules.GetCount()); }
    plat::ModuleHandle GetAt(i32 index) const {
        return static_cast<plat::ModuleHandle>(*m_Modules.GetAt(static_cast<u32>(index)));
    }
    // Frees every module and empties the list.
    void FreeAll();

private:
    QVCPtrArray m_Modules;
};

// Searched by the resource streams.
QVCResourceModuleList& GetStreamResourceModules();
// Searched by string loading.
QVCResourceModuleList& GetStringResourceModules();

// The executable's folder as a Windows path, with its final "\".
QVCString GetModuleDirectory();
// Pretends another executable folder (tests); an empty one gives the real folder again.
void SetModuleDirectory(const QVCString& folder);
// GetModuleDirectory's answer, computed once and kept (until another folder is pretended).
const QVCString& GetCachedModuleDirectory();
// The folder of the running executable without the final "\", to be joined to a name with PathSeparator.
QVCString GetExeFolder();

// The platform id: 2 (Windows NT) here; 0 would be Win32s, which keeps every setting in INI files.
u32 GetPlatformId();
bool IsWin32s();
// Pretends another platform (tests).
void SetPlatformId(u32 id);
