/*
 * Runs a chain of mappings as a small program of steps over shared links, each link pairing one
 * mapping with an input and an output list. Load reads the link ids and then the steps from a
 * record, while Redirect builds the same structure in memory around one target. Map runs the steps
 * in order: values go from the caller's input into a link, through its mapping, on to further
 * links or a data object, and out to the caller's output. The aggregate owns steps and links;
 * steps only point at links, so Discard drops both together.
 */
#include "components/agg_map.h"

#include "components/map_settings.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"

#include <new>

namespace {

// Runs the link's mapping from its input to its output and empties its input.
u16 RunLink(QVCMapLink& link) {
    // The input is emptied whether or not the mapping succeeds, so values it left behind cannot
    // mix with those a later step brings to the same link.
    if (link.m_Mapping == nullptr) return 0;
    const u16 result = link.m_Mapping->Map(link.m_Input, link.m_Output);
    link.m_Input.Clear();
    return result;
}

// Moves every value, or with firstOnly only the first, from one list to another.
void MoveValues(QVCMapValueList& from, QVCMapValueList& to, u32 firstOnly) {
    // With 5, 7, 9 in the source, a first-only move takes 5 and leaves 7, 9 for a later step.
    if (firstOnly != 0) from.MoveAt(to, 0);
    else from.MoveAllTo(to);
}

} // namespace

// An id that names no mapping leaves the link null and the read still succeeds; the run then fails
// when it reaches this step.
u16 IPlay::Read(QVCStream& stream, AGGMap& aggregate) {
    ReadI16(stream, m_LinkId);
    ReadU32BE(stream, m_FirstOnly);
    m_Link = aggregate.GetLink(m_LinkId);
    return 1;
}

u16 IPlay::Map(QVCMapValueList& input, QVCMapValueList& /*output*/) {
    if (m_Link == nullptr) return 0;
    MoveValues(input, m_Link->m_Input, m_FirstOnly);
    return RunLink(*m_Link);
}

u16 OPlay::Read(QVCStream& stream, AGGMap& aggregate) {
    ReadI16(stream, m_LinkId);
    ReadU32BE(stream, m_Element);
    m_Link = aggregate.GetLink(m_LinkId);
    return 1;
}

u16 OPlay::Map(QVCMapValueList& /*input*/, QVCMapValueList& output) {
    if (m_Link == nullptr) return 0;
    // The element number counts from 1, with 0 meaning the whole list: 3 moves the value at index
    // 2. A number above 0x7FFFFFFF moves nothing, yet the step succeeds.
    if (m_Element == 0) m_Link->m_Output.MoveAllTo(output);
    else if (m_Element <= 0x7FFFFFFFu) m_Link->m_Output.MoveAt(output, static_cast<i32>(m_Element - 1));
    return 1;
}

u16 MPlay::Read(QVCStream& stream, AGGMap& aggregate) {
    ReadI16(stream, m_LinkAId);
    ReadI16(stream, m_LinkBId);
    ReadU32BE(stream, m_FirstOnly);
    m_LinkA = aggregate.GetLink(m_LinkAId);
    m_LinkB = aggregate.GetLink(m_LinkBId);
    return 1;
}

// Feeds one link's output to the second link and runs that one at once, so the first must have
// been run by an earlier step.
u16 MPlay::Map(QVCMapValueList& /*input*/, QVCMapValueList& /*output*/) {
    if (m_LinkA == nullptr || m_LinkB == nullptr) return 0;
    MoveValues(m_LinkA->m_Output, m_LinkB->m_Input, m_FirstOnly);
    return RunLink(*m_LinkB);
}

u16 CPlay::Read(QVCStream& stream, AGGMap& aggregate) {
    ReadI16(stream, m_LinkAId);
    ReadI16(stream, m_LinkBId);
    m_LinkA = aggregate.GetLink(m_LinkAId);
    m_LinkB = aggregate.GetLink(m_LinkBId);
    return 1;
}

// Unlike MPlay, this only hands the values over; they wait in the second link's input until a
// later step runs it.
u16 CPlay::Map(QVCMapValueList& /*input*/, QVCMapValueList& /*output*/) {
    if (m_LinkA == nullptr || m_LinkB == nullptr) return 0;
    m_LinkA->m_Output.MoveAllTo(m_LinkB->m_Input);
    return 1;
}

u16 SPlay::Read(QVCStream& stream, AGGMap& aggregate) {
    ReadI16(stream, m_LinkId);
    ReadI16(stream, m_TargetId);
    m_Link = aggregate.GetLink(m_LinkId);
    QVCMapSettings* settings = aggregate.GetSettings();
    // The target is looked up directly and gets no link, because the step sets its data object
    // instead of running it.
    m_Target = settings != nullptr ? settings->FindMapping(m_TargetId) : nullptr;
    return 1;
}

// Assigns one value to the target: the first of the caller's input when there is no link,
// otherwise the first of the link's output. An empty list assigns a default value rather than
// failing.
u16 SPlay::Map(QVCMapValueList& input, QVCMapValueList& /*output*/) {
    if (m_Target == nullptr) return 0;
    QVCMapValue* value = nullptr;
    bool fromLink = false;
    QVCMapValue empty;
    if (m_Link == nullptr) {
        value = input.GetAt(0);
    } else if (!m_Link->m_Output.IsEmpty()) {
        value = m_Link->m_Output.GetAt(0);
        fromLink = true;
    }
    if (value == nullptr) value = &empty;
    if (m_Target->GetDataObject() == nullptr) {
        QVCDataObject* data = new (std::nothrow) QVCDataObject;
        if (data == nullptr) return 0;
        m_Target->AttachDataObject(data);
    }
    const u16 result = m_Target->GetDataObject()->AssignFromValue(value);
    // Removed only after the assignment, which still reads the value through a pointer got from
    // this list. A value taken from the caller's input stays there.
    if (fromLink) m_Link->m_Output.RemoveAt(0);
    return result;
}

