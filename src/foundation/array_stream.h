#pragma once

#include "foundation/array.h"
#include "foundation/ptr_array.h"
#include "foundation/stream.h"
#include "foundation/string.h"

// Typed arrays: a signed 16-bit count, then the elements. A count of 0 or below leaves the array empty.
QVCStream& ReadIntArray(QVCStream& s, QVCIntArray& a); // 16-bit values, sign-extended
QVCStream& ReadU32Array(QVCStream& s, QVCU32Array& a);
QVCStream& ReadU16Array(QVCStream& s, QVCU16Array& a);
QVCStream& ReadRealArray(QVCStream& s, QVCRealArray& a);
QVCStream& ReadPointArray(QVCStream& s, QVCPointArray& a);
QVCStream& ReadRectArray(QVCStream& s, QVCRectArray& a);

// Pointer arrays: a 32-bit count, then the values, each in a new heap cell. Reading stops at the end of
// the stream, whatever the count says.
QVCStream& ReadStringPtrArray(QVCStream& s, QVCTypedPtrArray<QVCString>& a);
QVCStream& ReadU32PtrArray(QVCStream& s, QVCTypedPtrArray<u32>& a);
QVCStream& ReadI16PtrArray(QVCStream& s, QVCTypedPtrArray<i32>& a);
