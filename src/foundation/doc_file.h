#pragma once

#include "foundation/cached_file_stream.h"
#include "foundation/compound_file.h"
#include "foundation/sorted_table.h"
#include "foundation/string.h"

// The open objects of compound-file index files: each index file (the root), its storages and its member
// streams is open once and shared; every open child holds one open of its storage, so that a storage
// goes when its last child and its last user have gone.

class QVCStorage;
class QVCDocFile;

// What an open mode gives on an index file, which is read only: 0 for reading; 9454 for the modes that
// would write (2, 65535, 4096); 9072 for any other.
u16 ReadOnlyModeCode(u32 mode);

// A storage or member stream: one directory entry of an open index file. Opened only through its
// storage; reading is all it offers.
class QVCDocObject : public QVCFileObject {
public:
    // 9454: these objects open through their storage.
    u16 Open(const QVCWideName& path, u32 flags, u32 mode, u32 size) override;
    // 0 reads; 2, 65535 and 4096 would write (9454); others 9072.
    u16 SetMode(u32 mode) override;
    u16 GetMode(u32* mode) override;
    u16 GetWriteTime(plat::FileTime* time) override;
    u16 GetCreationTime(plat::FileTime* time) override;
    u16 GetAccessTime(plat::FileTime* time) override;
    QVCFileObjectState* CreateState() override;

    const QVCStorageEntry& Entry() const { return m_Entry; }
    u32 GetEntryIndex() const { return m_Index; }
    QVCStorage* GetParent() const;
    QVCDocFile* GetRoot() const { return m_Root; }
    i32 GetOpenCount() const { return m_State ? m_State->m_OpenCount : 0; }

    // Becomes the open of an entry (one open), named by path in its table.
    bool Begin(QVCStorage* parent, QVCDocFile* root, u32 index, const QVCStorageEntry& entry,
               const QVCWideName& path);
    // One more open of the shared object.
    void AddOpen() {
        if (m_State) ++m_State->m_OpenCount;
    }

protected:
    friend void ReleaseDocObject(QVCDocObject* object);

    QVCStorageEntry m_Entry;
    u32 m_Index = 0;
    QVCDocFile* m_Root = nullptr;
};

class QVCStorageTable : public QVCSortedTable {
public:
    QVCFileObject* CreateEntry() override;
};

class QVCStreamTable : public QVCSortedTable {
public:
    QVCFileObject* CreateEntry() override;
};

class QVCDocFileStream;
class QVCDocFileStorage;

class QVCStorage : public QVCDocObject {
public:
    // Opens a child storage or member stream by name (upper-cased), or shares the open one: 9202 when
    // no entry of that name and type is under this storage.
    u16 OpenStorage(const QVCWideName& name, QVCDocFileStorage** out);
    u16 OpenStream(const QVCWideName& name, QVCDocFileStream** out);
    // 1, 13 and 12 the values of the class id (the data window's start and length), 10 0, 11 the data
    // file's cache block; others as a file object.
    u64 GetInfo(u16 id, u64* out) override;

    u32 GetWindowStart() const { return m_Entry.m_ClassId[1]; }
    u32 GetWindowLength() const { return m_Entry.m_ClassId[2]; }
    u32 OpenChildren() const { return m_Storages.Count() + m_Streams.Count(); }

protected:
    friend void ReleaseDocObject(QVCDocObject* object);
    QVCStorageTable m_Storages;
    QVCStreamTable m_Streams;
};

class QVCDocFileStorage : public QVCStorage {
public:
    ~QVCDocFileStorage() override;
};

// The root: one open index file, with its reader and the data file its members point into.
class QVCDocFile : public QVCStorage {
public:
    ~QVCDocFile() override;

    // Opens the index file and reads its directory.
    u16 OpenIndex(const QVCWideName& path);
    QVCCompoundFile* Reader() const { return m_Reader; }
    // The data file, opened for reading on first use.
    u16 OpenDataFile();
    QVCCachedFileStream& DataFile() { return m_Data; }

private:
    QVCFileStream m_IndexFile;
    QVCCachedFileStream m_Data;
    QVCCompoundFile* m_Reader = nullptr;
};

// A member stream of a storage: its reads give the member's first bytes (its stub).
class QVCDocFileStream : public QVCDocObject {
public:
    ~QVCDocFileStream() override;
    // The first min(n, 512) bytes of the member.
    u16 Read(void* buffer, u32 n, u32* done);
};

// The global table of open index files (never destroyed).
class QVCStorageManager : public QVCSortedTable {
public:
    QVCFileObject* CreateEntry() override;
};
QVCStorageManager& StorageManager();

// The open index file of exactly that path (case counts), opened when it is not yet open.
u16 OpenDocFile(const QVCWideName& path, QVCDocFile** out);
// Drops one open; an object left without opens leaves its table and is deleted, and its storage loses
// the open it held, up the chain.
void ReleaseDocObject(QVCDocObject* object);

// Where the data file of the index files lies (the shell installs the "MungeFile" path); without a
// source, beside the index file with the extension ".MNG".
using QVCPathSource = QVCString (*)();
void SetMngFilePathSource(QVCPathSource source);
