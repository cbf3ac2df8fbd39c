/*
 * Tests the WAV, AU and Ogg readers and the WAV writer, mainly on files built byte by byte in
 * memory, with one Ogg fixture for the compressed case. A reader takes an audio stream and returns
 * a SampleData, or an empty optional when it refuses the input; ReadWav and ReadAu wrap that for a
 * byte vector. The refusal tables give each bad input a label that is printed when its check
 * fails. The dependency and writer tests need real files and put them in the build folder.
 */
#include "AudioFixtures.h"

#include "audio/AudioStream.h"
#include "audio/SoundReaders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace zintra;
using audiotest::PutBigU32;
using audiotest::PutU16;
using audiotest::PutU32;
using audiotest::WavBuilder;

namespace {

std::optional<SampleData> ReadWav(const std::vector<uint8_t>& bytes) {
    MemoryAudioStream stream(bytes);
    return ReadWavSound(stream);
}

std::optional<SampleData> ReadAu(const std::vector<uint8_t>& bytes) {
    MemoryAudioStream stream(bytes);
    return ReadAuSound(stream);
}

// Builds an AU file from a 24-byte big-endian header, zeros up to offset, and the data.
// declaredSize is separate from the real data length so that a test can make the two disagree.
// offset must be at least 24, because the resize would otherwise cut the header.
std::vector<uint8_t> Au(uint32_t encoding, uint32_t channels, const std::vector<uint8_t>& data,
                        uint32_t declaredSize, uint32_t offset = 28) {
    std::vector<uint8_t> out = {'.', 's', 'n', 'd'};
    PutBigU32(out, offset);
    PutBigU32(out, declaredSize);
    PutBigU32(out, encoding);
    PutBigU32(out, 8000);
    PutBigU32(out, channels);
    out.resize(offset, 0); // the annotation field
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Lays out a dependency record: a 16-bit name length, the name without a terminator, then the
// 64-bit stamp as two 32-bit halves, low half first.
std::vector<uint8_t> DepChunk(const std::string& name, uint64_t stamp) {
    std::vector<uint8_t> body;
    PutU16(body, static_cast<uint32_t>(name.size()));
    body.insert(body.end(), name.begin(), name.end());
    PutU32(body, static_cast<uint32_t>(stamp & 0xFFFFFFFF));
    PutU32(body, static_cast<uint32_t>(stamp >> 32));
    return body;
}

} // namespace

TEST(WavReader, ReadsFormatAndData) {
    std::optional<SampleData> sample = ReadWav(audiotest::Wav16(2, 48000, {1, -2, 3, -4}));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->format.channels, 2);
    EXPECT_EQ(sample->format.rate, 48000);
    EXPECT_EQ(sample->format.bits, 16);
    // Samples are little-endian and the channels alternate, so -2 is stored as FE FF and the eight
    // bytes are two stereo frames.
    EXPECT_EQ(sample->bytes, (std::vector<uint8_t>{1, 0, 0xFE, 0xFF, 3, 0, 0xFC, 0xFF}));
}

TEST(WavReader, WithoutFormatChunkIsSixteenBitMono22050) {
    std::optional<SampleData> sample = ReadWav(WavBuilder().Data16({5, 6}).Bytes());
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->format.channels, 1);
    EXPECT_EQ(sample->format.rate, 22050);
    EXPECT_EQ(sample->format.bits, 16);
    EXPECT_EQ(sample->Frames(), 2u);
}

// The single byte of the xor chunk is applied to every data byte, so the stored 0x5A ^ 10 comes
// back as 10. The chunk stands before the data it applies to.
TEST(WavReader, SkipsUnknownChunksAndUnscramblesXor) {
    WavBuilder wav;
    wav.Chunk("LIST", {1, 2, 3})
        .Fmt(1, 44100, 8)
        .Chunk("xor ", {0x5A})
        .Chunk("data", {0x5A ^ 10, 0x5A ^ 200});
    std::optional<SampleData> sample = ReadWav(wav.Bytes());
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->bytes, (std::vector<uint8_t>{10, 200}));
}

