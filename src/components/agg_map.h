#pragma once

#include "components/mapping.h"

#include <unordered_map>
#include <vector>

class QVCMapSettings;

// One mapping an aggregate uses, with the aggregate's input and output lists for it.
class QVCMapLink : public QVCRootObject {
public:
    QVCMapping* m_Mapping = nullptr; // a table entry, not owned
    i32 m_MappingId = 0;
    QVCMapValueList m_Input;
    QVCMapValueList m_Output;
};

class AGGMap;

// A step of an aggregate: moves values between the aggregate's lists and its links, and runs links.
class QVCMapStep : public QVCRootObject {
public:
    virtual u16 Map(QVCMapValueList& input, QVCMapValueList& output) = 0;
    virtual u16 Read(QVCStream& stream, AGGMap& aggregate) = 0;
};

// Passes the aggregate's input (all of it, or with the flag only the first value) through the link.
class IPlay : public QVCMapStep {
public:
    IPlay() = default;
    IPlay(QVCMapLink* link, u32 firstOnly) : m_Link(link), m_FirstOnly(firstOnly) {}
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    u16 Read(QVCStream& stream, AGGMap& aggregate) override;
    QVCMapLink* GetLink() const { return m_Link; }

private:
    i32 m_LinkId = 0;
    QVCMapLink* m_Link = nullptr;
    u32 m_FirstOnly = 0;
};

// Moves the link's output (all, or value element - 1) to the aggregate's output.
class OPlay : public QVCMapStep {
public:
    OPlay() = default;
    OPlay(QVCMapLink* link, u32 element) : m_Link(link), m_Element(element) {}
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    u16 Read(QVCStream& stream, AGGMap& aggregate) override;
    QVCMapLink* GetLink() const { return m_Link; }

private:
    i32 m_LinkId = 0;
    QVCMapLink* m_Link = nullptr;
    u32 m_Element = 0;
};

// Passes link A's output (all, or the first value) through link B.
class MPlay : public QVCMapStep {
public:
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    u16 Read(QVCStream& stream, AGGMap& aggregate) override;

private:
    i32 m_LinkAId = 0, m_LinkBId = 0;
    QVCMapLink* m_LinkA = nullptr;
    QVCMapLink* m_LinkB = nullptr;
    u32 m_FirstOnly = 0;
};

// Moves link A's output to link B's input without running B.
class CPlay : public QVCMapStep {
public:
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    u16 Read(QVCStream& stream, AGGMap& aggregate) override;

private:
    i32 m_LinkAId = 0, m_LinkBId = 0;
    QVCMapLink* m_LinkA = nullptr;
    QVCMapLink* m_LinkB = nullptr;
};

// Stores a value (the link's first output, else the aggregate's first input) in the target mapping's
// data object.
class SPlay : public QVCMapStep {
public:
    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    u16 Read(QVCStream& stream, AGGMap& aggregate) override;

private:
    i32 m_LinkId = 0, m_TargetId = 0;
    QVCMapLink* m_Link = nullptr;
    QVCMapping* m_Target = nullptr; // a table entry, not owned
};

// A pipeline over other mappings of the table.
class AGGMap : public QVCMapping {
public:
    AGGMap();
    ~AGGMap() override;

    u16 Map(QVCMapValueList& input, QVCMapValueList& output) override;
    i32 GetCount() override;
    u16 Load(QVCStream& stream) override;

    // From now on the whole input goes through the target and its whole output comes back.
    void Redirect(QVCMapping* target);

    // The link of this aggregate for the mapping with that id, made when missing; null when the id names
    // no mapping.
    QVCMapLink* GetLink(i32 mappingId);
    QVCMapSettings* GetSettings() const { return m_Settings; }
    i32 GetStepCount() const { return static_cast<i32>(m_Steps.size()); }
    i32 GetLinkCount() const { return static_cast<i32>(m_Links.size()); }
    // Every link's lists are empty.
    bool LinksAreEmpty() const;

private:
    QVCMapLink* AddLink(QVCMapping* mapping, i32 id);
    void Discard();
    void EmptyLinks();

    std::vector<QVCMapStep*> m_Steps; // owned
    std::vector<QVCMapLink*> m_Links; // owned
    std::unordered_map<const QVCMapping*, QVCMapLink*> m_LinkOf; // the link of each mapping
    QVCMapSettings* m_Settings;
    bool m_Running = false;
    bool m_Counting = false;
};

// A new step of that kind (1 to 5); null for any other id.
QVCMapStep* CreateMapStep(i32 typeId);
