/*
 * Declares a stream that owns its bytes, so the caller's buffer may go once the stream is built.
 * Calls about modes, times, opening and flushing have no file behind them and simply return fixed
 * values, while the calls that move data work on the vector and the position.
 */
#pragma once

#include "foundation/byte_stream.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// A byte stream over bytes held in memory, for feeding readers without files. Reads stop at the end.
class MemoryStream : public QVCByteStream {
public:
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    MemoryStream(const std::uint8_t* data, std::size_t size) : m_Bytes(data, data + size) {}

    // The mode is not kept: GetMode reports 0 whatever was set here.
    u16 SetMode(u32) override { return 0; }
    u16 GetMode(u32* mode) override;
    u16 GetWriteTime(plat::FileTime*) override { return 0; }
    u16 GetCreationTime(plat::FileTime*) override { return 0; }
    u16 GetAccessTime(plat::FileTime*) override { return 0; }
    QVCFileObjectState* CreateState() override { return nullptr; }
    u16 IsReady() override { return 1; }
    u16 OpenPath(const QVCWideName&, u32, u32) override { return 0; }
    u16 Read(void* buffer, u32 size, u32 count, u32* done) override;
    u16 Write(const void* buffer, u32 size, u32 count, u32* done) override;
    u16 Seek(i32 offset, u32 origin, u32* position) override;
    u16 Flush() override { return 0; }
    u16 Tell(u32* position) override;
    u16 SetSize(u32 size) override;
    u16 GetSize(u32* size) override;

    // The number of Read calls so far, which lets a test see how often a reader goes to its
    // stream.
    std::size_t Reads() const { return m_Reads; }

private:
    std::vector<std::uint8_t> m_Bytes;
    u32 m_Position = 0;
    std::size_t m_Reads = 0;
};

} // namespace testsupport
