#pragma once

#include "components/data_object.h"
#include "components/map_value.h"
#include "foundation/root_object.h"
#include "foundation/types.h"

class QVCStream;

// Type ids of the mapping kinds and aggregate steps, as the title data names them.
enum QVCMapKind : i32 {
    kMapNull = 0, kMapOPlay = 1, kMapIPlay = 2, kMapMPlay = 3, kMapCPlay = 4, kMapSPlay = 5, kMapR2V = 6,
    kMapAGG = 7, kMapRR2BIN = 8, kMapV2RR = 9, kMapRR2V = 10, kMapR2R = 11, kMapR2RR = 12, kMapBIN2RN = 13,
    kMapSTRINGS = 14, kMapR2BC = 15, kMapAND = 16, kMapEXCEPT = 17, kMapXOR = 18, kMapOR = 19, kMapLast = 20
};

// A numbered operation turning a list of input values into output values, most often by reading the
// records of its data object. Row numbers are 0-based; integer records are little-endian u32.
class QVCMapping : public QVCRootObject {
public:
    QVCMapping() = default;
    QVCMapping(const QVCMapping&) = delete;
    QVCMapping& operator=(const QVCMapping&) = delete;
    ~QVCMapping() override;

    // Appends to the output; 0 on failure.
    virtual u16 Map(QVCMapValueList& input, QVCMapValueList& output) = 0;
    virtual i32 GetCount();
    virtual const u8* RecordAddress(i32 first, i32 count);
    virtual u16 Notify(void* /*argument*/) { return 1; }
    // The kind's record after its type id.
    virtual u16 Load(QVCStream& stream);

    // The mapping owns it; the one it held goes.
    void AttachDataObject(QVCDataObject* data);
    QVCDataObject* GetDataObject() const { return m_Data; }
    u32 GetTypeId() const { return m_TypeId; }
    void SetTypeId(u32 id) { m_TypeId = id; }
    i32 GetOwnId() const { return m_OwnId; }

protected:
    // The u32 of row r; false when the row cannot be read.
    bool ReadRowInt(i32 row, u32* out);

    QVCDataObject* m_Data = nullptr; // owned
    u32 m_TypeId = 0;
    i32 m_OwnId = 0;
};

// Row to a copy of its raw record.
class R2VMap : public QVCMapping {
public:
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
};

// Row to its one integer.
class R2RMap : public QVCMapping {
public:
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
};

// Row to the range {start, end} (end exclusive) of a cumulative table of end offsets.
class R2RRMap : public QVCMapping {
public:
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
};

// A range {from, to} of rows to their records: characters (mode 1) or integers.
class RR2VMap : public QVCMapping {
public:
    static constexpr i32 kMaxRecords = 1500;
    explicit RR2VMap(u32 mode = 2) : m_Mode(mode) {}
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    u32 GetMode() const { return m_Mode; }

private:
    u32 m_Mode;
};

// Row to text: the characters between the row's cumulative offsets.
class STRINGSMap : public QVCMapping {
public:
    STRINGSMap() : m_Texts(1) {}
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    i32 GetCount() override;
    u16 Load(QVCStream& stream) override;

private:
    R2RRMap m_Offsets;
    RR2VMap m_Texts;
};

// Rows from .. to (inclusive) to the OR of their bit-set records.
class RR2BINMap : public QVCMapping {
public:
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
};

// Rows from .. to (inclusive) to a bit set of the numbers each row lists.
class R2BCMap : public QVCMapping {
public:
    // The longest bit set a record may ask for: 8,388,608 stories.
    static constexpr u32 kMaxByteCount = 1u << 20;
    R2BCMap() : m_Numbers(2) {}
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    i32 GetCount() override;
    u16 Load(QVCStream& stream) override;

private:
    u32 m_ByteCount = 0;
    R2RRMap m_Offsets;
    RR2VMap m_Numbers;
};

// A bit set to the numbers of its set bits, ascending.
class BIN2RNMap : public QVCMapping {
public:
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    i32 GetCount() override { return 0; }
};

// Bit sets combined byte by byte.
class QVCBitSetOpMap : public QVCMapping {
public:
    enum Op { kOr, kXor, kAnd, kExcept };
    explicit QVCBitSetOpMap(Op op) : m_Op(op) {}
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;

private:
    Op m_Op;
};
class ORMap : public QVCBitSetOpMap {
public:
    ORMap() : QVCBitSetOpMap(kOr) {}
};
class XORMap : public QVCBitSetOpMap {
public:
    XORMap() : QVCBitSetOpMap(kXor) {}
};
class ANDMap : public QVCBitSetOpMap {
public:
    ANDMap() : QVCBitSetOpMap(kAnd) {}
};
class EXCEPTMap : public QVCBitSetOpMap {
public:
    EXCEPTMap() : QVCBitSetOpMap(kExcept) {}
};

// A text key to the range {lo, hi} of rows of a sorted source mapping (hi -1: none); a key ending in
// "*" is a prefix.
class V2RMap : public QVCMapping {
public:
    static constexpr i32 kMaxKey = 51;
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    i32 GetCount() override { return 0; }
    u16 Load(QVCStream& stream) override;
    QVCMapping* GetSource() const { return m_Source; }

private:
    // The text of source row i; false when it cannot be had.
    bool ItemText(i32 i, QVCString* out);
    // The binary search of the source; -2 when a row cannot be read.
    i32 SearchItems(const QVCString& key, bool prefix, i32 n);

    i32 m_SourceId = 0;
    QVCMapping* m_Source = nullptr; // a table entry, not owned
};

// A new mapping of that kind (6 to 19); null for any other id.
QVCMapping* CreateMapping(i32 typeId);

// Case-insensitive comparison of the first n characters.
int CompareFirstChars(const char* a, const char* b, i32 n);
