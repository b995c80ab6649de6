#pragma once

#include "foundation/root_object.h"
#include "foundation/string.h"
#include "foundation/types.h"

#include <unordered_map>
#include <vector>

class QVCMapping;
class QVCStream;

// The title's mapping manager: the folders the data objects read from and the table of mappings.
class QVCMapSettings : public QVCRootObject {
public:
    struct Entry {
        i32 m_Id = 0;
        QVCMapping* m_Mapping = nullptr; // owned
    };

    // Reads the folders from section "Mappings" of the product INI file.
    QVCMapSettings();
    QVCMapSettings(const QVCMapSettings&) = delete;
    QVCMapSettings& operator=(const QVCMapSettings&) = delete;
    ~QVCMapSettings() override;

    // The table: a signed 16-bit count of (id, type id, the kind's record). 0 at the first entry that fails;
    // the entries before it stay.
    u16 Read(QVCStream& stream);
    // The mapping of the first entry with that id; null when none.
    QVCMapping* FindMapping(i32 id) const;
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

    const QVCString& GetBinaryFolder() const { return m_BinaryFolder; }
    const QVCString& GetTemporaryFolder() const { return m_TemporaryFolder; }
    void SetFolders(const QVCString& binary, const QVCString& temporary) {
        m_BinaryFolder = binary;
        m_TemporaryFolder = temporary;
    }

private:
    QVCString m_BinaryFolder;
    QVCString m_TemporaryFolder;
    std::vector<Entry> m_Entries;
    std::unordered_map<i32, QVCMapping*> m_ById; // the mapping of the first entry of each id
};

// The title's mapping manager, which mappings and data objects reach while they load and run; null
// while the title has none.
QVCMapSettings* GetTitleMapSettings();
void SetTitleMapSettings(QVCMapSettings* settings);