TEST(WavReader, RefusesBadFiles) {
    const std::vector<uint8_t> good = audiotest::Wav16(1, 44100, {1, 2, 3, 4});
    std::vector<uint8_t> badMagic = good;
    // Byte 8 starts the WAVE tag, which follows RIFF and a 32-bit size.
    badMagic[8] = 'X';
    std::vector<uint8_t> hugeChunk = WavBuilder().Fmt(1, 44100, 16).Bytes();
    PutU32(hugeChunk, 0x61746164); // "data"
    // Close to the 32-bit limit: read as signed it is -16, and added to a 32-bit position it can
    // wrap, so this tries the size check at its most awkward value.
    PutU32(hugeChunk, 0xFFFFFFF0);
    std::vector<uint8_t> longChunk = WavBuilder().Fmt(1, 44100, 16).Bytes();
    PutU32(longChunk, 0x6B6E756A); // "junk", running past the end of the file
    PutU32(longChunk, 1000);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"bad magic", badMagic},
        {"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"no data chunk", WavBuilder().Fmt(1, 44100, 16).Bytes()},
        {"not PCM", WavBuilder().Fmt(1, 44100, 16, 3).Data16({1}).Bytes()},
        {"three channels", WavBuilder().Fmt(3, 44100, 16).Data16({1, 2, 3}).Bytes()},
        {"24 bits", WavBuilder().Fmt(1, 44100, 24).Data16({1, 2, 3}).Bytes()},
        {"zero rate", WavBuilder().Fmt(1, 0, 16).Data16({1}).Bytes()},
        {"data size beyond the file", hugeChunk},
        {"skipped chunk beyond the file", longChunk},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ReadWav(c.bytes)) << c.what;
    }
}

// A dep chunk names a source file and the write stamp it had. The sound is accepted only while the
// file's present stamp is equal, so even a stamp lower by one is refused.
TEST(WavReader, DependencyStampMustMatchTheSourceFile) {
    const std::string source = std::string(GLIMMORA_BINARY_DIR) + "/dep_source.txt";
    std::FILE* file = std::fopen(source.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("source", file);
    std::fclose(file);
    const uint64_t stamp = FileWriteStamp(source);
    // The later checks need a real stamp: if it were 0, the missing file below would match it and
    // be accepted.
    ASSERT_NE(stamp, 0u);

    auto withDep = [](const std::string& name, uint64_t value) {
        return WavBuilder().Chunk("dep ", DepChunk(name, value)).Fmt(1, 44100, 16).Data16({7}).Bytes();
    };
    EXPECT_TRUE(ReadWav(withDep(source, stamp)));
    EXPECT_FALSE(ReadWav(withDep(source, stamp - 1)));
    // A source that no longer exists has the stamp 0.
    EXPECT_TRUE(ReadWav(withDep(source + ".gone", 0)));
    EXPECT_FALSE(ReadWav(withDep(source + ".gone", stamp)));
    std::remove(source.c_str());
}

// Bit 7 carries the sign: codes 0 and 128 give -1020 and 1020, and 1 and 129 give -30592 and
// 30592. Codes 127 and 255 both give 0.
TEST(AuReader, MuLawExpansion) {
    struct Case {
        uint8_t code;
        int16_t value;
    } cases[] = {{0, -1020},   {128, 1020}, {255, 0},    {127, 0},    {240, 120},
                 {129, 30592}, {1, -30592}, {160, 7808}, {176, 3840}, {143, 16256}};
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandMuLaw(c.code), c.value) << int(c.code);
    }
}

TEST(AuReader, ExpandsMuLawToSixteenBits) {
    std::optional<SampleData> sample = ReadAu(Au(1, 1, {0, 128}, 2));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->format.bits, 16);
    EXPECT_EQ(sample->format.rate, 8000);
    EXPECT_EQ(sample->bytes.size(), 4u);
    EXPECT_EQ(sample->bytes, (std::vector<uint8_t>{0x04, 0xFC, 0xFC, 0x03})); // -1020, 1020
}

