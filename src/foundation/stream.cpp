/*
 * Decodes big-endian records from a memory block or through a 64 KB window on a file, and encodes
 * them into a growing buffer. The typed readers pull bytes through ReadByte or Read, which call
 * Refill when the window is used up. For a file, the window's start plus the position in it, less
 * the base offset, is the position callers see, so these fields must change together. The
 * class-header switch and the report path are globals shared by all streams.
 */
#include "foundation/stream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/developer.h"
#include "foundation/report_hook.h"
#include "platform/kernel/last_error.h"

namespace {

constexpr u32 kFileBufferSize = 64 * 1024;

u16 g_ClassHeaders = 0;

// Allocated on first use and never deleted, so it stays usable while other statics are destroyed.
QVCString& ClassHeaderReportPath() {
    static QVCString* path = new QVCString;
    return *path;
}

// Reads up to N bytes most significant first into the low N bytes of bits; bytes after the first one that
// cannot be read keep their old value.
template <int N>
void ReadBigEndian(QVCStream& s, u64& bits) {
    for (int i = N - 1; i >= 0; --i) {
        u8 b;
        if (!s.ReadByte(b)) return;
        // Clears one byte of the old value and puts the new one there. With N = 2 and bits 0xAABB,
        // the bytes 12 34 give 0x1234; if the data ends after 12, the result is 0x12BB.
        bits = (bits & ~(u64{0xFF} << (8 * i))) | (u64{b} << (8 * i));
    }
}

} // namespace

// A null block counts as empty whatever size is passed, so reads from it come up short instead of
// touching the pointer.
QVCStream::QVCStream(const void* data, u32 size)
    : m_Buffer(static_cast<const u8*>(data)), m_Length(data ? size : 0), m_Memory(true) {}

QVCStream::QVCStream(u32 baseOffset, const char* path) : m_BufferStart(baseOffset), m_BaseOffset(baseOffset) {
    if (path == nullptr) return;
    m_File = plat::CreateFile(path, plat::GENERIC_READ, plat::FILE_SHARE_READ, plat::OPEN_EXISTING,
                              plat::FILE_FLAG_SEQUENTIAL_SCAN);
    if (m_File == nullptr) return;
    m_FileBuffer = static_cast<u8*>(std::malloc(kFileBufferSize));
    // Without a buffer the file is closed again, so that IsOpen answers false and Refill is never
    // left with a file but nowhere to read.
    if (m_FileBuffer == nullptr) {
        plat::CloseHandle(m_File);
        m_File = nullptr;
        return;
    }
    m_Buffer = m_FileBuffer;
}

QVCStream::~QVCStream() {
    if (m_File != nullptr) plat::CloseHandle(m_File);
    std::free(m_FileBuffer);
}

void QVCStream::Seek(u32 position) {
    // A seek starts a fresh read: what an earlier record met does not stay with the stream.
    m_ShortRead = false;
    // A position beyond the block is accepted; the reads that follow come up short.
    if (m_Memory) {
        m_Pos = position;
        return;
    }
    const u64 target = u64{m_BaseOffset} + position;
    m_MetEnd = false;
    // A target inside the window, or just at its end, only moves the position. With the base at
    // 100 and a window of 500 bytes from 1000, position 1200 is file offset 1300, so m_Pos becomes
    // 300.
    if (target >= m_BufferStart && target <= m_BufferStart + m_Length) {
        m_Pos = target - m_BufferStart;
        return;
    }
    // Elsewhere the window is emptied at the target; the file itself is not touched until the next
    // read calls Refill.
    m_BufferStart = target;
    m_Length = m_Pos = 0;
}

u32 QVCStream::Tell() const {
    if (m_Memory) return static_cast<u32>(m_Pos);
    return static_cast<u32>(m_BufferStart + m_Pos - m_BaseOffset);
}

int QVCStream::AtEnd() const {
    if (m_Memory) return m_Pos >= m_Length;
    return m_MetEnd;
}

u32 QVCStream::GetSize() const {
    if (m_Memory) return static_cast<u32>(m_Length);
    if (m_File == nullptr) return 0;
    u32 high = 0;
    const u32 low = plat::GetFileSize(m_File, &high);
    const u64 whole = (u64{high} << 32) | low;
    if (whole < m_BaseOffset) return 0;
    // A file too long for 32 bits answers the largest u32 instead of wrapping to a small size.
    return whole - m_BaseOffset > UINT32_MAX ? UINT32_MAX : static_cast<u32>(whole - m_BaseOffset);
}

