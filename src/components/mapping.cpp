/*
 * Mappings turn a list of input values into output values, mostly by reading rows of an attached
 * data object, and return 0 when a row or value cannot be had. Composite ones feed the output of
 * one inner mapping to the next, for instance row to range to numbers to bit set. Text lookup
 * works the other way round: it runs a binary search over the rows of another mapping, found by
 * its id while loading, and gives a row range. CreateMapping picks the class for a stored type id,
 * and Load must then read the fields in exactly the order in which they are stored.
 */
#include "components/mapping.h"

#include "components/agg_map.h"
#include "components/map_settings.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"
#include "foundation/text.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr const char* kSource = "generic\\Mappings\\Mapping";

// Built byte by byte, so p needs no alignment and the host's byte order does not matter: 2C 01 00
// 00 gives 300.
u32 LittleU32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

// The inclusive row range of two integer values (one value: to = from; none: 0, 0).
void InclusiveRange(const QVCMapValueList& input, i32* from, i32* to) {
    *from = input.GetCount() > 0 ? input.GetInt(0) : 0;
    *to = input.GetCount() > 1 ? input.GetInt(1) : *from;
}

// Takes over bits on every path: they are deleted here, or belong to the value, which a failed Add
// deletes along with them.
bool AddBitSet(QVCMapValueList& output, QVCBitArray* bits) {
    if (bits == nullptr || !bits->IsValid()) {
        delete bits;
        return false;
    }
    auto* value = new (std::nothrow) QVCMapBitSetValue(bits);
    if (value == nullptr) {
        delete bits;
        return false;
    }
    return output.Add(value);
}

} // namespace

// Compares at most n characters after CharToLower. A text that ends early sorts first, as its zero
// byte is the smallest, and when both end together the loop stops before reading past them.
int CompareFirstChars(const char* a, const char* b, i32 n) {
    for (i32 i = 0; i < n; ++i) {
        const u8 ca = CharToLower(static_cast<u8>(a[i]));
        const u8 cb = CharToLower(static_cast<u8>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

QVCMapping::~QVCMapping() {
    delete m_Data;
}

void QVCMapping::AttachDataObject(QVCDataObject* data) {
    // Attaching the same object again must not delete it, or m_Data would be left pointing at
    // freed memory.
    if (data == m_Data) return;
    delete m_Data;
    m_Data = data;
}

i32 QVCMapping::GetCount() {
    return m_Data != nullptr ? static_cast<i32>(m_Data->GetDataSize()) : 0;
}

const u8* QVCMapping::RecordAddress(i32 first, i32 count) {
    return m_Data != nullptr ? m_Data->RecordAddress(first, count) : nullptr;
}

u16 QVCMapping::Load(QVCStream& stream) {
    u16 hasData = 0;
    ReadU16BE(stream, hasData);
    if (hasData != 0) {
        i32 kind = 0;
        ReadI16(stream, kind);
        QVCDataObject* data = CreateDataObject(kind);
        if (data == nullptr) return 0;
        // Attached before it loads, so that an object whose record fails is still owned and is
        // deleted with the mapping.
        AttachDataObject(data);
        if (!data->Load(stream)) return 0;
    }
    ReadI16(stream, m_OwnId);
    return 1;
}

bool QVCMapping::ReadRowInt(i32 row, u32* out) {
    // Four bytes are read below, so narrower records are refused; wider ones give their first
    // four.
    if (m_Data == nullptr || m_Data->GetAccessSize() < 4) return false;
    const u8* p = RecordAddress(row, 1);
    if (p == nullptr) return false;
    *out = LittleU32(p);
    return true;
}

u16 R2VMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    const u8* p = RecordAddress(input.GetInt(0), 1);
    if (p == nullptr) return 0;
    return output.AddRaw(p, m_Data->GetAccessSize()) ? 1 : 0;
}

u16 R2RMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    u32 n = 0;
    if (!ReadRowInt(input.IsEmpty() ? 0 : input.GetInt(0), &n)) return 0;
    return output.AddInt(static_cast<i32>(n)) ? 1 : 0;
}

// The table stores only where each row's range ends; the start is the entry before it, or 0 for
// row 0. With entries 4, 9, 15, row 0 gives 0 to 4 and row 1 gives 4 to 9, the end being excluded.
u16 R2RRMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    const i32 r = input.GetInt(0);
    u32 start = 0, end = 0;
    if (r > 0 && !ReadRowInt(r - 1, &start)) return 0;
    if (!ReadRowInt(r, &end)) return 0;
    const i32 range[2] = {static_cast<i32>(start), static_cast<i32>(end)};
    return output.AddIntArray(range, 2) ? 1 : 0;
}

