/*
 * Checks the random generator against fixed values, then the deck of tour entries that is dealt
 * with it. Load writes the entries into a title section and reads them back through a
 * TitleProduct, whose tour catalogue feeds each deck except the one built on null. Tests replace
 * the deck's clock, so the seed and with it the order dealt are known beforehand.
 */
#include "foundation/stream.h"
#include "title/object_catalog.h"
#include "title/title_product.h"
#include "title/tour.h"
#include "title/tour_record.h"
#include "title_fixture.h"

#include <memory>

using namespace testsupport;

namespace {

TEST(MsvcRandomTest, DealsTheOriginalSequence) {
    MsvcSrand(1);
    for (i32 expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(MsvcRand(), expected);
    MsvcSrand(1234567);
    const i32 first = MsvcRand();
    MsvcSrand(1234567);
    EXPECT_EQ(MsvcRand(), first);
}

class ShuffleDeckTest : public TitleFixture {
protected:
    // ASSERT_TRUE leaves only this function, so a failed Init does not stop the calling test.
    void Load(std::vector<TourEntryRecord> entries) {
        TitlePartDescription part;
        for (std::size_t i = 0; i < entries.size(); ++i)
            part.m_Tour.push_back({static_cast<u32>(i), TourEntryBytes(entries[i])});
        const std::vector<std::uint8_t> section = WriteTitle(part);
        m_Title = std::make_unique<TitleProduct>();
        ASSERT_TRUE(m_Title->Init());
        QVCStream stream(section.data(), static_cast<u32>(section.size()));
        // The title's data starts at m_PartStart within the section, so the stream must stand
        // there before ReadData.
        stream.Seek(static_cast<u32>(m_PartStart));
        m_Title->ReadData(stream);
    }
    std::vector<u32> DealAll(ShuffleDeck& deck) {
        std::vector<u32> dealt;
        // Draw hands over ownership of each record and returns null once the deck is empty, which
        // ends the loop.
        while (TourRecord* r = deck.Draw()) {
            dealt.push_back(r->m_Id);
            delete r;
        }
        return dealt;
    }
    void TearDown() override {
        m_Title.reset();
        TitleFixture::TearDown();
    }
    std::unique_ptr<TitleProduct> m_Title;
};

TEST_F(ShuffleDeckTest, DealsEveryPlaceOnceInTheOrderOfItsSeed) {
    Load({{10, 3000}, {11, 3000}, {12, 4000}});
    ShuffleDeck deck(m_Title->GetTourCatalog());
    EXPECT_EQ(deck.GetRemaining(), 3);
    // Every draw in the same second seeds with the same value: 41 % 3 = 2, then 41 % 2 = 1, then the last.
    deck.SetClock([]() -> i64 { return 1; });
    EXPECT_EQ(DealAll(deck), (std::vector<u32>{12, 11, 10}));
    EXPECT_EQ(deck.GetRemaining(), 0);
    EXPECT_EQ(deck.Draw(), nullptr);
    deck.Reset();
    deck.SetClock([]() -> i64 { return 2; }); // a second later: another seed
    // Repeats the draw's own seeding to predict the place; ids run from 10, so place 1 would be id
    // 11.
    MsvcSrand(2);
    const i32 first = MsvcRand() % 3;
    EXPECT_EQ(DealAll(deck).front(), 10u + static_cast<u32>(first));
}

TEST_F(ShuffleDeckTest, AnEmptyCatalogueDealsNothing) {
    Load({});
    ShuffleDeck deck(m_Title->GetTourCatalog());
    deck.Reset();
    EXPECT_EQ(deck.GetRemaining(), 0);
    EXPECT_EQ(deck.Draw(), nullptr);
    ShuffleDeck none(nullptr);
    EXPECT_EQ(none.Draw(), nullptr);
}

} // namespace
