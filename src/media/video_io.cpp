/*
 * VideoIoProc answers multimedia I/O messages by passing them to the open, read, seek and close
 * functions, which work on the QVCVideoMediaSource kept in adwInfo[0]. An open looks the path up
 * in VideoNameTable and either counts one more user of the source found there or makes, opens and
 * inserts a new one. A read first moves the shared stream to the handle's own offset. The close
 * that brings the count to zero takes the source out of the table and deletes it.
 * InstallVideoIoProcs has to run before such messages arrive, and RemoveVideoIoProcs undoes it.
 */
#include "media/video_io.h"

#include "foundation/byte_stream.h"
#include "foundation/text.h"
#include "media/decoder.h"

#include <cstring>
#include <new>
#include <string>

namespace {

constexpr u16 kVideoNoStream = 9032;
constexpr u16 kNameRemoveFailed = 9101;
constexpr plat::FourCC kAviCode = plat::MakeFourCC('A', 'V', 'I', ' ');
constexpr plat::FourCC kMovCode = plat::MakeFourCC('M', 'O', 'V', ' ');

plat::MmioProc g_AviProc = nullptr;
plat::MmioProc g_MovProc = nullptr;
u16 g_AviInstalled = 0;

QVCVideoMediaSource* SourceOf(const plat::MmioInfo* info) {
    return reinterpret_cast<QVCVideoMediaSource*>(info->adwInfo[0]);
}

plat::LResult OpenProc(plat::MmioInfo* info, plat::LParam lParam1) {
    // A parse request concerns the name alone, so it is answered without opening or counting
    // anything.
    if (info->dwFlags & plat::MMIO_PARSE) return 0;
    // A handle that already carries a source only adds one open, which its own close takes off
    // again.
    if (QVCVideoMediaSource* source = SourceOf(info)) {
        source->AddOpen();
        return 0;
    }
    // The name is "path+": the path is taken without the "+", in a copy of our own.
    const char* name = reinterpret_cast<const char*>(lParam1);
    const std::size_t n = name == nullptr ? 0 : std::strlen(name);
    // "a+" is the shortest kind of name taken and opens "a"; a lone "+" or a name without the plus
    // is refused.
    if (n < 2 || name[n - 1] != '+') return plat::MMIOERR_CANNOTOPEN;
    const std::string path(name, n - 1);
    QVCVideoMediaSource* source = nullptr;
    QVCNameTable& table = VideoNameTable();
    if (table.Find(path.c_str(), &source) != nullptr && source != nullptr) {
        source->AddOpen();
    } else {
        source = new (std::nothrow) QVCVideoMediaSource;
        if (source == nullptr) return plat::MMIOERR_CANNOTOPEN;
        QVCNameTable::Entry* entry = nullptr;
        // Open sets the count to 1, which stands for this handle, so no AddOpen follows. If Insert
        // fails, the table holds no pointer to the new source and it can be deleted here.
        if (source->Open(path.c_str(), 0, 0, 4096) != 0 || table.Insert(path.c_str(), source, &entry) != 0) {
            delete source;
            return plat::MMIOERR_CANNOTOPEN;
        }
    }
    info->adwInfo[0] = reinterpret_cast<std::uintptr_t>(source);
    info->lDiskOffset = 0;
    return 0;
}

// Every handle keeps its own position in lDiskOffset; the shared stream is moved there before a read.
plat::LResult ReadProc(plat::MmioInfo* info, plat::LParam buffer, plat::LParam count) {
    QVCVideoMediaSource* source = SourceOf(info);
    // A null buffer is accepted only together with a count of 0.
    if (source == nullptr || count < 0 || (count > 0 && buffer == 0)) return -1;
    u32 at = 0, done = 0;
    if (source->SeekBytes(info->lDiskOffset, 0, &at) != 0 ||
        source->ReadBytes(reinterpret_cast<void*>(buffer), static_cast<u32>(count), &done) != 0)
        return -1;
    // Advances by the bytes really read: if 100 are asked for at offset 970 and 30 arrive, the
    // next read starts at 1000.
    info->lDiskOffset += static_cast<i32>(done);
    return static_cast<plat::LResult>(done);
}

// Moves only the handle's offset; the shared stream stays put until ReadProc needs it. The sum is
// made in 64 bits: with a size of 1000, origin 2 and offset -100 give 900, while -1001 gives -1
// and is refused with the old offset kept.
plat::LResult SeekProc(plat::MmioInfo* info, plat::LParam offset, plat::LParam origin) {
    QVCVideoMediaSource* source = SourceOf(info);
    u32 size = 0;
    if (source == nullptr || source->GetSize(&size) != 0) return -1;
    i64 to = 0;
    switch (origin) {
    case 0: to = offset; break;
    case 1: to = i64{info->lDiskOffset} + offset; break;
    case 2: to = i64{size} + offset; break;
    default: return -1;
    }
    if (to < 0 || to > INT32_MAX) return -1;
    info->lDiskOffset = static_cast<i32>(to);
    return static_cast<plat::LResult>(to);
}

plat::LResult CloseProc(plat::MmioInfo* info) {
    QVCVideoMediaSource* source = SourceOf(info);
    if (source == nullptr) return 0;
    // Cleared first, so a second close of the same handle finds no source and does not lower the
    // count twice.
    info->adwInfo[0] = 0;
    const u16 error = source->Close(0);
    if (source->GetOpenCount() == 0) {
        // The entry goes before the source, or a later open of the path would find a deleted
        // object.
        VideoNameTable().Remove(source);
        delete source;
    }
    return error != 0 ? -1 : 0;
}

QVCDecoder* InstallAviProc(QVCByteStream* /*stream*/) {
    if (!g_AviInstalled) {
        g_AviProc = plat::MmioInstallIOProc(kAviCode, VideoIoProc, plat::MMIO_INSTALLPROC);
        g_AviInstalled = 1;
    }
    return nullptr;
}

} // namespace

