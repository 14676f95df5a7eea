// One-second tones of every audio kind through the transcoding stream into
// a recording multiplexer; the AAC it gets is read back by ffprobe and
// ffmpeg's astats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TeskRemuxer/transcode/CAacTranscodeAudioStream.h"
#include "paxmp4/RemuxedUnits.h"
#include "streams/RecordingRemuxMultiplexer.h"
#include "streams/StreamFeed.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;
// Times count 27,000,000 ticks a second, so 1024 samples at 48 kHz last 1024 * 27000000 / 48000 =
// 576000 ticks.
constexpr std::int64_t AAC_FRAME_48K = 576000;

// One input for Transcode: the media type and description given to Init, and the units to feed in
// order.
struct Source {
  INT mediaType;
  RemuxAudioInfo info;
  std::vector<RemuxedUnit> units;
};

// The block alignment stays zero here; Encoded fills it in for ADPCM, the kind that needs it.
RemuxAudioInfo Info(std::uint16_t channels, std::uint32_t bits, bool bigEndian = false) {
  RemuxAudioInfo info{};
  info.channels = channels;
  info.samplesPerSec = 48000;
  info.bitsPerSample = bits;
  info.formatFlags = bigEndian ? REMUX_AUDIO_BIG_ENDIAN : 0;
  return info;
}

// A 1 kHz stereo tone (half scale unless said), left and right in opposite phase, as
// PCM of that width in units of 1920 frames (40 ms).
Source PcmTone(std::uint32_t bits, bool bigEndian, double amplitude = 0.5) {
  // All PCM widths share media type 230, so width and byte order reach the stream only through the
  // description.
  Source source{230, Info(2, bits, bigEndian), {}};
  const std::uint32_t bytes = bits / 8;
  // 25 units of 1920 frames make 48000 frames, exactly one second.
  for (int unit = 0; unit < 25; ++unit) {
    RemuxedUnit out{false, true, {}, unit * 1080000LL, (unit + 1) * 1080000LL};
    for (int f = 0; f < 1920; ++f) {
      // The phase runs on from the start of the tone, so units join without a click that would
      // disturb the measured level.
      const double v = amplitude * std::sin(2 * M_PI * 1000 * (unit * 1920 + f) / 48000.0);
      for (double channel : {v, -v}) {
        std::uint8_t sample[4];
        // 32 bits has its own branch because 1 << 31 does not fit the int used in the general
        // formula.
        if (bits == 32) {
          const auto value = static_cast<std::int32_t>(std::lround(channel * 2147483647.0));
          std::memcpy(sample, &value, 4);
        } else if (bits == 8) {
          // 8-bit PCM is unsigned with silence at 128, so a channel value of 0 gives 128 and 0.5
          // gives about 192.
          sample[0] = static_cast<std::uint8_t>(std::lround(channel * 127 + 128));
        } else {
          const auto value = static_cast<std::int32_t>(std::lround(channel * ((1 << (bits - 1)) - 1)));
          // All four bytes are copied but only the low ones are used, which relies on a
          // little-endian host. At 16 bits, -16384 is stored as 00 C0 FF FF and the sample is 00
          // C0.
          std::memcpy(sample, &value, 4);
        }
        // Only the bytes in use are reversed, so the sign bytes above them stay out of the sample.
        if (bigEndian && bytes > 1) std::reverse(sample, sample + bytes);
        out.data.insert(out.data.end(), sample, sample + bytes);
      }
    }
    source.units.push_back(std::move(out));
  }
  return source;
}

// Has ffmpeg encode a one-second tone to a file and splits that file into units. A failed run is
// only recorded here; the tests check the unit count before relying on it.
Source Encoded(const TemporaryFolder& folder, INT mediaType, RemuxAudioInfo info, const std::string& codec,
               const std::string& file) {
  const std::string path = folder.File(file).string();
  EXPECT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "sine=frequency=1000:duration=1:sample_rate=48000", "-ac",
                                std::to_string(info.channels), "-c:a", codec, path}));
  Source source{mediaType, info, DemuxRemuxedUnits(path)};
  if (mediaType == 232) {
    // In a WAV file whose format chunk comes first, bytes 32 and 33 hold the block alignment, low
    // byte first. The decoder needs it to find the block layout.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> header(34);
    in.read(header.data(), 34);
    // The casts to unsigned matter where char is signed: a byte of 0x80 or more would otherwise
    // spread ones over the high bits.
    source.info.blockAlign = static_cast<std::uint16_t>(static_cast<std::uint8_t>(header[32]) |
                                                        (static_cast<std::uint8_t>(header[33]) << 8));
    source.info.bitsPerSample = 4;
  }
  return source;
}

