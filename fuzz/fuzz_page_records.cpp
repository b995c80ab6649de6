#include "engine/page.h"
#include "engine/page_definition.h"
#include "engine/panel_list.h"
#include "engine/product.h"
#include "engine/product_definition.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "sample_app.h"

#include <cstdint>

namespace {

void LoadPage(std::uint32_t id) {
    auto* definition = new QVCPageDefinition;
    if (definition->LoadById(static_cast<i32>(id)))
        samplefuzz::BuildPage(definition);
    else
        delete definition;
}

} // namespace

// The records of a title's structure, read by the running sample title. The first byte picks the record,
// its bit 0x10 switches class headers on; the rest is the record:
// 0 a page record, put in the data file as its last object (the file's last bytes) and opened by id, its
//   panels prepared;
// 1 the product section (the product definition and the title's part), in place of the sample's, then the
//   start page;
// 2 a panel type id and a panel record, the live panel prepared on a page of its own;
// 3 a template record; 4 a panel definition record.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QVCProduct* app = samplefuzz::App();
    QuietReports().Clear();
    if (size < 1) return 0;
    samplefuzz::QueuedActionsDrop drop;
    samplefuzz::SampleData& sample = samplefuzz::SampleData::Get();
    const std::uint8_t pick = data[0];
    ++data;
    --size;
    switch (pick % 5) {
    case 0: {
        std::uint32_t id = 0;
        if (!sample.PutLastObject(data, size, &id)) break;
        samplefuzz::Headers headers(pick & 0x10);
        LoadPage(id);
        break;
    }
    case 1: {
        const bool loaded = sample.Load(sample.WithProductSection(data, size));
        if (loaded && app->GetProductDefinition() != nullptr) LoadPage(app->GetProductDefinition()->GetStartPageId(0));
        sample.Restore();
        break;
    }
    case 2: {
        if (size < 2) break;
        samplefuzz::Headers headers(pick & 0x10);
        QVCStream s(data, static_cast<u32>(size));
        QVCPanelTypeName type;
        ReadPanelTypeName(s, type);
        samplefuzz::LoadPanel(type, s);
        break;
    }
    case 3: {
        samplefuzz::Headers headers(pick & 0x10);
        QVCStream s(data, static_cast<u32>(size));
        QVCTemplate t;
        t.Load(s, app);
        break;
    }
    default: {
        samplefuzz::Headers headers(pick & 0x10);
        QVCStream s(data, static_cast<u32>(size));
        QVCPanelDefinition d;
        d.Load(s);
        break;
    }
    }
    return 0;
}
