#include "engine/hotspot.h"
#include "engine/panel_object.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

class HotspotTest : public ::testing::Test {
protected:
    // A hotspot at (10, 20)-(50, 60) with highlight mode 2, and one that is always active with mode 0.
    void SetUp() override {
        std::vector<std::vector<std::uint8_t>> objects;
        for (const auto& [style, mode] :
             {std::pair<std::uint32_t, std::int16_t>{0, 2}, {kStyleAlwaysActive, 0}}) {
            ObjectSpec spec;
            spec.style = style;
            spec.rect = QVCRect(10, 20, 50, 60);
            testsupport::RecordWriter w;
            WriteObject(w, spec);
            w.ClassHeader("QVCHotspot").I16(mode).I16(7);
            objects.push_back(w.Data());
        }
        ASSERT_TRUE(m_Objects.Open(objects));
    }
    QVCHotspot* Load(i32 index) {
        auto* object = m_Objects.Load<QVCHotspot>(index, kHotspotClass);
        EXPECT_NE(object, nullptr);
        return object;
    }

    RecordPanel m_Objects;
};

TEST_F(HotspotTest, ClicksLightItOnlyInsideAndWhenNotConsumed) {
    QVCHotspot* hotspot = Load(0);
    EXPECT_EQ(hotspot->GetHighlightMode(), 2);

    const QVCPoint outside(60, 30);
    const QVCPoint inside(50, 60); // the edges belong to it
    EXPECT_EQ(hotspot->OnClick(&outside, 0), 1);
    EXPECT_FALSE(hotspot->IsHighlighted());
    EXPECT_EQ(hotspot->OnClick(&inside, 1), 1); // flagged: consumed
    EXPECT_FALSE(hotspot->IsHighlighted());
    EXPECT_EQ(hotspot->OnClick(&inside, 0), 1);
    EXPECT_TRUE(hotspot->IsHighlighted());
    // No action runs, so the next tick puts the light out.
    EXPECT_EQ(hotspot->OnTimer(nullptr), 1);
    EXPECT_FALSE(hotspot->IsHighlighted());
    EXPECT_EQ(hotspot->ReceiveMessage(0), 1);
    EXPECT_TRUE(hotspot->IsHighlighted());

    QVCHotspot* always = Load(1);
    EXPECT_EQ(always->OnClick(&inside, 1), 1);
    EXPECT_FALSE(always->IsHighlighted()); // mode 0 never lights
    EXPECT_EQ(always->SetIntProperty(kPropHighlight, 3), kPropertyDone);
    EXPECT_EQ(always->OnClick(&inside, 1), 1); // always active: not consumed
    EXPECT_TRUE(always->IsHighlighted());
}

TEST_F(HotspotTest, PropertiesKeepTheModeInRangeAndTheHotspotInsideItsPanel) {
    QVCHotspot* hotspot = Load(0);
    struct Case {
        u32 id;
        i32 value;
        i16 status;
    };
    const Case cases[] = {
        {kPropHighlight, 4, kPropertyDone},         {kPropHighlight, 5, kPropertyBadArgument},
        {kPropHighlight, -1, kPropertyBadArgument}, {kPropLeft, -1, kPropertyOutside},
        {kPropLeft, 161, kPropertyOutside},         {kPropTop, 110, kPropertyDone},
        {kPropWidth, 191, kPropertyOutside},        {kPropHeight, 41, kPropertyOutside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hotspot->SetIntProperty(c.id, c.value), c.status) << c.id << " " << c.value;
    i32 value = 0;
    EXPECT_EQ(hotspot->GetIntProperty(kPropHighlight, &value), kPropertyDone);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(hotspot->GetIntProperty(kPropHighlight, nullptr), kPropertyBadArgument);
    EXPECT_EQ(hotspot->GetRect(), QVCRect(10, 110, 50, 150)); // Top kept the height

    u32 label = 0;
    EXPECT_EQ(hotspot->GetPropertyInfo(kPropHighlight, &label), kPropertyInt);
    EXPECT_EQ(label, 1304u);
    EXPECT_EQ(hotspot->GetPropertyInfo(kPropOnClick, &label), kPropertyMethod);
    EXPECT_EQ(label, 1324u);
    EXPECT_EQ(hotspot->GetPropertyInfo(kPropLeft, &label), kPropertyInt);
    EXPECT_EQ(label, 1300u);
}

} // namespace
