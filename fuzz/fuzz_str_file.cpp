#include <cstdint>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "memory_stream.h"
#include "title/registered_names.h"
#include "title/text_decoder.h"

// Reads arbitrary bytes as a ".STR" file: every buffer it claims, each twice (by number and reading on);
// then as a tagged-text record of the title data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QVCScriptedPresenter* presenter = [] {
        SetLanguageFromCountry(1033, "");
        LinkRegisteredNames();
        auto* p = new QVCScriptedPresenter;
        p->SetQuiet(true);
        SetErrorPresenter(p);
        return p;
    }();
    presenter->Clear();

    testsupport::MemoryStream stream(data, size);
    TextDecoder decoder(&stream);
    if (decoder.Open() == 0) {
        TextItem item;
        for (u32 i = 0; i < decoder.GetBufferCount() && i < 64; ++i) decoder.ReadItemAt(i, &item);
        decoder.SeekBlock(0);
        while (decoder.ReadItem(&item) == 0) {
        }
    }
    QVCStream record(data, static_cast<u32>(size));
    TagTextRef text;
    text.Read(record, nullptr);
    return 0;
}
