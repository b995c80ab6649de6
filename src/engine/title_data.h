#pragma once

#include "foundation/keyword_table.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/types.h"

// The version record at the start of the title data file.
struct QVCVersionRecord {
    QVCString m_First;
    QVCString m_Last;
    QVCString m_VersionCode;
    QVCString m_CountryCode;

    const QVCString& GetVersionCode() const { return m_VersionCode; }
    const QVCString& GetCountryCode() const { return m_CountryCode; }
};

// Four strings in file order: first, version code, country code, last.
QVCStream& ReadVersionRecord(QVCStream& s, QVCVersionRecord& out);
// Empties the table, then reads a u16 count of (name, u16 id) pairs, appended in file order.
QVCStream& ReadNameIdTable(QVCStream& s, QVCKeywordTable& table);

// What the data version check decides.
enum class QVCVersionVerdict {
    kAccept,   // loading goes on with this data
    kReject,   // loading stops
    kReadAgain // the user changed the data: the file is opened and its version record read again
};

// What the application keeps of its title data file: the string table, the object offset index and the
// open stream over the object area.
class QVCTitleData {
public:
    // What loading asks of the rest of the application.
    struct Loaders {
        // The data version check of the version record.
        QVCVersionVerdict (*m_CheckVersion)(const QVCVersionRecord& version, void* context) = nullptr;
        // Reads the product definition and then the title's own data from the product-definition section;
        // false stops loading.
        bool (*m_LoadProductSection)(QVCStream& section, void* context) = nullptr;
        void* m_Context = nullptr;
        QVCString m_ProductName; // named when the file cannot be opened
    };

    QVCTitleData() = default;
    QVCTitleData(const QVCTitleData&) = delete;
    QVCTitleData& operator=(const QVCTitleData&) = delete;
    ~QVCTitleData();

    // Opens the file with the CD-aware dialogue, reads the whole header and keeps the object area open.
    // Reports what stops it.
    bool Load(const QVCString& path, const Loaders& loaders);
    // The string table of `size` bytes at the stream's position.
    bool LoadStringTable(QVCStream& file, u32 size);

    // The kept stream at object index, or null when the index is out of range or the object is missing.
    QVCStream* SeekObject(i32 index);

    // A stored string reference: 0 is the empty string, n is entry n - 1.
    QVCStream& ReadTableString(QVCStream& s, QVCString& out) const;
    void GetTableString(QVCString& out, i32 index) const;

    i32 GetStringCount() const { return m_StringCount; }
    const QVCString* GetStrings() const { return m_Strings; }
    u32 GetObjectCount() const { return m_ObjectCount; }
    u32 GetObjectOffset(u32 index) const { return m_ObjectOffsets[index]; }
    const QVCVersionRecord& GetVersion() const { return m_Version; }
    QVCStream* GetStream() const { return m_Stream; }
    const QVCString& GetPath() const { return m_Path; }

    void Clear();

private:
    enum class Status { kLoaded, kNoMemory, kDamaged };
    Status ReadStringTable(QVCStream& file, u32 size);
    Status ParseStringTable(const char* text, u32 size);
    // Opens the file and reads its version record and class-header word until the check accepts them; null
    // (after a report, or the check's own) when it cannot be opened, is short or is refused.
    QVCStream* OpenChecked(const QVCString& path, const Loaders& loaders);

    QVCVersionRecord m_Version;
    i32 m_StringCount = 0;
    QVCString* m_Strings = nullptr;
    u32 m_ObjectCount = 0;
    u32* m_ObjectOffsets = nullptr;
    QVCStream* m_Stream = nullptr;
    QVCString m_Path; // the path that opened
};
