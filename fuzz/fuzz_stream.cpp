/*
 * Runs a small program held in the input: one byte picks a reader, and the reader takes its
 * operands from the bytes that follow in the same stream. Values read are dropped, since only the
 * reading itself is under test. An odd input size turns class headers on, an even one turns them
 * off.
 */
#include <cstddef>
#include <cstdint>

#include "foundation/array_stream.h"
#include "foundation/report_hook.h"
#include "foundation/stream.h"
#include "foundation/text.h"

// Feeds arbitrary bytes to every persistence reader, chosen by the bytes themselves.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        SetLanguageFromCountry(1033, "");
        SetReportHook([](u16, u32, const char*, int, const QVCString*, int) -> u16 { return 0; });
        return true;
    }();
    (void)once;
    QVCStream s(data, static_cast<u32>(size));
    (size % 2 ? EnableClassHeaders : DisableClassHeaders)();
    // The seek operation can go backwards, so the end of the stream alone would not stop the loop;
    // the step cap does.
    for (int steps = 0; steps < 256 && !s.AtEnd(); ++steps) {
        u8 op = 0;
        s.ReadByte(op);
        switch (op % 16) {
        case 0: { u16 v; ReadU16BE(s, v); break; }
        case 1: { i32 v; ReadI16(s, v); break; }
        case 2: { u32 v; ReadU32BE(s, v); break; }
        case 3: { f64 v; ReadF64BE(s, v); break; }
        case 4: { QVCString v; ReadString(s, v); (void)v.GetLength(); break; }
        case 5: { QVCPoint v; ReadPoint(s, v); break; }
        case 6: { QVCRect v; ReadRect(s, v); break; }
        case 7: { QVCColour v; ReadColour(s, v); break; }
        case 8: CheckClassHeader(s, "QVCBitmap"); break;
        case 9: { QVCIntArray a; ReadIntArray(s, a); break; }
        case 10: { QVCRealArray a; ReadRealArray(s, a); break; }
        case 11: { QVCRectArray a; ReadRectArray(s, a); break; }
        case 12: { QVCTypedPtrArray<QVCString> a; a.SetOwnsItems(1); ReadStringPtrArray(s, a); break; }
        case 13: { QVCTypedPtrArray<i32> a; a.SetOwnsItems(1); ReadI16PtrArray(s, a); break; }
        // Only 14, 30, 46 and 62 reach this case, so the count stays within the buffer.
        case 14: { u8 buf[64]; s.Read(buf, op % 64); break; }
        // The target may lie up to 7 bytes past the end: an input of 10 bytes gives offsets 0 to
        // 17.
        default: { u32 p = 0; ReadU32BE(s, p); s.Seek(p % (static_cast<u32>(size) + 8)); break; }
        }
    }
    DisableClassHeaders();
    return 0;
}
