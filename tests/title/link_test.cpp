/*
 * Checks how links between pages are read, compared and followed, without opening a page. Records
 * are written to bytes in memory and read back through the title's own readers, and a callback
 * then notes the actions a link starts instead of running them. Names are registered before
 * actions are made from them. The pending link target and the back counter are shared by the whole
 * process, so the tests that change them leave them null and zero again.
 */
#include "engine/change_page_action.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "record_writer.h"
#include "title/link_action.h"
#include "title/link_target.h"
#include "title/page_history.h"
#include "title/registered_names.h"
#include "title_part_writer.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// A negative id means no transition and gives "-". Names come back in lower case: "Opening" is
// registered below, and the cases expect "opening".
std::string TransitionText(i32 id) {
    return id < 0 ? std::string("-") : std::string(QVCTransitionName(id).GetName().GetBuffer());
}

// What FollowLink starts, one line an action.
std::vector<std::string> Follow(const PageAddressRecord& from, const PageAddressRecord& to) {
    LinkRegisteredNames();
    RegisterTransitionName(QVCString("None"), 0, 0);
    RegisterTransitionName(QVCString("Opening"), 0, 10);
    PageAddress a, b;
    // The pairs hold pointers, so the loop's copies still fill a and b themselves.
    for (auto [address, record] : {std::pair{&a, &from}, std::pair{&b, &to}}) {
        const std::vector<std::uint8_t> bytes = PageAddressBytes(*record);
        QVCStream s(bytes.data(), static_cast<u32>(bytes.size()));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a vector.
        EXPECT_EQ(address->Read(s), 1);
    }
    std::vector<std::string> started;
    // Answers 1 for each action without running it, so the list holds the full sequence in the
    // order FollowLink asks for it.
    FollowLink(a, b, [&started](QVCAction& action) -> i16 {
        if (auto* c = dynamic_cast<QVCClosePageAction*>(&action))
            started.push_back("close " + std::to_string(c->GetPageId()));
        else if (auto* o = dynamic_cast<QVCOpenPageAction*>(&action)) {
            started.push_back("open " + std::to_string(o->GetPageId()));
        } else if (auto* g = dynamic_cast<QVCChangePageAction*>(&action))
            started.push_back("change " + std::to_string(g->GetPageId()) + " " + TransitionText(g->GetTransitionId()));
        else if (dynamic_cast<DisableBackAction*>(&action))
            started.push_back("disable");
        else if (dynamic_cast<EnableBackAction*>(&action))
            started.push_back("enable");
        else
            started.push_back("?");
        return 1;
    });
    return started;
}

// Levels run from the base page upwards, each a page id with its transition name; the story is
// left out unless a case needs one.
PageAddressRecord Place(std::vector<std::pair<std::uint32_t, std::string>> levels,
                        std::optional<std::string> story = std::nullopt) {
    return {std::move(levels), std::move(story)};
}

