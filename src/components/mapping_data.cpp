/*
 * Runs a title's searches over numbered mappings: a query turns the ids of a column set into
 * mappings, runs some for what they change, then reads the rows of the set's current mapping as
 * fixed-column text and keeps them as hits. Start or Reset has to come before results are read,
 * since Reset resolves the current mapping; that pointer sits in the column set, so queries over
 * one set share it. Queries redirect aggregates through the SetMap action, which title data can
 * also load. Runs, redirections and table reads raise one file-wide counter, and a cached row
 * count holds only while that counter stands still.
 */
#include "components/mapping_data.h"

#include "components/agg_map.h"
#include "components/map_settings.h"
#include "components/mapping.h"
#include "components/queued_action.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"

#include <algorithm>
#include <new>
#include <unordered_set>

namespace {

constexpr const char* kSetMapSource = "generic\\Mappings\\Setmap";
constexpr const char* kQuerySource = "generic\\Mappings\\Mapquery";

// Counts the runs of mappings that may change what the queries' rows map to: their searches, columns,
// redirections and the tables read. Mapping a row is not one.
u32 g_MappingRuns = 0;

// Counted even if the mapping then fails. MapRow calls Map directly instead, as counting plain row
// reads would make each GetHit discard the cached row count.
u16 RunMapping(QVCMapping* mapping, QVCMapValueList& input, QVCMapValueList& output) {
    ++g_MappingRuns;
    return mapping->Map(input, output);
}

// The decimal number in characters first .. first + 5 (1-based) of a text, or in those of them that a shorter
// text holds; leading blanks allowed.
i32 NumberAt(const QVCString& text, i32 first) {
    const i32 length = text.GetLength();
    if (length < first) return 0;
    // Both ends are 0-based and inclusive: first 7 gives 6 to 11, and a text of 9 characters cuts
    // that to 6 to 8.
    return text.Mid(first - 1, std::min(first + 4, length - 1)).ToInt();
}

} // namespace

QVCMapColumnSet::QVCMapColumnSet(u32 setId, i32 entryCount, i32 preStepColumn)
    : m_SetId(setId), m_EntryCount(entryCount), m_Entries(static_cast<size_t>(entryCount), 0),
      m_PreStepColumn(preStepColumn) {}

void QVCMapColumnSet::Read(QVCStream& stream) {
    for (i32& id : m_Triples) ReadI16(stream, id);
    ReadI16(stream, m_StringId);
    // The number of entries comes from the constructor, not the stream, so a wrong count would
    // shift the ids of the sets read after this one.
    for (i32& id : m_Entries) ReadI16(stream, id);
}

QVCMappingData::QVCMappingData(const QVCString& baseFolder) : m_BaseFolder(baseFolder) {}

QVCMappingData::~QVCMappingData() {
    delete m_Settings;
}

