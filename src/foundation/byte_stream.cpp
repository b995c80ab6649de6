/*
 * Holds the shared part of the stream classes: error mapping, the counted life of a stream's
 * state, and information queries built on the virtual operations. A state starts with no opens, is
 * counted up by an open, and is deleted when Close drops the last one. Operations leave their code
 * in that state, where IsReady and CloseForReopen look it up.
 */
#include "foundation/byte_stream.h"

#include "platform/kernel/last_error.h"

#include <new>

namespace {

struct ErrorMapping {
    u32 m_Error;
    u16 m_Code;
};

constexpr ErrorMapping kWin32Errors[] = {
    {2, 9032},   {3, 9020},    {15, 9020},  {20, 9020},   {144, 9020}, {267, 9020}, {4, 9063},   {18, 9063},
    {36, 9063},  {113, 9063},  {5, 9041},   {6, 9072},    {24, 9072},  {55, 9072},  {87, 9072},  {122, 9072},
    {132, 9072}, {161, 9072},  {183, 9072}, {186, 9072},  {254, 9072}, {8, 9060},   {12, 9023},  {82, 9023},
    {110, 9023}, {1005, 9023}, {14, 9061},  {39, 9061},   {112, 9061}, {19, 9022},  {33, 9022},  {108, 9022},
    {21, 9010},  {29, 9011},   {32, 9021},  {148, 9021},  {38, 9053},  {65, 9048},  {86, 9048},  {994, 9048},
    {80, 9031},  {111, 9071},  {123, 9081}, {131, 9054},  {146, 9024}, {147, 9024}, {167, 9079}, {173, 9079},
    {174, 9079}, {170, 9030},  {276, 9046}, {1001, 9062},
};

} // namespace

u16 MapWin32Error(u32 error) {
    for (const ErrorMapping& m : kWin32Errors)
        if (m.m_Error == error) return m.m_Code;
    // Any number outside the table lands here, 0 included, so map only after a call has failed.
    return 9012;
}

u16 MapLastWin32Error() {
    return MapWin32Error(plat::GetLastError());
}

bool ByteCount(const void* buffer, u32 size, u32 count, u32& n) {
    // The product is taken in 64 bits: 65536 x 65536 is refused instead of wrapping to 0. On
    // refusal n is left as it was.
    const u64 bytes = u64{size} * count;
    if (bytes > UINT32_MAX || (buffer == nullptr && bytes > 0)) return false;
    n = static_cast<u32>(bytes);
    return true;
}

QVCFileObject::~QVCFileObject() {
    // Virtual calls made here reach this class's own versions, so a derived class with something
    // to close in CloseBacking must call Close in its own destructor, as QVCCachedFileStream does.
    Close(0);
}

u16 QVCFileObject::Close(u16 deleteFile) {
    // A state that never got its open (the open failed) goes at once, whatever the flag says.
    if (m_State != nullptr && m_State->m_OpenCount <= 0) {
        ReleaseState();
        m_Closed = 1;
        return kStreamOk;
    }
    if (m_Closed) return kStreamOk;
    u16 code = kStreamOk;
    if (m_State == nullptr) {
        m_Closed = 1;
    } else {
        const i32 remaining = --m_State->m_OpenCount;
        // CloseBacking runs while m_State is still set, because overrides need it. Going from 2
        // opens to 1, the state lives on for the others and this object just lets go of it.
        code = CloseBacking(remaining, deleteFile);
        if (remaining == 0) {
            m_Closed = 1;
            ReleaseState();
        }
    }
    m_State = nullptr;
    return code;
}

u64 QVCFileObject::GetInfo(u16 id, u64* out) {
    u64 value = 0;
    if (id == 4) {
        u32 mode = 0;
        GetMode(&mode);
        value = mode;
    }
    if (out) *out = value;
    return value;
}

u16 QVCFileObject::IsReady() {
    // One failed operation makes the stream not ready until a later one stores 0.
    return m_State != nullptr && m_State->m_LastError == 0;
}

const QVCWideName* QVCFileObject::GetPath() {
    return m_State ? &m_State->m_Path : nullptr;
}

u16 QVCFileObject::CloseBacking(i32, u16) {
    return kStreamOk;
}

void QVCFileObject::ReleaseState() {
    delete m_State;
    m_State = nullptr;
}

u16 QVCFileObject::Result(u16 code) {
    if (m_State) m_State->m_LastError = code;
    return code;
}

bool QVCFileObject::CloseForReopen(u16& code) {
    // The count and the last error are read before Close, which clears m_State.
    const bool shared = m_State != nullptr && m_State->m_OpenCount > 1;
    code = shared ? m_State->m_LastError : kStreamOk;
    Close(0);
    return shared;
}

bool QVCFileObject::MakeState() {
    // The old pointer is overwritten, so the previous state must have been closed first. The new
    // one has an open count of 0, and Close deletes it directly if the open fails.
    m_State = CreateState();
    return m_State != nullptr;
}

u16 QVCByteStream::Open(const QVCWideName& path, u32, u32 mode, u32 size) {
    return OpenPath(path, mode, size);
}

u64 QVCByteStream::GetInfo(u16 id, u64* out) {
    u64 value = 0;
    switch (id) {
    case 1: {
        u32 position = 0;
        // Bytes that a short stream cannot supply stay 0. The bytes 01 02 03 04 give 0x04030201.
        u8 bytes[4] = {};
        u32 done = 0;
        Tell(&position);
        if (Seek(0, 0, nullptr) == kStreamOk) Read(bytes, 1, 4, &done);
        Seek(static_cast<i32>(position), 0, nullptr);
        value = bytes[0] | (u32{bytes[1]} << 8) | (u32{bytes[2]} << 16) | (u32{bytes[3]} << 24);
        break;
    }
    case 2: {
        u32 size = 0;
        GetSize(&size);
        value = size;
        break;
    }
    case 3: {
        u32 position = 0;
        Tell(&position);
        value = position;
        break;
    }
    case 5:
        break;
    case 6:
    case 7:
    case 8: {
        plat::FileTime t{0, 0};
        const u16 code = id == 6 ? GetCreationTime(&t) : id == 7 ? GetWriteTime(&t) : GetAccessTime(&t);
        if (code == kStreamOk) value = FileTimeValue(t);
        break;
    }
    default:
        return QVCFileObject::GetInfo(id, out);
    }
    if (out) *out = value;
    return value;
}

u16 ReadAt(QVCByteStream& stream, u32 position, void* buffer, u32 size, u32 count, u32* done) {
    // When the seek fails nothing is transferred and done is not written.
    if (const u16 code = stream.Seek(static_cast<i32>(position), 0, nullptr)) return code;
    return stream.Read(buffer, size, count, done);
}

u16 WriteAt(QVCByteStream& stream, u32 position, const void* buffer, u32 size, u32 count, u32* done) {
    if (const u16 code = stream.Seek(static_cast<i32>(position), 0, nullptr)) return code;
    return stream.Write(buffer, size, count, done);
}