// Replaces the window with the bytes that follow m_Pos. Callers must have used up the window
// first, since whatever is in it is overwritten.
bool QVCStream::Refill() {
    if (m_Memory || m_File == nullptr) return false;
    const u64 next = m_BufferStart + m_Pos;
    i32 high = static_cast<i32>(next >> 32);
    // INVALID_SET_FILE_POINTER can also be the low half of a real offset, so the last error
    // decides whether the move failed.
    const bool placed = plat::SetFilePointer(m_File, static_cast<i32>(next), &high, plat::FILE_BEGIN) !=
                            plat::INVALID_SET_FILE_POINTER ||
                        plat::GetLastError() == plat::kErrorSuccess;
    u32 got = 0;
    // A failed move or read is treated like the end of the file: nothing is got, and m_MetEnd is
    // set below.
    if (!placed || !plat::ReadFile(m_File, m_FileBuffer, kFileBufferSize, &got)) got = 0;
    m_BufferStart = next;
    m_Pos = 0;
    m_Length = got;
    if (m_Length == 0) m_MetEnd = true;
    return m_Length > 0;
}

bool QVCStream::ReadByteSlow(u8& out) {
    if (!Refill()) {
        m_ShortRead = true;
        return false;
    }
    out = m_Buffer[m_Pos++];
    return true;
}

// One call may span several windows: with 100 bytes left and n = 300, it copies 100, refills, then
// copies 200. The short-read flag is set only when a refill yields nothing.
u32 QVCStream::Read(void* dst, u32 n) {
    u8* out = static_cast<u8*>(dst);
    u32 done = 0;
    while (done < n) {
        if (m_Pos >= m_Length && !Refill()) {
            m_ShortRead = true;
            break;
        }
        const u64 chunk = std::min<u64>(m_Length - m_Pos, n - done);
        std::memcpy(out + done, m_Buffer + m_Pos, chunk);
        m_Pos += chunk;
        done += static_cast<u32>(chunk);
    }
    return done;
}

QVCStream& ReadU8(QVCStream& s, u8& v) {
    s.ReadByte(v);
    return s;
}

QVCStream& ReadU16BE(QVCStream& s, u16& v) {
    u64 bits = v;
    // The old value goes in first, so that bytes the stream cannot supply keep it.
    ReadBigEndian<2>(s, bits);
    v = static_cast<u16>(bits);
    return s;
}

QVCStream& ReadI16(QVCStream& s, i32& v) {
    u64 bits = 0;
    ReadBigEndian<2>(s, bits);
    // Narrowing to 16 bits before widening carries the sign: the bytes FF FE give -2, not 65534.
    v = static_cast<i16>(static_cast<u16>(bits));
    return s;
}

QVCStream& ReadI16(QVCStream& s, i16& v) {
    i32 wide;
    ReadI16(s, wide);
    v = static_cast<i16>(wide);
    return s;
}

QVCStream& ReadU32BE(QVCStream& s, u32& v) {
    u64 bits = v;
    ReadBigEndian<4>(s, bits);
    v = static_cast<u32>(bits);
    return s;
}

QVCStream& ReadU32BE(QVCStream& s, i32& v) {
    u32 bits = static_cast<u32>(v);
    ReadU32BE(s, bits);
    v = static_cast<i32>(bits);
    return s;
}

QVCStream& ReadF64BE(QVCStream& s, f64& v) {
    u64 bits;
    // The bit pattern is moved with memcpy, not converted, so the eight stored bytes become the
    // double as they are.
    std::memcpy(&bits, &v, sizeof bits);
    ReadBigEndian<8>(s, bits);
    std::memcpy(&v, &bits, sizeof bits);
    return s;
}

QVCStream& ReadString(QVCStream& s, QVCString& v) {
    i32 length = 0;
    ReadI16(s, length);
    if (length <= 0) {
        v = "";
        return s;
    }
    char small[256];
    char* text = small;
    // A length of 255 still fits the local array with its terminator; 256 needs the heap.
    if (length >= static_cast<i32>(sizeof small)) {
        text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (text == nullptr) {
            // Step over the bytes so that the next field is read from its place (a length cut by the end
            // has nothing to step over, and its short read stays).
            if (!s.HadShortRead()) s.Seek(s.Tell() + static_cast<u32>(length));
            v = "";
            return s;
        }
    }
    const u32 got = s.Read(text, static_cast<u32>(length));
    // Ends the text at what was really read, so a string cut short by the end of the data keeps
    // its first part. The array has room for this byte even when all the bytes arrived.
    text[got] = 0;
    v = text;
    if (text != small) std::free(text);
    return s;
}