QVCMapStep* CreateMapStep(i32 typeId) {
    switch (typeId) {
    case kMapOPlay: return new (std::nothrow) OPlay;
    case kMapIPlay: return new (std::nothrow) IPlay;
    case kMapMPlay: return new (std::nothrow) MPlay;
    case kMapCPlay: return new (std::nothrow) CPlay;
    case kMapSPlay: return new (std::nothrow) SPlay;
    default: return nullptr;
    }
}

AGGMap::AGGMap() : m_Settings(GetTitleMapSettings()) {}

AGGMap::~AGGMap() {
    Discard();
}

void AGGMap::Discard() {
    for (QVCMapStep* step : m_Steps) delete step;
    m_Steps.clear();
    for (QVCMapLink* link : m_Links) delete link;
    m_Links.clear();
    m_LinkOf.clear();
}

QVCMapLink* AGGMap::AddLink(QVCMapping* mapping, i32 id) {
    auto* link = new (std::nothrow) QVCMapLink;
    if (link == nullptr) return nullptr;
    link->m_Mapping = mapping;
    link->m_MappingId = id;
    m_Links.push_back(link);
    m_LinkOf.emplace(mapping, link);
    return link;
}

// Steps naming the same mapping share one link, which is how one step's output reaches the next. A
// link the record did not list is made on first use.
QVCMapLink* AGGMap::GetLink(i32 mappingId) {
    QVCMapping* mapping = m_Settings != nullptr ? m_Settings->FindMapping(mappingId) : nullptr;
    if (mapping == nullptr) return nullptr;
    // Found by the mapping, not by a walk over the links: a record may name thousands of them.
    const auto it = m_LinkOf.find(mapping);
    return it != m_LinkOf.end() ? it->second : AddLink(mapping, mappingId);
}

u16 AGGMap::Load(QVCStream& stream) {
    // The lists end where the record does, whatever their counts say; a record cut short fails.
    i32 links = 0;
    ReadI16(stream, links);
    for (i32 i = 0; i < links && !stream.HadShortRead(); ++i) {
        i32 id = 0;
        ReadI16(stream, id);
        if (!stream.HadShortRead()) GetLink(id);
    }
    i32 steps = 0;
    ReadI16(stream, steps);
    for (i32 i = 0; i < steps && !stream.HadShortRead(); ++i) {
        i32 type = 0;
        ReadI16(stream, type);
        if (stream.HadShortRead()) break;
        QVCMapStep* step = CreateMapStep(type);
        if (step == nullptr) {
            ReportMessageId(1030, type);
            return 0;
        }
        // Stored before it is read, so that Discard frees the step even when its read fails.
        m_Steps.push_back(step);
        if (!step->Read(stream, *this)) return 0;
    }
    if (stream.HadShortRead()) {
        ReportDamagedRecord();
        return 0;
    }
    return 1;
}

void AGGMap::EmptyLinks() {
    for (QVCMapLink* link : m_Links) {
        link->m_Input.Clear();
        link->m_Output.Clear();
    }
}

bool AGGMap::LinksAreEmpty() const {
    for (const QVCMapLink* link : m_Links)
        if (!link->m_Input.IsEmpty() || !link->m_Output.IsEmpty()) return false;
    return true;
}

u16 AGGMap::Map(QVCMapValueList& input, QVCMapValueList& output) {
    // A redirection can make an aggregate reach itself; such a run fails instead of recursing.
    if (m_Running) return 0;
    // The refused inner call returns before this point, so it neither empties the links nor clears
    // the flag of the run in progress.
    m_Running = true;
    u16 result = 1;
    for (QVCMapStep* step : m_Steps) {
        if (!step->Map(input, output)) {
            result = 0;
            break;
        }
    }
    // Values a failed run left in the links would feed the next run.
    EmptyLinks();
    m_Running = false;
    return result;
}

// The count is that of the mapping behind the first step, if that is an IPlay or OPlay; otherwise
// it is 0. The flag makes a count that comes back to this aggregate return 0 instead of recursing.
i32 AGGMap::GetCount() {
    if (m_Steps.empty()) return 0;
    QVCMapLink* link = nullptr;
    if (auto* in = dynamic_cast<IPlay*>(m_Steps.front())) link = in->GetLink();
    else if (auto* out = dynamic_cast<OPlay*>(m_Steps.front())) link = out->GetLink();
    if (link == nullptr || link->m_Mapping == nullptr || m_Counting) return 0;
    m_Counting = true;
    const i32 count = link->m_Mapping->GetCount();
    m_Counting = false;
    return count;
}

// Replaces the program with two steps that pass all input through the target and all its output
// back. With a null target no steps remain, and Map then succeeds without moving anything.
void AGGMap::Redirect(QVCMapping* target) {
    Discard();
    if (target == nullptr) return;
    QVCMapLink* link = AddLink(target, target->GetOwnId());
    if (link == nullptr) return;
    auto* in = new (std::nothrow) IPlay(link, 0);
    auto* out = new (std::nothrow) OPlay(link, 0);
    // Either both steps are added or neither, since one alone would run the target without
    // delivering its output, or deliver without running it.
    if (in == nullptr || out == nullptr) {
        delete in;
        delete out;
        return;
    }
    m_Steps.push_back(in);
    m_Steps.push_back(out);
}
