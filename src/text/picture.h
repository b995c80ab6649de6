#pragma once

#include "foundation/string.h"
#include "graphics/dib_handle.h"

class QVCDeviceMetrics;
class QVCSlate;
struct QVCCharString;

// A picture named in a text, shared by every holder of its load name; its bitmap is loaded on first use.
struct QVCPicture {
    QVCString m_Name;
    QVCString m_LoadName;
    QVCDibHandle m_Bitmap;
    i32 m_Width = -1;
    i32 m_Height = -1;
    u32 m_Count = 1;
    QVCPicture* m_Prev = nullptr;
    QVCPicture* m_Next = nullptr;
};

// A counted reference to a cached picture.
class QVCPictureRef {
public:
    QVCPictureRef() = default;
    // Takes over a reference already counted.
    explicit QVCPictureRef(QVCPicture* picture) : m_Picture(picture) {}
    QVCPictureRef(const QVCPictureRef& o);
    QVCPictureRef& operator=(const QVCPictureRef& o);
    QVCPictureRef(QVCPictureRef&& o) noexcept : m_Picture(o.m_Picture) { o.m_Picture = nullptr; }
    QVCPictureRef& operator=(QVCPictureRef&& o) noexcept;
    ~QVCPictureRef() { Release(); }

    void Release();
    QVCPicture* Get() const { return m_Picture; }
    explicit operator bool() const { return m_Picture != nullptr; }

private:
    QVCPicture* m_Picture = nullptr;
};

// Rewrites a picture name into the name it is loaded by.
using QVCPictureNameHook = void (*)(QVCString& name);
// Answers the hook it replaces.
QVCPictureNameHook SetPictureNameHook(QVCPictureNameHook hook);

// The cached picture of a name (load names compare ignoring letter case); null when the hook leaves no name.
QVCPictureRef FindPicture(const char* name);
// The size in pixels without drawing the picture; 0 x 0 and 0 when it cannot be read.
u16 GetPictureSize(const QVCPictureRef& picture, i32* width, i32* height);
void LoadPictureBitmap(QVCPicture* picture);
// A width or height of 0 takes the picture's own.
void DrawPicture(const QVCPictureRef& picture, QVCSlate* slate, i32 x, i32 y, i32 width, i32 height);
// The picture as an RTF Windows metafile of the picture's size in device units; nothing without a bitmap.
void WritePictureRtf(const QVCPictureRef& picture, QVCCharString& out, QVCDeviceMetrics* device);
// Format 2 the name, format 3 the metafile.
void WritePicture(const QVCPictureRef& picture, QVCCharString& out, u32 format, QVCDeviceMetrics* device);
// How many pictures the cache holds.
u32 CachedPictureCount();
