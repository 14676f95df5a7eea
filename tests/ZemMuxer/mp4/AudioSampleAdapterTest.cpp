/*
 * Checks how the audio adapter strips ADTS headers from AAC samples and derives the decoder
 * configuration from them. Units go through Adapt, which hands the adapter a private copy and
 * returns the status with the bytes that remain. Input comes either from ffmpeg, whose own MP4
 * copy serves as the reference, or from AdtsHeader and Payload, which build samples with one
 * chosen defect. An adapter keeps its configuration and its logging state between units, so the
 * tests take a new one wherever a clean start matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "TransportStreamUnits.h"
#include "ZemMuxer/mp4/AudioSampleAdapter.h"
#include "platform/win/DebugOutput.h"
#include "support/TemporaryFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using UMC::AudioSampleAdapter;

constexpr std::int32_t kAac = AudioSampleAdapter::kAacStreamType;

struct Adapted {
  UMC::Status status;
  Bytes bytes;
};

// The copy gives the adapter a buffer it may change while unit stays intact for comparison. The
// result is read from DataStart for DataSize bytes and copied out before that buffer dies. The
// adapter is taken by reference because its state must last from unit to unit.
Adapted Adapt(AudioSampleAdapter& adapter, const Bytes& unit) {
  Bytes copy = unit;
  UMC::MediaData data;
  data.AttachBuffer(copy.data(), copy.size());
  data.SetDataSize(copy.size());
  const UMC::Status status = adapter.AdjustAudioData(data);
  return {status, Bytes(data.DataStart(), data.DataStart() + data.DataSize())};
}

std::vector<Bytes> AudioUnits(const std::string& path) {
  std::vector<Bytes> units;
  for (StreamUnit& unit : DemuxUnits(path)) {
    if (unit.track == UnitTrack::Audio) units.push_back(std::move(unit.data));
  }
  return units;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// An ADTS header without CRC: MPEG-4, the profile, sampling index, channel
// configuration and frame length (header included) given.
Bytes AdtsHeader(std::uint32_t profile, std::uint32_t samplingIndex, std::uint32_t channels,
                 std::uint32_t frameLength) {
  // Fields cross byte borders: the channel count is split 1 + 2 bits and the length 2 + 8 + 3
  // bits. AdtsHeader(1, 4, 2, 17) gives FF F1 50 80 02 3F FC: 0x50 is 1 << 6 | 4 << 2, 0x80 holds
  // the low channel bits, and 17 splits into 2 (17 >> 3) and 1 (17 & 7), which makes 0x3F with the
  // five set bits below it.
  return {0xFF,
          0xF1,
          static_cast<std::uint8_t>((profile << 6) | (samplingIndex << 2) | (channels >> 2)),
          static_cast<std::uint8_t>(((channels & 3) << 6) | (frameLength >> 11)),
          static_cast<std::uint8_t>(frameLength >> 3),
          static_cast<std::uint8_t>(((frameLength & 7) << 5) | 0x1F),
          0xFC};
}

// The seed sets the first byte and each next one is 3 higher, so payloads with different seeds can
// be told apart.
Bytes Payload(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 3);
  return bytes;
}

// AAC LC at 44.1 kHz in stereo from ffmpeg's encoder in a transport stream
// (ADTS), beside the same stream copied into MP4 by ffmpeg.
TEST(AudioSampleAdapter, GivesTheFramesAndConfigurationFfmpegGives) {
  const TemporaryFolder folder;
  const std::string source = folder.File("source.ts").string();
  const std::string peer = folder.File("peer.mp4").string();
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=44100", "-ac", "2", "-c:a",
                         "aac", "-f", "mpegts", source}));
  ASSERT_TRUE(RunFfmpeg({"-i", source, "-c", "copy", "-f", "mp4", peer}));
  const std::vector<Bytes> units = AudioUnits(source);
  const std::vector<Bytes> peerSamples = AudioUnits(peer);
  ASSERT_GT(units.size(), 20u);

  AudioSampleAdapter adapter;
  ASSERT_EQ(adapter.Init(kAac, false), UMC::UMC_OK);
  // The joined bytes are compared, not unit by unit, because a transport stream unit may carry
  // several frames where an MP4 sample carries one.
  Bytes ours;
  Bytes theirs;
  for (const Bytes& unit : units) {
    const Adapted adapted = Adapt(adapter, unit);
    ASSERT_EQ(adapted.status, UMC::UMC_OK);
    ours.insert(ours.end(), adapted.bytes.begin(), adapted.bytes.end());
  }
  for (const Bytes& sample : peerSamples) theirs.insert(theirs.end(), sample.begin(), sample.end());
  EXPECT_TRUE(ours == theirs);
  // The bits are 00010 (object type 2, AAC LC), 0100 (index 4, 44.1 kHz), 0010 (two channels) and
  // three zeros: 0x12 0x10.
  EXPECT_EQ(adapter.Configuration(), (Bytes{0x12, 0x10}));
  EXPECT_EQ(adapter.Configuration(), StreamExtradata(peer, UnitTrack::Audio));
  EXPECT_EQ(adapter.Channels(), 2);
  EXPECT_EQ(adapter.SampleSize(), 16);
  EXPECT_EQ(adapter.SamplingRate(), 44100);
}

TEST(AudioSampleAdapter, TakesTheHeadersOutOfSeveralFrames) {
  const Bytes frames[] = {Payload(20, 1), Payload(31, 2), Payload(5, 3)};
  Bytes sample;
  Bytes expected;
  for (const Bytes& frame : frames) {
    // The frame length counts the 7 header bytes too, so the adapter can step from one header to
    // the next.
    sample = Join({sample, AdtsHeader(1, 4, 2, static_cast<std::uint32_t>(frame.size() + 7)), frame});
    expected = Join({expected, frame});
  }
  AudioSampleAdapter adapter;
  ASSERT_EQ(adapter.Init(kAac, false), UMC::UMC_OK);
  const Adapted adapted = Adapt(adapter, sample);
  ASSERT_EQ(adapted.status, UMC::UMC_OK);
  EXPECT_EQ(adapted.bytes, expected);
  // Three headers of 7 bytes each are gone.
  EXPECT_EQ(sample.size() - adapted.bytes.size(), 21u);

  // A header with CRC is 9 bytes.
  Bytes withCrc = AdtsHeader(1, 3, 1, 9 + 4);
  // Clearing the lowest bit announces a CRC. The two bytes 0xAA 0xBB below stand in its place and
  // must be removed with the header; the length 13 is 9 header bytes plus 4 of payload.
  withCrc[1] = 0xF0;
  AudioSampleAdapter crc;
  ASSERT_EQ(crc.Init(kAac, false), UMC::UMC_OK);
  EXPECT_EQ(Adapt(crc, Join({withCrc, Bytes{0xAA, 0xBB}, Payload(4, 9)})).bytes, Payload(4, 9));
  EXPECT_EQ(crc.Configuration(), (Bytes{0x11, 0x88}));  // LC, 48 kHz, mono
}

TEST(AudioSampleAdapter, CutsWhatNoHeaderExplains) {
  struct Case {
    const char* name;
    Bytes sample;
    UMC::Status status;
    Bytes expected;
  };
  const Bytes frame = Payload(10, 4);
  const Bytes good = Join({AdtsHeader(1, 4, 2, 17), frame});
  // Frames ahead of a bad header are kept even when the status is an error. Trailing bytes without
  // a sync word are dropped with UMC_OK, while a sync word with a broken or cut header gives
  // UMC_ERR_INVALID_PARAMS. A frame that claims more than the sample holds yields what is there:
  // length 4000 with 10 bytes present returns those 10. A sample that does not start with a header
  // passes whole.
  const Case cases[] = {
      {"raw frames pass", frame, UMC::UMC_OK, frame},
      {"bytes after the last frame", Join({good, Bytes{1, 2, 3}}), UMC::UMC_OK, frame},
      {"a frame length shorter than its header", Join({good, AdtsHeader(1, 4, 2, 3), frame}),
       UMC::UMC_ERR_INVALID_PARAMS, frame},
      {"a frame length of 0", Join({AdtsHeader(1, 4, 2, 0), frame}), UMC::UMC_ERR_INVALID_PARAMS, {}},
      {"sampling index 13", Join({good, AdtsHeader(1, 13, 2, 17), frame}), UMC::UMC_ERR_INVALID_PARAMS, frame},
      {"sampling index 15", Join({AdtsHeader(1, 15, 2, 17), frame}), UMC::UMC_ERR_INVALID_PARAMS, {}},
      {"a header cut short", Join({good, Bytes{0xFF, 0xF1, 0x50}}), UMC::UMC_ERR_INVALID_PARAMS, frame},
      {"a header with nothing after it", Join({good, AdtsHeader(1, 4, 2, 7)}), UMC::UMC_ERR_INVALID_PARAMS, frame},
      {"a frame longer than the sample", Join({AdtsHeader(1, 4, 2, 4000), frame}), UMC::UMC_OK, frame},
  };
  std::vector<std::wstring> lines;
  // The sink refers to the local lines, so the previous sink has to be back in place before lines
  // goes out of scope.
  const platform::DebugOutputSink previous =
      platform::SetDebugOutputSink([&](const std::wstring& line) { lines.push_back(line); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new adapter for each case, so that no case inherits what an earlier header set.
    AudioSampleAdapter adapter;
    ASSERT_EQ(adapter.Init(kAac, false), UMC::UMC_OK);
    const Adapted adapted = Adapt(adapter, c.sample);
    EXPECT_EQ(adapted.status, c.status);
    EXPECT_EQ(adapted.bytes, c.expected);
  }
  platform::SetDebugOutputSink(previous);

  EXPECT_NE(std::find(lines.begin(), lines.end(), L"Cut extra data [3] bytes\n"), lines.end());

  // One stream logs its first illegal header only.
  lines.clear();
  platform::SetDebugOutputSink([&](const std::wstring& line) { lines.push_back(line); });
  AudioSampleAdapter adapter;
  ASSERT_EQ(adapter.Init(kAac, false), UMC::UMC_OK);
  // The three 17-byte samples are cut whole, yet only the first leaves its two log lines. Index 14
  // turns the third byte into 0x40 | 0x38 = 0x78.
  for (int i = 0; i < 3; ++i) Adapt(adapter, Join({AdtsHeader(1, 14, 2, 17), frame}));
  platform::SetDebugOutputSink(previous);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], L"Detect illegal ADTS Header ff f1 78 80 02 3f fc\n");
  EXPECT_EQ(lines[1], L"Cut extra data [17] bytes\n");
}

TEST(AudioSampleAdapter, TakesAReadyMadeConfigurationAndLeavesOtherAudioAlone) {
  AudioSampleAdapter ready;
  ASSERT_EQ(ready.Init(kAac, true), UMC::UMC_OK);
  // With a ready-made configuration promised to Init, the first unit is taken as that
  // configuration and leaves no sample bytes.
  EXPECT_TRUE(Adapt(ready, {0x12, 0x10}).bytes.empty());
  EXPECT_EQ(ready.Configuration(), (Bytes{0x12, 0x10}));
  const Bytes adts = Join({AdtsHeader(1, 4, 2, 9), Bytes{1, 2}});
  EXPECT_EQ(Adapt(ready, adts).bytes, adts);  // no parsing

  AudioSampleAdapter mpegAudio;
  ASSERT_EQ(mpegAudio.Init(0x100, false), UMC::UMC_OK);
  EXPECT_EQ(Adapt(mpegAudio, adts).bytes, adts);
  // Nothing was learnt from the ADTS header, because the stream type given to Init is not the AAC
  // one.
  EXPECT_TRUE(mpegAudio.ConfigurationPending());
}

}  // namespace
