#pragma once

#include "foundation/byte_stream.h"

// A member of a compound file named by an exclamation-mark path ("C:\DATA\X.MNT!PICS!ONE.PNG"). The
// compound-file reader is not part of this program yet: opening answers kStreamUnsupported, and every
// other operation kStreamNotOpen.
class QVCDocFilePathStream : public QVCByteStream {
public:
    QVCDocFilePathStream() = default;
    ~QVCDocFilePathStream() override;

    u16 SetMode(u32 mode) override;
    u16 GetMode(u32* mode) override;
    u16 GetWriteTime(plat::FileTime* time) override;
    u16 GetCreationTime(plat::FileTime* time) override;
    u16 GetAccessTime(plat::FileTime* time) override;
    QVCFileObjectState* CreateState() override;
    u16 OpenPath(const QVCWideName& path, u32 mode, u32 size) override;
    u16 Read(void* buffer, u32 size, u32 count, u32* done) override;
    u16 Write(const void* buffer, u32 size, u32 count, u32* done) override;
    u16 Seek(i32 offset, u32 origin, u32* position) override;
    u16 Flush() override;
    u16 Tell(u32* position) override;
    u16 SetSize(u32 size) override;
    u16 GetSize(u32* size) override;
};
