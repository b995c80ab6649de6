#pragma once

#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/files/files.h"

// Finds the files that a path with a wildcard pattern names, optionally in every subfolder too (those
// whose names start with "." excepted).
class QVCFileFinder {
public:
    QVCFileFinder(QVCString path, u16 recursive);
    QVCFileFinder(const QVCFileFinder&) = delete;
    QVCFileFinder& operator=(const QVCFileFinder&) = delete;
    virtual ~QVCFileFinder();

    bool FindFirst();
    bool FindNext();
    // The name, without its folder, of the current match.
    const char* GetName() const;
    u32 GetAttributes() const;

private:
    bool ReadEntry();

    QVCFileFinder* m_Child = nullptr;
    plat::FindHandle m_Find = nullptr;
    plat::FindData m_Entry{};
    QVCString m_Path;
    char m_Pattern[260] = {};
    u32 m_Attributes = 0;
    u16 m_First = 0;
    u16 m_Recursive = 0;
    QVCString m_Folder;
};

// Something exists at the path: a file or a folder, or at least one match of a wildcard.
bool FileExists(const char* path);

// Shell wildcards, letter case ignored: "*", "?", sets in brackets with ranges and "!" or "^" to negate,
// and "\" for a literal character. A malformed set never matches.
bool MatchesPattern(const char* name, const char* pattern);