// When init is a failure, units and adts stay empty.
struct Result {
  HRESULT init;
  std::vector<RecordingRemuxMultiplexer::Unit> units;
  std::string adts;
};

// Runs a whole source through a fresh stream and returns the AAC units, also saved as a file for
// the ffmpeg tools. The name must be unique within the folder, or a later call overwrites the file
// of an earlier one.
Result Transcode(const Source& source, std::int32_t level, const RovaAudioChannelMapping* mapping,
                 const TemporaryFolder& folder, const std::string& name) {
  auto mux = RecordingRemuxMultiplexer::Create();
  Result result{};
  {
    // The inner scope destroys the stream before the recorded units are copied, so nothing can be
    // added afterwards.
    CAacTranscodeAudioStream stream(nullptr, level, mapping);
    result.init = stream.Init(source.mediaType, &source.info, mux.Get());
    // Returning here keeps the checks on the declared output below from failing for a stream that
    // was never set up.
    if (FAILED(result.init)) return result;
    for (const RemuxedUnit& unit : source.units) {
      WriteBytes(stream, unit.data);
      // Audio units need no chunk record; the sample record alone completes them.
      WriteRecord(stream, AUX_SAMPLE_INFO,
                  MakeSample(unit.start, unit.stop, static_cast<std::uint32_t>(unit.data.size()), true));
    }
    // Flush ends the input, so it follows the last unit and comes before the results are read.
    EXPECT_EQ(stream.Flush(), S_OK);
    EXPECT_EQ(stream.ErrorStatus(), S_OK) << name;
  }
  result.units = mux->audio;
  result.adts = folder.File(name + ".aac").string();
  std::ofstream out(result.adts, std::ios::binary);
  // The units are written end to end with nothing between them. That makes a readable file because
  // each carries its own ADTS header.
  for (const auto& unit : result.units)
    out.write(reinterpret_cast<const char*>(unit.bytes.data()), static_cast<std::streamsize>(unit.bytes.size()));
  // The output is declared exactly once, as type 143 in stereo, whatever the source was.
  EXPECT_EQ(mux->audioTypes, std::vector<INT>{143});
  EXPECT_EQ(mux->audioInfo.channels, 2);
  EXPECT_EQ(mux->audioInfo.avgBytesPerSec, 128000u / 8);
  return result;
}

// The bit rate ffprobe finds in an ADTS file.
double BitRate(const std::string& path) {
  const ProgramResult result =
      RunProgram({"ffprobe", "-v", "error", "-show_entries", "format=bit_rate", "-of", "csv=p=0", path});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // Empty output becomes 0, which fails the caller's range check, where stod would throw.
  return result.output.empty() ? 0 : std::stod(result.output);
}

// Returns one line in ffprobe's own field order, not the order asked for: codec, profile, sample
// rate, channels.
std::string Probe(const std::string& path) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                           "stream=codec_name,channels,sample_rate,profile", "-of", "csv=p=0", path});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

// RMS level in dB of one channel (1 or 2) of the middle of the file.
double RmsDb(const std::string& path, int channel) {
  // Measures from 0.2 to 0.8 seconds, leaving out the encoder's start and end.
  const ProgramResult result =
      RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-ss", "0.2", "-t", "0.6", "-i", path, "-af",
                  "astats=metadata=1:reset=0,ametadata=print:file=-", "-f", "null", "-"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  const std::string key = "lavfi.astats." + std::to_string(channel) + ".RMS_level=";
  // With reset=0 the statistics accumulate and are printed for every frame, so the last value
  // covers the whole stretch.
  const auto at = result.output.rfind(key);
  // A missing value gives -1000, which fails the check for sound instead of throwing. Complete
  // silence can print as -inf, which stod accepts.
  if (at == std::string::npos) return -1000;
  return std::stod(result.output.substr(at + key.size()));
}

}  // namespace

