#include "components/map_settings.h"

#include "components/mapping.h"
#include "engine/data_discovery.h"
#include "foundation/error_report.h"
#include "foundation/module.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "platform/registry/profile.h"

namespace {

constexpr const char* kSource = "generic\\Mappings\\Mapset";
// Stands for a key that is absent, so that an empty value can be told from none.
constexpr const char* kAbsent = "\x01";

QVCMapSettings* g_TitleSettings = nullptr;

// A folder setting of section "Mappings"; false when the key is absent.
bool ReadFolderSetting(const char* key, QVCString* out) {
    char buffer[1024];
    const QVCString ini = GetProductIniPath();
    plat::GetPrivateProfileString("Mappings", key, kAbsent, buffer, sizeof buffer, ini.GetBuffer());
    if (buffer[0] == kAbsent[0] && buffer[1] == 0) return false;
    *out = buffer;
    return true;
}

} // namespace

QVCMapSettings* GetTitleMapSettings() {
    return g_TitleSettings;
}

void SetTitleMapSettings(QVCMapSettings* settings) {
    g_TitleSettings = settings;
}

QVCMapSettings::QVCMapSettings() {
    const QVCString exe = GetModuleDirectory();
    QVCString value;
    if (!ReadFolderSetting("Dir for Binary Files", &value)) m_BinaryFolder = exe + "MAPBIN" + "\\";
    else if (value.IsEmpty()) m_BinaryFolder = GetDataPath() + "\\" + "mapbin" + "\\";
    else m_BinaryFolder = value + "\\";
    if (!ReadFolderSetting("Dir for Temporary Files", &value) || value.IsEmpty())
        m_TemporaryFolder = exe + "maptmp" + "\\";
    else m_TemporaryFolder = value + "\\";
}

QVCMapSettings::~QVCMapSettings() {
    // Later entries may use earlier ones; they go first.
    for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it) delete it->m_Mapping;
    m_Entries.clear();
    m_ById.clear();
    if (g_TitleSettings == this) g_TitleSettings = nullptr;
}

u16 QVCMapSettings::Read(QVCStream& stream) {
    i32 count = 0;
    ReadI16(stream, count);
    for (i32 i = 0; i < count; ++i) {
        i32 id = 0, type = 0;
        ReadI16(stream, id);
        ReadI16(stream, type);
        QVCMapping* mapping = CreateMapping(type);
        if (mapping == nullptr) {
            ReportError(LoadMessageText(1030, type), 0x170, kSource, __LINE__, __DATE__, __TIME__);
            return 0;
        }
        if (!mapping->Load(stream)) {
            delete mapping;
            return 0;
        }
        mapping->SetTypeId(static_cast<u32>(type));
        m_Entries.push_back(Entry{id, mapping});
        m_ById.emplace(id, mapping);
    }
    return 1;
}

QVCMapping* QVCMapSettings::FindMapping(i32 id) const {
    // Aggregates look up each mapping they name while they load: a walk over the table for each would grow
    // with the table's size times theirs.
    const auto it = m_ById.find(id);
    return it != m_ById.end() ? it->second : nullptr;
}