QVCVideoMediaSource::QVCVideoMediaSource() : QVCMediaSource(QVCMediaTag("MOV")) {}

QVCVideoMediaSource::~QVCVideoMediaSource() {
    // With the count at 0 the base Close is called directly, so the stream is closed however many
    // opens were still counted.
    m_OpenCount = 0;
    QVCMediaSource::Close(0);
}

u16 QVCVideoMediaSource::Open(const char* path, u32 /*flags*/, u32 mode, u32 bufferSize) {
    // While opens are counted the arguments are ignored, and the stream of the first open stays in
    // use.
    if (m_OpenCount > 0) {
        ++m_OpenCount;
        return 0;
    }
    if (m_Stream != nullptr) QVCMediaSource::Close(0);
    m_Error = 0;
    if (const u16 e = OpenStream(path, mode, bufferSize)) return e;
    m_OpenCount = 1;
    return 0;
}

u16 QVCVideoMediaSource::Close(u16 flag) {
    // With a count of 2, the first close leaves 1 and returns; the second reaches 0 and goes on to
    // the base. A close at 0 also reaches the base and never makes the count negative.
    if (m_OpenCount > 0 && --m_OpenCount > 0) return 0;
    return QVCMediaSource::Close(flag);
}

u16 QVCVideoMediaSource::ReadBlock(QVCStoreItem*& /*item*/, u32 /*flags*/) {
    return Fail(kMediaNoSuchBlock);
}

u16 QVCVideoMediaSource::ReadBytes(void* buffer, u32 count, u32* done) {
    *done = 0;
    if (m_Stream == nullptr) return Fail(kVideoNoStream);
    if (const u16 e = m_Stream->Read(buffer, 1, count, done)) return Fail(e);
    return 0;
}

u16 QVCVideoMediaSource::WriteBytes(const void* buffer, u32 count, u32* done) {
    *done = 0;
    if (m_Stream == nullptr) return Fail(kVideoNoStream);
    if (const u16 e = m_Stream->Write(buffer, 1, count, done)) return Fail(e);
    return 0;
}

u16 QVCVideoMediaSource::SeekBytes(i32 offset, u32 origin, u32* position) {
    if (m_Stream == nullptr) return Fail(kVideoNoStream);
    if (const u16 e = m_Stream->Seek(offset, origin, position)) return Fail(e);
    return 0;
}

u16 QVCVideoMediaSource::GetSize(u32* size) {
    *size = 0;
    if (m_Stream == nullptr) return Fail(kVideoNoStream);
    if (const u16 e = m_Stream->GetSize(size)) return Fail(e);
    return 0;
}

QVCNameTable::~QVCNameTable() {
    for (Entry& e : m_Entries)
        delete[] e.m_Name;
}

