#pragma once

// Video files read by the media control interface through the engine's streams: an I/O procedure
// installed for "AVI " and "MOV " opens "path+" (the path without its "+") with the stream factory, so a
// video may be a loose file, a member of a compound file or a resource of the program. Opens of one path
// share one stream; each open keeps its own position.

#include "foundation/types.h"
#include "media/media_source.h"
#include "platform/mmio/mmio.h"

#include <vector>

class QVCString;

// A byte source over one stream, counted by the opens that share it.
class QVCVideoMediaSource : public QVCMediaSource {
public:
    QVCVideoMediaSource();
    ~QVCVideoMediaSource() override;

    // The first open makes and opens the stream at 0; later ones only count.
    u16 Open(const char* path, u32 flags, u32 mode, u32 bufferSize) override;
    // The last close closes the stream.
    u16 Close(u16 flag) override;
    u16 ReadBlock(QVCStoreItem*& item, u32 flags) override;

    u16 ReadBytes(void* buffer, u32 count, u32* done);
    u16 WriteBytes(const void* buffer, u32 count, u32* done);
    u16 SeekBytes(i32 offset, u32 origin, u32* position);
    u16 GetSize(u32* size);

    void AddOpen() { ++m_OpenCount; }
    i32 GetOpenCount() const { return m_OpenCount; }

private:
    i32 m_OpenCount = 0;
};

// The open sources by path, ordered and found ignoring letter case.
class QVCNameTable {
public:
    struct Entry {
        char* m_Name;
        QVCVideoMediaSource* m_Source;
    };

    ~QVCNameTable();
    // The entry of the name (its source through source), or null.
    Entry* Find(const char* name, QVCVideoMediaSource** source);
    // 9072 for an empty name or no source; an existing name answers its entry and 0.
    u16 Insert(const char* name, QVCVideoMediaSource* source, Entry** entry);
    // Forgets the entry of the source (not the source); 9072 for no source, 0 when there is none.
    u16 Remove(QVCVideoMediaSource* source);
    i32 GetCount() const { return static_cast<i32>(m_Entries.size()); }

private:
    std::vector<Entry> m_Entries;
};

QVCNameTable& VideoNameTable();

// The I/O procedure; the source of an open lies in adwInfo[0], its position in lDiskOffset.
plat::LResult VideoIoProc(plat::MmioInfo* info, u32 message, plat::LParam lParam1, plat::LParam lParam2);

// Installs the procedure for "MOV " and "AVI " (start-up); removes each that is still ours (exit).
void InstallVideoIoProcs();
void RemoveVideoIoProcs();
// The tag "AVI", registered with a factory that installs the procedure for "AVI " once and makes no decoder.
const QVCMediaTag& GetAviTag();
void RegisterAviTag();