TEST(FollowLinkTest, StartsThePageActionsBetweenTwoPlaces) {
    using V = std::vector<std::string>;
    // Places are compared level by level from the base: from 1, 5, 6 to 1, 5, 7 only 6 closes and
    // 7 opens. The transition is no part of the comparison, so 5 with "None" and 5 with "Opening"
    // are the same place. "enable" stands just before the last page action, or before the first
    // close when there are only closes. Stories of one chapter keep the base page if both places
    // have children, but a lone base page still changes.
    struct Case {
        const char* what;
        PageAddressRecord from, to;
        V started;
    } cases[] = {
        {"another base page", Place({{1, "None"}}), Place({{2, "Opening"}}), V{"disable", "enable", "change 2 opening"}},
        {"the same place", Place({{1, "None"}, {5, "None"}}), Place({{1, "None"}, {5, "Opening"}}), V{"disable", "enable"}},
        {"a child over the same base", Place({{1, "None"}}), Place({{1, "None"}, {5, "Opening"}}),
         V{"disable", "enable", "open 5"}},
        {"a child closed", Place({{1, "None"}, {5, "None"}}), Place({{1, "None"}}), V{"disable", "enable", "close 5"}},
        {"two children closed, lowest first; the back counter lowered before the lowest's",
         Place({{1, "None"}, {5, "None"}, {6, "None"}}), Place({{1, "None"}}), V{"disable", "enable", "close 5", "close 6"}},
        {"children swapped below a shared level", Place({{1, "None"}, {5, "None"}, {6, "None"}}),
         Place({{1, "None"}, {5, "None"}, {7, "None"}}), V{"disable", "close 6", "enable", "open 7"}},
        {"a whole new stack", Place({{1, "None"}, {5, "None"}}), Place({{2, "Opening"}, {7, "None"}, {8, "None"}}),
         V{"disable", "close 5", "change 2 opening", "open 7", "enable", "open 8"}},
        {"same chapter, deeper stacks", Place({{1, "None"}, {5, "None"}}, "010203a"),
         Place({{2, "None"}, {7, "None"}}, "010205"), V{"disable", "close 5", "enable", "open 7"}},
        {"same chapter, one level", Place({{1, "None"}}, "010203a"), Place({{2, "None"}}, "010205"),
         V{"disable", "enable", "change 2 none"}},
        {"from nowhere", Place({}), Place({{3, "None"}}), V{"disable", "enable", "change 3 none"}},
        {"to nowhere", Place({{3, "None"}}), Place({}), V{"disable", "enable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Follow(c.from, c.to), c.started);
    }
}

TEST(LinkTargetTest, ReadsParametersAndAnswersForAnyIndex) {
    RecordWriter w;
    WritePageAddress(w, Place({{4, "None"}}));
    // After the address come the object id, the number of parameters and then the parameters
    // themselves.
    w.I16(-2).U16(2).String("Armistice").String("1918");
    LinkTarget target;
    QVCStream s(w.Data().data(), static_cast<u32>(w.Data().size()));
    ASSERT_EQ(target.Read(s), 1);
    EXPECT_EQ(target.m_ObjectId, -2);
    EXPECT_EQ(target.GetLastId(), 4u);
    EXPECT_EQ(target.GetParameter(0), QVCString("Armistice"));
    // An index past the end gives the last parameter: 5 with two parameters gives "1918".
    EXPECT_EQ(target.GetParameter(5), QVCString("1918"));
    LinkTarget copy(target);
    EXPECT_EQ(copy.GetParameterCount(), 2);
    EXPECT_EQ(PageAddressEquals(copy, target), 1);
    // Clearing drops the parameters and sets the object id back to -1; asking for index 0 stays
    // allowed.
    copy.ClearTarget();
    EXPECT_EQ(copy.GetParameter(0), QVCString(""));
    EXPECT_EQ(copy.m_ObjectId, -1);

    // Counts beyond the record, and the record cut anywhere.
    RecordWriter big;
    WritePageAddress(big, Place({{4, "None"}}));
    // The count promises 40000 parameters but one follows, so the read must fail when the bytes
    // run out.
    big.I16(0).U16(40000).String("x");
    QVCStream bs(big.Data().data(), static_cast<u32>(big.Data().size()));
    EXPECT_EQ(target.Read(bs), 0);
    // Tries each length from 0 to one byte short of the full record, which is the only length that
    // reads.
    for (std::size_t n = 0; n < w.Data().size(); ++n) {
        QVCStream cut(w.Data().data(), static_cast<u32>(n));
        EXPECT_EQ(target.Read(cut), 0) << n;
    }
}

TEST(LinkTargetTest, ThePendingTargetIsACopyThatAClearedOriginalForgets) {
    LinkTarget target;
    target.AddParameter(QVCString("word"));
    SetPendingLinkTarget(target);
    ASSERT_NE(PendingLinkTarget(), nullptr);
    EXPECT_NE(PendingLinkTarget(), &target);
    EXPECT_EQ(PendingLinkTarget()->GetParameter(0), QVCString("word"));
    // Kept in a local because the global is null after the clearing, and the object could no
    // longer be reached to delete it.
    LinkTarget* pending = PendingLinkTarget();
    pending->ClearTarget(); // the pending target cleared: the global lets it go, its holder deletes it
    EXPECT_EQ(PendingLinkTarget(), nullptr);
    delete pending;
}

TEST(LinkActionTest, AnEmptyTargetDoesNothingAndFails) {
    LinkRegisteredNames();
    LinkAction link(ActionNamed("Link"));
    EXPECT_EQ(link.Execute(), 0);
    EXPECT_EQ(link.HasFollowed(), 0);
    // A failed link must leave no pending target. This also relies on earlier tests having left
    // the global null.
    EXPECT_EQ(PendingLinkTarget(), nullptr);
}

TEST(BackCounterTest, NeverGoesBelowZero) {
    LinkRegisteredNames();
    EnableBackAction enable(ActionNamed("EnableBack"));
    DisableBackAction disable(ActionNamed("DisableBack"));
    // The counter is returned by reference, so the test can start from a known zero whatever ran
    // before.
    BackDisableCount() = 0;
    enable.Execute();
    EXPECT_EQ(BackDisableCount(), 0);
    // Two disables raise the counter to 2 and one enable lowers it to 1, so the enable at zero
    // left no debt behind.
    disable.Execute();
    disable.Execute();
    enable.Execute();
    EXPECT_EQ(BackDisableCount(), 1);
    BackDisableCount() = 0;
}

TEST(HyperlinkRecordTest, AnchorsMatchWithoutCaseAndTrailingBlanks) {
    RecordWriter w;
    // The anchor ends in two blanks, while the texts matched below end in none or one.
    w.String("Treaty of Versailles  ").U32(9).U16(7);
    HyperlinkRecord record;
    QVCStream s(w.Data().data(), static_cast<u32>(w.Data().size()));
    ASSERT_EQ(record.Read(s), 1);
    EXPECT_EQ(record.m_TargetId, 9u);
    // Kind 7 follows nothing, so only the matching is seen.
    EXPECT_EQ(record.FollowIfMatch(QVCString("treaty of VERSAILLES")), 1);
    EXPECT_EQ(record.FollowIfMatch(QVCString("treaty of VERSAILLES ")), 1);
    // Leading blanks do count, and the start of an anchor is not enough for a match.
    EXPECT_EQ(record.FollowIfMatch(QVCString(" treaty of versailles")), 0);
    EXPECT_EQ(record.FollowIfMatch(QVCString("treaty")), 0);
    // Five bytes end inside the anchor's text, so neither the target id nor the kind can be read.
    QVCStream cut(w.Data().data(), 5);
    EXPECT_EQ(record.Read(cut), 0);
}

} // namespace
