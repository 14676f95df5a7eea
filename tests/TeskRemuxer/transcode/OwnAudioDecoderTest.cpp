// The engine's own LPCM and IMA ADPCM decoders through their buffer-stream
// faces; ADPCM against libavcodec's decoding of files ffmpeg made.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TeskRemuxer/transcode/CAdpcmDecoder.h"
#include "TeskRemuxer/transcode/CTwosLpcmDecoder.h"
#include "paxmp4/RemuxedUnits.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::codecsdk::BufferStream;
using platform::codecsdk::McAudioOutput;

// Ends a face in two steps: done still works on the face, so it has to come before free. A
// unique_ptr does not call its deleter for null, so a refused creation needs no check here.
struct FaceDeleter {
  void operator()(BufferStream* face) const {
    face->done(face, 0);
    face->free(face);
  }
};
using Face = std::unique_ptr<BufferStream, FaceDeleter>;

// The ADPCM tests use this too, with 4 bits. Fields not set here stay zero, so those tests have to
// fill in blockAlign themselves.
RemuxAudioInfo Pcm(std::uint16_t channels, std::uint32_t bits, bool bigEndian) {
  RemuxAudioInfo info{};
  info.channels = channels;
  info.bitsPerSample = bits;
  info.samplesPerSec = 48000;
  info.formatFlags = bigEndian ? REMUX_AUDIO_BIG_ENDIAN : 0;
  return info;
}

// Decodes one input through the face into a buffer of capacity bytes.
std::vector<std::uint8_t> DecodeOnce(BufferStream* face, std::vector<std::uint8_t> input, std::uint32_t capacity,
                                     std::uint32_t* taken = nullptr) {
  std::vector<std::uint8_t> pcm(capacity);
  // This struct carries the size both ways: the room in the buffer going in and the bytes written
  // coming out. It and the buffer are local, so the output is set anew for every input.
  McAudioOutput output{pcm.data(), capacity};
  EXPECT_EQ(face->auxInfo(face, 0, platform::codecsdk::kAudioSetOutput, &output, sizeof output), 0u);
  const std::uint32_t consumed = face->copy(face, input.data(), static_cast<std::uint32_t>(input.size()));
  if (taken) *taken = consumed;
  EXPECT_EQ(face->auxInfo(face, 0, AUDIO_FRAME_READY, nullptr, 0), 1u);
  // By now capacity holds the number of bytes decoded. Three bytes of 16-bit input into a buffer
  // of 64 leave 2 here, and an input that was not taken leaves 0.
  pcm.resize(output.capacity);
  return pcm;
}

// Channels that differ: the tone, half of it, and its inverse at 0.7.
std::string Pan(int channels) {
  // There are three terms, so channels may be 3 at most. Pan(2) gives "pan=2c|c0=c0|c1=0.5*c0".
  const char* terms[] = {"|c0=c0", "|c1=0.5*c0", "|c2=-0.7*c0"};
  std::string pan = "pan=" + std::to_string(channels) + "c";
  for (int c = 0; c < channels; ++c) pan += terms[c];
  return pan;
}

}  // namespace

TEST(TwosLpcmDecoderTest, BigEndianSamplesAreReversedWholeSamplesOnly) {
  const struct {
    std::uint32_t bits;
    bool bigEndian;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
  } cases[] = {
      {16, true, {0x12, 0x34, 0x56}, {0x34, 0x12}},
      {16, false, {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x78}},
      {24, true, {1, 2, 3, 4, 5, 6, 7}, {3, 2, 1, 6, 5, 4}},
      {32, true, {0x40, 0, 0, 0}, {0, 0, 0, 0x3F}},  // 0.5 as an integer, out as a float
      {8, true, {1, 2, 3}, {1, 2, 3}},
  };
  // What is taken equals what comes out, so an incomplete sample at the end stays with the caller:
  // of 7 bytes at 24 bits, 6 are taken. The unit is the sample and not the stereo frame, as one
  // 16-bit sample alone passes.
  for (const auto& c : cases) {
    Face face(CreateTwosLpcmDecoder(Pcm(2, c.bits, c.bigEndian)));
    ASSERT_TRUE(face);
    std::uint32_t taken = 0;
    EXPECT_EQ(DecodeOnce(face.get(), c.in, 64, &taken), c.out) << c.bits;
    EXPECT_EQ(taken, c.out.size());
  }
  // Widths the decoder does not handle give no face at all.
  EXPECT_EQ(CreateTwosLpcmDecoder(Pcm(2, 12, false)), nullptr);
  EXPECT_EQ(CreateTwosLpcmDecoder(Pcm(2, 0, false)), nullptr);
}

