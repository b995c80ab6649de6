#pragma once

#include "foundation/byte_stream.h"
#include "foundation/file_stream.h"

class QVCDocFileStream;
class QVCStorage;

// A member of a compound-file index named by an exclamation-mark path ("C:\DATA\X.MNT!PICS!ONE.PNG").
// The member's 128-byte stub says where its bytes are: "LINK" in the data file (its first 112 bytes in
// the stub itself), "REF " in an outside file whose path the stub holds. Only reading is offered.
class QVCDocFilePathStream : public QVCByteStream {
public:
    static constexpr u32 kStubSize = 128;
    static constexpr u32 kHeadSize = 112;

    QVCDocFilePathStream() = default;
    ~QVCDocFilePathStream() override;

    u16 SetMode(u32 mode) override;
    u16 GetMode(u32* mode) override;
    u16 GetWriteTime(plat::FileTime* time) override;
    u16 GetCreationTime(plat::FileTime* time) override;
    u16 GetAccessTime(plat::FileTime* time) override;
    // 13 the member's data offset; 11 and 12 0 (an outside file answers them); others as a byte stream.
    u64 GetInfo(u16 id, u64* out) override;
    u16 CloseBacking(i32 openCount, u16 deleteFile) override;
    QVCFileObjectState* CreateState() override;
    // The path: the index file, its storages and the member, joined by '!' (empty parts skipped); read
    // mode only. 9072 for fewer than two parts or a path of 260 characters or more, 9202 for a member
    // or storage that is not there, 9074 for a stub of neither kind.
    u16 OpenPath(const QVCWideName& path, u32 mode, u32 size) override;
    u16 Read(void* buffer, u32 size, u32 count, u32* done) override;
    u16 Write(const void* buffer, u32 size, u32 count, u32* done) override;
    // origin 2 counts back from the member's end; the position may pass the end.
    u16 Seek(i32 offset, u32 origin, u32* position) override;
    u16 Flush() override;
    u16 Tell(u32* position) override;
    u16 SetSize(u32 size) override;
    u16 GetSize(u32* size) override;
    // A "LINK" member whose bytes lie inside its storage's data window, when that window fits the cache.
    u16 HasMemoryView() override;
    // The data file's cache block holding the storage's window, loaded when it does not hold the member.
    plat::MemoryHandle GetMemoryView(u32* offset) override;
    QVCFileObject* GetContainer() override;

    bool IsLink() const { return m_Member != nullptr && !m_Outside; }

private:
    QVCDocFileStream* m_Member = nullptr;
    bool m_Outside = false; // a "REF " member: every operation goes to m_File
    QVCFileStream m_File;
    u8 m_Stub[kStubSize] = {};
    u32 m_DataOffset = 0;
    u32 m_DataLength = 0;
    u32 m_Position = 0;
};