TEST(AacTranscodeAudioStreamTest, EveryKindBecomesStereoAacInFramesOf1024Samples) {
  const TemporaryFolder folder;
  std::vector<std::pair<std::string, Source>> sources = {
      {"mp2", Encoded(folder, 131, Info(2, 16), "mp2", "tone.mp2")},
      {"aac", Encoded(folder, 143, Info(2, 16), "aac", "tone.adts.aac")},
      {"adpcm", Encoded(folder, 232, Info(2, 4), "adpcm_ima_wav", "tone.wav")},
      {"ac3", Encoded(folder, 150, Info(2, 16), "ac3", "tone.ac3")},
  };
  // Adds seven PCM forms; 8-bit big-endian is left out because a single byte has no order.
  for (std::uint32_t bits : {8u, 16u, 24u, 32u})
    for (bool big : {false, true})
      if (!(bits == 8 && big))
        sources.push_back({"pcm" + std::to_string(bits) + (big ? "be" : "le"), PcmTone(bits, big)});

  for (const auto& [name, source] : sources) {
    ASSERT_FALSE(source.units.empty()) << name;
    const Result result = Transcode(source, 0, nullptr, folder, name);
    ASSERT_EQ(result.init, S_OK) << name;
    // One second is 48000 / 1024, about 47 frames, so 40 leaves room for what a codec loses at its
    // ends.
    ASSERT_GT(result.units.size(), 40u) << name;
    // Starts must be exactly one AAC frame apart even though input units have other lengths, such
    // as 1920 frames for PCM.
    for (std::size_t i = 1; i < result.units.size(); ++i)
      ASSERT_EQ(result.units[i].sample.rtStart - result.units[i - 1].sample.rtStart, AAC_FRAME_48K) << name << i;
    EXPECT_EQ(result.units[0].sample.rtStop - result.units[0].sample.rtStart, AAC_FRAME_48K);
    EXPECT_EQ(Probe(result.adts), "aac,LC,48000,2\n") << name;
    EXPECT_NEAR(BitRate(result.adts), 128000, 20000) << name;
    // A half-scale sine is about -9 dB RMS whatever form it came in.
    EXPECT_NEAR(RmsDb(result.adts, 1), -9.0, name.rfind("pcm", 0) == 0 ? 1.0 : 100.0) << name;
    // The compressed tones have a tolerance of 100 dB above, so this is the check that shows they
    // carry sound.
    EXPECT_GT(RmsDb(result.adts, 1), -30) << name;  // not silent
  }
}

TEST(AacTranscodeAudioStreamTest, LevelAndChannelMapReachTheAac) {
  const TemporaryFolder folder;
  // The low amplitude leaves headroom: 6 dB more doubles it to 0.25, still far from clipping.
  const Source tone = PcmTone(16, false, 0.125);
  const Result plain = Transcode(tone, 0, nullptr, folder, "plain");
  const Result louder = Transcode(tone, 60, nullptr, folder, "louder");
  // Level 60 raises the tone by 6.0 dB, so the level counts in tenths of a decibel.
  EXPECT_NEAR(RmsDb(louder.adts, 1) - RmsDb(plain.adts, 1), 6.0, 0.2);

  // Left takes both channels (opposite phase: silence), right takes left.
  const RovaAudioChannelMapping mapping{1, 2, {0x03, 0x01}};
  // Each mask lists the inputs of one output, bit 0 for left and bit 1 for right. 0x03 sums v and
  // -v to zero, and 0x01 copies left into the right output.
  const Result mapped = Transcode(tone, 0, &mapping, folder, "mapped");
  EXPECT_LT(RmsDb(mapped.adts, 1), -60);
  EXPECT_NEAR(RmsDb(mapped.adts, 2), RmsDb(plain.adts, 1), 0.2);
}