TEST(TwosLpcmDecoderTest, TheContractsAnswers) {
  // The order of the calls matters here: first the answers without an output, then the refused
  // requests, then those with an output set.
  Face face(CreateTwosLpcmDecoder(Pcm(2, 16, false)));
  std::uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(face->copy(face.get(), data, 4), 0u);  // no output yet
  EXPECT_EQ(face->usable(face.get()), 0u);
  std::uint8_t pcm[8];
  McAudioOutput output{pcm, 8};
  // The size passed has to fit the structure: 12 is refused, and the same call with sizeof output
  // is accepted below.
  EXPECT_EQ(face->auxInfo(face.get(), 0, platform::codecsdk::kAudioSetOutput, &output, 12), 0xFFFFFFFFu);
  EXPECT_EQ(face->auxInfo(face.get(), 0, 0x12345, nullptr, 0), 0xFFFFFFFFu);
  EXPECT_EQ(face->auxInfo(face.get(), 0, platform::codecsdk::kAudioSetOutput, &output, sizeof output), 0u);
  // The caller gets the address of the output buffer itself, so it can write there without a copy
  // in between.
  EXPECT_EQ(face->request(face.get(), 4), pcm);
  EXPECT_EQ(face->split(face.get()), 0u);
  // This call also drops the output set before: the copy after it takes nothing, just like the
  // first one in this test.
  EXPECT_EQ(face->auxInfo(face.get(), 0, platform::codecsdk::kAudioInitFrameParser, nullptr, 0), 0u);
  EXPECT_EQ(face->copy(face.get(), data, 4), 0u);
}

TEST(AdpcmDecoderTest, BlocksDecodeAsLibavcodecDoesForEveryChannelCount) {
  // The encoder takes one or two channels.
  for (int channels : {1, 2}) {
    const TemporaryFolder folder;
    const std::string wav = folder.File("tone.wav").string();
    // The channels get different levels, so samples put into the wrong channel would not match.
    ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "sine=frequency=523:duration=0.5:sample_rate=22050", "-af",
                                  Pan(channels), "-ac", std::to_string(channels), "-c:a", "adpcm_ima_wav", wav}));
    const std::string raw = folder.File("tone.raw").string();
    // The reference: libavcodec decodes the same file to plain 16-bit little-endian samples.
    ASSERT_TRUE(RunFfmpegQuietly({"-i", wav, "-f", "s16le", "-c:a", "pcm_s16le", raw}));
    const std::vector<RemuxedUnit> blocks = DemuxRemuxedUnits(wav);
    ASSERT_FALSE(blocks.empty());

    // ffmpeg writes the format chunk first: its block size is at byte 32.
    const std::vector<std::uint8_t> header = ReadWholeFileBytes(wav);
    ASSERT_GT(header.size(), 34u);
    RemuxAudioInfo info = Pcm(static_cast<std::uint16_t>(channels), 4, false);
    // The block size is stored low byte first.
    info.blockAlign = static_cast<std::uint16_t>(header[32] | (header[33] << 8));
    Face face(CreateAdpcmDecoder(info));
    ASSERT_TRUE(face);
    // A packet holds several blocks; each copy takes one.
    std::vector<std::uint8_t> decoded;
    for (const RemuxedUnit& packet : blocks) {
      // A remainder shorter than one block at the end of a packet is left out.
      for (std::size_t at = 0; at + info.blockAlign <= packet.data.size(); at += info.blockAlign) {
        std::uint32_t taken = 0;
        // All the rest of the packet is offered, not just one block, so the check of taken shows
        // that the decoder stops at the block's end by itself.
        const auto pcm = DecodeOnce(
            face.get(),
            std::vector<std::uint8_t>(packet.data.begin() + static_cast<std::ptrdiff_t>(at), packet.data.end()), 192000,
            &taken);
        EXPECT_EQ(taken, info.blockAlign);
        decoded.insert(decoded.end(), pcm.begin(), pcm.end());
      }
    }
    const std::vector<std::uint8_t> expected = ReadWholeFileBytes(raw);
    // The reference may be longer than what was decoded, and only the common start is compared.
    // This check keeps std::equal from running past its end, and the next one demands more than
    // nine tenths of it.
    ASSERT_GE(expected.size(), decoded.size()) << channels;
    EXPECT_GT(decoded.size(), expected.size() * 9 / 10) << channels;
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), expected.begin())) << channels;
  }
}