u16 RR2VMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    i32 from = 0, to = 0;
    if (!input.GetIntAt(0, 0, &from) || !input.GetIntAt(0, 1, &to)) return 0;
    // The difference is taken in 64 bits because two distant 32-bit ends could overflow. An empty
    // or reversed range succeeds but adds no value, so callers must be ready for an empty output.
    const i64 n = static_cast<i64>(to) - from;
    if (n < 1) return 1;
    const i32 k = n < kMaxRecords ? static_cast<i32>(n) : kMaxRecords;
    // Records of no bytes hold no characters.
    if (m_Data == nullptr || m_Data->GetAccessSize() == 0) return 0;
    const u8* p = RecordAddress(from, k);
    if (p == nullptr) return 0;
    // In mode 1 each record counts as one character, so k is also the number of bytes copied.
    if (m_Mode == 1) return output.AddString(reinterpret_cast<const char*>(p), static_cast<u32>(k)) ? 1 : 0;
    const u32 size = m_Data->GetAccessSize();
    if (size < 4) return 0;
    std::vector<i32> numbers(static_cast<size_t>(k));
    // Numbers are one record size apart, not four bytes: with 6-byte records the third starts at
    // byte 12.
    for (i32 i = 0; i < k; ++i) numbers[static_cast<size_t>(i)] = static_cast<i32>(LittleU32(p + static_cast<size_t>(i) * size));
    return output.AddIntArray(numbers.data(), static_cast<u32>(k)) ? 1 : 0;
}

// The range from the offsets is the whole input of the text mapping; the local list releases it on
// return.
u16 STRINGSMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    QVCMapValueList range;
    if (!m_Offsets.Map(input, range)) return 0;
    return m_Texts.Map(range, output);
}

i32 STRINGSMap::GetCount() {
    return m_Offsets.GetCount();
}

u16 STRINGSMap::Load(QVCStream& stream) {
    if (!m_Offsets.Load(stream)) return 0;
    return m_Texts.Load(stream);
}

u16 RR2BINMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    if (m_Data == nullptr) return 0;
    i32 from = 0, to = 0;
    InclusiveRange(input, &from, &to);
    const u32 length = m_Data->GetAccessSize();
    // The bit sets of a table without rows are as long as its header says, within what a record may ask.
    if (m_Data->GetDataSize() == 0 && length > R2BCMap::kMaxByteCount) return 0;
    auto* result = new (std::nothrow) QVCBitArray(length);
    if (result == nullptr || !result->IsValid()) {
        delete result;
        return 0;
    }
    u8* bytes = result->GetBytes();
    // The counter is 64 bits wide so that the loop can end even when to is the largest 32-bit
    // number. If from exceeds to, no row is read and the result is an all-zero bit set.
    for (i64 r = from; r <= to; ++r) {
        const u8* p = RecordAddress(static_cast<i32>(r), 1);
        if (p == nullptr) {
            delete result;
            return 0;
        }
        for (u32 i = 0; i < length; ++i) bytes[i] |= p[i];
    }
    return AddBitSet(output, result) ? 1 : 0;
}

u16 R2BCMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    i32 from = 0, to = 0;
    InclusiveRange(input, &from, &to);
    auto* result = new (std::nothrow) QVCBitArray(m_ByteCount);
    if (result == nullptr || !result->IsValid()) {
        delete result;
        return 0;
    }
    QVCMapValueList row, range, numbers;
    for (i64 r = from; r <= to; ++r) {
        // The inner mappings append to their output, so the lists are emptied for each row;
        // otherwise GetAt(0) would keep returning the first row's numbers.
        row.Clear();
        range.Clear();
        numbers.Clear();
        if (!row.AddInt(static_cast<i32>(r)) || !m_Offsets.Map(row, range) || !m_Numbers.Map(range, numbers)) {
            delete result;
            return 0;
        }
        // Each listed number sets its bit; numbers past the bit set are ignored.
        const QVCMapValue* listed = numbers.GetAt(0);
        // A row may list no numbers at all; it adds no bits and is not a failure.
        if (listed == nullptr) continue;
        for (u32 e = 0; e < listed->m_Count; ++e) {
            i32 bit = 0;
            if (numbers.GetIntAt(0, e, &bit) && bit >= 0) result->Set(static_cast<u32>(bit), true);
        }
    }
    return AddBitSet(output, result) ? 1 : 0;
}

i32 R2BCMap::GetCount() {
    return m_Offsets.GetCount();
}