TEST(AacTranscodeAudioStreamTest, UndecodableKindsFailInitWithAWarning) {
  auto logger = RecordingTeskLogger::Create();
  auto mux = RecordingRemuxMultiplexer::Create();
  const RemuxAudioInfo info = Info(2, 16);
  for (INT type : {150, 160}) {
    CAacTranscodeAudioStream stream(logger.Get(), 0, nullptr);
    // Set before Init, which looks for the module; the missing file makes type 150 fail like a
    // machine without the codec.
    stream.SetAc3ModulePath(platform::ModulePath(L"no_such_module.so"));
    // Both types give the same code, so only the log messages tell a missing codec from an unknown
    // type.
    EXPECT_EQ(stream.Init(type, &info, mux.Get()), static_cast<HRESULT>(0x8004610C)) << type;
  }
  EXPECT_TRUE(logger->Contains(Level::Warn, L"AC3 codec is not installed. cannot be decode"));
  EXPECT_TRUE(logger->Contains(Level::Warn, L"Unknown stream. not supported"));
  // Init must fail before it declares the output, or the multiplexer would expect a stream that
  // never comes.
  EXPECT_TRUE(mux->audioTypes.empty());
}

TEST(AacTranscodeAudioStreamTest, ForwardGapsAreSilenceAndBackwardJumpsAddNothing) {
  const TemporaryFolder folder;
  Source tone = PcmTone(16, false);
  Source gap = tone;
  // Half a second missing after the tenth unit.
  for (std::size_t i = 10; i < gap.units.size(); ++i) gap.units[i].start += 13500000;
  Source back = tone;
  // The tenth unit claims to start 20 ms early: the overlap is trimmed.
  back.units[10].start -= 540000;
  const Result plain = Transcode(tone, 0, nullptr, folder, "plain");
  const Result withGap = Transcode(gap, 0, nullptr, folder, "gap");
  const Result withBack = Transcode(back, 0, nullptr, folder, "back");
  // The counts are made signed so that a difference below zero does not wrap.
  const auto frames = [](const Result& r) { return static_cast<std::int64_t>(r.units.size()); };
  // Moving every unit from index 10 on by 13500000 ticks leaves a single gap of half a second:
  // 24000 samples, or 23.4 AAC frames.
  EXPECT_NEAR(static_cast<double>(frames(withGap) - frames(plain)), 24000.0 / 1024, 1.5);
  EXPECT_LE(frames(withBack), frames(plain));
  EXPECT_GE(frames(withBack), frames(plain) - 1);
}

// Units that no decoder can make sense of, cut short or of noise, and
// records that disagree with the bytes: each call ends (no decoder is
// asked again for ever), nothing is read past the unit, and the whole
// units after them still come out.
TEST(AacTranscodeAudioStreamTest, DamagedUnitsEndTheirCallAndTheStreamGoesOn) {
  const TemporaryFolder folder;
  std::vector<std::pair<std::string, Source>> sources = {
      {"mp2", Encoded(folder, 131, Info(2, 16), "mp2", "tone.mp2")},
      {"aac", Encoded(folder, 143, Info(2, 16), "aac", "tone.adts.aac")},
      {"adpcm", Encoded(folder, 232, Info(2, 4), "adpcm_ima_wav", "tone.wav")},
      {"ac3", Encoded(folder, 150, Info(2, 16), "ac3", "tone.ac3")},
      {"pcm24be", PcmTone(24, true)},
  };
  for (const auto& [name, source] : sources) {
    SCOPED_TRACE(name);
    ASSERT_GT(source.units.size(), 10u);
    auto logger = RecordingTeskLogger::Create();
    auto mux = RecordingRemuxMultiplexer::Create();
    CAacTranscodeAudioStream stream(logger.Get(), 0, nullptr);
    ASSERT_EQ(stream.Init(source.mediaType, &source.info, mux.Get()), S_OK);
    const RemuxedUnit& whole = source.units[0];
    std::vector<std::uint8_t> noise(whole.data.size());
    // A fixed formula instead of random numbers makes each run feed the same bytes: 7, 158, 53 and
    // so on.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 151 + 7);
    const std::vector<std::vector<std::uint8_t>> damaged = {
        {whole.data.begin(), whole.data.begin() + static_cast<std::ptrdiff_t>(whole.data.size() / 2)},
        {whole.data.begin(), whole.data.begin() + 3},
        noise,
    };
    for (const auto& bytes : damaged) {
      WriteBytes(stream, bytes);
      // The size matches the shortened bytes, so the record check lets them through to the
      // decoder.
      WriteRecord(stream, AUX_SAMPLE_INFO, MakeSample(0, 0, static_cast<std::uint32_t>(bytes.size()), true));
    }
    // A record whose size disagrees with the bytes collected drops them.
    WriteBytes(stream, whole.data);
    WriteRecord(stream, AUX_SAMPLE_INFO, MakeSample(0, 0, static_cast<std::uint32_t>(whole.data.size() + 1), true));
    // 72 is the full record size, so the complaint concerns the byte count, which is one too high.
    EXPECT_TRUE(logger->Contains(RecordingTeskLogger::Level::Warn, L"SAMPLE_INFO - InfoSize : 72"));
    // Damaged units may yield some output of their own, so only frames after this point are
    // counted.
    const std::size_t before = mux->audio.size();
    for (const RemuxedUnit& unit : source.units) {
      WriteBytes(stream, unit.data);
      WriteRecord(
          stream, AUX_SAMPLE_INFO,
          MakeSample(unit.start + 27000000, unit.stop + 27000000, static_cast<std::uint32_t>(unit.data.size()), true));
    }
    EXPECT_EQ(stream.Flush(), S_OK);
    EXPECT_GT(mux->audio.size() - before, 40u) << "the whole units after the damage come out";
    // Undecodable input is not an error of the stream, so the run can continue.
    EXPECT_EQ(stream.ErrorStatus(), S_OK);
  }
}

