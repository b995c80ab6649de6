#pragma once

#include "foundation/byte_stream.h"
#include "platform/resources/resources.h"

class QVCResourceState : public QVCFileObjectState {
public:
    const char* m_ModeText = nullptr; // "rb" once the read mode is set
    plat::LoadedResource m_Loaded = nullptr;
    plat::ResourceHandle m_Found = nullptr;
    plat::ModuleHandle m_Module = nullptr;
    u32 m_Size = 0; // a bitmap's counts its file header
    u32 m_Position = 0;
    u32 m_TypeNumber = 0;
    const char* m_TypeName = nullptr; // null for a numbered type
};

// Reads a resource of the executable (or of an extra stream module) named by an at-sign path such as
// "@CLICK1.WAV": the name before the last '.', without its '@', and a type chosen by the extension.
// A bitmap reads as a bitmap file: a 14-byte file header made for it, then the resource.
class QVCResourceStream : public QVCByteStream {
public:
    QVCResourceStream() = default;
    ~QVCResourceStream() override;

    // Mode 0 is the only one: it sets "rb"; others are ignored.
    u16 SetMode(u32 mode) override;
    u16 GetMode(u32* mode) override;
    // Resources have no times: these answer the last code only.
    u16 GetWriteTime(plat::FileTime* time) override;
    u16 GetCreationTime(plat::FileTime* time) override;
    u16 GetAccessTime(plat::FileTime* time) override;
    u16 CloseBacking(i32 openCount, u16 deleteFile) override;
    QVCFileObjectState* CreateState() override;
    u16 OpenPath(const QVCWideName& path, u32 mode, u32 size) override;
    // Cut at the end of the resource.
    u16 Read(void* buffer, u32 size, u32 count, u32* done) override;
    // Does nothing.
    u16 Write(const void* buffer, u32 size, u32 count, u32* done) override;
    // Origin 0 from the start (an unsigned position), 1 from the position, 2 the end (the offset is
    // not added); a place beyond the end is refused.
    u16 Seek(i32 offset, u32 origin, u32* position) override;
    u16 Flush() override;
    u16 Tell(u32* position) override;
    // Refused: resources do not change.
    u16 SetSize(u32 size) override;
    u16 GetSize(u32* size) override;
    virtual u16 OpenResource(const char* name);

private:
    QVCResourceState* ResourceState() const { return static_cast<QVCResourceState*>(m_State); }
};