u16 R2BCMap::Load(QVCStream& stream) {
    ReadU32BE(stream, m_ByteCount);
    // Checked before anything else is loaded, as Map allocates this many bytes on each call.
    if (m_ByteCount > kMaxByteCount) return 0;
    if (!m_Offsets.Load(stream)) return 0;
    return m_Numbers.Load(stream);
}

u16 BIN2RNMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    const QVCBitArray* bits = BitsOf(input.GetAt(0));
    if (bits == nullptr) return 0;
    std::vector<i32> numbers;
    const u8* bytes = bits->GetBytes();
    for (u32 i = 0; i < bits->GetByteCount(); ++i) {
        u32 byte = bytes[i];
        while (byte != 0) {
            // Takes the lowest set bit, and byte & (byte - 1) then clears it, so the numbers come
            // out in ascending order. Byte 2 holding 0x12 gives 17 and then 20.
            const u32 b = static_cast<u32>(__builtin_ctz(byte));
            numbers.push_back(static_cast<i32>(i * 8 + b));
            byte &= byte - 1;
        }
    }
    // An all-zero bit set gives a value with count 0.
    const i32 none = 0;
    if (!output.AddIntArray(numbers.empty() ? &none : numbers.data(), static_cast<u32>(numbers.size()))) return 0;
    // The value was added last, so it is at the end of the list. Its kind no longer tells that it
    // is an array: readers must take the number of integers from m_Count.
    output.GetAt(output.GetCount() - 1)->m_Kind = QVCMapValue::kInteger;
    return 1;
}

// The result is as long as the first input, and longer inputs are cut to that. For a first byte F0
// and a second 3C, the operations give FC for or, CC for xor, 30 for and, C0 for except.
u16 QVCBitSetOpMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    const QVCBitArray* first = BitsOf(input.GetAt(0));
    if (first == nullptr) return 0;
    const u32 length = first->GetByteCount();
    auto* result = m_Op == kOr ? new (std::nothrow) QVCBitArray(length)
                               : new (std::nothrow) QVCBitArray(first->GetBytes(), length);
    if (result == nullptr || !result->IsValid()) {
        delete result;
        return 0;
    }
    u8* out = result->GetBytes();
    // Or starts from zero bytes and so takes in every input; the others start from a copy of input
    // 0, which must not be applied to itself: xor would clear it.
    for (i32 i = m_Op == kOr ? 0 : 1; i < input.GetCount(); ++i) {
        const QVCBitArray* bits = BitsOf(input.GetAt(i));
        if (bits == nullptr) {
            delete result;
            return 0;
        }
        // A shorter input counts as zero bytes past its end.
        const u32 n = bits->GetByteCount() < length ? bits->GetByteCount() : length;
        const u8* in = bits->GetBytes();
        switch (m_Op) {
        case kOr:
            for (u32 j = 0; j < n; ++j) out[j] |= in[j];
            break;
        case kXor:
            for (u32 j = 0; j < n; ++j) out[j] ^= in[j];
            break;
        case kAnd:
            for (u32 j = 0; j < n; ++j) out[j] &= in[j];
            // Only this operation has to touch the tail: zero bytes change nothing under the other
            // three.
            for (u32 j = n; j < length; ++j) out[j] = 0;
            break;
        case kExcept:
            for (u32 j = 0; j < n; ++j) out[j] &= static_cast<u8>(~in[j]);
            break;
        }
    }
    return AddBitSet(output, result) ? 1 : 0;
}

// The source must stand earlier in the title's table, and the table must already be set as the
// title's, or the lookup finds nothing. The table owns the source; this is only a pointer to it.
u16 V2RMap::Load(QVCStream& stream) {
    ReadI16(stream, m_SourceId);
    QVCMapSettings* settings = GetTitleMapSettings();
    m_Source = settings != nullptr ? settings->FindMapping(m_SourceId) : nullptr;
    if (m_Source == nullptr) {
        ReportError(LoadMessageText(1008, "Source mapping no found for V2RMap", "", 0), 0x170, kSource, __LINE__,
                    __DATE__, __TIME__);
        return 0;
    }
    return 1;
}

bool V2RMap::ItemText(i32 i, QVCString* out) {
    QVCMapValueList in, result;
    // A row for which the source gives no value counts as unreadable, which ends a search with -2.
    if (!in.AddInt(i) || !m_Source->Map(in, result) || result.IsEmpty()) return false;
    *out = result.GetString(0);
    return true;
}

