/*
 * Fills arrays from big-endian stream data through two shared templates, to which each public
 * reader passes a function that reads one element. Typed arrays are sized once from their count,
 * checked against the bytes left; pointer arrays grow cell by cell until the count or the stream
 * runs out.
 */
#include "foundation/array_stream.h"

#include <new>

namespace {

// Bytes is the size of one element in the stream.
template <u32 Bytes, class T, class ReadOne>
QVCStream& ReadTypedArray(QVCStream& s, QVCArray<T>& a, ReadOne readOne) {
    i32 count = 0;
    ReadI16(s, count);
    // A count beyond the elements the stream holds is damage: the array takes the whole ones it holds, and
    // the stream is read to its end as the whole count would have read it.
    const u32 held = s.Remaining() / Bytes;
    // With a count of 100, 8-byte elements and 20 bytes left, two elements are kept, and the extra
    // read below uses up the last 4 bytes.
    const bool cut = count > 0 && static_cast<u32>(count) > held;
    if (cut) {
        ReportDamagedRecord();
        count = static_cast<i32>(held);
    }
    // When the allocation fails, the array ends empty and its elements stay unread in the stream.
    if (count <= 0 || !a.SetSize(count)) a.SetSize(0);
    for (i32 i = 0; i < a.GetSize(); ++i) {
        T value{};
        readOne(s, value);
        a.SetAt(i, value);
    }
    if (cut) {
        T rest{};
        readOne(s, rest);
    }
    return s;
}

template <class T, class ReadOne>
QVCStream& ReadPtrArray(QVCStream& s, QVCTypedPtrArray<T>& a, ReadOne readOne) {
    // Cells are added behind what the array already holds; nothing is cleared here.
    u32 count = 0;
    ReadU32BE(s, count);
    for (u32 i = 0; i < count && !s.AtEnd(); ++i) {
        auto* cell = new (std::nothrow) T{};
        if (cell == nullptr) break;
        readOne(s, *cell);
        // A cell that Add refuses still belongs to this function and must be deleted.
        if (a.Add(cell) < 0) {
            delete cell;
            break;
        }
    }
    return s;
}

} // namespace

QVCStream& ReadIntArray(QVCStream& s, QVCIntArray& a) {
    return ReadTypedArray<2>(s, a, [](QVCStream& st, i32& v) { ReadI16(st, v); });
}
QVCStream& ReadU32Array(QVCStream& s, QVCU32Array& a) {
    return ReadTypedArray<4>(s, a, [](QVCStream& st, u32& v) { ReadU32BE(st, v); });
}
QVCStream& ReadU16Array(QVCStream& s, QVCU16Array& a) {
    return ReadTypedArray<2>(s, a, [](QVCStream& st, u16& v) { ReadU16BE(st, v); });
}
QVCStream& ReadRealArray(QVCStream& s, QVCRealArray& a) {
    return ReadTypedArray<8>(s, a, [](QVCStream& st, f64& v) { ReadF64BE(st, v); });
}
QVCStream& ReadPointArray(QVCStream& s, QVCPointArray& a) {
    return ReadTypedArray<8>(s, a, [](QVCStream& st, QVCPoint& v) { ReadPoint(st, v); });
}
QVCStream& ReadRectArray(QVCStream& s, QVCRectArray& a) {
    // The byte size must match what the element reader takes, since it decides how many elements
    // fit.
    return ReadTypedArray<16>(s, a, [](QVCStream& st, QVCRect& v) { ReadRect(st, v); });
}

QVCStream& ReadStringPtrArray(QVCStream& s, QVCTypedPtrArray<QVCString>& a) {
    return ReadPtrArray(s, a, [](QVCStream& st, QVCString& v) { ReadString(st, v); });
}
QVCStream& ReadU32PtrArray(QVCStream& s, QVCTypedPtrArray<u32>& a) {
    return ReadPtrArray(s, a, [](QVCStream& st, u32& v) { ReadU32BE(st, v); });
}
QVCStream& ReadI16PtrArray(QVCStream& s, QVCTypedPtrArray<i32>& a) {
    return ReadPtrArray(s, a, [](QVCStream& st, i32& v) { ReadI16(st, v); });
}
