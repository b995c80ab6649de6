#pragma once

#include "foundation/byte_stream.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/files/files.h"

#include <vector>

// The packed resource file: many small media files in one, found by name through a directory at the
// end of the file. All numbers are big-endian:
//   member data ...
//   at the directory offset: i16 N, then N times {string name, u32 reserved, u32 reserved, u32 size,
//   u32 offset}, in ascending order of the names (case-insensitive)
//   last 4 bytes: u32 directory offset

class QVCMungeFile;

struct QVCMungeEntry {
    QVCString m_Name;
    u32 m_Reserved1 = 0;
    u32 m_Reserved2 = 0;
    u32 m_Size = 0;
    u32 m_Offset = 0;
    u16 m_Valid = 1;
};

class QVCMungeDirectory {
public:
    QVCMungeDirectory() = default;
    QVCMungeDirectory(const QVCMungeDirectory&) = delete;
    QVCMungeDirectory& operator=(const QVCMungeDirectory&) = delete;
    ~QVCMungeDirectory();

    // Reads the directory of the file at path; a file that cannot be read leaves it empty. Answers the
    // path the file was found at (another when the data CD moved), else the path given.
    QVCString Load(const QVCString& path);
    // The entry of that name (case-insensitive), by halving: the entries must be in order.
    QVCMungeEntry* Find(const QVCString& name) const;

    u32 Count() const { return static_cast<u32>(m_Entries.size()); }
    const QVCMungeEntry* At(u32 index) const { return index < m_Entries.size() ? m_Entries[index] : nullptr; }
    u32 GetTotalSize() const { return m_TotalSize; }
    // The entries the lookup index has room for.
    u32 GetIndexRoom() const { return static_cast<u32>(m_Index.capacity()); }

private:
    void Clear();
    void ReadEntries(const QVCString& path, u32 size);

    std::vector<QVCMungeEntry*> m_Entries; // owned, in file order
    std::vector<QVCMungeEntry*> m_Index;   // made only for a directory of at least one entry
    u32 m_TotalSize = 0;
};

// What names a member.
class QVCMungeSource {
public:
    explicit QVCMungeSource(const QVCString& name) : m_Name(name) {}
    QVCMungeSource(const QVCMungeSource&) = delete;
    QVCMungeSource& operator=(const QVCMungeSource&) = delete;
    virtual ~QVCMungeSource() = default;

    virtual u32 Read(void* /*buffer*/, u32 /*count*/) { return 0; }
    virtual u32 Seek(i32 /*position*/, u32 /*origin*/) { return 0; }
    virtual u32 Write(const void* /*buffer*/, u32 /*count*/) { return 0; }
    virtual void Reserved() {}
    virtual u32 GetHandle() { return 0; }

    const QVCString& GetName() const { return m_Name; }

protected:
    QVCString m_Name;
};

// One member of a packed file, found by its path (made relative to the packed files' folder).
class QVCMungeResource : public QVCMungeSource {
public:
    QVCMungeResource(const QVCString& name, QVCMungeFile* file);
    ~QVCMungeResource() override;

    // The packed file's second handle (not kept by this system: 0).
    u32 GetHandle() override { return 0; }

    u32 GetSize() const { return m_Entry ? m_Entry->m_Size : 0; }
    u32 GetOffset() const { return m_Entry ? m_Entry->m_Offset : 0; }
    u16 IsOk() const { return m_Ok; }
    u32 GetSerial() const { return m_Serial; }
    const QVCMungeEntry* GetEntry() const { return m_Entry; }
    u32 GetPosition() const { return m_Position; }

protected:
    friend class QVCMungeFile;

    u16 m_Ok = 0;
    u32 m_Serial = 0;
    QVCMungeEntry* m_Entry = nullptr;
    u32 m_Position = 0;
    QVCMungeFile* m_File;
};

// A readable member: reads end at the member's end.
class QVCMungeStream : public QVCMungeResource {
public:
    QVCMungeStream(const QVCString& name, QVCMungeFile* file) : QVCMungeResource(name, file) {}
    ~QVCMungeStream() override = default;

    // Up to count bytes from the position; ok only when all of them came.
    u32 Read(void* buffer, u32 count) override;
    // To a position from the member's start (origin 0) within the member: the position, or -1.
    u32 Seek(i32 position, u32 origin) override;
};

class QVCMungeFile {
public:
    explicit QVCMungeFile(const QVCString& path);
    QVCMungeFile(const QVCMungeFile&) = delete;
    QVCMungeFile& operator=(const QVCMungeFile&) = delete;
    virtual ~QVCMungeFile();

    // Opens a member as a stream and answers its serial number; 0 when it is not in the file.
    virtual u32 CreateResource(const QVCString& name);
    // The bytes read from the open member of that serial (0 when none has it).
    virtual u32 ReadResource(u32 serial, void* buffer, u32 count);
    // The member's new position (-1 when none has that serial).
    virtual u32 SeekResource(u32 serial, i32 position, u32 origin);
    virtual QVCMungeResource* FindResource(u32 serial);
    // 1 when an open member had that serial and was taken off the list; a member that CreateResource
    // made goes with it.
    virtual u16 CloseResource(u32 serial);

    const QVCString& GetPath() const { return m_Path; }
    plat::FileHandle GetFileHandle() const { return m_File; }
    const QVCMungeDirectory& GetDirectory() const { return m_Directory; }
    u16 IsOpen() const { return m_OpenFlag; }
    u32 OpenResources() const { return static_cast<u32>(m_Resources.size()); }
    u32 GetLastError() const { return m_LastError; }

private:
    friend class QVCMungeResource;

    QVCString m_Path;
    plat::FileHandle m_File = nullptr;
    u32 m_LastError = 0;
    QVCMungeDirectory m_Directory;
    std::vector<QVCMungeResource*> m_Resources; // the open members, not owned
    std::vector<QVCMungeResource*> m_Members;   // every member that points at this file, open or closed
    std::vector<QVCMungeResource*> m_Created;   // those that CreateResource made, owned
    u16 m_OpenFlag = 0;
};

// A member of the packed file as a byte stream, which is how the bitmap loader reads it. Reading only.
class QVCMungeByteStream : public QVCByteStream {
public:
    // Null when the packed file does not hold the member.
    static QVCMungeByteStream* Create(const QVCString& name, QVCMungeFile* file);
    ~QVCMungeByteStream() override;

    // 9072: members open by name through their packed file.
    u16 OpenPath(const QVCWideName& path, u32 mode, u32 size) override;
    u16 SetMode(u32 mode) override;
    u16 GetMode(u32* mode) override;
    u16 GetWriteTime(plat::FileTime* time) override;
    u16 GetCreationTime(plat::FileTime* time) override;
    u16 GetAccessTime(plat::FileTime* time) override;
    QVCFileObjectState* CreateState() override;
    u16 Read(void* buffer, u32 size, u32 count, u32* done) override;
    u16 Write(const void* buffer, u32 size, u32 count, u32* done) override;
    u16 Seek(i32 offset, u32 origin, u32* position) override;
    u16 Flush() override;
    u16 Tell(u32* position) override;
    u16 SetSize(u32 size) override;
    u16 GetSize(u32* size) override;

private:
    QVCMungeByteStream(const QVCString& name, QVCMungeFile* file) : m_Member(name, file) {}
    QVCMungeStream m_Member;
};

// The member name of a path: the rest after the packed files' folder ("MungePath", else the Data path)
// and one backslash, when the path lies in it; otherwise the whole path.
QVCString& MakeMungeName(QVCString& out, const char* path);
