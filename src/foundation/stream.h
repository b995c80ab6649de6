#pragma once

#include "foundation/colour.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/files/files.h"

// The persistence stream: reads big-endian records from a memory block or from a file. Numbers are
// assembled byte by byte; a read that meets the end leaves the bytes it did not get unchanged.
class QVCStream {
public:
    // A block of memory, read from position 0. The block is not copied.
    QVCStream(const void* data, u32 size);
    // A file (a Windows path) opened for reading; positions count from baseOffset.
    QVCStream(u32 baseOffset, const char* path);
    QVCStream(const QVCStream&) = delete;
    QVCStream& operator=(const QVCStream&) = delete;
    ~QVCStream();

    bool IsOpen() const { return m_Memory || m_File != nullptr; }
    // A file: positions count from baseOffset from now on (what is buffered stays).
    void Rebase(u32 baseOffset) {
        if (!m_Memory) m_BaseOffset = baseOffset;
    }
    // Also starts a fresh read: the short-read flag is cleared.
    void Seek(u32 position);
    u32 Tell() const;
    // Memory: the position has reached the size. File: a read has met the end of the file.
    int AtEnd() const;

    // Copies up to n bytes and answers how many it copied.
    u32 Read(void* dst, u32 n);

    // Bytes from the start (the base offset) to the end of the block or file.
    u32 GetSize() const;
    // Bytes from the position to the end (none past it): what a count read here can claim.
    u32 Remaining() const {
        const u32 size = GetSize(), at = Tell();
        return size > at ? size - at : 0;
    }
    // A read has asked for bytes beyond the end since the stream was made or last sought.
    bool HadShortRead() const { return m_ShortRead; }

    bool ReadByte(u8& out) {
        if (m_Pos < m_Length) {
            out = m_Buffer[m_Pos++];
            return true;
        }
        return ReadByteSlow(out);
    }

private:
    bool ReadByteSlow(u8& out);
    bool Refill();

    const u8* m_Buffer = nullptr; // memory: the block; file: the read buffer
    u64 m_Length = 0;             // bytes valid in m_Buffer
    u64 m_Pos = 0;                // read position in m_Buffer
    bool m_Memory = false;
    plat::FileHandle m_File = nullptr;
    u64 m_BufferStart = 0; // file offset of m_Buffer[0]
    u32 m_BaseOffset = 0;
    bool m_MetEnd = false;
    bool m_ShortRead = false;
    u8* m_FileBuffer = nullptr;
};

QVCStream& ReadU8(QVCStream& s, u8& v);
QVCStream& ReadU16BE(QVCStream& s, u16& v);
// Signed 16-bit, sign-extended; missing bytes read as 0.
QVCStream& ReadI16(QVCStream& s, i32& v);
QVCStream& ReadI16(QVCStream& s, i16& v);
QVCStream& ReadU32BE(QVCStream& s, u32& v);
QVCStream& ReadU32BE(QVCStream& s, i32& v);
QVCStream& ReadF64BE(QVCStream& s, f64& v);
// A signed 16-bit length, then the bytes; a NUL among them ends the text, a negative length reads nothing.
QVCStream& ReadString(QVCStream& s, QVCString& v);
QVCStream& ReadPoint(QVCStream& s, QVCPoint& v);
QVCStream& ReadRect(QVCStream& s, QVCRect& v);
// A rectangle with its edges held within kEdgeLimit.
QVCStream& ReadClampedRect(QVCStream& s, QVCRect& v);
QVCStream& ReadColour(QVCStream& s, QVCColour& v);

// Records carry a 16-bit class header only while class headers are switched on.
void EnableClassHeaders();
void DisableClassHeaders();
u16 ClassHeadersEnabled();

// The class header of a name: its bytes summed as signed chars.
i32 ClassHeaderOf(const char* className);

// Reads and checks a record's class header; answers it when it matches, else reports the mismatch and
// answers 0. Reads nothing and answers 0 while class headers are off.
i32 CheckClassHeader(QVCStream& s, const char* className);

// The title data file that class-header reports name.
void SetClassHeaderReportPath(const QVCString& dataFilePath);

// Reports that a record of that file cannot be read as it stands (message 2502).
void ReportDamagedRecord();

// An ordinary growable byte sink for the writers.
class QVCOutputStream {
public:
    QVCOutputStream() = default;
    QVCOutputStream(const QVCOutputStream&) = delete;
    QVCOutputStream& operator=(const QVCOutputStream&) = delete;
    ~QVCOutputStream();

    // False when the bytes cannot be stored; nothing is then written.
    bool Write(const void* data, u32 n);
    const u8* GetData() const { return m_Data; }
    u32 GetSize() const { return m_Size; }

private:
    u8* m_Data = nullptr;
    u32 m_Size = 0;
    u32 m_Capacity = 0;
};

void WriteU16BE(QVCOutputStream& s, u16 v);
void WriteU32BE(QVCOutputStream& s, u32 v);
void WritePoint(QVCOutputStream& s, const QVCPoint& p);