TEST(AdpcmDecoderTest, DamagedBlocksComeOutAsSilenceWithoutReadingPast) {
  RemuxAudioInfo info = Pcm(2, 4, false);
  // 8 bytes of headers and 24 of data make 32. A channel has one sample in its header and 8 from
  // each of its three groups, which is 25.
  info.blockAlign = 2 * 4 + 2 * 4 * 3;  // three groups a channel: 25 samples each
  Face face(CreateAdpcmDecoder(info));
  ASSERT_TRUE(face);
  // 25 samples, 2 channels, 2 bytes each: 100 bytes.
  const std::uint32_t decoded = 2 * 25 * 2;
  std::vector<std::uint8_t> block(info.blockAlign, 0x77);
  // Each channel's header is a 16-bit start sample, the step index and a reserved byte. Filled
  // with 0x77, the index would be 119 and out of range, so both headers are made valid here.
  block[2] = 10, block[3] = 0, block[6] = 10, block[7] = 0;
  EXPECT_NE(DecodeOnce(face.get(), block, decoded), std::vector<std::uint8_t>(decoded, 0));

  std::vector<std::uint8_t> badIndex = block;
  // The step index runs from 0 to 88, so 89 is the first value outside. Only the second channel is
  // damaged, yet the whole block is expected to be silent.
  badIndex[6] = 89;
  std::vector<std::uint8_t> badReserved = block;
  badReserved[3] = 1;
  // The headers and a single byte of data. The silence still has the length of a full block, so
  // the audio after it keeps its place in time.
  std::vector<std::uint8_t> shortBlock(block.begin(), block.begin() + 9);
  for (const auto& damaged : {badIndex, badReserved, shortBlock})
    EXPECT_EQ(DecodeOnce(face.get(), damaged, decoded), std::vector<std::uint8_t>(decoded, 0));
  // Too little room gives nothing and takes nothing.
  std::uint32_t taken = 1;
  // 99 bytes are one too few for the block. taken starts at 1, so the 0 below has to come from the
  // decoder.
  EXPECT_TRUE(DecodeOnce(face.get(), block, decoded - 1, &taken).empty());
  EXPECT_EQ(taken, 0u);

  // Creation checks the block size: 5 bytes after the headers are less than a group for both
  // channels, and a size of 8 holds nothing but headers.
  info.blockAlign = 2 * 4 + 5;  // no whole group
  EXPECT_EQ(CreateAdpcmDecoder(info), nullptr);
  info.blockAlign = 8;
  EXPECT_EQ(CreateAdpcmDecoder(info), nullptr);
  // 40 is a valid size with four groups, so only the missing bit depth can be the reason for the
  // refusal.
  info.blockAlign = 40;
  info.bitsPerSample = 0;
  EXPECT_EQ(CreateAdpcmDecoder(info), nullptr);
}