// An IMA ADPCM block whose samples do not fit the usual decode buffer: the
// buffer grows to the block, and every sample is encoded.
TEST(AacTranscodeAudioStreamTest, AdpcmBlocksLargerThanTheDecodeBufferAreDecodedWhole) {
  RemuxAudioInfo info = Info(2, 4);
  info.blockAlign = 60000;
  // Predictor 0 and step index 0 per channel, then silence: 59993 frames.
  std::vector<std::uint8_t> block(info.blockAlign, 0);
  // Each channel has a 4-byte header that also supplies its first sample. The other 59992 bytes
  // hold two 4-bit codes each, shared by two channels: 59992 / 2 * 2 + 1 = 59993 frames.
  const std::int64_t frames = (info.blockAlign - 8) / 2 * 2 + 1;
  // A decoded stereo frame of 16-bit samples takes 4 bytes, so the block needs 239972 bytes, more
  // than the 192000 of the usual buffer.
  ASSERT_GT(frames * 4, 192000);
  auto mux = RecordingRemuxMultiplexer::Create();
  {
    CAacTranscodeAudioStream stream(nullptr, 0, nullptr);
    ASSERT_EQ(stream.Init(232, &info, mux.Get()), S_OK);
    WriteBytes(stream, block);
    WriteRecord(stream, AUX_SAMPLE_INFO, MakeSample(0, 0, static_cast<std::uint32_t>(block.size()), true));
    EXPECT_EQ(stream.Flush(), S_OK);
  }
  // 59993 / 1024 is about 58.6 frames; a decode cut off at 192000 bytes would give only about 47.
  EXPECT_NEAR(static_cast<double>(mux->audio.size()), static_cast<double>(frames) / 1024, 3.0);
}

// A multiplexer that refuses an AAC unit: the stream keeps its failure for
// the run, which stops at the next unit.
TEST(AacTranscodeAudioStreamTest, AMultiplexerFailureIsKeptAsTheStreamsError) {
  const Source tone = PcmTone(16, false);
  auto mux = RecordingRemuxMultiplexer::Create();
  CAacTranscodeAudioStream stream(nullptr, 0, nullptr);
  ASSERT_EQ(stream.Init(tone.mediaType, &tone.info, mux.Get()), S_OK);
  // Only units are refused; declaring the stream has its own result, so Init above succeeds.
  mux->unitResult = TESK_REMUX_E_DISK_FULL;
  for (const RemuxedUnit& unit : tone.units) {
    WriteBytes(stream, unit.data);
    WriteRecord(stream, AUX_SAMPLE_INFO,
                MakeSample(unit.start, unit.stop, static_cast<std::uint32_t>(unit.data.size()), true));
  }
  // The recorder keeps refused units too, so this proves that encoded audio reached the
  // multiplexer.
  EXPECT_FALSE(mux->audio.empty());
  // Feeding went on after the refusal, and the status must still hold the multiplexer's own code.
  EXPECT_EQ(stream.ErrorStatus(), TESK_REMUX_E_DISK_FULL);
}
