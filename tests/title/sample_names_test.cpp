// Which names a title data file of this title may use that the sample title does not. A name counts as used
// when a record of the sample's data file gives it (an object of that class, an action of that type, a
// handler of that event, a panel or page of that type, a collage's data manager or arrangement, a
// transition of that kind), or, for a decoder, when the sample's CD holds a file of its format.
#include "components/registered_name.h"
#include "engine/page_definition.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "media/decoder.h"
#include "media/media_tag.h"
#include "sample_host.h"
#include "title/transition_kinds.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Kind {
    const char* m_Label;
    QVCRegistry& (*m_Registry)();
};
// The registries the title's name table fills.
const Kind kKinds[] = {
    {"action", &ActionRegistry},
    {"display class", &DisplayClassRegistry},
    {"panel type", &PanelTypeRegistry},
    {"page type", &PageTypeRegistry},
    {"event", &EventRegistry},
    {"resource type", &ResourceTypeRegistry},
    {"data manager", &DataManagerRegistry},
    {"arrangement", &ArrangementRegistry},
    {"transition kind", &TransitionKindRegistry},
};

std::set<std::string>& Given() {
    static std::set<std::string> given;
    return given;
}

std::string Entry(const Kind& kind, const QVCString& name) {
    return std::string(kind.m_Label) + " " + name.GetBuffer();
}

// Names are kept as they stand when the record gives them: the registries renumber while the file loads.
void NoteGiven(QVCRegistry& registry, i32 id) {
    for (const Kind& kind : kKinds)
        if (&kind.m_Registry() == &registry) {
            const QVCString name = registry.GetName(id);
            if (!name.IsEmpty()) Given().insert(Entry(kind, name));
        }
}

// The decoders, by media tag, and how a file of each format begins.
struct Format {
    const char* m_Name;
    QVCMediaTag m_Tag;
    bool (*m_Begins)(const std::string& head);
};
bool Riff(const std::string& head, const char* form) {
    return head.size() >= 12 && head.compare(0, 4, "RIFF") == 0 && head.compare(8, 4, form) == 0;
}
const std::vector<Format>& Formats() {
    static const std::vector<Format> formats = {
        {"TEXT", QVCMediaTag("TEXT"), [](const std::string& h) { return h.compare(0, 4, "TEXT") == 0; }},
        {"BM", QVCMediaTag("BM"), [](const std::string& h) { return h.compare(0, 2, "BM") == 0; }},
        {"PNG", QVCMediaTag(reinterpret_cast<const u8*>("\x89PNG\r\n\x1a\n"), 8),
         [](const std::string& h) { return h.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }},
        {"RIFF", QVCMediaTag("RIFF"), [](const std::string& h) { return Riff(h, "WAVE"); }},
        {"animation with sound", QVCMediaTag::FromNumber(1),
         [](const std::string& h) { return !h.empty() && h[0] == '\x01'; }},
        {"AVI", QVCMediaTag("AVI"), [](const std::string& h) { return Riff(h, "AVI "); }},
    };
    return formats;
}

std::set<std::string> FormatsOnDisc(const std::string& folder) {
    std::set<std::string> found;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::string head(16, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
        for (const Format& f : Formats())
            if (f.m_Begins(head)) found.insert(std::string("decoder ") + f.m_Name);
    }
    return found;
}

// The names the sample title does not use yet, each with why.
const std::set<std::string>& StillUnused() {
    static const std::set<std::string> unused = {
        // No object fires these: a handler of them would never run.
        "event on_off", "event on_on",
        // Made only by the video controls' own code: a title's handlers hold the play and stop actions.
        "action _seekv",
        // Records name a resource type only in the video controls and video actions, whose resource is a
        // video; the sound and animation actions bind their resource types themselves.
        "resource type anires", "resource type wavechannelres",
    };
    return unused;
}

std::string Listed(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& n : names)
        text += "\n  " + n;
    return text.empty() ? " (none)" : text;
}

TEST(SampleNamesTest, TheSampleTitleUsesEveryNameItsDataFileCanName) {
    Given().clear();
    SetNameFieldObserver(&NoteGiven);
    sampletitle::SampleHost host;
    ASSERT_TRUE(host.Start());
    // Every page's record, whether the run opens it or not.
    QVCProduct* app = host.App();
    ASSERT_NE(app, nullptr);
    for (u32 i = 0; i < app->GetTitleData().GetObjectCount(); ++i) {
        if (app->SeekObject(static_cast<i32>(i)) == nullptr) continue; // ids that hold no page
        QVCPageDefinition definition;
        definition.LoadById(static_cast<i32>(i));
    }
    SetNameFieldObserver(nullptr);

    std::set<std::string> registered;
    for (const Kind& kind : kKinds)
        for (i32 id = 0; id < kind.m_Registry().GetCount(); ++id) {
            const QVCString name = kind.m_Registry().GetName(id);
            if (!name.IsEmpty()) registered.insert(Entry(kind, name));
        }
    for (const Format& f : Formats()) {
        EXPECT_TRUE(IsDecoderRegistered(f.m_Tag)) << f.m_Name;
        registered.insert(std::string("decoder ") + f.m_Name);
    }
    std::set<std::string> used = Given();
    used.merge(FormatsOnDisc(host.Folder() + "/cd"));
    host.Stop();

    std::set<std::string> unused, newlyUsed;
    for (const std::string& name : registered)
        if (!used.count(name) && !StillUnused().count(name)) unused.insert(name);
    for (const std::string& name : StillUnused())
        if (used.count(name) || !registered.count(name)) newlyUsed.insert(name);
    EXPECT_TRUE(unused.empty()) << "names a title file may use that the sample title does not:"
                                << Listed(unused);
    EXPECT_TRUE(newlyUsed.empty()) << "listed as unused but used now, or no longer registered:"
                                   << Listed(newlyUsed);
}

} // namespace
