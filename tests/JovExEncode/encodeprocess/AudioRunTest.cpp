// The sound of whole encode jobs, from tones made by ffmpeg, through the
// reader engine and the encode engine beside the program: every width and
// layout into the preset's stereo, the preset's channel map, fades and
// level (checked with ffmpeg's astats), rate conversion, the chunks of a
// run without video, and silence for a source without sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <regex>

#include "EncodeJob.h"
#include "platform/text/Path.h"
#include "support/FfmpegReference.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

struct Wave {
  int channels = 0;
  int rate = 0;
  std::vector<std::int16_t> samples;  // interleaved
  size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// The 16-bit PCM of a WAVE file as the engine writes it.
Wave ReadWave(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Wave wave;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    const std::string id(&bytes[at], 4);
    if (id == "fmt ") {
      std::uint16_t channels = 0;
      std::uint32_t rate = 0;
      std::memcpy(&channels, &bytes[at + 10], 2);
      std::memcpy(&rate, &bytes[at + 12], 4);
      wave.channels = channels;
      wave.rate = static_cast<int>(rate);
    } else if (id == "data") {
      const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      wave.samples.resize(count);
      std::memcpy(wave.samples.data(), &bytes[at + 8], count * 2);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return wave;
}

// The level of frequency in one channel of frames first..last, by
// Goertzel's filter, against a full-scale sine.
double ToneLevel(const Wave& wave, int channel, double frequency, size_t first, size_t last) {
  const double w = 2 * std::numbers::pi * frequency / wave.rate;
  double s1 = 0, s2 = 0;
  for (size_t i = first; i < last; ++i) {
    const double x = wave.samples[i * static_cast<size_t>(wave.channels) + static_cast<size_t>(channel)] / 32768.0;
    const double s0 = x + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  return 2 * std::sqrt(power) / static_cast<double>(last - first);
}

// ffmpeg's astats RMS level in dB of the sound from start to end seconds.
double RmsLevel(const std::filesystem::path& file, double start, double end) {
  const ProgramResult result = RunProgram(
      {"ffmpeg", "-v", "info", "-i", file.string(), "-af",
       "atrim=start=" + std::to_string(start) + ":end=" + std::to_string(end) + ",astats=measure_perchannel=none", "-f",
       "null", "-"});
  EXPECT_EQ(0, result.exitCode) << result.errors;
  const std::regex level(R"(RMS level dB: (-?[0-9.]+|-inf))");
  std::smatch match;
  if (!std::regex_search(result.errors, match, level)) {
    ADD_FAILURE() << result.errors;
    return 0;
  }
  return match[1] == "-inf" ? -1000.0 : std::stod(match[1]);
}

// The tones 300, 500, 700 ... Hz, one per channel.
double ChannelTone(int channel) { return 300.0 + 200.0 * channel; }

class AudioRun : public testing::Test {
 protected:
  // count channels of width bits at rate, each its own tone, seconds long.
  std::filesystem::path Tones(int channels, int bits, int rate, double seconds) {
    std::string graph;
    for (int c = 0; c < channels; ++c)
      graph += "sine=frequency=" + std::to_string(static_cast<int>(ChannelTone(c))) +
               ":sample_rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds) + "[c" +
               std::to_string(c) + "];";
    for (int c = 0; c < channels; ++c) graph += "[c" + std::to_string(c) + "]";
    graph += channels > 1 ? "amerge=inputs=" + std::to_string(channels) + "[out]" : "anull[out]";
    const char* codec = bits == 8 ? "pcm_u8" : bits == 16 ? "pcm_s16le" : bits == 24 ? "pcm_s24le" : "pcm_f32le";
    const std::string name =
        "tones" + std::to_string(channels) + "x" + std::to_string(bits) + "@" + std::to_string(rate) + ".wav";
    return MakeClip(folder_.Path(), name, {"-filter_complex", graph, "-map", "[out]", "-c:a", codec});
  }

  JobOutcome Run(FakePreset* preset, const std::filesystem::path& output, const std::vector<TestJobSource>& sources) {
    return RunJob(preset, platform::WideFromPath(output), sources, window_, log_, logger_.Get());
  }

  TemporaryFolder folder_;
  PresetRecords records_;
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  std::vector<RecordedMessage> log_;
  MessageRecorder window_{log_};
};

TEST_F(AudioRun, EveryWidthAndLayoutMapsOntoThePresetsStereo) {
  for (const int channels : {1, 2, 6}) {
    for (const int bits : {8, 16, 24, 32}) {
      const int rate = bits % 16 == 0 ? 48000 : 44100;
      SCOPED_TRACE(testing::Message() << channels << " channels of " << bits << " bits at " << rate);
      const auto source = Tones(channels, bits, rate, 0.5);
      auto preset = PcmWavePreset(records_);
      const auto output = folder_.File("layout.wav");
      ASSERT_EQ(S_OK, Run(preset.Get(), output, {{platform::WideFromPath(source)}}).finished);
      const Wave wave = ReadWave(output);
      ASSERT_EQ(2, wave.channels);
      ASSERT_EQ(48000, wave.rate);
      EXPECT_NEAR(24000.0, static_cast<double>(wave.Frames()), 2.0);
      // Channel 0 from channel 0; channel 1 from channel 1, or from the
      // only channel of a mono source. Each tone is sine's 1/8 of full scale.
      const size_t first = 2400, last = wave.Frames() - 2400;
      for (int out = 0; out < 2; ++out) {
        const int from = channels == 1 ? 0 : out;
        EXPECT_NEAR(0.125, ToneLevel(wave, out, ChannelTone(from), first, last), 0.01) << "channel " << out;
        for (int other = 0; other < channels; ++other) {
          if (other != from) {
            EXPECT_LT(ToneLevel(wave, out, ChannelTone(other), first, last), 0.005) << out;
          }
        }
      }
    }
  }
}

TEST_F(AudioRun, ThePresetsChannelMapTakesTheMeanOfItsChannels) {
  const auto source = Tones(6, 16, 48000, 0.5);
  auto preset = PcmWavePreset(records_);
  preset->channelMapping = _TeskEncodeAudioChannelMappingInfo{1, 2, {0x05, 0x0A}};
  const auto output = folder_.File("mapped.wav");
  ASSERT_EQ(S_OK, Run(preset.Get(), output, {{platform::WideFromPath(source)}}).finished);
  EXPECT_TRUE(logger_->Contains(RecordingTeskLogger::Level::Info, L"encode preset audio mapping enable : 1"));
  const Wave wave = ReadWave(output);
  const size_t first = 2400, last = wave.Frames() - 2400;
  // Each of two channels at half its level, the others absent.
  const int sources[2][2] = {{0, 2}, {1, 3}};
  for (int out = 0; out < 2; ++out)
    for (int channel = 0; channel < 6; ++channel) {
      const bool mixed = channel == sources[out][0] || channel == sources[out][1];
      EXPECT_NEAR(mixed ? 0.0625 : 0.0, ToneLevel(wave, out, ChannelTone(channel), first, last), 0.005)
          << "output " << out << ", source " << channel;
    }
}

TEST_F(AudioRun, FadesAndTheLevelShapeTheWrittenSound) {
  const auto source = Tones(2, 16, 48000, 2.0);
  auto plain = PcmWavePreset(records_);
  const auto reference = folder_.File("plain.wav");
  ASSERT_EQ(S_OK, Run(plain.Get(), reference, {{platform::WideFromPath(source)}}).finished);
  auto preset = PcmWavePreset(records_);
  preset->fade = _TeskEncodeAudioFadeInfo{500, 500};
  preset->audioLevel = 60;  // +6 dB
  const auto output = folder_.File("faded.wav");
  ASSERT_EQ(S_OK, Run(preset.Get(), output, {{platform::WideFromPath(source)}}).finished);
  EXPECT_TRUE(logger_->Contains(RecordingTeskLogger::Level::Info, L"fade in : 500 msec, fade out : 500 msec"));

  const double full = RmsLevel(reference, 0.8, 1.2);
  EXPECT_NEAR(full + 6.0, RmsLevel(output, 0.8, 1.2), 0.3) << "the level";
  // Half way up the fade-in and half way down the fade-out: half the
  // amplitude, 6 dB below; near the ends, far below.
  EXPECT_NEAR(full, RmsLevel(output, 0.22, 0.28), 0.6);
  EXPECT_NEAR(full, RmsLevel(output, 1.72, 1.78), 0.6);
  EXPECT_LT(RmsLevel(output, 0.0, 0.02), full - 20);
  EXPECT_LT(RmsLevel(output, 1.98, 2.0), full - 20);
}

TEST_F(AudioRun, FadesLastTheirTimeInTheOutputAtAnySpeed) {
  // Two seconds at speed 200 are one second of output: a 250 ms fade-in is
  // half way up at 125 ms of the output and done at 250 ms.
  const auto clip = MakeClip(folder_.Path(), "speed.mp4",
                             {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=1000:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "libx264",
                              "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
  auto preset = AvcMp4Preset(records_);
  preset->speed = 200;
  preset->fade = _TeskEncodeAudioFadeInfo{250, 250};
  const auto output = folder_.File("fast.mp4");
  ASSERT_EQ(S_OK, Run(preset.Get(), output, {{platform::WideFromPath(clip)}}).finished);
  EXPECT_NEAR(1.0, ProbeDuration(output, "a:0"), 0.06);
  // The multiplexer library's MP4 lays the AAC encoder's priming (1024
  // samples) before the first picture, so the sound counted from the file's
  // start comes that much later.
  const double delay = 1024.0 / 48000;
  const double full = RmsLevel(output, 0.4, 0.6);
  EXPECT_NEAR(full - 6.0, RmsLevel(output, 0.11 + delay, 0.14 + delay), 1.0);
  EXPECT_NEAR(full - 6.0, RmsLevel(output, 0.86 + delay, 0.89 + delay), 1.0);
}

// ffmpeg's own file of the clip hears the tone where it starts; so must
// every AAC output, whatever the multiplexer: the encoder's priming is
// carried into the file (MP4: the edit list skips it; transport stream: the
// sound's times start that much before the pictures').
TEST_F(AudioRun, EveryAacOutputStartsInSyncWithItsPictures) {
  const auto clip = MakeClip(folder_.Path(), "onset.mp4",
                             {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                              ToneAfterHalfSecond(1000, "2"), "-ac", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                              "-c:a", "aac", "-shortest"});
  ASSERT_NEAR(0.5, HeardSoundOnset(clip.string()), 0.002) << "ffmpeg's own file";
  const struct {
    const char* name;
    INT container;
    INT multiplexerType;
  } outputs[] = {
      {"library.mp4", 0x40000003, 1},
      {"sdk.mp4", 0x40000003, 0},
      {"sdk.m2ts", 0x40000002, 0},
  };
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.name);
    auto preset = AvcMp4Preset(records_);
    records_.mp4.MultiplexerType = o.multiplexerType;
    preset->containerCode = o.container;
    if (o.container == 0x40000002) preset->containerRecord = &records_.mpts;
    const auto output = folder_.File(o.name);
    ASSERT_EQ(S_OK, Run(preset.Get(), output, {{platform::WideFromPath(clip)}}).finished);
    EXPECT_NEAR(0.5, HeardSoundOnset(output.string()), 0.002);
  }
}

TEST_F(AudioRun, RatesAreConvertedAndAnAudioOnlySectionEndsAtItsOutSample) {
  // 44.1 kHz into 48 kHz: a second stays a second.
  auto preset = PcmWavePreset(records_);
  const auto converted = folder_.File("converted.wav");
  ASSERT_EQ(S_OK, Run(preset.Get(), converted, {{platform::WideFromPath(Tones(2, 16, 44100, 1.0))}}).finished);
  EXPECT_NEAR(48000.0, static_cast<double>(ReadWave(converted).Frames()), 2.0);

  // A section of 0.1 to 1.23 s at the same rate: half-second chunks, the
  // last one shortened to its out sample, give exactly its samples.
  const auto section = folder_.File("section.wav");
  const auto source = Tones(2, 16, 48000, 1.3);
  ASSERT_EQ(S_OK, Run(preset.Get(), section,
                      {{platform::WideFromPath(source), kTicksPerSecond / 10, kTicksPerSecond * 123 / 100}})
                      .finished);
  EXPECT_EQ(54240u, ReadWave(section).Frames());
  EXPECT_TRUE(logger_->Contains(RecordingTeskLogger::Level::Info,
                                L"encode start - file : 0 (IN : 4800 sample, OUT : 59040 sample)"));

  // The same section into AAC in M4A.
  auto m4a = AacM4aPreset(records_);
  const auto aac = folder_.File("section.m4a");
  ASSERT_EQ(S_OK,
            Run(m4a.Get(), aac, {{platform::WideFromPath(source), kTicksPerSecond / 10, kTicksPerSecond * 123 / 100}})
                .finished);
  EXPECT_NEAR(1.13, ProbeDuration(aac, "a:0"), 0.05);
}

TEST_F(AudioRun, ASourceWithoutSoundIsSilentForItsLength) {
  // Two seconds with a tone, then two seconds of pictures without sound.
  const auto sounding = MakeClip(folder_.Path(), "sound.mp4",
                                 {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2", "-c:v", "libx264",
                                  "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
  const auto silent = MakeClip(
      folder_.Path(), "nosound.mp4",
      {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
  auto preset = AvcMp4Preset(records_);
  const auto output = folder_.File("silence.mp4");
  ASSERT_EQ(S_OK,
            Run(preset.Get(), output, {{platform::WideFromPath(sounding)}, {platform::WideFromPath(silent)}}).finished);
  EXPECT_TRUE(logger_->Contains(RecordingTeskLogger::Level::Info, L"no audio, video only file"));
  EXPECT_NEAR(4.0, ProbeDuration(output, "a:0"), 0.1);
  EXPECT_GT(RmsLevel(output, 0.2, 1.8), -30);
  EXPECT_LT(RmsLevel(output, 2.2, 3.8), -90);
}

}  // namespace
