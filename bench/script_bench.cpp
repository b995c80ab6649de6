// The script runtime: running a block of 1,000 assignments, and firing a script event that ten blocks
// handle.
#include "engine/product_services.h"
#include "foundation/stream.h"
#include "script/script_block.h"
#include "script/script_function.h"
#include "script/variable.h"
#include "script_writer.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using testsupport::ArgRecord;

class ScriptProduct : public QVCProductServices {
public:
    QVCProductExtension* GetProductExtension() override { return &m_Context; }
    QVCScopeStack m_Context;
};

// The context (global variable 1, a number) installed while it lives.
struct ScriptWorld {
    ScriptProduct product;
    QVCProductServices* previous;
    ScriptWorld() : previous(SetProductServices(&product)) {
        testsupport::VariableRecord counter;
        counter.m_Name = 1;
        counter.m_Type = 1;
        counter.m_Numbers = {0};
        const std::vector<std::uint8_t> bytes = testsupport::ScriptContextBytes({{counter}, {}, {}, {}});
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        product.m_Context.ReadRecord(&s);
    }
    ~ScriptWorld() { SetProductServices(previous); }
};

// A block of the event whose code runs count assignments "variable 1 = variable 1 + 1".
std::unique_ptr<QVCScriptBlock> CountingBlock(int count, std::int16_t event = 0) {
    testsupport::BlockRecord record;
    record.m_Id = event;
    record.m_Assignments = {{{{18}, {ArgRecord::Name(1)}, {}},
                             {{18, 18, 7}, {ArgRecord::Name(1), ArgRecord::Number(1)}, {}}}};
    for (int i = 0; i < count; ++i) record.m_Code.insert(record.m_Code.end(), {4, 0});
    const std::vector<std::uint8_t> bytes = testsupport::BlockBytes(record);
    QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
    auto block = std::make_unique<QVCScriptBlock>();
    block->Read(s, nullptr);
    return block;
}

void BM_RunThousandStatementBlock(benchmark::State& state) {
    ScriptWorld world;
    auto block = CountingBlock(1000);
    for (auto _ : state) benchmark::DoNotOptimize(block->Run(nullptr));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RunThousandStatementBlock);

void BM_FireEventWithTenHandlers(benchmark::State& state) {
    ScriptWorld world;
    QVCScriptHandlerList handlers;
    for (int i = 0; i < 10; ++i) handlers.Add(CountingBlock(1, 5).release());
    for (auto _ : state) benchmark::DoNotOptimize(handlers.FireScriptEvent(5, nullptr, 0, nullptr));
}
BENCHMARK(BM_FireEventWithTenHandlers);

} // namespace

BENCHMARK_MAIN();
