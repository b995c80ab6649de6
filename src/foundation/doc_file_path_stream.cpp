#include "foundation/doc_file_path_stream.h"

#include <new>

QVCDocFilePathStream::~QVCDocFilePathStream() {
    Close(0);
}

u16 QVCDocFilePathStream::OpenPath(const QVCWideName&, u32, u32) {
    Close(0);
    return kStreamUnsupported;
}

u16 QVCDocFilePathStream::SetMode(u32) {
    return kStreamNotOpen;
}
u16 QVCDocFilePathStream::GetMode(u32*) {
    return kStreamNotOpen;
}
u16 QVCDocFilePathStream::GetWriteTime(plat::FileTime*) {
    return kStreamNotOpen;
}
u16 QVCDocFilePathStream::GetCreationTime(plat::FileTime*) {
    return kStreamNotOpen;
}
u16 QVCDocFilePathStream::GetAccessTime(plat::FileTime*) {
    return kStreamNotOpen;
}
QVCFileObjectState* QVCDocFilePathStream::CreateState() {
    return new (std::nothrow) QVCFileObjectState;
}

u16 QVCDocFilePathStream::Read(void*, u32, u32, u32* done) {
    if (done) *done = 0;
    return kStreamNotOpen;
}

u16 QVCDocFilePathStream::Write(const void*, u32, u32, u32* done) {
    if (done) *done = 0;
    return kStreamNotOpen;
}

u16 QVCDocFilePathStream::Seek(i32, u32, u32*) {
    return kStreamNotOpen;
}
u16 QVCDocFilePathStream::Flush() {
    return kStreamNotOpen;
}
u16 QVCDocFilePathStream::Tell(u32*) {
    return kStreamNotOpen;
}
u16 QVCDocFilePathStream::SetSize(u32) {
    return kStreamNotOpen;
}
u16 QVCDocFilePathStream::GetSize(u32*) {
    return kStreamNotOpen;
}
