/*
 * Turns the bytes of .cur data into cursor handles, tracks which cursor is set by its name, and
 * remembers when the application was busy. SetCursorByName sends the fixed names to their own
 * setters and other names to SetNamed, which loads a resource and keeps its handle until another
 * named cursor replaces it. BusyBeginEnd records the busy span in ticks and AcceptInputAt compares
 * message times with it, so queued input is filtered properly only once the end has been recorded.
 */
#include "engine/cursor_manager.h"

#include <cstring>
#include <new>
#include <vector>

#include "foundation/module.h"
#include "platform/resources/resources.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"

namespace {

u32 Le32(const u8* p) { return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }
u16 Le16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

} // namespace

plat::CursorHandle CreateCursorFromFile(const u8* bytes, u32 size) {
    // The directory: reserved 0, type 2, count, then 16-byte entries.
    if (bytes == nullptr || size < 6 + 16 || Le16(bytes) != 0 || Le16(bytes + 2) != 2 || Le16(bytes + 4) == 0)
        return plat::kNoCursor;
    const u8* entry = bytes + 6;
    // In a cursor's directory entry the words at 4 and 6 are the hot spot. Only the first entry is
    // read, so a file with several images yields its first one.
    const int hotX = Le16(entry + 4);
    const int hotY = Le16(entry + 6);
    const u32 length = Le32(entry + 8);
    const u32 offset = Le32(entry + 12);
    // The length is compared with what remains after the offset, because offset + length could
    // wrap in 32 bits. The 40 bytes are the bitmap header read next.
    if (offset > size || length > size - offset || length < 40) return plat::kNoCursor;
    const u8* dib = bytes + offset;
    const u32 headerSize = Le32(dib);
    const i32 width = static_cast<i32>(Le32(dib + 4));
    const i32 doubled = static_cast<i32>(Le32(dib + 8)); // colour rows, then mask rows
    const u16 bits = Le16(dib + 14);
    const u32 compression = Le32(dib + 16);
    u32 colours = Le32(dib + 32);
    // The stored height counts colour and mask rows together, so it must be even: 64 means a
    // cursor 32 rows high. Compressed and 16-bit images are refused, and the limits keep the pixel
    // buffer to at most 256 by 256.
    if (headerSize < 40 || headerSize > length || width <= 0 || width > 256 || doubled <= 0 || doubled > 512 ||
        (doubled & 1) || compression != 0 || !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32))
        return plat::kNoCursor;
    const i32 height = doubled / 2;
    // A count of 0 stands for the full palette, 16 entries at 4 bits; a count too large for the
    // depth is cut to the same number.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
    if (bits > 8) colours = 0;
    const u64 table = u64{headerSize} + 4ull * colours;
    // Rows are padded to whole 32-bit words. A width of 33 at 4 bits is 132 bits, hence 5 words or
    // 20 bytes, while its mask row takes 2 words or 8 bytes.
    const u64 colourStride = ((static_cast<u64>(width) * bits + 31) / 32) * 4;
    const u64 maskStride = ((static_cast<u64>(width) + 31) / 32) * 4;
    // This one check covers palette, colour rows and mask rows, so the loops below read without
    // further bounds tests.
    if (table + colourStride * height + maskStride * height > length) return plat::kNoCursor;
    const u8* palette = dib + headerSize;
    const u8* colourRows = dib + table;
    const u8* maskRows = colourRows + colourStride * height;

    std::vector<u32> argb(static_cast<size_t>(width) * height);
    for (i32 y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const u8* row = colourRows + colourStride * (height - 1 - y);
        const u8* mask = maskRows + maskStride * (height - 1 - y);
        for (i32 x = 0; x < width; ++x) {
            u32 r = 0, g = 0, b = 0, a = 255;
            if (bits <= 8) {
                const u32 perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 4 reads
                // byte 2 with shift 4 and x = 5 reads the same byte with shift 0.
                const u32 shift = (perByte - 1 - static_cast<u32>(x) % perByte) * bits;
                const u32 index = (row[static_cast<u32>(x) / perByte] >> shift) & ((1u << bits) - 1);
                // An index past the colours the table holds is black.
                if (index < colours) {
                    const u8* quad = palette + 4 * index;
                    b = quad[0];
                    g = quad[1];
                    r = quad[2];
                }
            } else {
                const u8* p = row + static_cast<size_t>(x) * (bits / 8);
                b = p[0];
                g = p[1];
                r = p[2];
                if (bits == 32) a = p[3];
            }
            const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            // A set mask bit makes the pixel fully transparent, except at 32 bits, where the
            // image's own alpha is used and the mask is ignored.
            if (transparent && bits != 32) a = 0;
            argb[static_cast<size_t>(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return plat::CreateCursor(hotX, hotY, width, height, argb.data());
}

plat::CursorHandle LoadNamedCursor(const QVCString& name) {
    const plat::ModuleHandle module = GetInstance();
    plat::ResourceHandle r = plat::FindResource(module, name.GetBuffer(), plat::RT_CURSOR);
    if (r == nullptr) return plat::kNoCursor;
    const void* bits = plat::LockResource(plat::LoadResource(module, r));
    return CreateCursorFromFile(static_cast<const u8*>(bits), plat::SizeofResource(module, r));
}

QVCCursorManager::QVCCursorManager() : m_Current("Undefined") {}

QVCCursorManager::~QVCCursorManager() {
    if (m_Kept != plat::kNoCursor) plat::DestroyCursor(m_Kept);
    if (m_Named != plat::kNoCursor && m_Named != m_Kept) plat::DestroyCursor(m_Named);
    delete m_CustomWait;
    delete m_CustomArrow;
}

void QVCCursorManager::SetCustomWaitCursor(const QVCString& name) {
    delete m_CustomWait;
    m_CustomWait = name.IsEmpty() ? nullptr : new (std::nothrow) QVCString(name);
}

void QVCCursorManager::SetCustomArrowCursor(const QVCString& name) {
    delete m_CustomArrow;
    m_CustomArrow = name.IsEmpty() ? nullptr : new (std::nothrow) QVCString(name);
}

bool QVCCursorManager::SetSystem(const char* name, u32 idc) {
    if (m_Current == name) return true;
    const plat::CursorHandle cursor = plat::LoadSystemCursor(idc);
    if (cursor == plat::kNoCursor) return false;
    plat::SetCursor(cursor);
    // The name changes only after the cursor is set, so a failed load leaves m_Current as it was.
    m_Current = name;
    return true;
}

bool QVCCursorManager::SetNamed(const QVCString& name) {
    // The resource already shown: loading it again would give the cursor that is current.
    if (m_Named != plat::kNoCursor && m_Named == plat::GetCursor() && m_Current == name) return true;
    const plat::CursorHandle cursor = LoadNamedCursor(name);
    if (cursor == plat::kNoCursor) return false;
    if (cursor == plat::GetCursor()) {
        plat::DestroyCursor(cursor);
        return true;
    }
    // The new cursor is set before the old one is destroyed, so the handle being destroyed is no
    // longer the one on display.
    plat::SetCursor(cursor);
    if (m_Named != plat::kNoCursor && m_Named != m_Kept) plat::DestroyCursor(m_Named);
    m_Named = cursor;
    m_Current = name.GetBuffer();
    return true;
}

bool QVCCursorManager::SetArrowCursor() {
    // A custom cursor that cannot be loaded is no failure: the system arrow takes its place.
    // SetWaitCursor works the same way.
    if (m_CustomArrow) {
        if (m_Current == *m_CustomArrow) return true;
        if (SetNamed(*m_CustomArrow)) return true;
    }
    return SetSystem("Arrow", plat::IDC_ARROW);
}

bool QVCCursorManager::SetWaitCursor() {
    if (m_CustomWait) {
        if (m_Current == *m_CustomWait) return true;
        if (SetNamed(*m_CustomWait)) return true;
    }
    return SetSystem("Wait", plat::IDC_WAIT);
}

bool QVCCursorManager::SetIBeamCursor() { return SetSystem("IBeam", plat::IDC_IBEAM); }
bool QVCCursorManager::SetPlusCursor() { return SetSystem("Plus", plat::IDC_CROSS) || SetArrowCursor(); }
bool QVCCursorManager::SetCrossCursor() { return SetSystem("Cross", plat::IDC_CROSS); }

bool QVCCursorManager::SetCursorByName(const QVCString& name) {
    if (name.IsEmpty()) return true;
    if (name == "Arrow") return SetArrowCursor();
    if (name == "Wait") return SetWaitCursor();
    if (name == "IBeam") return SetIBeamCursor();
    if (name == "Plus") return SetPlusCursor();
    if (name == "Cross") return SetCrossCursor();
    if (SetNamed(name)) return true;
    SetArrowCursor();
    return false;
}

bool QVCCursorManager::BusyBeginEnd(u16 end) {
    if (!end) {
        SetWaitCursor();
        ++m_BusyCount;
        // Only the outermost begin sets the start, and only if no earlier span is pending. Periods
        // of 1000 to 1500 and 1600 to 2000 with no AcceptInputAt call between them therefore count
        // as one span from 1000 to 2000.
        if (m_BusyCount == 1 && m_BusyStart == 0) m_BusyStart = plat::GetTickCount();
        return false;
    }
    // The end is stamped at each level, so the outermost end, coming last, leaves the final time.
    m_BusyEnd = plat::GetTickCount();
    if (m_BusyCount == 0) return false;
    --m_BusyCount;
    return m_BusyCount <= 0;
}

bool QVCCursorManager::AcceptInputAt(i32 messageTime) {
    if (m_BusyStart == 0) return true;
    if (m_BusyStart > m_BusyEnd && m_BusyEnd != 0) m_BusyStart = 0;
    const u32 t = static_cast<u32>(messageTime);
    // With a span of 1000 to 1500, input stamped 1200 is dropped and the span stays for the next
    // message; input stamped 1600 is accepted and clears it, after which input passes until a new
    // busy period begins.
    if (m_BusyStart <= t && t <= m_BusyEnd) return false;
    m_BusyStart = m_BusyEnd = 0;
    return true;
}