// Encoding 2 is signed 8-bit, while the result is unsigned around 0x80, so each byte moves by
// 0x80: 0 becomes 0x80, 0x7F becomes 0xFF, and 0x80 wraps to 0.
TEST(AuReader, LinearEightBitBecomesOffsetBinary) {
    std::optional<SampleData> sample = ReadAu(Au(2, 2, {0, 0x7F, 0x80, 0xFF}, 4));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->format.bits, 8);
    EXPECT_EQ(sample->format.channels, 2);
    EXPECT_EQ(sample->bytes, (std::vector<uint8_t>{0x80, 0xFF, 0x00, 0x7F}));
}

// 0xFFFFFFFF is the AU marker for an unknown size, so the three bytes after the header all count
// as data.
TEST(AuReader, UnknownSizeRunsToTheEnd) {
    std::optional<SampleData> sample = ReadAu(Au(2, 1, {1, 2, 3}, 0xFFFFFFFF));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->bytes.size(), 3u);
}

TEST(AuReader, RefusesBadFiles) {
    std::vector<uint8_t> offsetBeyond = Au(1, 1, {}, 0);
    // Byte 6 is the third byte of the big-endian offset, so 0x1C becomes 0x101C.
    offsetBeyond[6] = 0x10; // data offset 4124 in a 28-byte file
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"sixteen-bit linear", Au(3, 1, {0, 0}, 2)},
        {"data cut short", Au(1, 1, {1, 2}, 3)},
        {"offset beyond the file", offsetBeyond},
        {"header cut short", std::vector<uint8_t>{'.', 's', 'n', 'd', 0, 0}},
        {"bad magic", std::vector<uint8_t>(24, 0)},
        {"no channels", Au(1, 0, {1}, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ReadAu(c.bytes)) << c.what;
    }
}

TEST(OggReader, DecodesTheWholeFile) {
    const std::vector<uint8_t> bytes = audiotest::ReadFixture("tone.ogg");
    ASSERT_FALSE(bytes.empty());
    MemoryAudioStream stream(bytes);
    std::optional<SampleData> sample = ReadOggSound(stream);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->format.channels, 2);
    EXPECT_EQ(sample->format.rate, 22050);
    EXPECT_EQ(sample->format.bits, 16);
    EXPECT_EQ(sample->Frames(), 4410u); // 0.2 s
}

TEST(OggReader, RefusesTruncatedAndForeignFiles) {
    const std::vector<uint8_t> bytes = audiotest::ReadFixture("tone.ogg");
    for (size_t keep : {size_t(0), size_t(30), bytes.size() / 2}) {
        MemoryAudioStream stream(bytes.data(), keep);
        EXPECT_FALSE(ReadOggSound(stream)) << keep;
    }
    // Cut inside the audio pages, the stream's own length shrinks with it: a shorter sound.
    MemoryAudioStream cut(bytes.data(), bytes.size() - 200);
    // Both outcomes are accepted: the reader may refuse the cut stream, but a sound it does return
    // must be shorter than the whole tone.
    std::optional<SampleData> shorter = ReadOggSound(cut);
    if (shorter) {
        EXPECT_LT(shorter->Frames(), 4410u);
    }
    MemoryAudioStream wav(audiotest::Wav16(1, 44100, {1, 2}));
    EXPECT_FALSE(ReadOggSound(wav));
}

TEST(WavWriter, WritesWhatTheReaderReadsBack) {
    SampleData sample;
    sample.format = {2, 11025, 8};
    sample.bytes = {1, 2, 3, 4, 5, 6};
    const std::string path = std::string(GLIMMORA_BINARY_DIR) + "/written.wav";
    ASSERT_TRUE(WriteWavFile(path, sample));
    auto stream = OpenAudioFile(path);
    ASSERT_NE(stream, nullptr);
    // A 44-byte header and six data bytes, which are three frames of 8-bit stereo.
    EXPECT_EQ(stream->Size(), 44 + 6);
    std::optional<SampleData> back = ReadWavSound(*stream);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format.channels, 2);
    EXPECT_EQ(back->format.rate, 11025);
    EXPECT_EQ(back->format.bits, 8);
    EXPECT_EQ(back->bytes, sample.bytes);
    std::remove(path.c_str());
    // The writer does not create missing folders; it returns false.
    EXPECT_FALSE(WriteWavFile(std::string(GLIMMORA_BINARY_DIR) + "/no/such/folder/x.wav", sample));
}
