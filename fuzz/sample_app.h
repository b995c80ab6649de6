#pragma once

#include "engine/action_scheduler.h"
#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_list.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "graphics/offscreen_slate.h"
#include "foundation/stream.h"
#include "platform/window/window_manager.h"
#include "quiet_reports.h"
#include "sample_host.h"
#include "sample_layout.h"
#include "sample_title.h"
#include "temp_drive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The sample title running in the process on the headless backend, started on first use and kept for the
// whole run, so that records are read as the running program reads them: with its name tables, its string
// table, its pages and its title object. Reports are answered quietly.
namespace samplefuzz {

inline sampletitle::SampleHost& Host() {
    static sampletitle::SampleHost* host = [] {
        auto* h = new sampletitle::SampleHost;
        if (!h->Start()) std::abort();
        QuietReports();
        // The host stays for the whole run; its folder goes at the run's end.
        static const std::string folder = h->Folder();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return h;
    }();
    return *host;
}

inline QVCProduct* App() {
    return Host().App();
}

// Class headers switched for one input and put back after it.
class Headers {
public:
    explicit Headers(bool on) : m_Before(ClassHeadersEnabled() != 0) { (on ? EnableClassHeaders : DisableClassHeaders)(); }
    ~Headers() { (m_Before ? EnableClassHeaders : DisableClassHeaders)(); }
    Headers(const Headers&) = delete;
    Headers& operator=(const Headers&) = delete;

private:
    bool m_Before;
};

using Bytes = std::vector<std::uint8_t>;

inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The sample title's data file and where its sections lie, with records put in for one input. The running
// title reads the file again from its place: the product section and the object index are the input's.
// For page records the title keeps a file loaded once that has one object more, the last bytes of the file:
// an input's record is written there, and no more of the file is read again.
class SampleData {
public:
    static SampleData& Get() {
        static SampleData* data = new SampleData;
        return *data;
    }

    // Puts the record in the data file as its last object, the title's data loaded as it is; its index in
    // *id. False when the title could not load the file.
    bool PutLastObject(const std::uint8_t* record, std::size_t size, std::uint32_t* id) {
        if (!m_WithLastLoaded && !Load(m_WithLast)) return false;
        m_WithLastLoaded = true;
        const std::string path = DataPath();
        {
            std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(m_WithLast.size()));
            out.write(reinterpret_cast<const char*>(record), static_cast<std::streamsize>(size));
        }
        std::error_code ignored;
        std::filesystem::resize_file(path, m_WithLast.size() + size, ignored);
        // The object stream forgets what it read of the file's end, which has changed under it.
        if (QVCStream* stream = App()->SeekObject(static_cast<i32>(m_LastId))) stream->Seek(UINT32_MAX);
        *id = m_LastId;
        return true;
    }

    // The file with the section in place of the product section.
    Bytes WithProductSection(const std::uint8_t* section, std::size_t size) const {
        const testsupport::TitleFileLayout& l = m_Layout.m_File;
        const std::size_t start = l.m_H + l.m_B;
        Bytes out(m_File.begin(), m_File.begin() + static_cast<std::ptrdiff_t>(start));
        out.insert(out.end(), section, section + size);
        out.insert(out.end(), m_File.begin() + l.m_C, m_File.end());
        const auto shift = [&](std::uint32_t v) { return static_cast<std::uint32_t>(v - (l.m_C - start) + size); };
        const std::uint32_t bounds[] = {shift(l.m_A), l.m_B, shift(l.m_C), shift(l.m_D), l.m_E};
        for (int i = 0; i < 5; ++i)
            PutU32(out, l.m_BoundsField + 4 * static_cast<std::size_t>(i), bounds[i]);
        return out;
    }

