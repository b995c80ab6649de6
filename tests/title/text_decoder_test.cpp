/*
 * Checks how a ".STR" file of texts is opened, read by buffer number and refused when its header
 * does not fit its size. The fixture writes bytes to a file and reads them through a TextSource
 * and its TextDecoder, while damaged headers go straight to a decoder over memory. A file is the
 * tag "TEXT", a count, one 32-bit length for each buffer and then the texts end to end, so a
 * buffer starts after the lengths of those before it. The last tests cover the converter found by
 * media tags and the text references in title data.
 */
#include "foundation/stream.h"
#include "media/decoder.h"
#include "media/media_tag.h"
#include "memory_stream.h"
#include "record_writer.h"
#include "str_file_writer.h"
#include "title/registered_names.h"
#include "title/text_decoder.h"
#include "title_fixture.h"

#include <gtest/gtest.h>
#include <memory>

using namespace testsupport;

namespace {

class TextDecoderTest : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        LinkRegisteredNames();
    }
    // Opens the bytes as a ".STR" file; answers the open's error.
    u16 Open(const std::vector<std::uint8_t>& bytes) {
        m_Exe.Write("TEXTS.STR", std::string(bytes.begin(), bytes.end()));
        return m_Source.Open(m_Exe.Path("TEXTS.STR").c_str(), 0, 0, 4096);
    }
    // Buffer n's text, or "error N".
    std::string Buffer(u32 n) {
        // Because read already points to an item, the text goes into the one on the stack and
        // nothing has to be deleted.
        TextItem item;
        QVCStoreItem* read = &item;
        const u16 e = m_Source.ReadBlockAt(n, read, 0);
        return e ? "error " + std::to_string(e) : std::string(item.m_Text.GetBuffer());
    }

    TextSource m_Source;
};

TEST_F(TextDecoderTest, BuffersAreFoundByNumber) {
    ASSERT_EQ(Open(StrFileBytes({"Hello", "abc", "", "last one"})), 0);
    auto* decoder = static_cast<TextDecoder*>(m_Source.GetDecoder());
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetBufferCount(), 4u);
    // The buffers are asked for out of order, so each must be found from the lengths and not from
    // where the last read ended: "abc" starts at 24 + 5 = 29.
    EXPECT_EQ(Buffer(1), "abc");
    EXPECT_EQ(Buffer(0), "Hello"); // bytes 24 to 28: 8 + 4 x 4
    EXPECT_EQ(Buffer(3), "last one");
    // A length of 0 is a valid buffer with an empty text, unlike a number past the last buffer,
    // which is an error.
    EXPECT_EQ(Buffer(2), "");
    EXPECT_EQ(Buffer(4), "error 9905");
    EXPECT_EQ(m_Source.GetItemInfo(0, 261, nullptr), 5u);
    QVCMediaTag tag;
    m_Source.GetInfo(258, &tag);
    EXPECT_TRUE(tag.Matches(QVCMediaTag("TEXT")));
    // Reading on goes to the next buffer.
    ASSERT_EQ(m_Source.SeekBlock(0), 0);
    TextItem item;
    QVCStoreItem* read = &item;
    ASSERT_EQ(m_Source.ReadBlock(read, 0), 0);
    ASSERT_EQ(m_Source.ReadBlock(read, 0), 0);
    EXPECT_EQ(item.m_Text, QVCString("abc"));
    // An item of another kind, and none.
    QVCGlobalBlock block(kItemPicture, 4);
    QVCStoreItem* other = &block;
    EXPECT_EQ(m_Source.ReadBlockAt(0, other, 0), 9907);
    // Given a null pointer, ReadBlockAt makes the item itself and the caller has to delete it.
    QVCStoreItem* made = nullptr;
    EXPECT_EQ(m_Source.ReadBlockAt(3, made, 0), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<TextItem*>(made)->m_Text, QVCString("last one"));
    delete made;
}

