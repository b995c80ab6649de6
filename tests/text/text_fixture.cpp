#include "text_fixture.h"

#include "platform/font/font.h"

namespace text_test {

namespace {

// Switched on before any test realises a font, so that every face is the fixed-metric one.
class FixedMetricEnvironment : public ::testing::Environment {
public:
    void SetUp() override { plat::SetFixedMetricFonts(true); }
};

[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new FixedMetricEnvironment);

} // namespace

QVCFont* FixedFont(i32 em, u32 family, u32 symbol) {
    QVCFontDesc d(family, em, 400, 0);
    if (symbol) d.SetSymbol(1);
    return FindOrCreateFont(d);
}

} // namespace text_test