    // Puts the file where the running title reads it and reads it again; false when it was refused.
    bool Load(const Bytes& file) {
        m_WithLastLoaded = false;
        {
            std::ofstream out(DataPath(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        const bool loaded = App()->LoadProductData();
        DisableClassHeaders(); // as the sample has them, whatever the file said
        return loaded;
    }

    // The title's data as the page records have it.
    void Restore() { m_WithLastLoaded = Load(m_WithLast); }

    const Bytes& File() const { return m_File; }
    const sampletitle::SampleTitleLayout& Layout() const { return m_Layout; }

private:
    SampleData() {
        Host();
        std::ifstream in(DataPath(), std::ios::binary);
        m_File.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The layout of the same file, written again aside.
        testsupport::TempDrive aside('Y');
        std::string error;
        if (!sampletitle::WriteSampleTitle(aside.HostPath("prog"), aside.HostPath("cd"), &error, &m_Layout))
            std::abort();
        if (aside.Read("prog/quarn.png") != std::string(m_File.begin(), m_File.end())) std::abort();
        m_WithLast = WithLastObject(&m_LastId);
    }

    static std::string DataPath() { return Host().Folder() + "/prog/quarn.png"; }

    // The file with one object more in its index, whose record starts where the file ends.
    Bytes WithLastObject(std::uint32_t* id) const {
        const testsupport::TitleFileLayout& l = m_Layout.m_File;
        const auto count = static_cast<std::uint32_t>(l.m_ObjectOffsets.size());
        const auto at = static_cast<std::uint32_t>(m_File.size() - l.m_A);
        Bytes out(m_File.begin(), m_File.begin() + l.m_A);
        out.insert(out.end(), {static_cast<std::uint8_t>(at >> 24), static_cast<std::uint8_t>(at >> 16),
                               static_cast<std::uint8_t>(at >> 8), static_cast<std::uint8_t>(at)});
        PutU32(out, l.m_C, count + 1);
        out.insert(out.end(), m_File.begin() + l.m_A, m_File.end());
        const std::uint32_t bounds[] = {l.m_A + 4, l.m_B, l.m_C, l.m_D + 4, l.m_E};
        for (int i = 0; i < 5; ++i)
            PutU32(out, l.m_BoundsField + 4 * static_cast<std::size_t>(i), bounds[i]);
        *id = count;
        return out;
    }

    Bytes m_File;
    sampletitle::SampleTitleLayout m_Layout;
    Bytes m_WithLast;
    std::uint32_t m_LastId = 0;
    bool m_WithLastLoaded = false;
};

// Drops the actions an input left queued. The program's message loop would run them; here no loop runs
// between inputs and the page that queued them is gone, so they go as the product lets a queue go, and the
// scheduler's call to run, which waits in the message queue, finds nothing.
inline void DropQueuedActions() {
    FlushScheduler(0);
    plat::Message m;
    while (plat::PeekMessage(&m, plat::kNoWindow, kRunActionsMessage, kRunActionsMessage, plat::PM_REMOVE))
        plat::DispatchMessage(&m);
}

// Drops the queued actions when an input ends, however it ends.
class QueuedActionsDrop {
public:
    QueuedActionsDrop() = default;
    ~QueuedActionsDrop() { DropQueuedActions(); }
    QueuedActionsDrop(const QueuedActionsDrop&) = delete;
    QueuedActionsDrop& operator=(const QueuedActionsDrop&) = delete;
};

// A page without a window of its own: its panels are prepared as a page's are when it opens.
class LoosePage : public QVCPage {
public:
    i16 Prepare() override { return LoadPanels(); }
};

// Opens the page of the definition the way a page is built, draws it on a slate of the screen's size as a
// page is drawn when it shows, then closes it.
inline void BuildPage(QVCPageDefinition* definition) {
    auto* page = new LoosePage;
    page->AttachDefinition(definition);
    page->Prepare();
    {
        QVCOffscreenSlate slate(640, 480);
        page->Paint(&slate, 1);
    }
    page->ReleaseBitmapNames();
    delete page;
}

// Makes a panel of the type from the record and prepares it on a page of its own; what it queued goes.
inline void LoadPanel(const QVCPanelTypeName& type, QVCStream& s) {
    QueuedActionsDrop drop;
    auto* definition = new QVCPageDefinition;
    QVCPanelObject* panel = type.CreatePanel<QVCPanelObject>();
    if (panel != nullptr && panel->Load(&s, definition) && definition->m_Panels.AddTail(panel)) {
        BuildPage(definition);
        return;
    }
    delete panel;
    delete definition;
}

} // namespace samplefuzz