TEST_F(TextDecoderTest, DamagedHeadersAreRefusedAndEmptyFilesHaveNoBuffers) {
    // Some sizes are picked to wrap in 32 bits: 0x40000000 lengths of 4 bytes come to 0, and
    // 0xFFFFFFFF + 2 comes to 1, which would seem to fit the two bytes of text. Without wrapping,
    // 2 + 5 is more than the four bytes of "abcd".
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        u16 error;
    } cases[] = {
        {"not a text file", StrFileBytes(1, {2}, "ab", "TEXX"), 9904},
        {"cut in the header", {'T', 'E', 'X', 'T', 1}, 9904},
        {"more lengths than the file holds", StrFileBytes(0x40000000u, {1}, "a"), 9904},
        {"a count whose lengths wrap", StrFileBytes(0xFFFFFFFFu, {}, ""), 9904},
        {"a buffer past the end", StrFileBytes(2, {2, 5}, "abcd"), 9904},
        {"a length that wraps", StrFileBytes(2, {0xFFFFFFFFu, 2}, "ab"), 9904},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream stream(c.bytes);
        TextDecoder decoder(&stream);
        EXPECT_EQ(decoder.Open(), c.error);
        EXPECT_EQ(decoder.GetBufferCount(), 0u);
        TextItem item;
        // A refused file leaves the count at 0, so even buffer 0 is out of range and gives 9905,
        // not the 9904 of the open.
        EXPECT_EQ(decoder.ReadItemAt(0, &item), 9905);
    }
    Open(StrFileBytes({}));
    EXPECT_EQ(m_Source.GetDecoder()->GetError(), 9905); // opened; the first buffer is not there
    EXPECT_EQ(Buffer(0), "error 9905");
}

// The text converter turns a ".STR" file (tag "TEXT") into what a text source wants ("STR"), and nothing
// else into anything else.
TEST_F(TextDecoderTest, TheConverterTakesTextFilesToTextSourcesOnly) {
    // In the first case another byte follows the four letters of the tag, and the converter must
    // still be found.
    const struct Case {
        const char* from;
        const char* wanted;
        bool found;
    } cases[] = {{"TEXT\x02\0\0\0", "STR", true}, {"STR", "TEXT", false}, {"TEXT", "TEXT", false},
                 {"STR", "STR", false}, {"TEXT", "BMP", false}};
    for (const Case& c : cases) {
        std::unique_ptr<QVCConverter> converter(FindConverter(QVCMediaTag(c.from), QVCMediaTag(c.wanted), nullptr));
        EXPECT_EQ(converter != nullptr, c.found) << c.from << " to " << c.wanted;
    }
}

TEST_F(TextDecoderTest, TaggedTextsAreInlineOrLoadedAndReportWhatFails) {
    // A leading 0 means that the text itself follows; a leading 1, as in the record further down,
    // means a name and a number to load it by.
    RecordWriter inline_;
    inline_.U16(0).String("Inline text");
    TagTextRef text;
    QVCStream s(inline_.Data().data(), static_cast<u32>(inline_.Data().size()));
    EXPECT_EQ(text.Read(s, nullptr), 1);
    EXPECT_EQ(text.m_Text, QVCString("Inline text"));
    EXPECT_EQ(Reports(), 0u);

    RecordWriter missing;
    missing.U16(1).String("NOWHERE").U32(0);
    QVCStream m(missing.Data().data(), static_cast<u32>(missing.Data().size()));
    // Read answers 1 even when the text cannot be loaded, so the failure shows only in the report.
    EXPECT_EQ(text.Read(m, nullptr), 1);
    EXPECT_EQ(text.m_Text, QVCString("Inline text")); // unchanged
    ASSERT_EQ(Reports(), 1u);
    EXPECT_NE(std::string(m_Presenter.GetShown()[0].m_Message.GetBuffer()).find("Cannot locate text stream!"), std::string::npos);
    text.Set(QVCString("set"));
    EXPECT_EQ(text.m_File, QVCString(""));
    text.Clear();
    EXPECT_EQ(text.m_Text, QVCString(""));
}

} // namespace
