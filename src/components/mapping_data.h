#pragma once

#include "components/map_value.h"
#include "engine/action.h"
#include "foundation/root_object.h"
#include "foundation/string.h"
#include "foundation/types.h"

#include <vector>

class QVCMapSettings;
class QVCMapping;
class QVCStream;

// A numbered set of mapping ids: four triples, a list-text id and one id per column.
class QVCMapColumnSet : public QVCRootObject {
public:
    QVCMapColumnSet(u32 setId, i32 entryCount, i32 preStepColumn);

    // Triple t (1-4), id k (1-3).
    i32 GetTripleId(i32 t, i32 k) const { return m_Triples[(t - 1) * 3 + (k - 1)]; }
    // Twelve ids, the list-text id, then one id per column.
    void Read(QVCStream& stream);

    i32 m_Triples[12] = {};
    i32 m_StringId = 0;
    QVCMapping* m_Current = nullptr; // resolved when a query starts
    u32 m_SetId;
    i32 m_EntryCount;
    std::vector<i32> m_Entries;
    i32 m_PreStepColumn;
    u32 m_UniqueHits = 0;
};

// What the title's search, results and index screens need of the mappings: the manager with its table,
// six ids selecting the search's source and mode, and the column sets.
class QVCMappingData : public QVCRootObject {
public:
    explicit QVCMappingData(const QVCString& baseFolder);
    QVCMappingData(const QVCMappingData&) = delete;
    QVCMappingData& operator=(const QVCMappingData&) = delete;
    ~QVCMappingData() override;

    // The set is not owned.
    u16 AddColumnSet(QVCMapColumnSet* set);
    // The manager (made the title's at once), its table, the six ids, each column set's ids. 0 when the
    // manager cannot be made or the table fails: what follows the table cannot be found then.
    u16 Read(QVCStream& stream);
    QVCMapping* FindMapping(i32 id) const;
    QVCMapColumnSet* FindColumnSet(u32 setId) const;
    QVCMapSettings* GetSettings() const { return m_Settings; }
    // 0 the source of the source modes, 1 the source of the modes, 2-5 the targets of modes 1-4.
    i32 GetId(i32 i) const { return m_Ids[i]; }
    const QVCString& GetBaseFolder() const { return m_BaseFolder; }

private:
    QVCString m_BaseFolder;
    QVCMapSettings* m_Settings = nullptr; // owned
    i32 m_Ids[6] = {};
    std::vector<QVCMapColumnSet*> m_Sets; // not owned
};

// One result row: its text, the number in its characters 7-12, and its column set.
class QVCQueryHit : public QVCRootObject {
public:
    QVCQueryHit() = default;
    QVCQueryHit(const QVCString& text, QVCMapColumnSet* owner);

    i32 GetFirstNumber() const { return m_FirstNumber; }
    // The number in characters 41-46.
    i32 GetSecondNumber() const;
    // What follows the first 46 characters.
    QVCString GetText() const;
    const QVCString& GetWholeText() const { return m_Text; }
    QVCMapColumnSet* GetOwner() const { return m_Owner; }

private:
    QVCString m_Text;
    i32 m_FirstNumber = 0;
    QVCMapColumnSet* m_Owner = nullptr;
};

// A query over one column set.
class QVCMapQuery : public QVCRootObject {
public:
    QVCMapQuery(QVCMappingData* data, u32 setId);
    QVCMapQuery(const QVCMapQuery&) = delete;
    QVCMapQuery& operator=(const QVCMapQuery&) = delete;

    u16 Start(void* parameter);
    u16 Reset(void* parameter);
    // Redirects the source of the source modes (SetSourceMode) or of the modes (SetMode) to the target of
    // mode 1-4.
    u16 SetSourceMode(i32 mode);
    u16 SetMode(i32 mode);
    u16 SelectColumn(i32 column);
    void Run();
    // The rows of the current mapping that map, up to the first that does not (reported once).
    i32 GetResultCount();
    QVCQueryHit GetHit(i32 i);
    i32 GetTotalCount();
    QVCString GetString(i32 i);
    // Rebuilds the collected hits from the current mapping's rows that map.
    void CollectHits();

    const std::vector<QVCQueryHit>& GetHits() const { return m_Hits; }
    QVCMapColumnSet* GetColumnSet() const { return m_Set; }

protected:
    QVCMapping* Find(i32 id) const;
    u16 Redirect(i32 sourceId, i32 mode);
    // The first output text of the mapping for {i}; false when there is no mapping or it fails.
    bool MapRow(QVCMapping* mapping, i32 i, QVCString* text);
    // The same, an empty text when it fails.
    QVCString MapRow(QVCMapping* mapping, i32 i);

    u32 m_SetId;
    QVCMapColumnSet* m_Set = nullptr;
    QVCMappingData* m_Data;
    void* m_Parameter = nullptr;
    std::vector<QVCQueryHit> m_Hits;

private:
    // Gives the text of each row of the current mapping to row(text), up to the first that does not map,
    // which is reported unless these rows were counted already; the rows are counted for GetResultCount.
    template <class Row>
    void MapRows(Row&& row);
    // The rows counted stand for the mapping of that count, no mapping having run since.
    bool RowsCounted(const QVCMapping* mapping, i32 count) const;

    struct {
        const QVCMapping* m_Mapping = nullptr;
        i32 m_Count = -1; // its count then
        u32 m_Runs = 0;   // mappings run by then
        i32 m_Mapped = 0; // its rows that map
    } m_Rows;
};

// The search data object.
class QVCMapSearch : public QVCMapQuery {
public:
    using QVCMapQuery::QVCMapQuery;

    u16 Search(const QVCString& term1, const QVCString& term2);
    i32 LookUpValue(const QVCString& text);
    QVCMapValueList& GetOutput() { return m_Output; }

private:
    QVCMapValueList m_Input;
    QVCMapValueList m_Output;
};

// Redirects an aggregate mapping to another mapping ("SetMap").
class SetMap : public QVCAction {
public:
    SetMap() = default;
    explicit SetMap(const QVCActionName& type) : QVCAction(type) {}

    i16 Load(QVCStream* stream, QVCBaseObject* owner) override;
    i16 Execute() override;
    i16 Start() override;

    i16 Set(QVCMapping* source, QVCMapping* target, QVCBaseObject* owner);
    bool IsEqual(const SetMap& other) const {
        return m_SourceId == other.m_SourceId && m_TargetId == other.m_TargetId;
    }
    i32 GetSourceId() const { return m_SourceId; }
    i32 GetTargetId() const { return m_TargetId; }
    QVCMapping* GetSource() const { return m_Source; }
    QVCMapping* GetTarget() const { return m_Target; }
    void CopyFields(const SetMap& from);

private:
    i32 m_SourceId = 0;
    i32 m_TargetId = 0;
    QVCMapping* m_Source = nullptr;
    QVCMapping* m_Target = nullptr;
    QVCMapSettings* m_Settings = nullptr;
};

// The registry functions of "SetMap".
QVCAction* CreateSetMap(const QVCActionName& type);
QVCAction* CopySetMap(const QVCAction* source);
i16 CompareSetMap(const QVCAction* a, const QVCAction* b);
