/*
 * Checks how QVCArg values are computed, turned to and from text, read from records and traced to
 * live objects. The binary operators run from one table: a helper builds a row, Evaluate works out
 * its expression, and the outcome, type and value are compared in that order. The remaining tests
 * share the ScriptTest fixture, whose presenter collects the messages that evaluation shows and
 * whose context supplies the variables that names refer to. Where a name is involved, the context
 * has to be read first, because a name means a variable or an object depending on what the context
 * holds.
 */
#include "script_fixture.h"

#include <climits>
#include <cmath>
#include <string>

namespace scripttest {
namespace {

// One row of the operator table. It is an aggregate filled by position, so the helpers below
// depend on the order of the fields; the defaulted ones at the end may be left out.
struct BinaryCase {
    const char* name;
    ArgRecord left;
    ArgRecord right;
    std::int16_t op;
    u16 ok;
    // Selects which of the expected fields below is compared. A failing row holds kArgNone here,
    // and the test returns before looking at it.
    i32 type;
    // The expected value, by type: number, logical, real, string, point or rect.
    i32 number = 0;
    f64 real = 0.0;
    std::string text = {};
    QVCPoint point = {};
    QVCRect rect = {};
};

using A = ArgRecord;

// The expected value lands in number, the first field after the type.
BinaryCase Number(const char* name, A l, A r, std::int16_t op, i32 v) { return {name, l, r, op, 1, kArgNumber, v}; }
BinaryCase Logical(const char* name, A l, A r, std::int16_t op, bool v) {
    return {name, l, r, op, 1, kArgLogical, v ? 1 : 0};
}
// The 0 fills number so that v reaches real, the field after it.
BinaryCase Real(const char* name, A l, A r, std::int16_t op, f64 v) { return {name, l, r, op, 1, kArgReal, 0, v}; }
BinaryCase Fails(const char* name, A l, A r, std::int16_t op) { return {name, l, r, op, 0, kArgNone}; }

// Takes the script environment from ScriptTest and its row from the parameter interface, so every
// row runs as a test of its own with a fresh fixture.
class OperatorTable : public ScriptTest, public ::testing::WithParamInterface<BinaryCase> {};

TEST_P(OperatorTable, GivesThePartsResult) {
    const BinaryCase& c = GetParam();
    // Starts at a value that is neither 0 nor 1, so an evaluation that leaves it unwritten fails
    // the comparison.
    u16 ok = 9;
    // The code list has one 18 for each operand record and then the operator, so both operands
    // come before the code that combines them.
    const QVCArg result = Evaluate({{18, 18, c.op}, {c.left, c.right}, {}}, nullptr, &ok);
    ASSERT_EQ(ok, c.ok);
    if (!c.ok) return;
    EXPECT_EQ(result.m_Kind, kArgValue);
    // Stops the test on a wrong type, since the switch would otherwise compare a member that the
    // result did not set.
    ASSERT_EQ(result.m_Type, c.type);
    switch (c.type) {
    case kArgNumber: EXPECT_EQ(result.m_Number, c.number); break;
    case kArgLogical: EXPECT_EQ(result.m_Logical, c.number); break;
    // Allows the few units of rounding that EXPECT_DOUBLE_EQ accepts; the other types are compared
    // exactly.
    case kArgReal: EXPECT_DOUBLE_EQ(result.m_Real, c.real); break;
    case kArgString: EXPECT_STREQ(result.m_String.GetBuffer(), c.text.c_str()); break;
    case kArgPoint: EXPECT_EQ(result.m_Point, c.point); break;
    case kArgRect:
        EXPECT_EQ(result.m_Rect.left, c.rect.left);
        EXPECT_EQ(result.m_Rect.top, c.rect.top);
        EXPECT_EQ(result.m_Rect.right, c.rect.right);
        EXPECT_EQ(result.m_Rect.bottom, c.rect.bottom);
        break;
    default: break;
    }
}

// Assigned by name after the aggregate is made, as text lies behind number and real. PointResult
// and RectResult do the same for their fields.
BinaryCase Text(const char* name, A l, A r, std::int16_t op, std::string v) {
    BinaryCase c{name, l, r, op, 1, kArgString};
    c.text = std::move(v);
    return c;
}
BinaryCase PointResult(const char* name, A l, A r, std::int16_t op, QVCPoint p) {
    BinaryCase c{name, l, r, op, 1, kArgPoint};
    c.point = p;
    return c;
}
BinaryCase RectResult(const char* name, A l, A r, std::int16_t op, QVCRect v) {
    BinaryCase c{name, l, r, op, 1, kArgRect};
    c.rect = v;
    return c;
}

// Division by zero gives the left operand (7 stays 7) and the remainder by zero is 0. Quotients
// are cut toward zero: -7 by 2 is -3, leaving -7 + 6 = -1. Numbers wrap at 32 bits, so 65536 *
// 65536 = 2^32 becomes 0, and INT_MIN by -1 stays INT_MIN. Under operator 16 a point on the left
// of a number is a range, 2 to 5 holding 4 but not 6. Rectangles include their right and bottom
// edges. The last argument turns the row names into test names, which must therefore be unique and
// free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Values, OperatorTable,
    ::testing::Values(
        Number("SevenByZero", A::Number(7), A::Number(0), 11, 7),
        Number("MinusSevenByTwo", A::Number(-7), A::Number(2), 11, -3),
        Number("MinusSevenModTwo", A::Number(-7), A::Number(2), 12, -1),
        Number("ModByZero", A::Number(7), A::Number(0), 12, 0),
        Number("MinByMinusOneWraps", A::Number(INT_MIN), A::Number(-1), 11, INT_MIN),
        Number("MinModMinusOne", A::Number(INT_MIN), A::Number(-1), 12, 0),
        Number("AddWraps", A::Number(INT_MAX), A::Number(1), 7, INT_MIN),
        Number("MultiplyWraps", A::Number(65536), A::Number(65536), 10, 0),
        Number("SubtractLogical", A::Number(5), A::Logical(true), 8, 4),
        Logical("ThreeIsNotTrue", A::Number(3), A::Logical(true), 1, false),
        Logical("OneIsTrue", A::Number(1), A::Logical(true), 1, true),
        Logical("SignedLess", A::Number(-1), A::Number(1), 2, true),
        Real("NumberPlusReal", A::Number(2), A::Real(0.5), 7, 2.5),
        Real("RealByZero", A::Real(7.5), A::Real(0.0), 11, 7.5),
        Logical("RealCompare", A::Real(1.5), A::Number(2), 5, true),
        Logical("LogicalOr", A::Logical(false), A::Logical(true), 9, true),
        Logical("LogicalAnd", A::Logical(false), A::Logical(true), 13, false),
        Logical("StringsIgnoreCase", A::Text("abc"), A::Text("ABC"), 1, true),
        Logical("ContainsIsCaseSensitive", A::Text("ABC"), A::Text("b"), 16, false),
        Logical("Contains", A::Text("ABC"), A::Text("B"), 16, true),
        Logical("EmptyLeftContainsNothing", A::Text(""), A::Text(""), 16, false),
        Text("Concatenation", A::Text("ab"), A::Text("cd"), 7, "abcd"),
        Text("StringMinusKeepsLeft", A::Text("ab"), A::Text("b"), 8, "ab"),
        Logical("PointRangeHolds", A::Point(2, 5), A::Number(4), 16, true),
        Logical("PointRangeMisses", A::Point(2, 5), A::Number(6), 16, false),
        Logical("PointInRectEdge", A::Point(1, 1), A::Rect(0, 0, 1, 1), 17, true),
        PointResult("PointPlusNumber", A::Point(1, 2), A::Number(3), 7, QVCPoint(4, 5)),
        PointResult("PointMinusPoint", A::Point(1, 2), A::Point(3, 5), 8, QVCPoint(-2, -3)),
        RectResult("RectPlusPoint", A::Rect(0, 0, 10, 10), A::Point(2, 3), 7, QVCRect(2, 3, 12, 13)),
        RectResult("RectMinusNumber", A::Rect(0, 0, 10, 10), A::Number(1), 8, QVCRect(-1, -1, 9, 9)),
        Logical("RectHoldsPoint", A::Rect(0, 0, 10, 10), A::Point(10, 0), 16, true),
        Logical("RectHoldsRect", A::Rect(0, 0, 10, 10), A::Rect(1, 1, 10, 10), 16, true),
        Logical("RectsTouch", A::Rect(0, 0, 10, 10), A::Rect(10, 10, 20, 20), 17, true),
        Logical("RectsEqual", A::Rect(0, 0, 10, 10), A::Rect(0, 0, 10, 10), 4, false),
        Fails("StringWithNumber", A::Text("1"), A::Number(1), 1),
        Fails("NumberOr", A::Number(3), A::Number(4), 9),
        Fails("PointWithRectAdd", A::Point(3, 4), A::Rect(0, 0, 1, 1), 7),
        Fails("RealMod", A::Real(3.0), A::Real(2.0), 12)),
    [](const ::testing::TestParamInfo<BinaryCase>& param) { return std::string(param.param.name); });

// An unsuitable operator for two operands of one type sets ok to 0 and shows one message ending in
// the operator's code. The last row joins 16384 + 16384 = 32768 characters, one more than the
// limit.
TEST_F(ScriptTest, BadOperandsReportTheirMessages) {
    struct Case {
        ArgRecord left, right;
        std::int16_t op;
        std::string message;
    };
    ArgRecord untyped;
    const Case cases[] = {
        {A::Number(3), A::Number(4), 9, "Bad operand for numbers, 9"},
        {A::Text("a"), A::Text("b"), 10, "Bad operand for strings, 10"},
        {A::Real(1), A::Real(2), 13, "Bad operand for reals, 13"},
        {untyped, untyped, 1, "Arg has no type set"},
        {A::Text(std::string(16384, 'a')), A::Text(std::string(16384, 'b')), 7,
         "Bad operand for strings longer than 32767 characters, 7"},
    };
    for (const Case& c : cases) {
        // Drops the previous row's message, because the comparison below expects exactly one.
        m_Presenter.Clear();
        u16 ok = 9;
        Evaluate({{18, 18, c.op}, {c.left, c.right}, {}}, nullptr, &ok);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
    }
    // The longest string a record holds is made.
    m_Presenter.Clear();
    // 16384 + 16383 is exactly 32767, the other side of the limit tested above.
    const QVCArg longest = Evaluate({{18, 18, 7}, {A::Text(std::string(16384, 'a')), A::Text(std::string(16383, 'b'))}, {}});
    EXPECT_EQ(longest.m_String.GetLength(), 32767);
    EXPECT_TRUE(Shown().empty());
    // Incompatible types fail without a message.
    m_Presenter.Clear();
    Evaluate({{18, 18, 1}, {A::Text("a"), A::Number(1)}, {}});
    EXPECT_TRUE(Shown().empty());
}

// Operator 15 negates numbers and both coordinates of a point, and inverts a logical. INT_MIN has
// no positive counterpart in 32 bits and stays as it is. Operator 14 makes a logical out of a
// number, 0 giving 1.
TEST_F(ScriptTest, UnaryOperators) {
    EXPECT_EQ(Evaluate({{18, 15}, {A::Number(INT_MIN)}, {}}).m_Number, INT_MIN);
    EXPECT_EQ(Evaluate({{18, 15}, {A::Number(4)}, {}}).m_Number, -4);
    EXPECT_EQ(Evaluate({{18, 15}, {A::Point(1, -2)}, {}}).m_Point, QVCPoint(-1, 2));
    EXPECT_EQ(Evaluate({{18, 15}, {A::Logical(true)}, {}}).m_Logical, 0);
    const QVCArg notNumber = Evaluate({{18, 14}, {A::Number(0)}, {}});
    EXPECT_EQ(notNumber.m_Type, kArgLogical);
    EXPECT_EQ(notNumber.m_Logical, 1);
    m_Presenter.Clear();
    // Text passes through unchanged, yet a message is shown, so the returned value alone does not
    // reveal the bad operand.
    const QVCArg text = Evaluate({{18, 15}, {A::Text("x")}, {}});
    EXPECT_STREQ(text.m_String.GetBuffer(), "x");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Bad operand for NOT strings, 0"});
}

TEST_F(ScriptTest, NegationReadsTheReferencedValue) {
    // Gives variable 3 the value 8 before the expression refers to it by name; the negation then
    // has to work on the 8 and not on the 3.
    ASSERT_TRUE(ReadContext({{NumberVariable(3, {8})}, {}, {}, {}}));
    EXPECT_EQ(Evaluate({{18, 15}, {A::Name(3)}, {}}).m_Number, -8);
}

TEST_F(ScriptTest, TextForms) {
    QVCArg a;
    a.SetNumber(-12);
    EXPECT_STREQ(a.ToText().GetBuffer(), "-12");
    a.SetLogical(1);
    EXPECT_STREQ(a.ToText().GetBuffer(), "TRUE");
    a.SetRect(QVCRect(1, 2, 3, 4));
    EXPECT_STREQ(a.ToText().GetBuffer(), "1, 2, 3, 4");
    a.SetReal(0.5);
    EXPECT_STREQ(a.ToText().GetBuffer(), "0.5");
    // The type stays kArgObject for the next three checks, where the kind alone decides the prefix
    // and m_Name supplies the index.
    a.m_Type = kArgObject;
    a.m_Name = 3;
    a.m_Kind = kArgVariable;
    EXPECT_STREQ(a.ToText().GetBuffer(), "Var:Index 3");
    a.m_Kind = kArgObjectRef;
    a.m_Name = 12;
    EXPECT_STREQ(a.ToText().GetBuffer(), "Obj:Index 12");
    a.m_Kind = kArgValue;
    a.m_Name = 5;
    EXPECT_STREQ(a.ToText().GetBuffer(), "Nar:Index 5");
    char buffer[16];
    // Receives the last byte of the buffer, so the digits have to be laid down backwards and the
    // returned pointer marks where the text starts. This value needs 11 characters and a
    // terminator, which the 16 bytes can hold.
    EXPECT_STREQ(IntToDecimal(INT_MIN, buffer + 15), "-2147483648");
}

TEST_F(ScriptTest, TextConversions) {
    // A sign does not count toward the length: ten digits pass with one, eleven fail without, and
    // a sign on its own is no number.
    EXPECT_EQ(IsIntegerText("-1234567890"), 1);
    EXPECT_EQ(IsIntegerText("12345678901"), 0);
    EXPECT_EQ(IsIntegerText("+"), 0);
    EXPECT_EQ(IsIntegerText(""), 0);
    // Too many digits wrap instead of saturating: 9999999999 less twice 2^32 is 1410065407.
    EXPECT_EQ(TextToInt("9999999999"), static_cast<i32>(9999999999LL & 0xFFFFFFFF));
    // Conversion stops at the first character that does not fit, so a leading blank gives 0 while
    // a trailing letter leaves the -42 already read.
    EXPECT_EQ(TextToInt(" 5"), 0);
    EXPECT_EQ(TextToInt("-42x"), -42);
    QVCString text(" \tab,\r\n");
    // Blanks, tabs and line ends are removed as well, although the set passed names just the
    // comma.
    TrimText(text, ",");
    EXPECT_STREQ(text.GetBuffer(), "ab");
    QVCString blanks(" ,, ");
    TrimText(blanks, ",");
    EXPECT_TRUE(blanks.IsEmpty());
    // Numbers missing from the text leave their sides at 0, and below a surplus third number is
    // ignored by the point.
    const QVCRect r = TextToRect("1, 2");
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(TextToPoint("7 8 9"), QVCPoint(7, 8));
    const QVCPoint points[] = {QVCPoint(1, 2), QVCPoint(3, 4)};
    // The separator follows the last point too.
    EXPECT_STREQ(PointListToText(points, 2).GetBuffer(), "1, 2; 3, 4; ");
    // A terminator is not a member of the set, unlike with strchr, which would find it at the end
    // of the string.
    EXPECT_EQ(IsCharInSet('\0', "a"), 0);
    EXPECT_EQ(IsCharInSet('a', nullptr), 0);
}

// Both records are written alike as names. The context holds a variable 3, so the first becomes a
// variable of that variable's type; it has no 4, so the second becomes an object reference.
TEST_F(ScriptTest, RecordsResolveTheirNamesWhenRead) {
    ASSERT_TRUE(ReadContext({{NumberVariable(3, {8})}, {}, {}, {}}));
    RecordWriter w;
    testsupport::WriteArg(w, A::Name(3));
    testsupport::WriteArg(w, A::Name(4));
    QVCStream s(w.Data().data(), static_cast<u32>(w.Size()));
    QVCArg variable, object;
    variable.Read(s);
    object.Read(s);
    EXPECT_EQ(variable.m_Kind, kArgVariable);
    EXPECT_EQ(variable.m_Type, kArgNumber);
    EXPECT_EQ(variable.GetNumber(nullptr), 8);
    EXPECT_EQ(object.m_Kind, kArgObjectRef);
    EXPECT_EQ(object.m_Type, kArgObject);
}

// Follows one reference while its fields are narrowed and widened. Objects near and far share the
// id 9 on different pages, and their differing values at 30 show which was reached.
TEST_F(ScriptTest, ObjectReferencesFindTheirObjects) {
    OpenPage& first = AddPage(5);
    OpenPage& second = AddPage(6);
    QVCPanelObject* panel = first.AddPanel(2);
    QVCPanelObject* other = second.AddPanel(2);
    FakeObject* context = OpenPage::AddObject(panel, 1);
    FakeObject* near = OpenPage::AddObject(panel, 9);
    FakeObject* far = OpenPage::AddObject(other, 9);
    near->m_Ints[30] = 11;
    far->m_Ints[30] = 22;

    QVCArg ref;
    ref.m_Kind = kArgObjectRef;
    ref.m_Type = kArgObject;
    // Stands for the context object itself.
    ref.m_Name = -1;
    EXPECT_EQ(ref.FindObject(context), context);
    // With no page or panel set, the search stays in the context's own panel and finds near, not
    // far.
    ref.m_Name = 9;
    EXPECT_EQ(ref.FindObject(context), near);
    ref.m_PageId = 6;
    ref.m_PanelId = 2;
    EXPECT_EQ(ref.FindObject(context), far);
    // The panel id is still 2 and both pages have such a panel, so there are two candidates.
    ref.m_PageId = 0xFFFFFFFFu;
    ref.m_AllPages = 1;
    EXPECT_EQ(ref.FindObject(context), far) << "the panel found last wins";
    // With a number type and a property id, GetNumber first finds the object and then reads that
    // property from it.
    ref.m_Type = kArgNumber;
    ref.m_PropertyId = 30;
    EXPECT_EQ(ref.GetNumber(context), 22);
    ref.m_PropertyId = 31;
    EXPECT_EQ(ref.GetNumber(context), 0) << "a failing property reads as zero";
    ref.m_Name = 77;
    EXPECT_EQ(ref.FindObject(context), nullptr);
}

} // namespace
} // namespace scripttest
