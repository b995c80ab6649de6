#pragma once

// What the engine's objects ask of the drawing library and the picture decoders: slates, bitmaps and
// decoding. The drawing library's slates serve them unless other services are installed (tests install
// their own). The base class's defaults draw nothing and load no picture.

#include "foundation/colour.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/memory/global_memory.h"
#include "platform/window/types.h"

class QVCSlate;
class QVCDibHandle;

// The bytes before the entries of a palette-map block.
inline constexpr u32 kPaletteMapHeader = 40;

// The pixels of an 8-bit bitmap: rows padded to 32 bits, bottom-up when the height is positive.
struct QVCDibBits {
    const u8* m_Bits = nullptr;
    i32 m_Width = 0;
    i32 m_Height = 0;
};

class QVCDrawingServices {
public:
    virtual ~QVCDrawingServices() = default;

    // Bitmaps. A zero handle is one from which nothing was loaded. ClearDib lets the bitmap the holder owns
    // go and leaves the handle zero.
    virtual void ClearDib(QVCDibHandle* /*dib*/) {}
    virtual u16 IsDibLoaded(const QVCDibHandle* /*dib*/) { return 0; }
    virtual u16 GetDibBits(const QVCDibHandle* /*dib*/, QVCDibBits* /*out*/) { return 0; }
    // Opens the path as a media source and decodes its picture into a bitmap in the program palette; the
    // area, when given, is told to the decoder and its palette is current while decoding.
    virtual void DecodePicture(QVCDibHandle* out, const QVCString& /*path*/, QVCRect* /*area*/,
                               u32 /*flag*/) {
        ClearDib(out);
    }
    // Draws the bitmap's part from source into dest with the current palette.
    virtual i16 DrawBitmap(QVCSlate* /*slate*/, const QVCRect& /*dest*/, QVCPoint /*source*/,
                           const QVCDibHandle* /*dib*/, u16 /*transparent*/) {
        return 0;
    }

    // Slates. Positions are the slate's logical coordinates.
    // Shifts the logical coordinates: what was at logical p is at p + (dx, dy) afterwards.
    virtual void MoveOrigin(QVCSlate* /*slate*/, i32 /*dx*/, i32 /*dy*/) {}
    virtual void SetClipRect(QVCSlate* /*slate*/, const QVCRect& /*clip*/) {}
    // Keeps a slate's whole drawing state (clip included) until RestoreDrawState puts it back; the token is
    // given back exactly once (null: nothing was kept).
    virtual void* SaveDrawState(QVCSlate* /*slate*/) { return nullptr; }
    virtual void RestoreDrawState(void* /*token*/) {}
    // Keeps a slate's clip region selected on its context until EndClip puts back the clip the context had;
    // the token is given back exactly once (null: nothing was selected).
    virtual void* BeginClip(QVCSlate* /*slate*/) { return nullptr; }
    virtual void EndClip(void* /*token*/) {}
    // Selects the current palette; answers what RestorePalette puts back.
    virtual std::uintptr_t SelectCurrentPalette(QVCSlate* /*slate*/) { return 0; }
    virtual void RestorePalette(QVCSlate* /*slate*/, std::uintptr_t /*previous*/) {}
    // An off-screen slate of the area's size whose logical origin lies at the area's top-left, with the
    // current palette selected; null when it cannot be made or has no bits or no device context. One that
    // is not opaque starts filled with the transparent colour and is copied without its transparent pixels.
    virtual QVCSlate* CreateOffscreen(const QVCRect& /*area*/, u16 /*opaque*/) { return nullptr; }
    virtual void DeleteOffscreen(QVCSlate* /*slate*/) {}
    // An off-screen slate kept between uses gives its device context back meanwhile, and takes one again
    // before it is drawn on (0 when none is free).
    virtual void SuspendOffscreen(QVCSlate* /*slate*/) {}
    virtual u16 ResumeOffscreen(QVCSlate* /*slate*/) { return 1; }
    // Copies the area (logical coordinates of both slates) from one slate to the other.
    virtual i16 CopyArea(QVCSlate* /*from*/, QVCSlate* /*to*/, const QVCRect& /*area*/) { return 0; }
    // A slate on the window's client area whose logical (x, y) is the client area's top-left pixel; null
    // when it cannot be made.
    virtual QVCSlate* CreateWindowSlate(plat::WindowHandle /*window*/, i32 /*x*/, i32 /*y*/) {
        return nullptr;
    }
    virtual void DeleteWindowSlate(QVCSlate* /*slate*/) {}
    // The slate's rectangle in its logical coordinates.
    virtual QVCRect GetSlateRect(QVCSlate* /*slate*/) { return QVCRect(); }
    // The off-screen slate a page composes its painting in: 24-bit when deep, else 8-bit.
    virtual QVCSlate* CreatePageOffscreen(const QVCRect& area, u16 /*deep*/) {
        return CreateOffscreen(area, 1);
    }
    // The device context of a window and its release.
    virtual std::uintptr_t GetWindowDC(plat::WindowHandle /*window*/) { return 0; }
    virtual i16 ReleaseWindowDC(plat::WindowHandle /*window*/, std::uintptr_t /*dc*/) { return 0; }
    // The device context a slate draws on (0 for none), and where a logical point of the slate lies on it.
    virtual std::uintptr_t GetSlateDC(QVCSlate* /*slate*/) { return 0; }
    virtual QVCPoint SlateToDevice(QVCSlate* /*slate*/, QVCPoint point) { return point; }
    // Fills the area with a solid brush of the palette-relative colour as a device context fills (the
    // right and bottom edges excluded); 0 when the brush cannot be made.
    virtual i16 FillSolid(QVCSlate* /*slate*/, const QVCRect& /*area*/, const QVCColour& /*colour*/) {
        return 0;
    }

    // Changes the area's pixels (logical coordinates) through a palette-map table: an 8-bit pixel p
    // becomes the low byte of table[p], 24-bit pixels their grey; 0 when nothing was changed.
    virtual i16 TintArea(QVCSlate* /*slate*/, const QVCRect& /*area*/, const u16* /*table*/) { return 0; }
    // A palette map of the current palette in the given mode and colour (0x00bbggrr): a movable block whose
    // 256 u16 entries start at byte 40; null when it cannot be made.
    virtual plat::MemoryHandle MakePaletteMap(u16 /*mode*/, u32 /*colour*/) { return nullptr; }

    // The program palette: the executable's "PALETTE" resource 1907, else one made from its bitmap 1907;
    // 0 when there is neither.
    virtual std::uintptr_t LoadProgramPalette() { return 0; }
    virtual void DeletePalette(std::uintptr_t /*palette*/) {}
    // The number of WinG drawing contexts the pool makes.
    virtual void SetWinGPoolSize(i16 /*count*/) {}
    // The size of a bitmap resource of the executable; 0 when there is none.
    virtual u16 GetResourceBitmapSize(u32 /*id*/, QVCSize* /*out*/) { return 0; }
    // Draws the bitmap resource into the window's client area at (0, 0).
    virtual i16 DrawResourceBitmap(plat::WindowHandle /*window*/, u32 /*id*/) { return 0; }
};

// The installed services, or the drawing library's (never null).
QVCDrawingServices& Drawing();
// Installs services (null: the drawing library's again); answers the previous ones.
QVCDrawingServices* SetDrawingServices(QVCDrawingServices* services);
