#pragma once

#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_list.h"
#include "engine/panel_object.h"
#include "engine/product.h"
#include "foundation/registry.h"
#include "graphics/offscreen_slate.h"
#include "foundation/stream.h"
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
class SampleData {
public:
    static SampleData& Get() {
        static SampleData* data = new SampleData;
        return *data;
    }

    // The file with the record added as the last object; its index in *id.
    Bytes WithObject(const std::uint8_t* record, std::size_t size, std::uint32_t* id) const {
        const testsupport::TitleFileLayout& l = m_Layout.m_File;
        const std::uint32_t count = static_cast<std::uint32_t>(l.m_ObjectOffsets.size());
        Bytes out(m_File.begin(), m_File.begin() + l.m_A);
        const std::uint32_t at = l.m_D - l.m_A;
        out.insert(out.end(), {static_cast<std::uint8_t>(at >> 24), static_cast<std::uint8_t>(at >> 16),
                               static_cast<std::uint8_t>(at >> 8), static_cast<std::uint8_t>(at)});
        PutU32(out, l.m_C, count + 1);
        out.insert(out.end(), m_File.begin() + l.m_A, m_File.begin() + l.m_D);
        out.insert(out.end(), record, record + size);
        out.insert(out.end(), m_File.begin() + l.m_D, m_File.end());
        const auto grow = static_cast<std::uint32_t>(size);
        const std::uint32_t bounds[] = {l.m_A + 4, l.m_B, l.m_C, l.m_D + 4 + grow, l.m_E};
        for (int i = 0; i < 5; ++i)
            PutU32(out, l.m_BoundsField + 4 * static_cast<std::size_t>(i), bounds[i]);
        *id = count;
        return out;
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
    bool Load(const Bytes& file) const {
        {
            std::ofstream out(Host().Folder() + "/prog/quarn.png", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        const bool loaded = App()->LoadProductData();
        DisableClassHeaders(); // as the sample has them, whatever the file said
        return loaded;
    }

    const Bytes& File() const { return m_File; }
    const sampletitle::SampleTitleLayout& Layout() const { return m_Layout; }

private:
    SampleData() {
        Host();
        std::ifstream in(Host().Folder() + "/prog/quarn.png", std::ios::binary);
        m_File.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The layout of the same file, written again aside.
        testsupport::TempDrive aside('Y');
        std::string error;
        if (!sampletitle::WriteSampleTitle(aside.HostPath("prog"), aside.HostPath("cd"), &error, &m_Layout))
            std::abort();
        if (aside.Read("prog/quarn.png") != std::string(m_File.begin(), m_File.end())) std::abort();
    }

    Bytes m_File;
    sampletitle::SampleTitleLayout m_Layout;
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

// Makes a panel of the type from the record and prepares it on a page of its own.
inline void LoadPanel(const QVCPanelTypeName& type, QVCStream& s) {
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
