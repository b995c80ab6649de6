#include "foundation/array_stream.h"

#include <new>

namespace {

template <class T, class ReadOne>
QVCStream& ReadTypedArray(QVCStream& s, QVCArray<T>& a, ReadOne readOne) {
    i32 count = 0;
    ReadI16(s, count);
    if (count <= 0 || !a.SetSize(count)) {
        a.SetSize(0);
        return s;
    }
    for (i32 i = 0; i < count; ++i) {
        T value{};
        readOne(s, value);
        a.SetAt(i, value);
    }
    return s;
}

template <class T, class ReadOne>
QVCStream& ReadPtrArray(QVCStream& s, QVCTypedPtrArray<T>& a, ReadOne readOne) {
    u32 count = 0;
    ReadU32BE(s, count);
    for (u32 i = 0; i < count && !s.AtEnd(); ++i) {
        auto* cell = new (std::nothrow) T{};
        if (cell == nullptr) break;
        readOne(s, *cell);
        if (a.Add(cell) < 0) {
            delete cell;
            break;
        }
    }
    return s;
}

} // namespace

QVCStream& ReadIntArray(QVCStream& s, QVCIntArray& a) {
    return ReadTypedArray(s, a, [](QVCStream& st, i32& v) { ReadI16(st, v); });
}
QVCStream& ReadU32Array(QVCStream& s, QVCU32Array& a) {
    return ReadTypedArray(s, a, [](QVCStream& st, u32& v) { ReadU32BE(st, v); });
}
QVCStream& ReadU16Array(QVCStream& s, QVCU16Array& a) {
    return ReadTypedArray(s, a, [](QVCStream& st, u16& v) { ReadU16BE(st, v); });
}
QVCStream& ReadRealArray(QVCStream& s, QVCRealArray& a) {
    return ReadTypedArray(s, a, [](QVCStream& st, f64& v) { ReadF64BE(st, v); });
}
QVCStream& ReadPointArray(QVCStream& s, QVCPointArray& a) {
    return ReadTypedArray(s, a, [](QVCStream& st, QVCPoint& v) { ReadPoint(st, v); });
}
QVCStream& ReadRectArray(QVCStream& s, QVCRectArray& a) {
    return ReadTypedArray(s, a, [](QVCStream& st, QVCRect& v) { ReadRect(st, v); });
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
