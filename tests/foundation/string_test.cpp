/*
 * Checks the string class, whose copies share one reference-counted buffer until one of them is
 * changed. Text() compares contents, while comparing GetBuffer() pointers shows whether two
 * strings share memory. Comparison and searches can ignore case, and assignment between two
 * strings depends on that. The remaining tests cover index limits, empty and null input, and who
 * frees a text that was handed in or out.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/string.h"
#include "foundation/text.h"

namespace {

class StringTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageFromCountry(1033, ""); }
};

std::string Text(const QVCString& s) { return s.GetBuffer(); }

TEST_F(StringTest, CopiesShareUntilOneChanges) {
    QVCString a("hello");
    QVCString b(a);
    EXPECT_EQ(a.GetBuffer(), b.GetBuffer());
    EXPECT_EQ(a.GetStringBuffer()->m_RefCount, 2u);
    // The change gives b a buffer of its own, so the count seen through a drops from 2 to 1.
    b.SetAt('j', 0);
    EXPECT_EQ(Text(a), "hello");
    EXPECT_EQ(Text(b), "jello");
    EXPECT_NE(a.GetBuffer(), b.GetBuffer());
    EXPECT_EQ(a.GetStringBuffer()->m_RefCount, 1u);
}

TEST_F(StringTest, EmptyStringsShareOneBufferAndStayTerminated) {
    // The cast selects the C text constructor; a null text counts as empty.
    QVCString a, b(""), c(static_cast<const char*>(nullptr));
    EXPECT_EQ(a.GetStringBuffer(), b.GetStringBuffer());
    EXPECT_EQ(a.GetStringBuffer(), c.GetStringBuffer());
    EXPECT_STREQ(a.GetBuffer(), "");
    EXPECT_TRUE(a.IsEmpty());
    // Releasing the shared empty buffer must leave a readable, terminated text behind.
    a.Release();
    EXPECT_STREQ(a.GetBuffer(), "");
}

TEST_F(StringTest, AssignmentKeepsTargetCaseWhenEqual) {
    QVCString target("NAME");
    const QVCString source("Name");
    // The two are equal apart from case, so the target is left as it is.
    target = source;
    EXPECT_EQ(Text(target), "NAME");
    target = "Name"; // a C text always replaces
    EXPECT_EQ(Text(target), "Name");
    target = QVCString("other");
    EXPECT_EQ(Text(target), "other");
}

TEST_F(StringTest, AssignFromOwnText) {
    QVCString s("abcdef");
    s = s.GetBuffer(); // its own text: nothing happens
    EXPECT_EQ(Text(s), "abcdef");
    // The source lies in the buffer being replaced, so it has to be copied before that buffer
    // goes.
    s = s.GetBuffer() + 2; // a text inside its own buffer
    EXPECT_EQ(Text(s), "cdef");
}

TEST_F(StringTest, EqualityAndOrder) {
    EXPECT_TRUE(QVCString("ABC") == QVCString("abc"));
    // Case is ignored, accents are not.
    EXPECT_FALSE(QVCString("\xE9") == QVCString("e"));
    // Taken as a signed char, \xE9 would be negative and sort before e.
    EXPECT_TRUE(QVCString("e") < QVCString("\xE9"));
    EXPECT_TRUE(QVCString() == QVCString(""));
    EXPECT_TRUE(QVCString() != QVCString("a"));
    EXPECT_TRUE(QVCString("Arrow") == "arrow");
}

TEST_F(StringTest, MidLeftRightSlice) {
    const QVCString abc("abc");
    // The second argument is the last index, inclusive, and -1 means the end. It may equal the
    // length, so 3 works for "abc", while 4 gives an empty string.
    EXPECT_EQ(Text(abc.Mid(0, -1)), "abc");
    EXPECT_EQ(Text(abc.Mid(0)), "abc");
    EXPECT_EQ(Text(abc.Mid(3)), "");
    EXPECT_EQ(Text(abc.Mid(1, 3)), "bc");
    EXPECT_EQ(Text(abc.Mid(1, 1)), "b");
    EXPECT_EQ(Text(abc.Mid(1, 4)), "");
    EXPECT_EQ(Text(abc.Mid(-1)), "");
    EXPECT_EQ(Text(QVCString().Mid(0)), "");
    EXPECT_EQ(Text(QVCString().Mid(0, 0)), "");

    EXPECT_EQ(Text(abc.Left(0)), "");
    EXPECT_EQ(Text(abc.Left(2)), "ab");
    EXPECT_EQ(abc.Left(10).GetBuffer(), abc.GetBuffer()); // whole string, shared
    EXPECT_EQ(Text(abc.Right(-2)), "");
    EXPECT_EQ(Text(abc.Right(2)), "bc");
    EXPECT_EQ(abc.Right(3).GetBuffer(), abc.GetBuffer());

    EXPECT_EQ(Text(abc.Slice(1, -1)), "bc");
    EXPECT_EQ(Text(abc.Slice(0, 0)), "");
    // The end of a slice is exclusive: 1 to 2 is "b", where Mid needs 1 to 1.
    EXPECT_EQ(Text(abc.Slice(1, 2)), "b");
    EXPECT_EQ(Text(abc.Prefix(0)), "");
    EXPECT_EQ(Text(abc.Prefix(2)), "ab");
}

TEST_F(StringTest, PiecesByPointer) {
    const QVCString s("path\\file.png");
    // FindChar returns an index, 9 here, which the buffer address turns into a pointer.
    const char* dot = s.FindChar(".", 1, 0) + s.GetBuffer();
    EXPECT_EQ(Text(s.LeftOf(dot)), "path\\file");
    EXPECT_EQ(Text(s.From(dot)), ".png");
    // Null stands for a separator that was not found: everything is to the left and nothing to the
    // right.
    EXPECT_EQ(Text(s.LeftOf(nullptr)), "path\\file.png");
    EXPECT_EQ(Text(s.From(nullptr)), "");
    // The end is exclusive, so 5 to 9 is "file"; a null end runs to the terminator.
    EXPECT_EQ(Text(QVCString::FromRange(s.GetBuffer() + 5, s.GetBuffer() + 9)), "file");
    EXPECT_EQ(Text(QVCString::FromRange(s.GetBuffer() + 5, nullptr)), "file.png");
    EXPECT_EQ(Text(QVCString::FromRange(nullptr, nullptr)), "");
}

TEST_F(StringTest, FindChar) {
    const QVCString banana("BANANA");
    // The second argument asks for exact case, the third is the first index searched and a fourth,
    // if given, the last.
    EXPECT_EQ(banana.FindChar("a", 0, 0), 1);
    EXPECT_EQ(banana.FindChar("a", 1, 0), -1);
    EXPECT_EQ(banana.FindChar("N", 1, 3), 4);
    EXPECT_EQ(banana.FindChar("B", 0, 1, 3), -1);
    EXPECT_EQ(banana.FindChar("A", 0, 2, 1), -1); // first after last
    EXPECT_EQ(QVCString().FindChar("a", 0, 0), -1);
    EXPECT_EQ(QVCString("\xC9t\xE9").FindChar("\xC9", 0, 1), 2); // Latin-1 case
}

TEST_F(StringTest, FindAndFindOneOf) {
    const QVCString s("Hello World");
    EXPECT_EQ(s.Find("world", 0, 0), s.GetBuffer() + 6);
    EXPECT_EQ(s.Find("world", 1, 0), nullptr);
    EXPECT_EQ(s.Find("World", 1, 0), s.GetBuffer() + 6);
    // The last index limits where a match may start, not where it ends.
    EXPECT_EQ(s.Find("World", 1, 0, 6), s.GetBuffer() + 6); // may run past last
    EXPECT_EQ(s.Find("World", 1, 0, 5), nullptr);
    // The d matches at the very end, but no x follows, so there is no partial hit.
    EXPECT_EQ(s.Find("dx", 1, 0), nullptr);
    const QVCString abc("abc");
    // An empty text is found right at the start index, except in an empty string, where the result
    // is null.
    EXPECT_STREQ(abc.Find("", 1, 1), "bc");
    EXPECT_EQ(QVCString().Find("", 1, 0), nullptr);
    EXPECT_EQ(QVCString().Find("a", 0, 0), nullptr);

    // The earliest hit counts, not the order of the set: o at 4 comes before W at 6.
    EXPECT_EQ(s.FindOneOf("wo", 0, 0), s.GetBuffer() + 4);
    EXPECT_EQ(s.FindOneOf("W", 1, 0), s.GetBuffer() + 6);
    EXPECT_EQ(s.FindOneOf("xyz", 0, 0), nullptr);
    EXPECT_EQ(QVCString().FindOneOf("a", 0, 0), nullptr);
}

TEST_F(StringTest, ChangesInPlace) {
    QVCString s("Abc");
    // A second holder makes MakeLower copy the buffer before changing it.
    const QVCString shared(s);
    s.MakeLower();
    EXPECT_EQ(Text(s), "abc");
    EXPECT_EQ(Text(shared), "Abc");

    s.InsertChar("X", 1);
    EXPECT_EQ(Text(s), "aXbc");
    // An index of -1 appends.
    s.InsertChar("!", -1);
    EXPECT_EQ(Text(s), "aXbc!");
    s.InsertChar("<", 0);
    EXPECT_EQ(Text(s), "<aXbc!");

    s.Delete(1, 2);
    EXPECT_EQ(Text(s), "<bc!");
    // Without an end, everything from index 2 on goes.
    s.Delete(2);
    EXPECT_EQ(Text(s), "<b");
    s.Delete(0, -1);
    EXPECT_TRUE(s.IsEmpty());

    QVCString t("caf\xC9");
    t.MakeLower();
    EXPECT_EQ(Text(t), "caf\xE9");
}

TEST_F(StringTest, Concatenation) {
    QVCString s("NAV");
    s += "\\";
    s += QVCString("Opening");
    s += "";
    s += QVCString();
    EXPECT_EQ(Text(s), "NAV\\Opening");
    EXPECT_EQ(s.GetLength(), 11);
    EXPECT_EQ(Text(s + ".wav"), "NAV\\Opening.wav");
    EXPECT_EQ(Text(QVCString("a") + QVCString("b")), "ab");
    QVCString self("ab");
    // The source is the very buffer that has to grow, so its text must survive the growth.
    self += self;
    EXPECT_EQ(Text(self), "abab");
}

TEST_F(StringTest, AdoptAttachAndDisown) {
    QVCString s("old");
    // The string takes this block over without copying, so the test does not free it. Four bytes
    // hold three letters and the terminator.
    char* text = static_cast<char*>(std::malloc(4));
    std::memcpy(text, "new", 4);
    s.AdoptText(text);
    EXPECT_EQ(s.GetBuffer(), text);
    EXPECT_EQ(s.GetLength(), 3);
    s.AdoptText(nullptr);
    EXPECT_TRUE(s.IsEmpty());

    static const char table[] = "entry";
    QVCString attached;
    // An attached text is used in place, and neither the string nor its copies own it.
    attached.AttachText(table, 5);
    EXPECT_EQ(attached.GetBuffer(), table);
    {
        QVCString copy(attached);
        EXPECT_EQ(copy.GetBuffer(), table);
    }
    attached.Release(); // the attached text is never freed
    EXPECT_STREQ(table, "entry");

    QVCString kept("keep me");
    // Once disowned, the text survives Release, and freeing it falls to the test.
    kept.DisownText();
    char* keptText = const_cast<char*>(kept.GetBuffer());
    kept.Release();
    EXPECT_STREQ(keptText, "keep me");
    std::free(keptText);
}

TEST_F(StringTest, Measures) {
    const QVCString s("abc");
    EXPECT_EQ(s.GetCharPtr(1), s.GetBuffer() + 1);
    // -1 points at the terminator, one past the last character.
    EXPECT_EQ(s.GetCharPtr(-1), s.GetBuffer() + 3);
    EXPECT_TRUE(s.IsValidIndex(2));
    EXPECT_FALSE(s.IsValidIndex(3));
    int last = -1;
    // -1 is turned into the length, 3; an end beyond the length is refused.
    EXPECT_TRUE(s.NormalizeEnd(last));
    EXPECT_EQ(last, 3);
    last = 4;
    EXPECT_FALSE(s.NormalizeEnd(last));
}

TEST_F(StringTest, ToIntFollowsAtoi) {
    // Parsing skips leading blanks, stops at the first character that is no digit and clamps
    // numbers out of range. The smallest int is written as a difference because 2147483648 does
    // not fit an int.
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42}, {"  -17x", -17}, {"+8", 8}, {"", 0}, {"abc", 0}, {"\t\n 5", 5},
        {"2147483647", 2147483647}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(QVCString(c.text).ToInt(), c.value) << c.text;
}

TEST_F(StringTest, SubclassesAssignLikeStrings) {
    QVCNameString name("PAGE1");
    // The subclass keeps the target's case as its base does, while the C text below replaces it.
    name = QVCString("page1");
    EXPECT_EQ(Text(name), "PAGE1");
    QVCKeyword word("Hand");
    word = "Arrow";
    EXPECT_EQ(Text(word), "Arrow");
}

} // namespace
