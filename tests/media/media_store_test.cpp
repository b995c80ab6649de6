/*
 * Checks the steps from a file's first bytes to a filled store item: tags are matched, a tag picks
 * a decoder, blocks are locked and resized, and sources are opened and read. A source opens once
 * it has both a decoder and a converter; ReadBlock then fills the item it is given. Decoder
 * registrations last as long as their objects, so the registry test keeps its own inside a scope.
 */
#include "media/media_source.h"
#include "media/picture_decoders.h"
#include "media_fixture.h"
#include "memory_stream.h"

using namespace media_test;

namespace {

TEST(MediaTagTest, MatchOverTheShorterLength) {
    const u8 bmp[8] = {'B', 'M', 0x36, 0x04, 0x01, 0, 0, 0};
    const u8 wave[8] = {'R', 'I', 'F', 'F', 0x24, 0x08, 0, 0};
    const u8 ani[8] = {0x01, 0x00, 0x28, 0, 0, 0, 0, 0};
    // A tag's bytes end at the first zero, and two tags match when they agree over the shorter
    // length. An empty tag matches nothing, not even another empty one, although a comparison over
    // zero bytes would find no difference.
    const struct {
        QVCMediaTag a, b;
        bool match;
    } cases[] = {
        {QVCMediaTag(bmp, 8), QVCMediaTag("BM"), true},
        {QVCMediaTag(wave, 8), QVCMediaTag("RIFF"), true},
        {QVCMediaTag(ani, 8), QVCMediaTag::FromNumber(1), true},
        {QVCMediaTag("BMP"), QVCMediaTag("BM"), true},
        {QVCMediaTag("PCM"), QVCMediaTag("BMP"), false},
        {QVCMediaTag(), QVCMediaTag(), false},
        {QVCMediaTag(), QVCMediaTag("BM"), false},
        {QVCMediaTag("ABCDEFGHIJ"), QVCMediaTag("ABCDEFGH"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a.Matches(c.b), c.match) << c.a.GetText() << " / " << c.b.GetText();
    EXPECT_EQ(QVCMediaTag(bmp, 8).GetLength(), 5u);
    EXPECT_EQ(QVCMediaTag(bmp, 1).GetLength(), 1u); // only the bytes there are
}

QVCDecoder* MakeBase(QVCByteStream* s) {
    return new QVCDecoder(s);
}

TEST(DecoderRegistryTest, FirstRegisteredWins) {
    RegisterEngineCodecs();
    testsupport::MemoryStream stream(std::vector<std::uint8_t>{});
    {
        // BM is already taken by the engine's codecs, so this registration is refused and the
        // lookup below still gives the engine's decoder, not the plain one of MakeBase.
        QVCDecoderRegistration again(QVCMediaTag("BM"), MakeBase);
        EXPECT_EQ(again.m_Registered, 0);
        QVCDecoder* d = CreateDecoder(QVCMediaTag("BM"), &stream);
        EXPECT_NE(dynamic_cast<QVCBmpDecoder*>(d), nullptr);
        delete d;
        QVCDecoderRegistration fresh(QVCMediaTag("QQ"), MakeBase);
        EXPECT_EQ(fresh.m_Registered, 1);
        // QQx finds QQ because only the shorter length, two bytes, is compared.
        d = CreateDecoder(QVCMediaTag("QQx"), &stream);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Open(), kMediaNotSupported);
        EXPECT_EQ(d->GetInfo(kInfoWidth, nullptr), 0u);
        EXPECT_EQ(d->GetError(), kMediaUnknownInfo);
        EXPECT_EQ(d->GetBlockSize(0), 512u);
        delete d;
    }
    EXPECT_EQ(CreateDecoder(QVCMediaTag("QQ"), &stream), nullptr); // gone with its registration
}

TEST(StoreItemTest, MovableBlockLocksFollowAResize) {
    QVCMovableBlock block(kItemSoundBlock, 16);
    ASSERT_EQ(block.GetError(), 0);
    {
        // Both locks share a single lock on the global handle, so its count is 1, not 2.
        QVCBlockLock a(&block), b(&block);
        ASSERT_NE(a.GetData(), nullptr);
        EXPECT_EQ(a.GetData(), b.GetData());
        EXPECT_FALSE(a.Equals(b));
        std::memset(a.GetData(), 7, 16);
        EXPECT_EQ(plat::GlobalFlags(block.GetHandle()) & plat::GMEM_LOCKCOUNT, 1u);
        // Growing may move the memory even while it is locked. The locks give the current address
        // when asked again; a pointer kept from before the call could be stale.
        EXPECT_GE(block.Resize(1 << 20), 1u << 20);
        EXPECT_EQ(a.GetData(), b.GetData());
        EXPECT_EQ(a.GetBytes()[15], 7);  // the bytes moved with the block
        a.GetBytes()[(1 << 20) - 1] = 1; // and the whole new size is there
        {
            QVCBlockLock c(&block);
            EXPECT_EQ(c.GetData(), a.GetData());
        }
        EXPECT_TRUE(block.IsLocked());
    }
    EXPECT_FALSE(block.IsLocked());
    EXPECT_EQ(plat::GlobalFlags(block.GetHandle()) & plat::GMEM_LOCKCOUNT, 0u);

    QVCMovableBlock view(0, 0);
    // The view covers bytes 4 to 11 of a handle that block owns, so its Resize is refused and
    // returns the unchanged 8.
    view.Attach(block.GetHandle(), 4, 8);
    EXPECT_EQ(view.Resize(100), 8u);
    EXPECT_EQ(view.GetError(), kMediaNotOwned);
    QVCBlockLock v(&view);
    EXPECT_EQ(v.GetBytes()[0], 7);
}

TEST(StoreItemTest, GlobalBlockGrowsWithoutItsBytes) {
    QVCGlobalBlock block(kItemText, 10);
    {
        QVCBlockLock lock(&block);
        std::memset(lock.GetData(), 1, 10);
        EXPECT_EQ(block.Resize(5), 5u);
        EXPECT_EQ(block.Resize(1000), 1000u);
        EXPECT_GE(block.GetCapacity(), 1000u);
        EXPECT_NE(lock.GetData(), nullptr);
    }
    QVCGlobalBlock copy(kItemText, 1);
    EXPECT_EQ(copy.Copy(block), 1000u);
    QVCStoreItem plain(kItemText);
    QVCBlockLock none(&plain);
    EXPECT_EQ(none.GetError(), kMediaNoAddress);
}

class SourceTest : public PictureTest {};

TEST_F(SourceTest, OpenNeedsADecoderAndAConverter) {
    // The leading zero byte makes for an empty tag, which matches no decoder.
    Write("ZERO.BIN", testsupport::Bytes{0, 1, 2, 3});
    QVCPictureSource zero;
    EXPECT_EQ(zero.Open(Path("ZERO.BIN").c_str(), 0, 0, 0), kMediaNoCodec);
    EXPECT_FALSE(zero.IsReady());

    testsupport::BmpSpec s;
    s.width = 2;
    s.height = 2;
    // Rows are padded to four bytes: two pixels and two bytes of padding, times two rows, give the
    // 8 bytes read back below.
    s.pixels.assign(8, 1);
    Write("A.BMP", testsupport::WriteBmp(s));
    QVCMediaSource bare{QVCMediaTag()};
    EXPECT_EQ(bare.Open(Path("A.BMP").c_str(), 0, 0, 0), kMediaNoCodec); // after the decoder opened
    EXPECT_NE(bare.GetDecoder(), nullptr);

    // With a converter set, the bytes of the pixels are copied as they are.
    QVCMediaSource copying{QVCMediaTag()};
    copying.SetConverter(new QVCConverter);
    ASSERT_EQ(copying.Open(Path("A.BMP").c_str(), 0, 0, 0), 0);
    EXPECT_TRUE(copying.IsReady());
    QVCStoreItem* item = new QVCGlobalBlock(kItemText, 2);
    // The item starts with 2 bytes and is resized to the block that is read.
    EXPECT_EQ(copying.ReadBlock(item, 0), 0);
    EXPECT_EQ(item->GetSize(), 8u);
    delete item;

    QVCPictureSource missing;
    EXPECT_EQ(missing.Open(Path("NONE.BMP").c_str(), 0, 0, 0) != 0, true);

    QVCPictureSource pictures;
    ASSERT_EQ(pictures.Open(Path("A.BMP").c_str(), 0, 0, 0), 0);
    QVCStoreItem* wrong = new QVCGlobalBlock(kItemText, 2);
    EXPECT_EQ(pictures.ReadBlock(wrong, 0), kMediaWrongKind);
    delete wrong;

    // A source handed on takes everything with it.
    QVCPictureSource other;
    other.Assign(pictures);
    EXPECT_NE(other.GetDecoder(), nullptr);
    // The error is the one left by the refused ReadBlock above; it moved along with the decoder.
    EXPECT_EQ(other.GetError(), kMediaWrongKind);
    EXPECT_EQ(pictures.GetDecoder(), nullptr);
}

} // namespace
