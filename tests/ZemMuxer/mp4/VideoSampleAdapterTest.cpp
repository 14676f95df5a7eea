/*
 * Runs video units through a VideoSampleAdapter and compares the samples that come out with what
 * ffmpeg writes for the same stream, or with short byte strings built by hand. Convert puts one
 * unit through the adapter and copies the result out; Slices takes samples with 4-byte lengths
 * apart and LengthPrefixed builds them. The adapter carries state from unit to unit, so a test
 * calls Init on it once, converts the units in stream order and reads the parameter sets or the
 * configuration from it afterwards. The last test checks BuildAvcConfiguration alone, byte by
 * byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "H264Decoding.h"
#include "TransportStreamUnits.h"
#include "ZemMuxer/mp4/AvcConfiguration.h"
#include "ZemMuxer/mp4/SampleFlags.h"
#include "ZemMuxer/mp4/VideoSampleAdapter.h"
#include "platform/win/DebugOutput.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using UMC::BuildAvcConfiguration;
using UMC::VideoSampleAdapter;

constexpr std::int32_t kH264 = 384;

// Holds its own copy of the sample's bytes, because the buffer that Convert gives the adapter ends
// with the call.
struct Converted {
  UMC::Status status;
  Bytes bytes;
  std::int32_t frameType;
  std::int32_t flags;
};

Converted Convert(VideoSampleAdapter& adapter, const Bytes& unit, std::int32_t frameType = UMC::NONE_PICTURE) {
  // The sample is attached to this copy, so nothing the adapter writes can reach the caller's
  // unit, which some tests still compare with the result.
  Bytes copy = unit;
  UMC::MediaData data;
  data.AttachBuffer(copy.data(), copy.size());
  data.SetDataSize(copy.size());
  data.SetTimes(1.0, 0.96);
  data.SetFrameType(frameType);
  data.SetFlags(UMC::kKeyFrameFlag);  // the adaptation decides afresh
  UMC::MediaData* sample = &data;
  const UMC::Status status = adapter.AdjustVideoData(sample);
  // The bytes are copied here, while copy and data still exist.
  return {status, Bytes(sample->DataStart(), sample->DataStart() + sample->DataSize()), sample->GetFrameType(),
          sample->GetFlags()};
}

// The slices (NAL types 1 and 5) of a sample with 4-byte lengths.
std::vector<Bytes> Slices(const Bytes& sample) {
  std::vector<Bytes> slices;
  // Each round needs four bytes for a length, so fewer left-over bytes at the end are ignored.
  // Big-endian lengths: 00 00 01 02 is 258.
  for (std::size_t at = 0; at + 4 <= sample.size();) {
    const std::size_t length = (std::size_t{sample[at]} << 24) | (std::size_t{sample[at + 1]} << 16) |
                               (std::size_t{sample[at + 2]} << 8) | sample[at + 3];
    at += 4;
    // A length that runs past the sample ends the walk and keeps the slices found so far. at is no
    // larger than the size here, so the subtraction cannot wrap.
    if (length > sample.size() - at) break;
    // The low five bits are the NAL type: 0x65 gives 5 and 0x41 gives 1, while a parameter set
    // such as 0x67 gives 7 and is passed over.
    const int type = sample[at] & 0x1F;
    if (type == 1 || type == 5)
      slices.emplace_back(sample.begin() + static_cast<std::ptrdiff_t>(at),
                          sample.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return slices;
}

// Reads a transport stream and an MP4 file alike, in the order DemuxUnits gives, so that the same
// index means the same picture in both.
std::vector<Bytes> VideoUnits(const std::string& path) {
  std::vector<Bytes> units;
  for (StreamUnit& unit : DemuxUnits(path)) {
    if (unit.track == UnitTrack::Video) units.push_back(std::move(unit.data));
  }
  return units;
}

// x264 with High profile, B pictures, access unit delimiters and its SEI,
// in a transport stream; the same stream copied into MP4 by ffmpeg.
TEST(VideoSampleAdapter, GivesTheSlicesAndConfigurationFfmpegGives) {
  const TemporaryFolder folder;
  const std::string source = folder.File("source.ts").string();
  const std::string peer = folder.File("peer.mp4").string();
  // Three seconds at 25 pictures make 75 units, with a key picture at least every 30.
  ASSERT_TRUE(
      RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=duration=3:size=320x240:rate=25", "-c:v", "libx264", "-profile:v",
                 "high", "-bf", "3", "-g", "30", "-x264-params", "aud=1", "-f", "mpegts", source}));
  ASSERT_TRUE(RunFfmpeg({"-i", source, "-c", "copy", "-f", "mp4", peer}));
  const std::vector<Bytes> units = VideoUnits(source);
  const std::vector<Bytes> peerSamples = VideoUnits(peer);
  ASSERT_EQ(units.size(), peerSamples.size());
  ASSERT_GT(units.size(), 50u);

  VideoSampleAdapter adapter;
  ASSERT_EQ(adapter.Init(kH264, false), UMC::UMC_OK);
  int keyFrames = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Converted converted = Convert(adapter, units[i]);
    ASSERT_EQ(converted.status, UMC::UMC_OK) << "unit " << i;
    // Slices alone are compared: the two muxers may treat delimiters, SEI and parameter sets
    // differently without failing here.
    EXPECT_EQ(Slices(converted.bytes), Slices(peerSamples[i])) << "unit " << i;
    keyFrames += (converted.flags & UMC::kKeyFrameFlag) != 0;
  }
  // With groups of at most 30 pictures, 75 pictures need three key pictures or more. The encoder
  // may add others, so there is no upper bound.
  EXPECT_GE(keyFrames, 3);

  // Ours is the peer's configuration without the High profile's chroma and
  // bit-depth extension, which only that profile's decoders may read.
  const Bytes ours = BuildAvcConfiguration(adapter.SequenceParameterSets(), adapter.PictureParameterSets(), {});
  const Bytes theirs = StreamExtradata(peer, UnitTrack::Video);
  // This must stop the test on failure, since the next check takes ours.size() bytes from theirs.
  ASSERT_GE(theirs.size(), ours.size());
  EXPECT_EQ(ours, Bytes(theirs.begin(), theirs.begin() + static_cast<std::ptrdiff_t>(ours.size())));
  // The extension is four bytes long when it lists no further sets: chroma format, two bit depths
  // and a count.
  EXPECT_LE(theirs.size() - ours.size(), 4u);
}

std::string ReadAll(const std::string& path) { return ReadWholeFile(path); }

// Two encodes of different parameter sets (same ids) joined into one
// stream: the samples carry the sets in force from the change on, so a
// decoder given the first stream's configuration shows every picture the
// source shows.
TEST(VideoSampleAdapter, ParameterSetsThatChangeTravelInTheSamples) {
  struct Case {
    const char* name;
    std::vector<std::string> first;
    std::vector<std::string> second;
  };
  const Case cases[] = {
      {"a changed picture parameter set", {"-x264-params", "cabac=1"}, {"-x264-params", "cabac=0"}},
      {"a changed sequence parameter set", {"-s", "320x240"}, {"-s", "352x288"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryFolder folder;
    const std::string joined = folder.File("joined.ts").string();
    std::string bytes;
    // Both encodes write to part.ts, so the bytes of the first are appended before the second
    // replaces them.
    for (const std::vector<std::string>* options : {&c.first, &c.second}) {
      const std::string part = folder.File("part.ts").string();
      std::vector<std::string> arguments{
          "-f", "lavfi", "-i", "testsrc2=duration=1:size=320x240:rate=25", "-c:v", "libx264", "-bf", "2", "-g", "10"};
      // The options come after -i and so act on the output: -s 352x288 scales the 320x240 test
      // picture, which changes the size in the sequence parameter set.
      arguments.insert(arguments.end(), options->begin(), options->end());
      arguments.insert(arguments.end(), {"-f", "mpegts", part});
      ASSERT_TRUE(RunFfmpeg(arguments));
      bytes += ReadAll(part);
    }
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is demuxed.
    std::ofstream(joined, std::ios::binary) << bytes;
    const std::vector<Bytes> units = VideoUnits(joined);
    // One part holds 25 pictures, so more than 40 shows that both parts were read.
    ASSERT_GT(units.size(), 40u);

    VideoSampleAdapter adapter;
    ASSERT_EQ(adapter.Init(kH264, false), UMC::UMC_OK);
    std::vector<Bytes> samples;
    for (const Bytes& unit : units) {
      const Converted converted = Convert(adapter, unit);
      ASSERT_EQ(converted.status, UMC::UMC_OK);
      samples.push_back(converted.bytes);
    }
    // Asked for after the last unit, this still has to describe the first stream; the second
    // stream's sets can reach the decoder through the samples only.
    const Bytes configuration =
        BuildAvcConfiguration(adapter.SequenceParameterSets(), adapter.PictureParameterSets(), {});
    // The source's units carry their parameter sets themselves and are decoded with an empty
    // configuration.
    const std::vector<std::string> expected = DecodedPictureChecksums(units, {});
    // One checksum per unit is required first, so that two equally short lists from a failed
    // decode cannot pass as equal.
    ASSERT_EQ(expected.size(), units.size());
    EXPECT_EQ(DecodedPictureChecksums(samples, configuration), expected);
  }
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

const Bytes kStart4{0, 0, 0, 1};
const Bytes kStart3{0, 0, 1};
// profile 66, constraints 0xC0, level 30, then seq_parameter_set_id 0 and
// the rest ("1" bits), ending in the stop bit.
const Bytes kSequenceSet{0x67, 0x42, 0xC0, 0x1E, 0xF4, 0x80};
// 0xCE is 1100 1110: the first 1 bit codes the set's own id 0, the second refers to sequence set
// 0, which is kSequenceSet.
const Bytes kPictureSet{0x68, 0xCE, 0x38, 0x80};  // pic_parameter_set_id 0
// Neither this slice nor kP has two zero bytes in a row, so a joined unit holds no start codes but
// those placed there.
const Bytes kIdr{0x65, 0x88, 0x84, 0x00, 0x33};
const Bytes kP{0x41, 0x9A, 0x02};

// kIdr, five bytes long, becomes 00 00 00 05 65 88 84 00 33.
Bytes LengthPrefixed(const Bytes& unit) {
  const auto size = static_cast<std::uint32_t>(unit.size());
  return Join({Bytes{static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                     static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)},
               unit});
}

TEST(VideoSampleAdapter, KeepsParameterSetsOutOfTheSamplesAndMarksKeyPictures) {
  VideoSampleAdapter adapter;
  ASSERT_EQ(adapter.Init(kH264, false), UMC::UMC_OK);
  const Converted key =
      Convert(adapter, Join({kStart4, kSequenceSet, kStart4, kPictureSet, kStart4, kIdr}), UMC::P_PICTURE);
  ASSERT_EQ(key.status, UMC::UMC_OK);
  EXPECT_EQ(key.bytes, LengthPrefixed(kIdr));
  EXPECT_EQ(key.frameType, UMC::I_PICTURE);
  EXPECT_EQ(key.flags & UMC::kKeyFrameFlag, UMC::kKeyFrameFlag);
  EXPECT_EQ(adapter.SequenceParameterSets(), std::vector<Bytes>{kSequenceSet});
  EXPECT_EQ(adapter.PictureParameterSets(), std::vector<Bytes>{kPictureSet});

  // Three-byte start codes, a delimiter that stays in the sample, and two trailing zero bytes that
  // must not count as part of the slice.
  const Converted other = Convert(adapter, Join({kStart3, Bytes{0x09, 0xF0}, kStart3, kP, Bytes{0, 0}}));
  ASSERT_EQ(other.status, UMC::UMC_OK);
  EXPECT_EQ(other.bytes, Join({LengthPrefixed({0x09, 0xF0}), LengthPrefixed(kP)}));
  EXPECT_EQ(other.flags & UMC::kKeyFrameFlag, 0);

  // The same sets again change nothing; a changed one travels in the
  // samples from then on, behind the sequence set in force.
  Bytes changed = kPictureSet;
  // 0x38 becomes 0x3C, which flips one bit behind the ids: still picture set 0, but with other
  // content.
  changed[2] = 0x3C;
  const Converted same = Convert(adapter, Join({kStart4, kSequenceSet, kStart4, kPictureSet, kStart4, kIdr}));
  EXPECT_EQ(same.bytes, LengthPrefixed(kIdr));
  // This unit brings the picture set alone, yet the sample must also carry the sequence set it
  // depends on, and in front of it.
  const Converted carried = Convert(adapter, Join({kStart4, changed, kStart4, kIdr}));
  EXPECT_EQ(carried.bytes, Join({LengthPrefixed(kSequenceSet), LengthPrefixed(changed), LengthPrefixed(kIdr)}));
  // The set for the configuration stays the first one; the changed set lives in the samples.
  EXPECT_EQ(adapter.PictureParameterSets(), std::vector<Bytes>{kPictureSet});
}

TEST(VideoSampleAdapter, RefusesUnitsItCannotRead) {
  struct Case {
    const char* name;
    Bytes sample;
  };
  // Ids are Exp-Golomb codes: n zeros, a 1, then n bits, worth 2^n - 1 plus those bits. 04 20
  // starts with five zeros, 1, 00001, so 31 + 1 = 32, one above the largest sequence set id. 00 80
  // 80 has eight zeros, 1, 00000001, so 255 + 1 = 256, one above the largest picture set id. Forty
  // zeros announce a number wider than 32 bits.
  const Case cases[] = {
      {"no start code", {0x65, 0x88, 0x84}},
      {"only zeros after a start code", Join({kStart3, Bytes{0, 0}})},
      {"a sequence set cut before its id", Join({kStart4, Bytes{0x67, 0x42, 0xC0}, kStart4, kIdr})},
      {"sequence set id 32", Join({kStart4, Bytes{0x67, 0x42, 0xC0, 0x1E, 0x04, 0x20}, kStart4, kIdr})},
      {"picture set id 256", Join({kStart4, Bytes{0x68, 0x00, 0x80, 0x80}, kStart4, kIdr})},
      {"a picture set id of 40 zero bits", Join({kStart4, Bytes{0x68, 0, 0, 0, 0, 0, 0x80}, kStart4, kIdr})},
  };
  std::vector<std::wstring> lines;
  const platform::DebugOutputSink previous =
      platform::SetDebugOutputSink([&](const std::wstring& line) { lines.push_back(line); });
  // One adapter serves all the cases, because the count after the loop is about several refusals
  // within one stream.
  VideoSampleAdapter adapter;
  ASSERT_EQ(adapter.Init(kH264, false), UMC::UMC_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Converted refused = Convert(adapter, c.sample, UMC::B_PICTURE);
    EXPECT_EQ(refused.status, UMC::UMC_ERR_INVALID_PARAMS);
    EXPECT_EQ(refused.bytes, c.sample);  // left as it was
  }
  // The sink refers to lines, so the earlier one is put back before lines goes out of scope.
  platform::SetDebugOutputSink(previous);
  EXPECT_EQ(lines.size(), 1u);  // once per stream
  EXPECT_TRUE(adapter.SequenceParameterSets().empty());
  // The stream goes on with its next good sample.
  EXPECT_EQ(Convert(adapter, Join({kStart4, kIdr})).status, UMC::UMC_OK);
}

TEST(VideoSampleAdapter, FindsTheConfigurationOfOtherVideo) {
  // In MPEG-4 part 2, B0 and B5 open sequence and object headers, B6 a picture and B3 a group of
  // pictures.
  const Bytes header{0, 0, 1, 0xB0, 0x01, 0, 0, 1, 0xB5, 0x09};
  const Bytes vop{0, 0, 1, 0xB6, 0x10, 0x20};
  struct Case {
    const char* name;
    std::int32_t streamType;
    bool ready;
    Bytes first;
    Bytes expectedConfiguration;
    Bytes expectedSample;
  };
  // For stream type 20 the first unit is cut in front of the first B6 or B3. With nothing before
  // it, or with neither code present, the configuration stays empty and the unit passes whole. A
  // ready-made configuration, and the first MPEG-2 unit, are taken entirely and leave an empty
  // sample.
  const Case cases[] = {
      {"MPEG-4 part 2 header in front", 20, false, Join({header, vop}), header, vop},
      {"MPEG-4 part 2 group start code",
       20,
       false,
       Join({header, Bytes{0, 0, 1, 0xB3, 7}}),
       header,
       {0, 0, 1, 0xB3, 7}},
      {"MPEG-4 part 2 without header", 20, false, vop, {}, vop},
      {"MPEG-4 part 2 without picture", 20, false, header, {}, header},
      {"MPEG-4 part 2 ready-made", 20, true, header, header, {}},
      {"MPEG-2 video", 18, false, Join({header, vop}), Join({header, vop}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoSampleAdapter adapter;
    ASSERT_EQ(adapter.Init(c.streamType, c.ready), UMC::UMC_OK);
    EXPECT_TRUE(adapter.ConfigurationPending());
    const Converted first = Convert(adapter, c.first);
    ASSERT_EQ(first.status, UMC::UMC_OK);
    // The first unit settles the matter, even in the cases where no configuration was found.
    EXPECT_FALSE(adapter.ConfigurationPending());
    EXPECT_EQ(adapter.Configuration(), c.expectedConfiguration);
    EXPECT_EQ(first.bytes, c.expectedSample);
    EXPECT_EQ(Convert(adapter, Join({header, vop})).bytes, Join({header, vop}));  // later samples pass
  }
}

TEST(AvcConfiguration, TakesProfileAndLevelFromTheFirstSequenceSetOrTheDescription) {
  // 0x42, 0xC0 and 0x1E are bytes 1 to 3 of the sequence set. The low bits of 0xFF hold 3, meaning
  // 4-byte lengths, and those of 0xE1 hold the number of sequence sets, 1. Each set follows its
  // 16-bit length: 0, 6 and later 0, 4.
  EXPECT_EQ(BuildAvcConfiguration({kSequenceSet}, {kPictureSet}, {}),
            Join({Bytes{1, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0, 6}, kSequenceSet, Bytes{1, 0, 4}, kPictureSet}));
  UMC::sVideoStreamInfo description;
  description.profile = 100;
  // Without a sequence set the profile comes from the description, and a level left unset there
  // comes out as 30.
  EXPECT_EQ(BuildAvcConfiguration({}, {}, description), (Bytes{1, 100, 0xE0, 30, 0xFF, 0xE0, 0}));
  description.level = 41;
  // A set of two bytes ends before its level byte, so the description's 41 is used; the short set
  // is still listed with its length 2.
  EXPECT_EQ(BuildAvcConfiguration({{0x67, 0x64}}, {}, description),
            (Bytes{1, 100, 0xE0, 41, 0xFF, 0xE1, 0, 2, 0x67, 0x64, 0}));
}

}  // namespace