// Binary search, which relies on Insert keeping the entries in CompareText order. The returned
// pointer lies inside the vector, so it holds only until the next Insert or Remove.
QVCNameTable::Entry* QVCNameTable::Find(const char* name, QVCVideoMediaSource** source) {
    if (source != nullptr) *source = nullptr;
    if (name == nullptr) return nullptr;
    std::size_t lo = 0, hi = m_Entries.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const int c = CompareText(m_Entries[mid].m_Name, name);
        if (c == 0) {
            if (source != nullptr) *source = m_Entries[mid].m_Source;
            return &m_Entries[mid];
        }
        if (c < 0) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

u16 QVCNameTable::Insert(const char* name, QVCVideoMediaSource* source, Entry** entry) {
    if (entry != nullptr) *entry = nullptr;
    if (name == nullptr || *name == 0 || source == nullptr) return kStreamRefused;
    // An existing entry keeps its own source; the one passed in is not stored and stays with the
    // caller.
    if (Entry* found = Find(name, nullptr)) {
        if (entry != nullptr) *entry = found;
        return 0;
    }
    const std::size_t n = std::strlen(name);
    char* copy = new (std::nothrow) char[n + 1];
    if (copy == nullptr) return kStreamOutOfMemory;
    std::memcpy(copy, name, n + 1);
    std::size_t at = 0;
    // Finds the first entry not below the name: "b" goes to index 1 between "a" and "c".
    while (at < m_Entries.size() && CompareText(m_Entries[at].m_Name, name) < 0)
        ++at;
    m_Entries.insert(m_Entries.begin() + static_cast<std::ptrdiff_t>(at), Entry{copy, source});
    if (entry != nullptr) *entry = &m_Entries[at];
    return 0;
}

// Scans every entry in turn because the order is by name, not by source. Erasing invalidates the
// iterator, so the loop is left at once.
u16 QVCNameTable::Remove(QVCVideoMediaSource* source) {
    if (source == nullptr) return kStreamRefused;
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->m_Source != source) continue;
        delete[] it->m_Name;
        m_Entries.erase(it);
        return 0;
    }
    (void)kNameRemoveFailed;
    return 0;
}

QVCNameTable& VideoNameTable() {
    // Never deleted, so the table still exists for closes that come late in program exit.
    static QVCNameTable* table = new QVCNameTable;
    return *table;
}

plat::LResult VideoIoProc(plat::MmioInfo* info, u32 message, plat::LParam lParam1, plat::LParam lParam2) {
    if (info == nullptr) return -1;
    switch (message) {
    case plat::MMIOM_READ: return ReadProc(info, lParam1, lParam2);
    case plat::MMIOM_WRITE: return 0;
    case plat::MMIOM_SEEK: return SeekProc(info, lParam1, lParam2);
    case plat::MMIOM_OPEN: return OpenProc(info, lParam1);
    case plat::MMIOM_CLOSE: return CloseProc(info);
    default: return 0;
    }
}

void InstallVideoIoProcs() {
    g_AviInstalled = 0;
    g_MovProc = plat::MmioInstallIOProc(kMovCode, VideoIoProc, plat::MMIO_INSTALLPROC);
    g_AviProc = plat::MmioInstallIOProc(kAviCode, VideoIoProc, plat::MMIO_INSTALLPROC);
}

void RemoveVideoIoProcs() {
    const struct {
        plat::FourCC code;
        plat::MmioProc* proc;
    } procs[] = {{kMovCode, &g_MovProc}, {kAviCode, &g_AviProc}};
    for (const auto& p : procs) {
        // A second call finds null pointers and removes nothing.
        if (*p.proc != nullptr && plat::MmioInstallIOProc(p.code, nullptr, plat::MMIO_FINDPROC) == *p.proc)
            plat::MmioInstallIOProc(p.code, *p.proc, plat::MMIO_REMOVEPROC);
        *p.proc = nullptr;
    }
    g_AviInstalled = 0;
}

const QVCMediaTag& GetAviTag() {
    static const QVCMediaTag* tag = new QVCMediaTag("AVI");
    return *tag;
}

void RegisterAviTag() {
    // The static initialiser runs the lambda on the first call only, so the tag is registered
    // once.
    static const bool once = [] {
        new QVCDecoderRegistration(GetAviTag(), InstallAviProc);
        return true;
    }();
    (void)once;
}