// Needs at least one item, in ascending CompareText order. Without an exact match it returns the
// place where the key would stand, or the last row when that is past the end, so the caller must
// compare the text again. -2 means that an item could not be read.
i32 V2RMap::SearchItems(const QVCString& key, bool prefix, i32 n) {
    if (key.IsEmpty()) return 0;
    const i32 keyLength = key.GetLength();
    i32 lo = 0, hi = n - 1, mid = 0;
    for (i64 probe = 0; probe <= n; ++probe) {
        mid = static_cast<i32>((static_cast<i64>(lo) + hi + 1) / 2);
        QVCString item;
        if (!ItemText(mid, &item)) return -2;
        int c;
        if (!prefix) {
            c = CompareText(key.GetBuffer(), item.GetBuffer());
        } else {
            const i32 shorter = keyLength < item.GetLength() ? keyLength : item.GetLength();
            c = CompareFirstChars(key.GetBuffer(), item.GetBuffer(), shorter);
            // A longer item that begins with the key compares greater than it; turning the sign
            // sends the search right, past such items, instead of left.
            if (c == 0) c = -CompareText(key.GetBuffer(), item.GetBuffer());
            // The word that is the prefix itself may have longer words after it: the search goes on past it.
            if (c == 0) c = 1;
        }
        if (c == 0) return mid;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
        if (lo > hi) return lo < n ? lo : (prefix ? n - 1 : mid);
    }
    return -1;
}

// Gives two integers, the first and last matching row, both included. No match gives a last row of
// -1, an empty range for the mappings that walk it.
u16 V2RMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    output.Clear();
    if (m_Source == nullptr) return 0;
    // The key as the 52-byte working buffer holds it.
    QVCString key = input.GetString(0).Left(kMaxKey);
    const i32 n = m_Source->GetCount();
    i32 lo = 0, hi = -1;
    if (n > 0) {
        i32 length = key.GetLength();
        int c = 0;
        if (length > 0 && key.GetBuffer()[length - 1] == '*') {
            key = key.Left(length - 1);
            length = key.GetLength();
            // With cab, car, card, cat, dog and the key car*, the exact search gives row 1 and the
            // prefix search row 3. Row 3 is cat, which does not begin with car, so the range
            // becomes 1 to 2.
            lo = SearchItems(key, false, n);
            hi = SearchItems(key, true, n);
            if (lo == -2 || hi == -2) return 0;
            if (hi <= lo) hi = lo;
            QVCString item;
            if (lo >= 0 && !ItemText(lo, &item)) return 0;
            c = CompareFirstChars(key.GetBuffer(), item.GetBuffer(), length);
            // The prefix search lands on the first row past the rows that begin with the prefix, unless
            // they run to the end: the range ends at the last row that begins with it.
            if (hi > lo) {
                QVCString last;
                if (!ItemText(hi, &last)) return 0;
                if (CompareFirstChars(key.GetBuffer(), last.GetBuffer(), length) != 0) --hi;
            }
        } else {
            lo = SearchItems(key, false, n);
            if (lo == -2) return 0;
            hi = lo;
            QVCString item;
            if (lo >= 0 && !ItemText(lo, &item)) return 0;
            c = CompareText(key.GetBuffer(), item.GetBuffer());
        }
        // With one row left, c tells whether it really matches: cow* among those words lands on
        // dog and gives 4, -1. An empty key, or an asterisk alone, matches nothing.
        if ((lo == hi && c != 0) || length == 0) hi = -1;
    }
    return output.AddInt(lo) && output.AddInt(hi) ? 1 : 0;
}

// The caller owns the result. Null means an unknown type id or no memory, and QVCMapSettings::Read
// reports both alike and stops. A new kind needs a case here before a title can load it.
QVCMapping* CreateMapping(i32 typeId) {
    switch (typeId) {
    case kMapR2V: return new (std::nothrow) R2VMap;
    case kMapAGG: return new (std::nothrow) AGGMap;
    case kMapRR2BIN: return new (std::nothrow) RR2BINMap;
    case kMapV2RR: return new (std::nothrow) V2RMap;
    case kMapRR2V: return new (std::nothrow) RR2VMap;
    case kMapR2R: return new (std::nothrow) R2RMap;
    case kMapR2RR: return new (std::nothrow) R2RRMap;
    case kMapBIN2RN: return new (std::nothrow) BIN2RNMap;
    case kMapSTRINGS: return new (std::nothrow) STRINGSMap;
    case kMapR2BC: return new (std::nothrow) R2BCMap;
    case kMapAND: return new (std::nothrow) ANDMap;
    case kMapEXCEPT: return new (std::nothrow) EXCEPTMap;
    case kMapXOR: return new (std::nothrow) XORMap;
    case kMapOR: return new (std::nothrow) ORMap;
    default: return nullptr;
    }
}