QVCStream& ReadPoint(QVCStream& s, QVCPoint& v) {
    ReadU32BE(s, v.x);
    return ReadU32BE(s, v.y);
}

QVCStream& ReadRect(QVCStream& s, QVCRect& v) {
    ReadU32BE(s, v.left);
    ReadU32BE(s, v.top);
    ReadU32BE(s, v.right);
    return ReadU32BE(s, v.bottom);
}

QVCStream& ReadClampedRect(QVCStream& s, QVCRect& v) {
    ReadRect(s, v);
    v = ClampEdges(v);
    return s;
}

QVCStream& ReadColour(QVCStream& s, QVCColour& v) {
    s.ReadByte(v.red);
    s.ReadByte(v.green);
    s.ReadByte(v.blue);
    return s;
}

void EnableClassHeaders() { g_ClassHeaders = 1; }
void DisableClassHeaders() { g_ClassHeaders = 0; }
u16 ClassHeadersEnabled() { return g_ClassHeaders; }

// For example, "AB" gives 65 + 66 = 131, while a byte of 0xE9 counts as -23. A null name sums to
// 0.
i32 ClassHeaderOf(const char* className) {
    i32 sum = 0;
    for (const char* p = className ? className : ""; *p; ++p) sum += static_cast<signed char>(*p);
    return sum;
}

void SetClassHeaderReportPath(const QVCString& dataFilePath) { ClassHeaderReportPath() = dataFilePath.GetBuffer(); }

void ReportDamagedRecord() {
    RaiseReport(2502, 0x170, "Core\\General\\Stream", __LINE__, {ClassHeaderReportPath()});
}

// While headers are on, the two bytes are consumed even on a mismatch, so the caller continues
// after them. Developer mode reports both sums; otherwise the general damaged-record message is
// raised.
i32 CheckClassHeader(QVCStream& s, const char* className) {
    if (!g_ClassHeaders) return 0;
    i32 header = 0;
    ReadI16(s, header);
    const i32 sum = ClassHeaderOf(className);
    if (header == sum) return header;
    const QVCString& path = ClassHeaderReportPath();
    if (IsDeveloperMode()) {
        char computed[16], read[16];
        std::snprintf(computed, sizeof computed, "%d", sum);
        std::snprintf(read, sizeof read, "%d", header);
        RaiseReport(2501, 0x170, "Core\\General\\Stream", __LINE__,
                    {path, QVCString(computed), QVCString(read)});
    } else {
        ReportDamagedRecord();
    }
    return 0;
}

QVCOutputStream::~QVCOutputStream() { std::free(m_Data); }

// Growing may move the block, so a pointer from GetData does not outlive the next Write.
bool QVCOutputStream::Write(const void* data, u32 n) {
    if (n == 0) return true;
    const u64 needed = u64{m_Size} + n;
    if (needed > UINT32_MAX) return false;
    if (needed > m_Capacity) {
        // Capacity doubles from 256, so a first write of 300 bytes allocates 512.
        u64 capacity = m_Capacity ? m_Capacity : 256;
        while (capacity < needed) capacity *= 2;
        if (capacity > UINT32_MAX) capacity = needed;
        // The result is checked before m_Data is replaced, because a failed realloc leaves the old
        // block valid and still owned here.
        auto* block = static_cast<u8*>(std::realloc(m_Data, capacity));
        if (block == nullptr) return false;
        m_Data = block;
        m_Capacity = static_cast<u32>(capacity);
    }
    std::memcpy(m_Data + m_Size, data, n);
    m_Size += n;
    return true;
}

// Shifting out the high byte first fixes the order whatever the host's: 0x1234 is stored as 12 34.
void WriteU16BE(QVCOutputStream& s, u16 v) {
    const u8 bytes[2] = {static_cast<u8>(v >> 8), static_cast<u8>(v)};
    s.Write(bytes, 2);
}

void WriteU32BE(QVCOutputStream& s, u32 v) {
    const u8 bytes[4] = {static_cast<u8>(v >> 24), static_cast<u8>(v >> 16), static_cast<u8>(v >> 8),
                         static_cast<u8>(v)};
    s.Write(bytes, 4);
}

void WritePoint(QVCOutputStream& s, const QVCPoint& p) {
    WriteU32BE(s, static_cast<u32>(p.x));
    WriteU32BE(s, static_cast<u32>(p.y));
}
