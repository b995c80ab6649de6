/*
 * Checks the MS ADPCM decoder against samples worked out by hand. AdpcmRecord lays out a format
 * record, Format parses it with ReadAdpcmFormat, and the result goes to DecodeMsAdpcm together
 * with blocks built byte by byte; Samples turns the output back into numbers. The later tests
 * cover cut-off data, small targets, bad predictors and formats that must be refused. Block size
 * and samples per block have to agree: a mono block has a 7-byte header carrying two samples, and
 * each further byte adds two, so 9 bytes give 6.
 */
#include "media/ms_adpcm.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Low byte first, as the record and the blocks store their numbers; bits above the low 16 are
// dropped.
void Put16(std::vector<u8>& out, u32 value) {
    out.push_back(static_cast<u8>(value & 0xff));
    out.push_back(static_cast<u8>((value >> 8) & 0xff));
}

void Put32(std::vector<u8>& out, u32 value) {
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// An MS ADPCM format record with the seven standard coefficient pairs.
std::vector<u8> AdpcmRecord(u16 channels, u16 align, u16 samplesPerBlock, u16 coefCount = 7) {
    static const i16 kCoef[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                    {240, 0}, {460, -208}, {392, -232}};
    std::vector<u8> record;
    Put16(record, 2);
    Put16(record, channels);
    Put32(record, 22050);
    Put32(record, 11155 * channels);
    Put16(record, align);
    Put16(record, 4);
    // The size of what follows this field: two 16-bit numbers and 4 bytes for each pair. Seven
    // pairs give 32, and with the 18 bytes up to here the record is 50 bytes long.
    Put16(record, 4 + 4 * coefCount);
    Put16(record, samplesPerBlock);
    Put16(record, coefCount);
    for (u16 i = 0; i < coefCount; ++i) {
        Put16(record, static_cast<u16>(kCoef[i % 7][0]));
        Put16(record, static_cast<u16>(kCoef[i % 7][1]));
    }
    return record;
}

QVCAdpcmFormat Format(u16 channels, u16 align, u16 samplesPerBlock) {
    QVCAdpcmFormat format;
    const std::vector<u8> record = AdpcmRecord(channels, align, samplesPerBlock);
    // A failed parse marks the test as failed but does not stop it, so the decode that follows
    // still runs.
    EXPECT_TRUE(ReadAdpcmFormat(record.data(), static_cast<u32>(record.size()), format));
    return format;
}

// A mono block: predictor, delta, first and second sample, then the nibble bytes.
std::vector<u8> MonoBlock(u8 predictor, i16 delta, i16 s1, i16 s2, std::vector<u8> nibbles) {
    std::vector<u8> block{predictor};
    Put16(block, static_cast<u16>(delta));
    Put16(block, static_cast<u16>(s1));
    Put16(block, static_cast<u16>(s2));
    block.insert(block.end(), nibbles.begin(), nibbles.end());
    return block;
}

std::vector<i16> Samples(const std::vector<u8>& bytes, u32 produced) {
    std::vector<i16> samples;
    // The cast to i16 restores the sign, and an odd last byte is left out.
    for (u32 i = 0; i + 1 < produced; i += 2)
        samples.push_back(static_cast<i16>(bytes[i] | (bytes[i + 1] << 8)));
    return samples;
}

TEST(MsAdpcm, DecodesSecondSampleFirstThenNibblesHighFirst) {
    const QVCAdpcmFormat format = Format(1, 9, 6);
    // Predictor 0 (256, 0): each sample is the last plus nibble x delta; 1 adds, 0xF subtracts, 7 then
    // adapts the delta to 768/256 of itself.
    const std::vector<u8> block = MonoBlock(0, 16, 100, 50, {0x1f, 0x70});
    std::vector<u8> out(64);
    u32 produced = 0;
    ASSERT_EQ(
        DecodeMsAdpcm(format, block.data(), static_cast<u32>(block.size()), out.data(), 64, 16, produced), 0);
    // The header gives 50 and then 100. The nibbles 1, F, 7, 0 follow with a delta of 16: 100 + 16
    // = 116, 116 - 16 = 100, 100 + 7 x 16 = 212. The last nibble adds nothing, so 212 repeats
    // whatever the delta has become.
    EXPECT_EQ(Samples(out, produced), (std::vector<i16>{50, 100, 116, 100, 212, 212}));
}

TEST(MsAdpcm, StereoInterleavesChannelsAndClamps) {
    // A stereo header takes 14 bytes, two of each field, and the one byte after it holds a nibble
    // for each channel: three samples per channel.
    const QVCAdpcmFormat format = Format(2, 15, 3);
    std::vector<u8> block{0, 0};
    for (i16 v : {16, 1000})
        Put16(block, static_cast<u16>(v)); // deltas
    for (i16 v : {32760, -5})
        Put16(block, static_cast<u16>(v)); // first samples
    for (i16 v : {1, 2})
        Put16(block, static_cast<u16>(v)); // second samples
    block.push_back(0x7f);                 // left +7, right -1
    std::vector<u8> out(64);
    u32 produced = 0;
    ASSERT_EQ(
        DecodeMsAdpcm(format, block.data(), static_cast<u32>(block.size()), out.data(), 64, 16, produced), 0);
    // The second samples come out first, left before right. Then left is 32760 + 7 x 16 = 32872,
    // held at 32767, and right is -5 - 1000 = -1005.
    EXPECT_EQ(Samples(out, produced), (std::vector<i16>{1, 2, 32760, -5, 32767, -1005}));
}

TEST(MsAdpcm, EightBitOutputIsUnsigned) {
    const QVCAdpcmFormat format = Format(1, 8, 4);
    // Predictor 2 has the pair (0, 0), so a zero nibble decodes to 0 whatever came before. In
    // eight bits 32767 becomes 255, -32768 becomes 0 and 0 becomes the midpoint 128.
    const std::vector<u8> block = MonoBlock(2, 16, -32768, 32767, {0x00});
    std::vector<u8> out(8);
    u32 produced = 0;
    ASSERT_EQ(DecodeMsAdpcm(format, block.data(), static_cast<u32>(block.size()), out.data(), 8, 8, produced),
              0);
    EXPECT_EQ(std::vector<u8>(out.begin(), out.begin() + produced), (std::vector<u8>{255, 0, 128, 128}));
}

TEST(MsAdpcm, StopsAtTheTargetsCapacity) {
    const QVCAdpcmFormat format = Format(1, 9, 6);
    std::vector<u8> data = MonoBlock(0, 16, 1, 2, {0x11, 0x11});
    const std::vector<u8> second = MonoBlock(0, 16, 3, 4, {0x11, 0x11});
    data.insert(data.end(), second.begin(), second.end());
    for (u32 capacity : {0u, 1u, 5u, 12u, 15u}) {
        // The 8 extra bytes are a guard that must keep its 0xAA.
        std::vector<u8> out(capacity + 8, 0xAA);
        u32 produced = 99;
        ASSERT_EQ(DecodeMsAdpcm(format, data.data(), static_cast<u32>(data.size()), out.data(), capacity, 16,
                                produced),
                  0);
        // A 16-bit sample is written whole or not at all, so 5 bytes of room give 4. The first
        // block fills 12 bytes, so 15 stops inside the second. Running out of room is not an
        // error.
        EXPECT_EQ(produced, capacity - capacity % 2) << capacity;
        for (u32 i = capacity; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xAA) << "written past " << capacity;
    }
}

TEST(MsAdpcm, ShortDataEndsTheDecode) {
    const QVCAdpcmFormat format = Format(1, 9, 6);
    std::vector<u8> data = MonoBlock(0, 16, 1, 2, {0x11, 0x11});
    const std::vector<u8> partial = MonoBlock(0, 16, 3, 4, {0x11});
    data.insert(data.end(), partial.begin(), partial.end());
    struct Case {
        u32 size;
        u32 samples;
    };
    // A whole block, then a second one that holds only its header and one nibble byte, then less than a
    // header.
    for (const Case& c :
         {Case{9, 6}, Case{17, 12 - 2}, Case{16, 6 + 2}, Case{15, 6}, Case{3, 0}, Case{0, 0}}) {
        std::vector<u8> out(64);
        u32 produced = 0;
        ASSERT_EQ(DecodeMsAdpcm(format, data.data(), c.size, out.data(), 64, 16, produced), 0);
        // With 17 bytes the second block has its header and one nibble byte, 2 + 2 samples after
        // the first 6. With 16 it has the header alone, still worth 2; with 15 the header is
        // incomplete and adds none.
        EXPECT_EQ(produced, 2 * c.samples) << c.size;
    }
}

TEST(MsAdpcm, PredictorOutOfRangeProducesNothing) {
    const QVCAdpcmFormat format = Format(1, 9, 6);
    std::vector<u8> data = MonoBlock(0, 16, 1, 2, {0x11, 0x11});
    // The seven pairs have indexes 0 to 6, so 7 is the first one out of range. The first block is
    // good, yet the count comes back as 0: one bad block voids the whole result.
    const std::vector<u8> bad = MonoBlock(7, 16, 3, 4, {0x11, 0x11});
    data.insert(data.end(), bad.begin(), bad.end());
    std::vector<u8> out(64);
    u32 produced = 5;
    EXPECT_EQ(DecodeMsAdpcm(format, data.data(), static_cast<u32>(data.size()), out.data(), 64, 16, produced),
              10010);
    EXPECT_EQ(produced, 0u);
}

TEST(MsAdpcm, DeltaGrowthStaysDefined) {
    const QVCAdpcmFormat format = Format(1, 7 + 500, 1002);
    // Each nibble 7 more than doubles the delta, so without a bound 1000 of them would soon carry
    // it past 32 bits. The 500 bytes and the header's two samples make up the 1002.
    std::vector<u8> block = MonoBlock(1, 32767, 0, 0, std::vector<u8>(500, 0x77));
    std::vector<u8> out(4096);
    u32 produced = 0;
    ASSERT_EQ(
        DecodeMsAdpcm(format, block.data(), static_cast<u32>(block.size()), out.data(), 4096, 16, produced),
        0);
    EXPECT_EQ(produced, 2u * 1002);
    EXPECT_EQ(Samples(out, produced).back(), 32767);
}

// What the wave mapper makes room for is what the blocks decode to: a format announcing more samples than
// its blocks hold does not make it ask for more.
TEST(MsAdpcm, TheDecodedSizeIsWhatTheBlocksHold) {
    struct Case {
        u16 channels;
        u16 align;
        u16 samplesPerBlock;
        u32 size;
    };
    // The announced counts are sometimes exact, sometimes too low (76 for 512 bytes) and sometimes
    // far too high: a 7-byte mono block is only a header and holds 2 samples, not 65535. Several
    // sizes end in a partial block, shorter or longer than a header.
    const Case cases[] = {
        {1, 512, 1012, 2048},      {2, 1024, 1012, 3 * 1024 + 500}, {1, 9, 6, 17},
        {1, 512, 76, 1024 + 300},  {1, 7, 65535, 2205},             {2, 14, 60000, 14 * 20 + 15},
        {2, 64, 65535, 64 * 3 + 13},
    };
    for (const Case& c : cases) {
        const QVCAdpcmFormat format = Format(c.channels, c.align, c.samplesPerBlock);
        std::vector<u8> data(c.size);
        // The first byte or two of each block are predictor indexes and are kept at 0, since other
        // values could be out of range and fail the decode. The rest is arbitrary.
        for (u32 i = 0; i < c.size; ++i) data[i] = static_cast<u8>(i % c.align < c.channels ? 0 : i * 37 + 5);
        // Far larger than any case needs, so capacity never cuts the count being compared.
        std::vector<u8> out(8u << 20);
        u32 produced = 0;
        ASSERT_EQ(DecodeMsAdpcm(format, data.data(), c.size, out.data(), static_cast<u32>(out.size()), 16, produced),
                  0);
        EXPECT_EQ(plat::MsAdpcmDecodedSize(format, c.size), produced)
            << c.channels << " " << c.align << " " << c.samplesPerBlock << " " << c.size;
    }
}

TEST(MsAdpcm, RejectsFormatsItCannotDecode) {
    struct Case {
        const char* what;
        std::vector<u8> record;
        u32 cut; // bytes removed from the end
    };
    std::vector<u8> pcm = AdpcmRecord(1, 512, 1012);
    pcm[0] = 1;
    std::vector<u8> shortExtension = AdpcmRecord(1, 512, 1012);
    // Byte 16 is the low byte of the extension size. 8 leaves room for one pair while the count
    // still says seven.
    shortExtension[16] = 8;
    const Case cases[] = {
        {"pcm tag", pcm, 0},
        {"no channels", AdpcmRecord(0, 512, 1012), 0},
        {"three channels", AdpcmRecord(3, 512, 1012), 0},
        {"one sample per block", AdpcmRecord(1, 512, 1), 0},
        {"block shorter than its header", AdpcmRecord(2, 13, 1012), 0},
        {"no coefficients", AdpcmRecord(1, 512, 1012, 0), 0},
        {"coefficients past the record", AdpcmRecord(1, 512, 1012), 4},
        {"extension shorter than its coefficients", shortExtension, 0},
        {"bare WAVEFORMATEX", AdpcmRecord(1, 512, 1012), 4 + 28},
    };
    for (const Case& c : cases) {
        QVCAdpcmFormat format;
        EXPECT_FALSE(ReadAdpcmFormat(c.record.data(), static_cast<u32>(c.record.size() - c.cut), format))
            << c.what;
    }
    QVCAdpcmFormat format;
    // The same builder's unaltered record is accepted, so the refusals above come from the changed
    // fields. The two pairs checked show that both columns are read and that the sign survives.
    const std::vector<u8> standard = AdpcmRecord(2, 1024, 1012);
    ASSERT_TRUE(ReadAdpcmFormat(standard.data(), static_cast<u32>(standard.size()), format));
    EXPECT_EQ(format.m_CoefCount, 7);
    EXPECT_EQ(format.m_Coef[5][0], 460);
    EXPECT_EQ(format.m_Coef[6][1], -232);
}

} // namespace
