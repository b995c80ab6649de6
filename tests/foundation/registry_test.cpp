/*
 * Exercises the registries that map names to ids and creators, with the tables, names and
 * registration objects around them. Registering appends entries; sorting puts them in name order,
 * merges repeats and renumbers; applying a data file's name table then moves entries to the ids
 * the file uses. A registry keeps track of the handles bound to it and rewrites their ids when it
 * renumbers, which is why the tests check handles as well as lookups. Several later tests use
 * process-wide registries, where names registered by one test are still there in the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/extension.h"
#include "foundation/registry.h"
#include "foundation/subscription.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "record_writer.h"
#include "report_recorder.h"

namespace {

// Values for a local registry: each distinct pointer is a distinct creator.
int g_A, g_B, g_C, g_D;

std::string Name(const QVCRegistry& r, i32 id) { return r.GetName(id).GetBuffer(); }

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageFromCountry(1033, ""); }
    // Outlives the handles declared inside a test body, so those tests unbind their handles at the
    // end; otherwise the registry would be left with pointers to dead locals.
    QVCRegistry m_Registry{GetCreatorTraits()};
};

TEST_F(RegistryTest, RegistrationsAppendUntilSorted) {
    QVCRegistryName a, b;
    EXPECT_EQ(m_Registry.Register("zeta", &g_A, &a), 0);
    EXPECT_EQ(m_Registry.Register("alpha", &g_B, &b), 1);
    EXPECT_EQ(a.m_Id, 0);
    EXPECT_EQ(a.m_Bound, 1);
    // Before this the ids are the order of registration: zeta 0, alpha 1. Sorting swaps them and
    // writes the new ids into the bound handles.
    m_Registry.Sort();
    EXPECT_EQ(a.m_Id, 1); // ids follow name order
    EXPECT_EQ(b.m_Id, 0);
    EXPECT_EQ(m_Registry.GetValue(1), &g_A);
    // Once sorted, a repeated name meets the earlier registration at once.
    QVCRegistryName c;
    EXPECT_EQ(m_Registry.Register("zeta", &g_A, &c), 1);
    EXPECT_EQ(m_Registry.GetCount(), 2);
    // In name order beta belongs between alpha and zeta, but a late name is appended as 2, so the
    // ids already handed out stay valid.
    EXPECT_EQ(m_Registry.Register("beta", &g_C, nullptr), 2);
    EXPECT_EQ(m_Registry.FindId("beta"), 2);
    m_Registry.Unbind(&a);
    m_Registry.Unbind(&b);
    m_Registry.Unbind(&c);
}

TEST_F(RegistryTest, DuplicatesMergeWhenSorted) {
    testsupport::ReportRecorder recorder;
    QVCRegistryName first, second, other;
    m_Registry.Register("same", &g_A, &first);
    m_Registry.Register("same", &g_A, &second);
    m_Registry.Register("clash", &g_B, &other);
    m_Registry.Register("clash", &g_C, nullptr);
    EXPECT_EQ(m_Registry.GetCount(), 4); // separate entries until merged
    EXPECT_TRUE(recorder.Reports().empty());
    // Four entries become two. The pair with the same value merges silently; the pair with
    // different values costs one report, and which of its two values is kept is left open below.
    m_Registry.Sort();
    EXPECT_EQ(m_Registry.GetCount(), 2);
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(recorder.Reports()[0].messageId, 1161u);
    EXPECT_EQ(recorder.Reports()[0].flags, 0x170u);
    EXPECT_EQ(recorder.Reports()[0].args, std::vector<std::string>{"clash"});
    EXPECT_EQ(first.m_Id, second.m_Id);
    EXPECT_EQ(first.m_Id, m_Registry.FindId("same"));
    EXPECT_EQ(m_Registry.GetValue(first.m_Id), &g_A);
    const void* kept = m_Registry.GetValue(other.m_Id);
    EXPECT_TRUE(kept == &g_B || kept == &g_C);
    // A clash after sorting is reported at once and the first value stays.
    recorder.Clear();
    m_Registry.Register("same", &g_D, nullptr);
    EXPECT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(m_Registry.GetValue(first.m_Id), &g_A);
    for (QVCRegistryName* h : {&first, &second, &other}) m_Registry.Unbind(h);
}

TEST_F(RegistryTest, FileTableMovesEntriesAndHandlesFollow) {
    QVCRegistryName bitmap, button, hotspot;
    m_Registry.Register("bitmap", &g_A, &bitmap);
    m_Registry.Register("button", &g_B, &button);
    m_Registry.Register("hotspot", &g_C, &hotspot);
    QVCKeywordTable file;
    file.Append("bitmap", 5);
    file.Append("button", 0);
    // Starting from the ids 0, 1 and 2, bitmap goes to 5 and leaves slot 0 empty, then button
    // takes 0 and leaves 1 empty. Hotspot stays at 2 and the count becomes 6.
    m_Registry.ApplyNameTable(file);

    EXPECT_EQ(m_Registry.FindId("bitmap"), 5);
    EXPECT_EQ(bitmap.m_Id, 5);
    EXPECT_EQ(m_Registry.GetValue(5), &g_A);
    EXPECT_EQ(m_Registry.FindId("button"), 0);
    EXPECT_EQ(button.m_Id, 0);
    EXPECT_EQ(m_Registry.GetValue(0), &g_B);
    // The name the file did not list keeps a working id.
    EXPECT_EQ(m_Registry.GetValue(hotspot.m_Id), &g_C);
    EXPECT_EQ(m_Registry.FindId("hotspot"), hotspot.m_Id);
    EXPECT_EQ(Name(m_Registry, hotspot.m_Id), "hotspot");
    EXPECT_GE(m_Registry.GetCount(), 6); // extended with placeholders up to 5
    for (QVCRegistryName* h : {&bitmap, &button, &hotspot}) m_Registry.Unbind(h);
}

TEST_F(RegistryTest, UnregisteredAndMixedCaseFileNames) {
    QVCRegistryName bitmap, button;
    for (int i = 0; i < 9; ++i) m_Registry.Register(("name" + std::to_string(i)).c_str(), &g_D, nullptr);
    m_Registry.Register("bitmap", &g_A, &bitmap);
    m_Registry.Register("button", &g_B, &button);
    QVCKeywordTable file;
    file.Append("nobody", 7);  // nothing registered this
    file.Append("Button", 3);  // differs in case: not the registered name
    file.Append("bitmap", 12); // beyond the count
    // In name order bitmap is 0, button 1, and name0 to name8 are 2 to 10. The name nobody takes 7
    // and pushes name5 to a new slot 11; Button takes 3 and pushes name1 to 12; bitmap then swaps
    // with the occupant of 12, so name1 ends at 0 and the count stays 13.
    m_Registry.ApplyNameTable(file);

    EXPECT_EQ(m_Registry.GetValue(7), nullptr);
    EXPECT_EQ(Name(m_Registry, 7), "");
    EXPECT_EQ(m_Registry.FindId("nobody"), 7);
    EXPECT_EQ(m_Registry.GetValue(3), nullptr);
    EXPECT_EQ(m_Registry.FindId("Button"), 3);
    EXPECT_EQ(m_Registry.GetValue(button.m_Id), &g_B);
    EXPECT_NE(button.m_Id, 3);
    EXPECT_EQ(bitmap.m_Id, 12);
    EXPECT_EQ(m_Registry.GetValue(12), &g_A);
    EXPECT_EQ(m_Registry.GetCount(), 13); // 11 names and the two occupants displaced by unregistered names
    // Every registered name is still found where its handle says.
    for (int i = 0; i < 9; ++i) {
        const i32 id = m_Registry.FindId(("name" + std::to_string(i)).c_str());
        EXPECT_EQ(m_Registry.GetValue(id), &g_D) << i;
        EXPECT_EQ(Name(m_Registry, id), "name" + std::to_string(i));
    }
    EXPECT_EQ(m_Registry.GetValue(-1), nullptr);
    EXPECT_EQ(m_Registry.GetValue(99), nullptr);
    EXPECT_EQ(Name(m_Registry, 99), "");
    m_Registry.Unbind(&bitmap);
    m_Registry.Unbind(&button);
}

// The ids a file's tables give, placed one name after another as written: entry names by id (empty for a
// placeholder) and the id of every name met.
struct PlacedNames {
    // The index is the id. An entry held by a name nothing registered is empty here and is found
    // only through m_Ids.
    std::vector<std::string> m_Names;
    // No two names share an id, which lets Place stop at the first other name it has to move.
    std::map<std::string, int> m_Ids;

    // A plain model of one table row, used to check the registry's result for a whole table. A
    // name not met before takes the slot and pushes its occupant to a new last slot; a known name
    // swaps slots with the occupant. With a, b, c at 0, 1, 2, placing c at 0 gives c, b, a, while
    // placing an unknown x at 0 gives an empty slot, b, c, a.
    void Place(const std::string& name, int newId) {
        // Rows with ids outside 0 to 65535 change nothing, not even m_Ids.
        if (newId < 0 || newId > 0xFFFF) return;
        const bool extended = newId >= static_cast<int>(m_Names.size());
        if (extended) m_Names.resize(static_cast<std::size_t>(newId) + 1);
        const auto found = m_Ids.find(name);
        const int oldId = found == m_Ids.end() ? -1 : found->second;
        m_Ids[name] = newId;
        if (oldId == newId) return;
        int leftTo = -1;
        if (oldId < 0) {
            if (!extended) {
                // std::exchange empties the slot and returns its text as a separate string, so
                // push_back may reallocate without losing it.
                m_Names.push_back(std::exchange(m_Names[static_cast<std::size_t>(newId)], ""));
                leftTo = static_cast<int>(m_Names.size()) - 1;
            }
        } else {
            std::swap(m_Names[static_cast<std::size_t>(newId)], m_Names[static_cast<std::size_t>(oldId)]);
            // An extended slot was only a placeholder, so in that case no other name has to be
            // sent to oldId.
            if (!extended) leftTo = oldId;
        }
        if (leftTo < 0) return;
        for (auto& [other, id] : m_Ids)
            if (other != name && id == newId) {
                // The displaced name follows its entry; without this, two names would hold newId.
                id = leftTo;
                break;
            }
    }
};

TEST_F(RegistryTest, LargeTablesPlaceEveryNameAsOneAfterAnother) {
    std::mt19937 random(7);
    std::vector<std::string> registered;
    // 3001 is prime, so multiplying by 7919 gives 3000 different remainders and thus 3000
    // different names.
    for (int i = 0; i < 3000; ++i) registered.push_back("class_" + std::to_string(i * 7919 % 3001));
    std::shuffle(registered.begin(), registered.end(), random);
    std::vector<QVCRegistryName> handles(64);
    QVCRegistry registry(GetCreatorTraits()); // goes before the handles, whatever ends the test
    for (std::size_t i = 0; i < registered.size(); ++i)
        registry.Register(registered[i].c_str(), &g_A, i < handles.size() ? &handles[i] : nullptr);
    registry.Register(registered[5].c_str(), &g_A, nullptr); // a repeat, merged

    PlacedNames expected;
    expected.m_Names = registered;
    // The model starts in name order, because the first table is applied to sorted entries
    // although the test itself never calls Sort.
    std::sort(expected.m_Names.begin(), expected.m_Names.end());
    for (std::size_t i = 0; i < expected.m_Names.size(); ++i) expected.m_Ids[expected.m_Names[i]] = static_cast<int>(i);

    for (int open = 0; open < 2; ++open) {
        // Registered names, names nothing registered, a name twice, ids out of range and past the end.
        QVCKeywordTable file;
        std::vector<int> ids(3600);
        for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(i);
        std::shuffle(ids.begin(), ids.end(), random);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Every fifth row gets a name nothing registered; rows 4 and 1504 both give file_4. As
            // 13 and 3000 share no factor, the registered names first repeat 3000 rows apart, so
            // late rows move names that were already placed.
            std::string name = i % 5 == 4 ? "file_" + std::to_string(i % 1500) : registered[(i * 13 + open) % 3000];
            int id = ids[i];
            if (i % 97 == 0) id = -3;
            if (i % 89 == 0) id = 70000;
            // The last matching rule wins: row 0 meets all three and gets 3600. The highest such
            // row, 3569, gets 7169 and stretches the table with placeholders.
            if (i % 83 == 0) id = 3600 + static_cast<int>(i);
            file.Append(name.c_str(), id);
            expected.Place(name, id);
        }
        registry.ApplyNameTable(file);

        ASSERT_EQ(registry.GetCount(), static_cast<i32>(expected.m_Names.size())) << open;
        for (i32 id = 0; id < registry.GetCount(); ++id) {
            const std::string& name = expected.m_Names[static_cast<std::size_t>(id)];
            ASSERT_EQ(Name(registry, id), name) << open << " " << id;
            ASSERT_EQ(registry.GetValue(id), name.empty() ? nullptr : &g_A) << open << " " << id;
        }
        for (const auto& [name, id] : expected.m_Ids) ASSERT_EQ(registry.FindId(name.c_str()), id) << name;
        for (std::size_t i = 0; i < handles.size(); ++i)
            EXPECT_EQ(handles[i].m_Id, expected.m_Ids[registered[i]]) << registered[i];
    }
}

TEST_F(RegistryTest, DestroyedRegistryClearsItsHandles) {
    QVCRegistryName handle;
    {
        QVCRegistry local(GetCreatorTraits());
        local.Register("x", &g_A, &handle);
        EXPECT_EQ(handle.m_Bound, 1);
    }
    EXPECT_EQ(handle.m_Id, -1);
    EXPECT_EQ(handle.m_Bound, 0);
}

// A name kind of its own registry, so that the test sorts nobody else's names.
QVCRegistry& AssignRegistry() {
    static QVCRegistry* registry = new QVCRegistry(GetCreatorTraits());
    return *registry;
}
class AssignedName : public QVCRegistryNameOf<AssignRegistry> {
public:
    using QVCRegistryNameOf::QVCRegistryNameOf;
    AssignedName() = default;
    // With bind 1 the object follows later renumberings through its m_Id. The test registers one
    // name with 0 and uses it only before the first renumbering.
    void Register(const char* name, void* value, u16 bind) { RegisterValue(name, value, bind); }
};

TEST(RegistryNameTest, ABoundNameThatTakesAnotherIdFollowsItsNewEntryAndLeavesNoTrace) {
    AssignedName other;
    other.Register("zz_other", &g_B, 0);
    AssignedName bystander;
    bystander.Register("aa_first", &g_C, 1);
    // Assigned and gone before any renumbering: no entry keeps a pointer to it.
    auto* gone = new AssignedName;
    gone->Register("zz_gone", &g_A, 1);
    // Assign has to take gone off the entry zz_gone and bind it to the entry of other; a pointer
    // left behind on either after the delete would make Sort write through a deleted object.
    gone->Assign(other);
    delete gone;
    AssignRegistry().Sort();
    EXPECT_EQ(bystander.GetValue(), &g_C);

    // Assigned and kept: it follows its new entry through every renumbering.
    AssignedName kept;
    kept.Register("zz_kept", &g_A, 1);
    const AssignedName target(AssignRegistry().FindId("zz_other"));
    kept.Assign(target);
    EXPECT_EQ(kept.m_Id, target.m_Id);
    EXPECT_EQ(kept.m_Bound, 1);
    QVCKeywordTable file;
    // By now kept belongs to the entry zz_other, so it must end at 1, not at the 0 given to its
    // first name. Slot 0 was held by aa_first, so bystander is displaced and has to follow too.
    file.Append("zz_kept", 0);
    file.Append("zz_other", 1);
    AssignRegistry().ApplyNameTable(file);
    EXPECT_EQ(kept.m_Id, 1);
    EXPECT_EQ(kept.GetValue(), &g_B);
    EXPECT_EQ(bystander.GetValue(), &g_C);

    // A bound name registered again leaves its first entry as well.
    AssignedName again;
    again.Register("mm_first", &g_D, 1);
    again.Register("aa_again", &g_A, 1);
    AssignRegistry().Sort();
    EXPECT_EQ(again.GetValue(), &g_A);
}

int MakeNothingAtAll() {
    return 0;
}

// At the program's end the registries go: their bound names read -1, and a later use finds a new registry.
TEST(RegistryKindsTest, TheProgramsEndDestroysTheRegistries) {
    // The statement runs in a child process, so the registries used by the other tests survive.
    // Exit code 0 means that the state before and the state after were both as expected.
    EXPECT_EXIT(
        {
            QVCClassName bound;
            bound.Register("end_of_run_class", ToAnyFunction(MakeNothingAtAll), 1);
            QVCEventName event;
            event.Register("on_end_of_run", 1);
            const bool before = bound.m_Id >= 0 && bound.m_Bound == 1 && event.m_Id >= 0;
            DestroyNameRegistries();
            const bool after = bound.m_Id == -1 && bound.m_Bound == 0 && event.m_Id == -1 &&
                               DisplayClassRegistry().GetCount() == 0 && EventRegistry().FindId("on_end_of_run") == -1;
            std::exit(before && after ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(KeywordTableTest, SortsByBytes) {
    QVCKeywordTable t;
    const char* names[] = {"b", "B", "a", "_x", "ab", "A", "aa", "z", "m", "c"};
    for (int i = 0; i < 10; ++i) t.Append(names[i], i);
    t.Sort();
    std::string order;
    for (int i = 0; i < t.GetCount(); ++i) order += std::string(t.GetNameAt(i).GetBuffer()) + ",";
    // Capital letters are 65 to 90, the underscore is 95 and small letters start at 97.
    EXPECT_EQ(order, "A,B,_x,a,aa,ab,b,c,m,z,");
    EXPECT_EQ(t.FindValue("aa"), 6);
    EXPECT_EQ(t.FindValue("AA"), -1);
    EXPECT_EQ(t.SetValue("new", 42), -1);
    EXPECT_EQ(t.FindValue("new"), 42);
    EXPECT_EQ(t.SetValue("new", 43), 42);
    EXPECT_EQ(t.InsertSorted("b", 99), 0);
    EXPECT_EQ(t.InsertSorted("bb", 98), 98);
    EXPECT_EQ(t.Find("bb"), t.Find("b") + 1);
}

// The global kinds: names are stored lower case and found from any case.
QVCRootObject* MakeNothing() { return nullptr; }
int g_Made = 0;
QVCRootObject* MakeCounted(int step) {
    g_Made += step;
    return nullptr;
}

TEST(RegistryKindsTest, ClassNamesIgnoreCaseAndCreate) {
    QVCClassName name;
    name.Register("QVCTestDisplayClass", ToAnyFunction(MakeCounted), 1);
    EXPECT_STREQ(name.GetName().GetBuffer(), "qvctestdisplayclass");
    QVCString lookup("QvcTestDISPLAYclass");
    lookup.MakeLower();
    EXPECT_EQ(DisplayClassRegistry().FindId(lookup), name.m_Id);
    g_Made = 0;
    // The argument is handed on to the creator: MakeCounted adds 3 to g_Made, which proves the
    // call although it returns null.
    name.CreateObject<QVCRootObject>(3);
    EXPECT_EQ(g_Made, 3);
    EXPECT_EQ(QVCClassName(-1).CreateObject<QVCRootObject>(1), nullptr);
    EXPECT_EQ(QVCClassName(-1).GetFlags(), 0);
    name.SetFlags(1);
    EXPECT_EQ(IsDisplayClassBlocked(name), 1);
    const std::string described = name.Describe().GetBuffer();
    EXPECT_EQ(described, "qvctestdisplayclass (" + std::to_string(name.m_Id) + ")");

    // A copy takes the id but is not bound, so it does not follow a later renumbering.
    QVCClassName copy(name);
    EXPECT_EQ(copy.m_Id, name.m_Id);
    EXPECT_EQ(copy.m_Bound, 0);
    EXPECT_TRUE(NamesEqual(copy, name));
    EXPECT_TRUE(NameEqualsShortId(static_cast<i16>(name.m_Id), name));
}

TEST(RegistryKindsTest, RegistrationObjectsAndNameFields) {
    QVCEventName onTest;
    QVCEventRegistration registration("On_TestEvent", &onTest);
    EXPECT_STREQ(onTest.GetName().GetBuffer(), "on_testevent");
    ASSERT_NE(onTest.GetBeforeSubscribers(), nullptr);
    EXPECT_TRUE(onTest.GetAfterSubscribers()->IsEmpty());
    QVCPageTypeRegistration page("TEST_PAGE", ToAnyFunction(MakeNothing), nullptr);
    EXPECT_GE(PageTypeRegistry().FindId("test_page"), 0);

    testsupport::RecordWriter w;
    w.I16(static_cast<i16>(onTest.m_Id)).I16(-1);
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    QVCEventName read, none(5);
    // ReadEventName returns the stream, so the inner call reads the first 16-bit id and the outer
    // one the second. The name none starts at 5 to show that the -1 in the data is really stored.
    ReadEventName(ReadEventName(s, read), none);
    EXPECT_EQ(read.m_Id, onTest.m_Id);
    EXPECT_EQ(none.m_Id, -1);
}

TEST(RegistryKindsTest, TransitionNames) {
    RegisterTransitionName("TestTimebarDown", 0, 2500);
    RegisterTransitionName("AnotherDown", 0, 2500);
    const i32 id = FindTransitionNameId("testtimebardown");
    ASSERT_GE(id, 0);
    EXPECT_EQ(GetTransitionValue(id), 2500u);
    EXPECT_EQ(GetTransitionValue(-1), 0u);
    EXPECT_EQ(FindTransitionNameByValue(2500), FindTransitionNameId("AnotherDown")); // first in name order
    EXPECT_EQ(FindTransitionNameByValue(123456), -1);
    // No name at all gives 0, while a name that is given but unknown gives -1.
    EXPECT_EQ(TransitionNameIdOrZero(QVCString()), 0);
    EXPECT_EQ(TransitionNameIdOrZero("nobody registered this"), -1);
    EXPECT_EQ(QVCTransitionName(QVCString("TESTTIMEBARDOWN")).m_Id, id);
    u32 value = 0;
    QVCString text("x");
    GetTransitionInfo(id, &value, &text);
    EXPECT_EQ(value, 2500u);
    EXPECT_TRUE(text.IsEmpty());
}

QVCRootObject* MakeScope() { return nullptr; }

TEST(ExtensionRegistryTest, KeysCountTheirUsers) {
    QVCExtensionRegistry r;
    EXPECT_EQ(r.Find(1), nullptr);
    // Key 1 now has two users, so it takes two calls of Remove before Find returns null; a third
    // call finds nothing and returns 0.
    r.Add(1, MakeScope);
    r.Add(1, MakeScope);
    r.Add(2, MakeScope);
    ASSERT_NE(r.Find(1), nullptr);
    EXPECT_EQ(*r.Find(1), &MakeScope);
    EXPECT_EQ(r.Remove(1), 1);
    EXPECT_NE(r.Find(1), nullptr); // one user left
    EXPECT_EQ(r.Remove(1), 1);
    EXPECT_EQ(r.Find(1), nullptr);
    EXPECT_EQ(r.Remove(1), 0);
    EXPECT_NE(r.Find(2), nullptr);
    {
        // Registers key 7 in the global registry for as long as it lives; leaving the block
        // removes it.
        QVCObjectExtensionRegistration scope(7, MakeScope);
        EXPECT_NE(ObjectExtensionRegistry().Find(7), nullptr);
    }
    EXPECT_EQ(ObjectExtensionRegistry().Find(7), nullptr);
}

} // namespace