u16 QVCMappingData::AddColumnSet(QVCMapColumnSet* set) {
    try {
        // The order of adding is the order in which Read hands the stream to the sets, so it has
        // to match the data.
        m_Sets.push_back(set);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

u16 QVCMappingData::Read(QVCStream& stream) {
    // Raised first, because a mapping of the new table may have the address and count of an old
    // one, which RowsCounted could not tell apart otherwise.
    ++g_MappingRuns;
    delete m_Settings;
    m_Settings = new (std::nothrow) QVCMapSettings;
    if (m_Settings == nullptr) return 0;
    SetTitleMapSettings(m_Settings);
    // After a table that failed in the middle of a record the stream stands inside it.
    if (!m_Settings->Read(stream)) return 0;
    for (i32& id : m_Ids) ReadI16(stream, id);
    for (QVCMapColumnSet* set : m_Sets) set->Read(stream);
    return 1;
}

QVCMapping* QVCMappingData::FindMapping(i32 id) const {
    return m_Settings != nullptr ? m_Settings->FindMapping(id) : nullptr;
}

QVCMapColumnSet* QVCMappingData::FindColumnSet(u32 setId) const {
    for (QVCMapColumnSet* set : m_Sets)
        if (set->m_SetId == setId) return set;
    return nullptr;
}

// The first number is converted once here because CollectHits compares it for duplicates; the
// second is converted on request.
QVCQueryHit::QVCQueryHit(const QVCString& text, QVCMapColumnSet* owner)
    : m_Text(text), m_FirstNumber(NumberAt(text, 7)), m_Owner(owner) {}

i32 QVCQueryHit::GetSecondNumber() const {
    return NumberAt(m_Text, 41);
}

QVCString QVCQueryHit::GetText() const {
    return m_Text.GetLength() > 46 ? m_Text.Mid(46) : QVCString();
}

// The set is looked up only here, so one added to the data later stays unknown to this query.
QVCMapQuery::QVCMapQuery(QVCMappingData* data, u32 setId)
    : m_SetId(setId), m_Set(data != nullptr ? data->FindColumnSet(setId) : nullptr), m_Data(data) {}

QVCMapping* QVCMapQuery::Find(i32 id) const {
    return m_Data != nullptr ? m_Data->FindMapping(id) : nullptr;
}

u16 QVCMapQuery::Start(void* parameter) {
    Reset(parameter);
    return SetSourceMode(2);
}

u16 QVCMapQuery::Reset(void* parameter) {
    if (m_Set == nullptr) return 0;
    // Null for an unknown id, which leaves the query without results. The cached row count needs
    // no reset, as it is compared with the mapping it was taken from.
    m_Set->m_Current = Find(m_Set->GetTripleId(1, 1));
    m_Parameter = parameter;
    m_Hits.clear();
    return 1;
}

u16 QVCMapQuery::Redirect(i32 sourceId, i32 mode) {
    if (mode < 1 || mode > 4 || m_Data == nullptr) return 0;
    QVCMapping* source = Find(sourceId);
    // Modes 1 to 4 pick ids 2 to 5, the last of the six, so the range check above also keeps the
    // index inside the array.
    QVCMapping* target = Find(m_Data->GetId(1 + mode));
    if (source == nullptr || target == nullptr) return 0;
    SetMap action;
    action.Set(source, target, static_cast<QVCBaseObject*>(m_Parameter));
    action.Execute();
    // Tells that both mappings were found; a source that is not an aggregate is left as it was.
    return 1;
}

u16 QVCMapQuery::SetSourceMode(i32 mode) {
    return m_Data != nullptr ? Redirect(m_Data->GetId(0), mode) : 0;
}

u16 QVCMapQuery::SetMode(i32 mode) {
    return m_Data != nullptr ? Redirect(m_Data->GetId(1), mode) : 0;
}

u16 QVCMapQuery::SelectColumn(i32 column) {
    if (m_Set == nullptr || column < 0 || column >= m_Set->m_EntryCount) return 0;
    const i32 id = m_Set->m_Entries[static_cast<size_t>(column)];
    // Id 0 marks a column without a mapping.
    if (id == 0) return 0;
    QVCMapping* mapping = Find(id);
    if (mapping == nullptr) return 0;
    QVCMapValueList input, output;
    // The input is empty and the output dropped: the column is run for what it changes, and its
    // own result is not passed on.
    RunMapping(mapping, input, output);
    return 1;
}

void QVCMapQuery::Run() {
    if (m_Set == nullptr) return;
    QVCMapping* mapping = Find(m_Set->GetTripleId(3, 1));
    if (mapping == nullptr) return;
    QVCMapValueList input, output;
    if (input.AddInt(0)) RunMapping(mapping, input, output);
}

i32 QVCMapQuery::GetResultCount() {
    QVCMapping* mapping = m_Set != nullptr ? m_Set->m_Current : nullptr;
    if (mapping == nullptr) return 0;
    // GetCount may promise more rows than can be mapped, so they are tried once with a callback
    // that does nothing.
    if (!RowsCounted(mapping, mapping->GetCount())) MapRows([](const QVCString&) {});
    return m_Rows.m_Mapped;
}

bool QVCMapQuery::RowsCounted(const QVCMapping* mapping, i32 count) const {
    return m_Rows.m_Mapping == mapping && m_Rows.m_Count == count && m_Rows.m_Runs == g_MappingRuns;
}

template <class Row>
void QVCMapQuery::MapRows(Row&& row) {
    QVCMapping* mapping = m_Set != nullptr ? m_Set->m_Current : nullptr;
    const i32 n = mapping != nullptr ? mapping->GetCount() : 0;
    // Taken before m_Rows is overwritten below. Rows counted earlier have had their bad row
    // reported, so another pass over them stays silent.
    const bool counted = RowsCounted(mapping, n);
    i32 i = 0;
    // The index stops at the first failing row and so equals the number mapped: if index 7 of 10
    // fails, 7 rows count and the report names result 8.
    for (QVCString text; i < n && MapRow(mapping, i, &text); ++i) row(text);
    // A row that cannot be mapped names a row that the tables behind the results do not hold, as do the rows
    // after it of a result set counted past its table's end: the results end there.
    if (i < n && !counted)
        ReportError(FormatText2("Search result %d of %d names no row of its mappings", i + 1, n), 0x170,
                    kQuerySource, __LINE__, __DATE__, __TIME__);
    m_Rows = {mapping, n, g_MappingRuns, i};
}

bool QVCMapQuery::MapRow(QVCMapping* mapping, i32 i, QVCString* text) {
    if (mapping == nullptr) return false;
    QVCMapValueList input, output;
    // On failure the caller's text stays untouched, which is how the overload below comes to
    // return an empty one.
    if (!input.AddInt(i) || !mapping->Map(input, output)) return false;
    *text = output.GetString(0);
    return true;
}

QVCString QVCMapQuery::MapRow(QVCMapping* mapping, i32 i) {
    QVCString text;
    MapRow(mapping, i, &text);
    return text;
}

QVCQueryHit QVCMapQuery::GetHit(i32 i) {
    return QVCQueryHit(MapRow(m_Set != nullptr ? m_Set->m_Current : nullptr, i), m_Set);
}

i32 QVCMapQuery::GetTotalCount() {
    QVCMapping* mapping = m_Set != nullptr ? Find(m_Set->GetTripleId(4, 3)) : nullptr;
    return mapping != nullptr ? mapping->GetCount() : 0;
}

QVCString QVCMapQuery::GetString(i32 i) {
    return MapRow(m_Set != nullptr ? Find(m_Set->m_StringId) : nullptr, i);
}

void QVCMapQuery::CollectHits() {
    m_Hits.clear();
    std::unordered_set<i32> seen;
    MapRows([&](const QVCString& text) {
        QVCQueryHit hit(text, m_Set);
        // The first row with a given number stays and later ones are dropped, so positions in the
        // hits can differ from row numbers. Without a set there are no rows, so m_Set is not null
        // here.
        if (m_Set->m_UniqueHits == 1 && !seen.insert(hit.GetFirstNumber()).second) return;
        m_Hits.push_back(std::move(hit));
    });
}

u16 QVCMapSearch::Search(const QVCString& term1, const QVCString& term2) {
    if (term1.IsEmpty() || m_Set == nullptr) return 0;
    // A single term goes back to mode 2, as Start does; with two terms the mode set beforehand
    // stays.
    if (term2.IsEmpty()) SetSourceMode(2);
    // A column out of range or without a mapping is skipped, and the search goes on.
    SelectColumn(m_Set->m_PreStepColumn);
    m_Input.Clear();
    m_Output.Clear();
    m_Input.AddString(term1.GetBuffer(), static_cast<u32>(term1.GetLength()));
    m_Input.AddString(term2.GetBuffer(), static_cast<u32>(term2.GetLength()));
    if (QVCMapping* search = Find(m_Set->GetTripleId(1, 3))) RunMapping(search, m_Input, m_Output);
    // Has to follow the search mapping and precede the collecting, since either run may change
    // what the rows map to.
    Run();
    CollectHits();
    return 1;
}

i32 QVCMapSearch::LookUpValue(const QVCString& text) {
    if (text.IsEmpty() || m_Set == nullptr) return 0;
    QVCMapping* mapping = Find(m_Set->GetTripleId(4, 2));
    if (mapping == nullptr) return 0;
    QVCMapValueList input, output;
    if (!input.AddString(text.GetBuffer(), static_cast<u32>(text.GetLength()))) return 0;
    // Going through RunMapping, a lookup also makes a cached row count stale.
    RunMapping(mapping, input, output);
    return output.GetInt(0);
}

i16 SetMap::Load(QVCStream* stream, QVCBaseObject* owner) {
    m_Owner = owner;
    // Without a stream the ids already held are resolved again.
    if (stream != nullptr) {
        ReadI16(*stream, m_SourceId);
        ReadI16(*stream, m_TargetId);
    }
    m_Settings = GetTitleMapSettings();
    m_Target = m_Settings != nullptr ? m_Settings->FindMapping(m_TargetId) : nullptr;
    if (m_Target == nullptr)
        ReportError("Undefined reference to Mapping in SetMapping Action", 0x170, kSetMapSource, __LINE__, __DATE__,
                    __TIME__);
    m_Source = m_Settings != nullptr ? m_Settings->FindMapping(m_SourceId) : nullptr;
    if (m_Source == nullptr)
        ReportError("Undefined reference to Mapping in SetMapping Action", 0x170, kSetMapSource, __LINE__, __DATE__,
                    __TIME__);
    return 1;
}

// Sets the pointers only; the ids, which IsEqual compares, stay as they are.
i16 SetMap::Set(QVCMapping* source, QVCMapping* target, QVCBaseObject* owner) {
    m_Source = source;
    m_Target = target;
    m_Owner = owner;
    return 1;
}

i16 SetMap::Execute() {
    // Only an aggregate can be redirected.
    auto* aggregate = dynamic_cast<AGGMap*>(m_Source);
    if (aggregate == nullptr || m_Target == nullptr) return 1;
    // A redirection changes what rows map to without a call of Map, so it is counted here.
    ++g_MappingRuns;
    aggregate->Redirect(m_Target);
    return 1;
}

// The resolved pointers are shared, so the copy can be executed without a Load.
void SetMap::CopyFields(const SetMap& from) {
    m_SourceId = from.m_SourceId;
    m_TargetId = from.m_TargetId;
    m_Source = from.m_Source;
    m_Target = from.m_Target;
    m_Settings = from.m_Settings;
}

i16 SetMap::Start() {
    return QueueActionCopy(CopySetMap(this), this);
}

QVCAction* CreateSetMap(const QVCActionName& type) {
    return new (std::nothrow) SetMap(type);
}

QVCAction* CopySetMap(const QVCAction* source) {
    auto* copy = CopyWithBaseFields<SetMap>(source);
    if (copy == nullptr) return nullptr;
    copy->CopyFields(*static_cast<const SetMap*>(source));
    return copy;
}

// The casts are unchecked: both actions must be SetMap objects.
i16 CompareSetMap(const QVCAction* a, const QVCAction* b) {
    return static_cast<const SetMap*>(a)->IsEqual(*static_cast<const SetMap*>(b)) ? 1 : 0;
}
