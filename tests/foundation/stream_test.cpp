/*
 * Checks how binary records are read from a memory block or a file and written back, with numbers
 * in big-endian order. RecordWriter builds the bytes, a QVCStream walks over them, and the free
 * Read functions store into the caller's variables. Those functions return the stream, so calls
 * can be nested, and the innermost one reads first. Much of the checking concerns data that ends
 * too early: what the caller's variable keeps, where the position stops and what is reported.
 * Class headers and developer mode are process-wide switches that the fixture resets around each
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/array_stream.h"
#include "foundation/developer.h"
#include "foundation/stream.h"
#include "foundation/text.h"
#include "record_writer.h"
#include "report_recorder.h"
#include "temp_drive.h"

namespace {

using testsupport::RecordWriter;

class StreamTest : public ::testing::Test {
protected:
    // Class headers start switched off, so a test that wants them enables them itself. The path
    // set here is the one that turns up in the report arguments.
    void SetUp() override {
        SetLanguageFromCountry(1033, "");
        DisableClassHeaders();
        SetClassHeaderReportPath(QVCString("C:\\QV\\QUARN.PNG"));
        SetDeveloperMode(0);
    }
    void TearDown() override {
        DisableClassHeaders();
        SetDeveloperMode(0);
    }
};

QVCStream MemoryOf(const std::vector<u8>& bytes) { return QVCStream(bytes.data(), static_cast<u32>(bytes.size())); }

TEST_F(StreamTest, NumbersAreBigEndian) {
    RecordWriter w;
    // The same two bytes FF FF are written twice to be read once unsigned, as 65535, and once
    // signed, as -1.
    w.U8(0x7F).U16(0xFFFF).U16(0xFFFF).U32(0x01020304).I32(-2).F64(-1.25).Point(-3, 4);
    QVCStream s = MemoryOf(w.Data());
    u8 b = 0;
    u16 u = 0;
    i32 i = 0, n = 0;
    u32 v = 0;
    f64 d = 0;
    QVCPoint p;
    ReadU8(s, b);
    ReadU16BE(s, u);
    ReadI16(s, i);
    ReadU32BE(s, v);
    // The 32-bit reader also takes a signed target, where FF FF FF FE becomes -2.
    ReadU32BE(s, n);
    ReadF64BE(s, d);
    ReadPoint(s, p);
    EXPECT_EQ(b, 0x7F);
    EXPECT_EQ(u, 65535);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(v, 0x01020304u);
    EXPECT_EQ(n, -2);
    EXPECT_EQ(d, -1.25);
    EXPECT_EQ(p, QVCPoint(-3, 4));
    // A memory stream is at its end as soon as the position reaches the size; no failed read is
    // needed, unlike with a file.
    EXPECT_TRUE(s.AtEnd());
}

TEST_F(StreamTest, PointRectAndColourInOrder) {
    RecordWriter w;
    w.Rect(1, -2, 3, 4).Colour(9, 8, 7);
    QVCStream s = MemoryOf(w.Data());
    QVCRect r;
    QVCColour c;
    // The rectangle is read first, as the inner call, and the colour follows from the stream it
    // returns.
    ReadColour(ReadRect(s, r), c);
    EXPECT_EQ(r, QVCRect(1, -2, 3, 4));
    EXPECT_EQ(c, QVCColour(9, 8, 7));
    EXPECT_TRUE(s.AtEnd());
}

TEST_F(StreamTest, Strings) {
    // A string is a 16-bit length followed by that many bytes. The consumed field is the position
    // expected afterwards, which shows whether a following record would still line up.
    struct Case {
        std::vector<u8> bytes;
        std::string text;
        u32 consumed;
    } cases[] = {
        {{0x00, 0x03, 'A', 'B', 'C'}, "ABC", 5},
        {{0x00, 0x00}, "", 2},
        {{0xFF, 0xFE, 'A', 'B'}, "", 2},                   // negative length: nothing more is read
        {{0x00, 0x04, 'A', 0x00, 'B', 'C'}, "A", 6},       // a NUL ends the text, the bytes are consumed
        {{0x00, 0x05, 'A', 'B'}, "AB", 4},                 // truncated: what is there
        {{0x00}, "", 1},                                   // the length itself is cut
    };
    for (const Case& c : cases) {
        QVCStream s = MemoryOf(c.bytes);
        // Starting with a text shows that even the cases that read nothing clear the target.
        QVCString out("previous");
        ReadString(s, out);
        EXPECT_EQ(std::string(out.GetBuffer()), c.text);
        // The length must agree with the terminated text: in the NUL case it is 1, although four
        // bytes were consumed.
        EXPECT_EQ(out.GetLength(), static_cast<i32>(c.text.size()));
        EXPECT_EQ(s.Tell(), c.consumed);
    }
    std::string big(1000, 'x');
    RecordWriter w;
    // The second string proves that the long one was consumed to its last byte.
    w.String(big).String("next");
    QVCStream s = MemoryOf(w.Data());
    QVCString a, b;
    ReadString(ReadString(s, a), b);
    EXPECT_EQ(std::string(a.GetBuffer()), big);
    EXPECT_EQ(std::string(b.GetBuffer()), "next");

    // The assignment replaces a text that differs only in case.
    RecordWriter lower;
    lower.String("name");
    QVCStream ls = MemoryOf(lower.Data());
    // Assigning one QVCString to another keeps the target when the two differ only in case, so the
    // reader cannot rely on that and still deliver "name".
    QVCString target("NAME");
    ReadString(ls, target);
    EXPECT_STREQ(target.GetBuffer(), "name");
}

TEST_F(StreamTest, ShortReadsKeepWhatWasNotRead) {
    const std::vector<u8> bytes = {0x00, 0x00, 0x7F};
    {
        QVCStream s = MemoryOf(bytes);
        s.Seek(2);
        i32 v = 12345;
        ReadI16(s, v);
        // Only 7F is left, so the value is 0x7F00 = 32512 and nothing of 12345 survives. The
        // unsigned reader below behaves differently.
        EXPECT_EQ(v, 32512); // the missing low byte reads as 0
        EXPECT_TRUE(s.AtEnd());
    }
    {
        QVCStream s = MemoryOf(bytes);
        s.Seek(2);
        u16 v = 0x1234;
        ReadU16BE(s, v);
        EXPECT_EQ(v, 0x7F34); // the caller's low byte stays
    }
    {
        QVCStream s = MemoryOf(bytes);
        s.Seek(1);
        u32 v = 0xAABBCCDD;
        ReadU32BE(s, v);
        // The bytes 00 7F fill the upper half, and the caller's CCDD stays in the lower half.
        EXPECT_EQ(v, 0x007FCCDDu);
    }
    {
        QVCStream s = MemoryOf(bytes);
        // Position 3 is the end, so the real number gets no byte at all and keeps its value.
        s.Seek(3);
        f64 d = 2.0;
        ReadF64BE(s, d);
        EXPECT_EQ(d, 2.0);
        u8 b = 9;
        EXPECT_FALSE(s.ReadByte(b));
        EXPECT_EQ(b, 9);
        char out[4] = {'k', 'k', 'k', 'k'};
        s.Seek(1);
        // Read returns how many bytes it got and leaves the rest of the buffer alone.
        EXPECT_EQ(s.Read(out, 4), 2u);
        EXPECT_EQ(out[0], 0x00);
        EXPECT_EQ(out[1], 0x7F);
        EXPECT_EQ(out[2], 'k');
        // Seeking past the end is allowed and the position is kept as given; reads there return 0
        // and do not move it.
        s.Seek(100);
        EXPECT_TRUE(s.AtEnd());
        EXPECT_EQ(s.Read(out, 1), 0u);
        EXPECT_EQ(s.Tell(), 100u);
    }
    // A null block counts as empty whatever size is passed with it.
    QVCStream none(nullptr, 10);
    u8 b;
    EXPECT_FALSE(none.ReadByte(b));
    EXPECT_TRUE(none.AtEnd());
}

TEST_F(StreamTest, ClassHeadersOffReadNothing) {
    const std::vector<u8> bytes = {0x03, 0x47};
    QVCStream s = MemoryOf(bytes);
    // The bytes 03 47 are 839, the right header for this name, yet with headers off they are left
    // for the next read.
    EXPECT_EQ(CheckClassHeader(s, "QVCBitmap"), 0);
    EXPECT_EQ(s.Tell(), 0u);
}

TEST_F(StreamTest, ClassHeaderIsTheSumOfTheName) {
    // The character codes are added up: 81 + 86 + 67 + 66 + 105 + 116 + 109 + 97 + 112 = 839.
    EXPECT_EQ(ClassHeaderOf("QVCBitmap"), 839);
    EXPECT_EQ(ClassHeaderOf("QVCEventHandler"), 1450);
    EXPECT_EQ(ClassHeaderOf("QVCChangePageAction"), 1803);
    EXPECT_EQ(ClassHeaderOf(""), 0);
    EXPECT_EQ(ClassHeaderOf("\xFF"), -1); // bytes count as signed chars

    EnableClassHeaders();
    RecordWriter w(true);
    w.ClassHeader("QVCBitmap").U16(7);
    QVCStream s = MemoryOf(w.Data());
    testsupport::ReportRecorder recorder;
    EXPECT_EQ(CheckClassHeader(s, "QVCBitmap"), 839);
    // The header takes two bytes, so the 7 behind it is still unread.
    EXPECT_EQ(s.Tell(), 2u);
    EXPECT_TRUE(recorder.Reports().empty());
}

TEST_F(StreamTest, WrongClassHeaderIsReportedAndReadingGoesOn) {
    EnableClassHeaders();
    RecordWriter w(true);
    // The extra 1 puts the stored header off by one: 840 where 839 is expected.
    w.ClassHeader("QVCBitmap", 1).U16(7);
    // Developer mode changes only the message: 2501 carries the expected and the found number,
    // 2502 just the path. Stream and recorder are made anew in each pass, so a single report is
    // expected both times.
    for (u16 developer : {0, 1}) {
        SetDeveloperMode(developer);
        QVCStream s = MemoryOf(w.Data());
        testsupport::ReportRecorder recorder;
        // A mismatch returns 0 but still consumes the two header bytes, which is why the next read
        // finds 7.
        EXPECT_EQ(CheckClassHeader(s, "QVCBitmap"), 0);
        u16 next = 0;
        ReadU16BE(s, next);
        EXPECT_EQ(next, 7); // the record still loads
        ASSERT_EQ(recorder.Reports().size(), 1u);
        const auto& report = recorder.Reports()[0];
        EXPECT_EQ(report.flags, 0x170u);
        EXPECT_EQ(report.source, "Core\\General\\Stream");
        if (developer) {
            EXPECT_EQ(report.messageId, 2501u);
            EXPECT_EQ(report.args, (std::vector<std::string>{"C:\\QV\\QUARN.PNG", "839", "840"}));
        } else {
            EXPECT_EQ(report.messageId, 2502u);
            EXPECT_EQ(report.args, std::vector<std::string>{"C:\\QV\\QUARN.PNG"});
        }
    }
    // A header cut short still consumes what is there and is reported.
    const std::vector<u8> cut = {0x03};
    QVCStream s = MemoryOf(cut);
    testsupport::ReportRecorder recorder;
    EXPECT_EQ(CheckClassHeader(s, "QVCBitmap"), 0);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(recorder.Reports().size(), 1u);
}

TEST_F(StreamTest, TypedArrays) {
    RecordWriter w;
    // Each array is a signed 16-bit count followed by its elements. Nothing marks the type, so the
    // arrays have to be read below in exactly this order.
    w.I16(3).I16(-1).I16(2).I16(0x7FFF);   // ints: 16-bit values, sign-extended
    w.I16(2).U32(0xFFFFFFFF).U32(5);       // u32
    w.I16(0);                              // u16, empty
    w.I16(1).F64(0.5);                     // reals
    w.I16(1).Point(1, 2);                  // points
    w.I16(1).Rect(1, 2, 3, 4);             // rectangles
    w.I16(-4);                             // a negative count reads nothing
    QVCStream s = MemoryOf(w.Data());
    QVCIntArray ints;
    QVCU32Array u32s;
    QVCU16Array u16s;
    // This array and the negative one are filled beforehand to show that a count of zero or less
    // empties the target.
    u16s.SetAtGrow(3, 1);
    QVCRealArray reals;
    QVCPointArray points;
    QVCRectArray rects;
    QVCIntArray negative;
    negative.SetAtGrow(1, 1);
    ReadIntArray(s, ints);
    ReadU32Array(s, u32s);
    ReadU16Array(s, u16s);
    ReadRealArray(s, reals);
    ReadPointArray(s, points);
    ReadRectArray(s, rects);
    ReadIntArray(s, negative);
    ASSERT_EQ(ints.GetSize(), 3);
    EXPECT_EQ(ints.GetAt(0), -1);
    EXPECT_EQ(ints.GetAt(2), 32767);
    ASSERT_EQ(u32s.GetSize(), 2);
    EXPECT_EQ(u32s.GetAt(0), 0xFFFFFFFFu);
    EXPECT_EQ(u16s.GetSize(), 0);
    EXPECT_EQ(reals.GetAt(0), 0.5);
    EXPECT_EQ(points.GetAt(0), QVCPoint(1, 2));
    EXPECT_EQ(rects.GetAt(0), QVCRect(1, 2, 3, 4));
    EXPECT_EQ(negative.GetSize(), 0);
    EXPECT_TRUE(s.AtEnd());
}

// A count beyond the stream takes room for the whole elements it holds only; the partial one left reads to
// the end as the whole count would have.
TEST_F(StreamTest, TypedArraysTakeTheElementsTheStreamHolds) {
    testsupport::ReportRecorder recorder;
    // Runs one reader over a record that claims 32767 elements but holds only a few. The reader
    // has to use up the stream and leave the short-read mark set.
    const auto read = [](const RecordWriter& w, auto& array, auto reader) {
        QVCStream s = MemoryOf(w.Data());
        reader(s, array);
        EXPECT_TRUE(s.AtEnd());
        EXPECT_TRUE(s.HadShortRead());
    };
    QVCIntArray ints;
    // Five bytes follow the count: two whole 16-bit values and one byte over.
    read(RecordWriter().I16(0x7FFF).I16(-5).I16(6).U8(1), ints, ReadIntArray);
    QVCU32Array u32s;
    // Six bytes hold one 32-bit value, with two bytes over.
    read(RecordWriter().I16(0x7FFF).U32(7).U16(1), u32s, ReadU32Array);
    QVCU16Array u16s;
    // Here the data ends exactly after three elements. It is still a short read, because the count
    // asked for more.
    read(RecordWriter().I16(0x7FFF).U16(8).U16(9).U16(10), u16s, ReadU16Array);
    QVCRealArray reals;
    read(RecordWriter().I16(0x7FFF).F64(0.25).U32(1), reals, ReadRealArray);
    QVCPointArray points;
    read(RecordWriter().I16(0x7FFF).Point(1, 2).Point(3, 4).U8(1), points, ReadPointArray);
    QVCRectArray rects;
    // Half a rectangle follows the whole one and must not become a second element.
    read(RecordWriter().I16(0x7FFF).Rect(1, 2, 3, 4).Point(5, 6), rects, ReadRectArray);

    // Capacity is compared, not size, because the point is how much room was taken: 2 elements,
    // not the 32767 claimed.
    ASSERT_EQ(ints.GetCapacity(), 2);
    EXPECT_EQ(ints.GetAt(0), -5);
    EXPECT_EQ(ints.GetAt(1), 6);
    ASSERT_EQ(u32s.GetCapacity(), 1);
    EXPECT_EQ(u32s.GetAt(0), 7u);
    ASSERT_EQ(u16s.GetCapacity(), 3);
    EXPECT_EQ(u16s.GetAt(2), 10);
    ASSERT_EQ(reals.GetCapacity(), 1);
    EXPECT_EQ(reals.GetAt(0), 0.25);
    ASSERT_EQ(points.GetCapacity(), 2);
    EXPECT_EQ(points.GetAt(1), QVCPoint(3, 4));
    ASSERT_EQ(rects.GetCapacity(), 1);
    EXPECT_EQ(rects.GetAt(0), QVCRect(1, 2, 3, 4));
    // Each of the six arrays adds one report. Developer mode is off, so all of them are the plain
    // message with the path alone.
    ASSERT_EQ(recorder.Reports().size(), 6u);
    for (const auto& report : recorder.Reports()) {
        EXPECT_EQ(report.messageId, 2502u);
        ASSERT_EQ(report.args.size(), 1u);
        EXPECT_EQ(report.args[0], "C:\\QV\\QUARN.PNG");
    }

    // A count the stream holds is read whole, without a report.
    QVCU32Array whole;
    // Two elements are announced and two are there, which is the boundary where no report may
    // appear.
    RecordWriter two;
    two.I16(2).U32(1).U32(2);
    QVCStream s = MemoryOf(two.Data());
    ReadU32Array(s, whole);
    EXPECT_EQ(whole.GetSize(), 2);
    EXPECT_FALSE(s.HadShortRead());
    EXPECT_EQ(recorder.Reports().size(), 6u);
}

TEST_F(StreamTest, PointerArrays) {
    // Pointer arrays carry a 32-bit count, unlike the 16-bit one of the typed arrays.
    RecordWriter w;
    w.U32(2).String("a").String("bc");
    w.U32(1).U32(0x80000000);
    w.U32(2).I16(-2).I16(3);
    QVCStream s = MemoryOf(w.Data());
    QVCTypedPtrArray<QVCString> strings;
    // The reader creates an object for each element, so the array has to own its items for them to
    // be freed with it.
    strings.SetOwnsItems(1);
    QVCTypedPtrArray<u32> values;
    values.SetOwnsItems(1);
    QVCTypedPtrArray<i32> shorts;
    shorts.SetOwnsItems(1);
    // The innermost call comes first: strings, then the 32-bit values, then the 16-bit ones, as
    // they were written.
    ReadI16PtrArray(ReadU32PtrArray(ReadStringPtrArray(s, strings), values), shorts);
    ASSERT_EQ(strings.GetCount(), 2u);
    EXPECT_STREQ(strings.Get(1)->GetBuffer(), "bc");
    EXPECT_EQ(*values.Get(0), 0x80000000u);
    ASSERT_EQ(shorts.GetCount(), 2u);
    EXPECT_EQ(*shorts.Get(0), -2);

    // A count far beyond the data stops at the end of the stream.
    RecordWriter huge;
    // Four bytes follow a count of 0xFFFFFFFF, so one item is added and the failed second read
    // adds none.
    huge.U32(0xFFFFFFFF).U32(1);
    QVCStream hs = MemoryOf(huge.Data());
    QVCTypedPtrArray<u32> many;
    many.SetOwnsItems(1);
    ReadU32PtrArray(hs, many);
    EXPECT_EQ(many.GetCount(), 1u);
}

class FileStreamTest : public StreamTest {
protected:
    // Builds a file with a 6-byte prefix, a number, a string and then 40000 numbers. Counted from
    // behind the prefix, number i lies at 13 + 4 * i, the formula behind the seeks in the tests.
    void SetUp() override {
        StreamTest::SetUp();
        RecordWriter w;
        w.Bytes("HEADER").U16(0x0102).String("file text");
        for (int i = 0; i < 40000; ++i) w.U32(static_cast<u32>(i)); // larger than one read buffer
        m_Drive.Write("Data/quarn stream.bin", std::string(w.Data().begin(), w.Data().end()));
    }
    testsupport::TempDrive m_Drive{'S'};
    // The case differs on purpose from the name the file was written under, so opening it relies
    // on a lookup that ignores case.
    std::string m_Path = "S:\\DATA\\QUARN STREAM.BIN";
};

TEST_F(FileStreamTest, ReadsFromTheBaseOffset) {
    // The base offset of 6 skips HEADER; Seek and Tell count from there, so position 0 is byte 6
    // of the file.
    QVCStream s(6, m_Path.c_str());
    ASSERT_TRUE(s.IsOpen());
    s.Seek(0);
    u16 v = 0;
    QVCString text;
    ReadString(ReadU16BE(s, v), text);
    EXPECT_EQ(v, 0x0102);
    EXPECT_STREQ(text.GetBuffer(), "file text");
    // 2 bytes for the number, 2 for the length and 9 for the text make 13.
    EXPECT_EQ(s.Tell(), 13u);
    u32 value = 0;
    for (u32 i = 0; i < 40000; ++i) {
        ReadU32BE(s, value);
        ASSERT_EQ(value, i);
    }
    EXPECT_FALSE(s.AtEnd()); // the end has not been met by a read yet
    u8 b = 5;
    EXPECT_FALSE(s.ReadByte(b));
    EXPECT_TRUE(s.AtEnd());
    // Going back to the last number also clears the end mark that the failed read had set.
    s.Seek(13 + 4 * 39999);
    EXPECT_FALSE(s.AtEnd());
    ReadU32BE(s, value);
    EXPECT_EQ(value, 39999u);
    s.Seek(13 + 4 * 100); // backwards, outside the buffer
    ReadU32BE(s, value);
    EXPECT_EQ(value, 100u);
    EXPECT_EQ(s.Tell(), 13u + 4 * 101);
    char big[8];
    // Two bytes into the last number only two are left, so a request for eight returns 2.
    s.Seek(13 + 4 * 39999 + 2);
    EXPECT_EQ(s.Read(big, 8), 2u);
    EXPECT_TRUE(s.AtEnd());
}

// A record that runs past the end fails alone: a seek starts a fresh read, as a loader's seek to its object
// does, whether the stream reads a block or a file.
TEST_F(FileStreamTest, ASeekStartsAFreshReadAfterAShortOne) {
    RecordWriter w;
    // The block repeats the start of the file without its prefix, so the same checks fit both
    // streams.
    w.U16(0x0102).String("file text");
    QVCStream memory(w.Data().data(), static_cast<u32>(w.Size()));
    QVCStream file(6, m_Path.c_str());
    ASSERT_TRUE(file.IsOpen());
    for (QVCStream* s : {&memory, &file}) {
        const char* what = s == &memory ? "memory" : "file";
        u32 v = 0;
        // Two bytes before the end a four-byte read must come up short, which leaves both marks
        // set for the seek to clear.
        s->Seek(s->GetSize() - 2);
        ReadU32BE(*s, v);
        EXPECT_TRUE(s->HadShortRead()) << what;
        EXPECT_TRUE(s->AtEnd()) << what;
        s->Seek(0);
        EXPECT_FALSE(s->HadShortRead()) << what;
        EXPECT_FALSE(s->AtEnd()) << what;
        u16 word = 0;
        QVCString text;
        ReadString(ReadU16BE(*s, word), text);
        EXPECT_EQ(word, 0x0102) << what;
        EXPECT_STREQ(text.GetBuffer(), "file text") << what;
        EXPECT_FALSE(s->HadShortRead()) << what;
    }
}

TEST_F(FileStreamTest, MissingFileIsNotOpen) {
    QVCStream s(0, "S:\\NONEXISTENT\\QUARN.BIN");
    EXPECT_FALSE(s.IsOpen());
    u8 b = 1;
    EXPECT_FALSE(s.ReadByte(b));
    // A failed read leaves the caller's byte unchanged, also when no file could be opened.
    EXPECT_EQ(b, 1);
}

TEST_F(StreamTest, WritersMirrorTheReaders) {
    QVCOutputStream out;
    WriteU16BE(out, 0xBEEF);
    WriteU32BE(out, 0x01020304);
    WritePoint(out, QVCPoint(-1, 7));
    // 2 + 4 + 8 = 14: a point takes two 32-bit numbers.
    ASSERT_EQ(out.GetSize(), 14u);
    QVCStream s(out.GetData(), out.GetSize());
    u16 a = 0;
    u32 b = 0;
    QVCPoint p;
    ReadPoint(ReadU32BE(ReadU16BE(s, a), b), p);
    EXPECT_EQ(a, 0xBEEF);
    EXPECT_EQ(b, 0x01020304u);
    EXPECT_EQ(p, QVCPoint(-1, 7));
}

} // namespace
