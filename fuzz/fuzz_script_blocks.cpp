#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "engine/product_services.h"
#include "engine/script_services.h"
#include "foundation/error_report.h"
#include "foundation/extension.h"
#include "foundation/module.h"
#include "foundation/scripted_presenter.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "platform/files/drives.h"
#include "platform/registry/config.h"
#include "script/script_block.h"
#include "script/script_function.h"
#include "script/variable.h"

namespace {

// An application without pages whose script context is the fuzzer's own.
class ScriptOnlyProduct : public QVCProductServices {
public:
    QVCProductExtension* GetProductExtension() override { return m_Context; }
    QVCScopeStack* m_Context = nullptr;
};

} // namespace

// Reads arbitrary bytes as a product-level script context followed by script blocks, and runs every block
// that was read, within a small step budget.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScriptOnlyProduct* product = [] {
        SetLanguageFromCountry(1033, "");
        auto* presenter = new QVCScriptedPresenter;
        presenter->SetQuiet(true);
        SetErrorPresenter(presenter);
        // Settings and INI files that scripts write stay in a folder of the fuzzer's own.
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        const std::string folder = std::string(dir) + "/quarn-fuzz-script-" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        plat::SetConfigFolders(folder, folder + "/windows");
        plat::DriveInfo drive;
        drive.m_Folder = folder;
        plat::MapDrive('T', drive);
        SetModuleDirectory("T:\\");
        QVCObjectExtensionRegistration::Add(kScriptExtensionKey, &CreateScriptScope);
        SetScriptStepLimit(20000);
        auto* p = new ScriptOnlyProduct;
        SetProductServices(p);
        return p;
    }();

    auto* context = new QVCScopeStack;
    product->m_Context = context;
    QVCStream s(data, static_cast<u32>(size));
    context->ReadRecord(&s);
    for (int blocks = 0; blocks < 16 && !s.AtEnd() && !s.HadShortRead(); ++blocks) {
        QVCScriptBlock block;
        const i16 ok = block.Read(s, nullptr);
        block.Run(nullptr);
        ScriptValueStack().RemoveAll();
        if (!ok) break;
    }
    ScriptValueStack().RemoveAll();
    BuiltinFunctions().RemoveAll();
    product->m_Context = nullptr;
    delete context;
    return 0;
}
