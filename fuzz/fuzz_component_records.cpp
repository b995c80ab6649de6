/*
 * Loads the same bytes as one component type after another, each into a fresh object, and finally
 * as a style table. The first byte is taken off beforehand and its low bit decides about class
 * headers for the whole run.
 */
#include <cstdint>

#include "components/buttons.h"
#include "components/collage.h"
#include "components/collage_button.h"
#include "components/component_names.h"
#include "components/edit_box.h"
#include "components/group_collage.h"
#include "components/radio_group.h"
#include "components/style_table.h"
#include "foundation/error_report.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "foundation/text.h"

namespace {

template <class T>
void LoadAs(const std::uint8_t* data, std::size_t size, bool headers, bool prepare = false) {
    // The header switch is global state, so it is set on each call and stays as it is for the
    // style table read after the last one.
    if (headers)
        EnableClassHeaders();
    else
        DisableClassHeaders();
    QVCStream stream(data, static_cast<u32>(size));
    T object;
    // Prepare runs only on an object whose Load returned 1; a half-read one is just destroyed.
    if (object.Load(&stream, nullptr, QVCClassName()) == 1 && prepare) object.Prepare();
}

} // namespace

// Reads arbitrary bytes as the records of the generic components and the edit style table, with and
// without class headers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Set up once per process and deliberately kept; only the collected reports are cleared
    // between inputs.
    static QVCScriptedPresenter* presenter = [] {
        SetLanguageFromCountry(1033, "");
        auto* p = new QVCScriptedPresenter;
        p->SetQuiet(true);
        SetErrorPresenter(p);
        RegisterComponentNames();
        return p;
    }();
    presenter->Clear();
    if (size == 0) return 0;
    const bool headers = data[0] & 1;
    ++data;
    --size;
    LoadAs<QVCCollage>(data, size, headers, true);
    LoadAs<QVCGroupCollage>(data, size, headers, true);
    LoadAs<QVCCollageButton>(data, size, headers);
    LoadAs<QVCRadioGroup>(data, size, headers);
    LoadAs<QVCRadioButton>(data, size, headers);
    LoadAs<QVCRepeatingButton>(data, size, headers);
    LoadAs<QVCRolloverButton>(data, size, headers);
    LoadAs<QVCEditBox>(data, size, headers);
    QVCStream stream(data, static_cast<u32>(size));
    QVCStyleTable table;
    table.Read(stream);
    // Looked up whatever Read made of the bytes, so a table left empty or partial must cope too.
    table.FindCharStyle(1);
    return 0;
}
