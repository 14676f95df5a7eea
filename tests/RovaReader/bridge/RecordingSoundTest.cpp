// The sound of damaged and unusual recordings read through the engine's
// export as a caller reads it, in the open modes that apply, against
// ffmpeg's decode of the same file: holes and late starts in fragmented
// MP4, time-stamp jumps in transport streams, impossible channel counts.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "AudioFixtures.h"
#include "DecodedPictures.h"
#include "RovaReader.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

struct ModeCase {
  const char* name;
  UINT flags;
};

constexpr ModeCase kDefault{"default", 0};
constexpr ModeCase kLowLevel{"low-level", RovaOpen_LowLevelFirst};
constexpr ModeCase kLowLevelByTime{"low-level time-addressed", RovaOpen_LowLevelFirst | RovaOpen_TimeAddressed};
constexpr ModeCase kTimeAddressed{"time-addressed", RovaOpen_TimeAddressed};
constexpr ModeCase kOlderReader{"older reader", RovaOpen_OldSdkReaderFirst};

class EngineLibrary {
 public:
  EngineLibrary() {
    if (SUCCEEDED(library_.Load(L"RovaReader.dll")))
      create_ = library_.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  }

  ComPtr<IRovaFileReader> Open(const std::string& path, UINT flags, HRESULT* result,
                               IRovaLogger* logger = nullptr) const {
    ComPtr<IRovaFileReader> reader;
    *result = create_ ? create_(reader.ReleaseAndGetAddressOf(), logger) : E_FAIL;
    if (FAILED(*result)) return nullptr;
    *result = reader->Open(platform::Utf8ToWide(path).c_str(), flags, nullptr, nullptr);
    return SUCCEEDED(*result) ? reader : nullptr;
  }

 private:
  platform::Module library_;
  decltype(&CreateRovaFileReader) create_ = nullptr;
};

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::uint32_t GetBe32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

void PutBe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The offset of the first box of that type inside [from, to) whose parents
// are the containers a fragmented MP4 nests its fragments' boxes in.
std::size_t FindBox(const Bytes& bytes, const char* type, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at + 8 <= to;) {
    const std::size_t size = GetBe32(bytes, at);
    if (size < 8 || at + size > to) break;
    if (std::equal(type, type + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at + 4))) return at;
    const std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
    if (name == "moof" || name == "traf") {
      const std::size_t inner = FindBox(bytes, type, at + 8, at + size);
      if (inner != std::string::npos) return inner;
    }
    at += size;
  }
  return std::string::npos;
}

// The first fragment's track run of the sound track (the second track).
std::size_t SoundTrackRun(const Bytes& bytes) {
  const std::size_t moof = FindBox(bytes, "moof", 0, bytes.size());
  if (moof == std::string::npos) return moof;
  const std::size_t end = moof + GetBe32(bytes, moof);
  for (std::size_t traf = FindBox(bytes, "traf", moof + 8, end); traf != std::string::npos;
       traf = FindBox(bytes, "traf", traf + GetBe32(bytes, traf), end)) {
    const std::size_t trafEnd = traf + GetBe32(bytes, traf);
    const std::size_t tfhd = FindBox(bytes, "tfhd", traf + 8, trafEnd);
    if (tfhd != std::string::npos && GetBe32(bytes, tfhd + 12) == 2) return FindBox(bytes, "trun", traf + 8, trafEnd);
  }
  return std::string::npos;
}

// The first fragment's decode time of the sound track, eight bytes from
// this offset.
std::size_t SoundDecodeTime(const Bytes& bytes) {
  const std::size_t moof = FindBox(bytes, "moof", 0, bytes.size());
  if (moof == std::string::npos) return moof;
  const std::size_t end = moof + GetBe32(bytes, moof);
  for (std::size_t traf = FindBox(bytes, "traf", moof + 8, end); traf != std::string::npos;
       traf = FindBox(bytes, "traf", traf + GetBe32(bytes, traf), end)) {
    const std::size_t trafEnd = traf + GetBe32(bytes, traf);
    const std::size_t tfhd = FindBox(bytes, "tfhd", traf + 8, trafEnd);
    const std::size_t tfdt = FindBox(bytes, "tfdt", traf + 8, trafEnd);
    if (tfhd != std::string::npos && GetBe32(bytes, tfhd + 12) == 2 && tfdt != std::string::npos &&
        bytes[tfdt + 8] == 1)
      return tfdt + 12;
  }
  return std::string::npos;
}

class RecordingSoundTest : public testing::Test {
 protected:
  // Two seconds of pictures and a stereo tone in one fragment. No AAC bands
  // coded as noise: the decoder draws their noise from a generator that runs
  // on from the stream's first frame, so a read after a seek, which starts a
  // decoder a little before the place asked for, gives them other noise than
  // ffmpeg's decode from the start; the reads are then exact.
  std::string MakeFragmented(const std::string& name) {
    const std::string path = folder_.File(name).string();
    if (!MakeWithFfmpeg(
            {"-f",       "lavfi",   "-i",        "testsrc2=size=160x120:rate=30:duration=2",
             "-f",       "lavfi",   "-i",        "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t+1):d=2:s=48000",
             "-c:v",     "libx264", "-g",        "600",
             "-pix_fmt", "yuv420p", "-c:a",      "aac",
             "-aac_pns", "0",       "-movflags", "frag_keyframe+empty_moov",
             path}))
      return {};
    return path;
  }

  TemporaryFolder folder_;
  EngineLibrary engine_;
};

// The largest difference between the 16-bit samples of two blocks, which
// the reads must keep at 0: libavcodec's fixed-point AAC and MP3 decoders
// are only a unit off the float decoders ffmpeg uses, here and there.
int WorstDifference(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return 1 << 16;
  int worst = 0;
  for (std::size_t at = 0; at + 1 < a.size(); at += 2) {
    const int x = static_cast<std::int16_t>(a[at] | a[at + 1] << 8);
    const int y = static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
    worst = std::max(worst, std::abs(x - y));
  }
  return worst;
}

TEST_F(RecordingSoundTest, HoleOfADayInAFragmentCostsOnlyTheSilenceAskedFor) {
  const std::string whole = MakeFragmented("whole.mp4");
  ASSERT_FALSE(whole.empty());
  // The sixth sound sample lasts 0xFFFFFFFF ticks of 1/48000 s, a day: its
  // sound plays, then a hole follows until the seventh.
  Bytes bytes = ReadBytes(whole);
  const std::size_t run = SoundTrackRun(bytes);
  ASSERT_NE(run, std::string::npos);
  ASSERT_EQ(GetBe32(bytes, run + 8) & 0x301, 0x301u);
  // ffmpeg stamps the first sound sample at 0 and makes it last until the
  // first picture; the reader's sample 0 is then the second sample's first.
  const INT64 lead = (StreamStartTicks(whole, "v:0") - StreamStartTicks(whole, "a:0")) * 48000 / 27'000'000;
  ASSERT_EQ(GetBe32(bytes, run + 20), lead);
  const Bytes pcm = TrackPcm(whole, 0);
  ASSERT_GT(pcm.size(), 48000u * 4);
  INT64 sixth = -lead;
  for (std::size_t sample = 0; sample < 5; ++sample) sixth += GetBe32(bytes, run + 20 + sample * 8);
  const INT64 holeEnd = sixth + 0xFFFFFFFF;
  PutBe32(bytes, run + 20 + 5 * 8, 0xFFFFFFFF);
  const std::string path = folder_.File("hole.mp4").string();
  WriteBytes(path, bytes);

  constexpr INT kCount = 4096;
  for (const ModeCase& mode : {kLowLevel, kLowLevelByTime}) {
    SCOPED_TRACE(mode.name);
    const long before = PeakKilobytes();
    HRESULT hr = E_FAIL;
    const ComPtr<IRovaFileReader> reader = engine_.Open(path, mode.flags, &hr);
    ASSERT_TRUE(reader) << std::hex << hr;
    INT64 length = 0;
    ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
    ASSERT_GT(length, holeEnd);
    const AudioRead start = ReadAudio(reader.Get(), 0, kCount, 4);
    EXPECT_EQ(start.result, S_OK);
    EXPECT_EQ(start.delivered, kCount);
    EXPECT_EQ(WorstDifference(start.bytes, FramesOf(pcm, 1024, kCount, 4)), 0);
    // Well past the other fragments' sound, and late enough in the hole that
    // all of its silence up to the seventh sample would fit in one buffer.
    for (const INT64 at : {48000 * INT64{60}, holeEnd - 48000 * INT64{3600}, holeEnd - 48000 * INT64{1800}}) {
      const AudioRead hole = ReadAudio(reader.Get(), at, kCount, 4);
      EXPECT_EQ(hole.result, S_OK) << at;
      EXPECT_EQ(hole.delivered, kCount) << at;
      EXPECT_EQ(hole.bytes, Bytes(kCount * 4, 0)) << at;
    }
    EXPECT_LT(PeakKilobytes() - before, 200 * 1024);
  }
}

TEST_F(RecordingSoundTest, SoundThatStartsYearsLateKeepsItsPlace) {
  const std::string whole = MakeFragmented("whole.mp4");
  ASSERT_FALSE(whole.empty());
  const Bytes pcm = TrackPcm(whole, 0);
  ASSERT_GT(pcm.size(), 48000u * 4);
  // ffmpeg stamps the first sound sample at 0 and makes it last until the
  // first picture (see above).
  const INT64 lead = (StreamStartTicks(whole, "v:0") - StreamStartTicks(whole, "a:0")) * 48000 / 27'000'000;
  const Bytes bytes = ReadBytes(whole);
  ASSERT_EQ(GetBe32(bytes, SoundTrackRun(bytes) + 20), lead);
  const std::size_t decodeTime = SoundDecodeTime(bytes);
  ASSERT_NE(decodeTime, std::string::npos);

  struct LateCase {
    // One byte of the sound's decode time, in 1/48000 s, set to 1.
    int bit;
    std::vector<ModeCase> modes;
    // Whether the sound's place still fits in 27 MHz ticks of 64 bits.
    bool placed;
  };
  const LateCase cases[] = {
      {46, {kDefault, kLowLevel, kTimeAddressed, kLowLevelByTime, kOlderReader}, true},  // 46 years
      {56, {kDefault, kTimeAddressed, kOlderReader}, false},                             // 47,000 years
  };
  constexpr INT kCount = 4096;
  for (const LateCase& late : cases) {
    SCOPED_TRACE(late.bit);
    Bytes patched = bytes;
    const std::size_t at = decodeTime + 7 - static_cast<std::size_t>(late.bit / 8);
    ASSERT_EQ(patched[at], 0);
    patched[at] = static_cast<std::uint8_t>(1 << late.bit % 8);
    const std::string path = folder_.File("late" + std::to_string(late.bit) + ".mp4").string();
    WriteBytes(path, patched);
    const INT64 start = (INT64{1} << late.bit) - lead;
    for (const ModeCase& mode : late.modes) {
      SCOPED_TRACE(mode.name);
      HRESULT hr = E_FAIL;
      const ComPtr<IRovaFileReader> reader = engine_.Open(path, mode.flags, &hr);
      ASSERT_TRUE(reader) << std::hex << hr;
      const AudioRead before = ReadAudio(reader.Get(), 0, kCount, 4);
      EXPECT_EQ(before.result, S_OK);
      EXPECT_EQ(before.delivered, kCount);
      EXPECT_EQ(before.bytes, Bytes(kCount * 4, 0));
      if (!late.placed) continue;
      INT64 length = 0;
      ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
      EXPECT_NEAR(static_cast<double>(length), static_cast<double>(start + lead + 2 * 48000), 2048);
      // A second into the sound, then the read after it.
      for (const INT64 next : {INT64{0}, INT64{kCount}}) {
        const AudioRead sound = ReadAudio(reader.Get(), start + lead + 48000 + next, kCount, 4);
        EXPECT_EQ(sound.result, S_OK) << next;
        EXPECT_EQ(sound.delivered, kCount) << next;
        EXPECT_EQ(WorstDifference(sound.bytes, FramesOf(pcm, 1024 + 48000 + next, kCount, 4)), 0) << next;
      }
    }
  }
}

// Two pieces of a recording, the second stamped 826 seconds later, as when
// a recorder's clock was set while it recorded: ffmpeg's decode closes the
// jump, and so does every reader.
TEST_F(RecordingSoundTest, TimeStampJumpInATransportStreamAddsNoSound) {
  const std::string first = folder_.File("first.ts").string();
  const std::string second = folder_.File("second.ts").string();
  for (const auto& [piece, offset] : {std::pair{first, "0"}, std::pair{second, "826.5"}}) {
    ASSERT_TRUE(MakeWithFfmpeg({"-f",
                                "lavfi",
                                "-i",
                                "testsrc2=size=160x120:rate=30:duration=0.6",
                                "-f",
                                "lavfi",
                                "-i",
                                "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t+1):d=0.6:s=48000",
                                "-c:v",
                                "mpeg2video",
                                "-g",
                                "15",
                                "-bf",
                                "2",
                                "-c:a",
                                "mp2",
                                "-b:a",
                                "192k",
                                "-output_ts_offset",
                                offset,
                                "-mpegts_flags",
                                "+resend_headers",
                                piece}));
  }
  Bytes joined = ReadBytes(first);
  const Bytes tail = ReadBytes(second);
  joined.insert(joined.end(), tail.begin(), tail.end());
  const std::string path = folder_.File("jump.ts").string();
  WriteBytes(path, joined);
  // Every reader decodes MPEG audio layer II with libavcodec's float
  // decoder, not the fixed-point one ffmpeg finds first.
  const Bytes pcm = TrackPcm(path, 0, "s16le", "mp2float");
  const INT64 frames = static_cast<INT64>(pcm.size() / 4);
  ASSERT_NEAR(static_cast<double>(frames), 1.2 * 48000, 2400);
  const INT64 lead = (StreamStartTicks(path, "v:0") - StreamStartTicks(path, "a:0")) * 48000 / 27'000'000;
  constexpr INT kCount = 4096;
  for (const ModeCase& mode : {kDefault, kLowLevel, kTimeAddressed, kOlderReader}) {
    SCOPED_TRACE(mode.name);
    HRESULT hr = E_FAIL;
    const ComPtr<IRovaFileReader> reader = engine_.Open(path, mode.flags, &hr);
    ASSERT_TRUE(reader) << std::hex << hr;
    INT64 length = 0;
    ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
    EXPECT_NEAR(static_cast<double>(length), static_cast<double>(frames - lead), 1152);
    // Before the jump, across it and after it, in order and back again.
    for (const INT64 at : {INT64{0}, INT64{24000}, INT64{28000}, INT64{32000}, INT64{44000}, INT64{20000}}) {
      const AudioRead sound = ReadAudio(reader.Get(), at, kCount, 4);
      EXPECT_EQ(sound.result, S_OK) << at;
      EXPECT_EQ(sound.delivered, kCount) << at;
      EXPECT_TRUE(sound.bytes == FramesOf(pcm, at + lead, kCount, 4)) << at;
    }
  }
}

// A sound entry that claims 65,535 channels of 16-bit samples: no reader
// hands out a block of 131,070 bytes a sample frame; the pictures still play.
TEST_F(RecordingSoundTest, SoundOfSixtyFiveThousandChannelsIsLeftOut) {
  const std::string path = folder_.File("wide.mov").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=1", "-f", "lavfi", "-i",
                              "sine=duration=1:sample_rate=48000", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                              "pcm_s16be", path}));
  Bytes bytes = ReadBytes(path);
  const std::string entry = "twos";
  const auto at = std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end());
  ASSERT_NE(at, bytes.end());
  ASSERT_EQ(GetBe32(bytes, static_cast<std::size_t>(at - bytes.begin()) + 20), 0x00010010u);
  std::fill_n(at + 20, 2, std::uint8_t{0xFF});
  WriteBytes(path, bytes);
  for (const ModeCase& mode : {kDefault, kLowLevel, kTimeAddressed, kLowLevelByTime, kOlderReader}) {
    SCOPED_TRACE(mode.name);
    HRESULT hr = E_FAIL;
    const ComPtr<IRovaFileReader> reader = engine_.Open(path, mode.flags, &hr);
    ASSERT_TRUE(reader) << std::hex << hr;
    ComPtr<IRovaAudioInfo> audio;
    EXPECT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), E_INVALIDARG);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    EXPECT_EQ(reader->GetVideoBuffer(10, VideoFourCC_I420, frame.Get(), 0), S_OK);
  }
}

// An MP3 file's encoder delay and padding, which its LAME header states, are
// not sound: ffmpeg drops both, and so does every reader.
TEST_F(RecordingSoundTest, Mp3EncoderDelayAndPaddingAreNotPlayed) {
  const std::string path = folder_.File("tone.mp3").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t+1):d=2:s=48000",
                              "-c:a", "libmp3lame", path}));
  const Bytes pcm = TrackPcm(path, 0);
  const auto frames = static_cast<INT64>(pcm.size() / 4);
  ASSERT_EQ(frames, 2 * 48000);
  constexpr INT kCount = 4096;
  for (const ModeCase& mode : {kDefault, kLowLevel, kTimeAddressed, kOlderReader}) {
    SCOPED_TRACE(mode.name);
    HRESULT hr = E_FAIL;
    const ComPtr<IRovaFileReader> reader = engine_.Open(path, mode.flags, &hr);
    ASSERT_TRUE(reader) << std::hex << hr;
    INT64 length = 0;
    ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
    EXPECT_EQ(length, frames);
    for (const INT64 at : {INT64{0}, INT64{kCount}, INT64{50000}, frames - kCount, INT64{10000}}) {
      const AudioRead sound = ReadAudio(reader.Get(), at, kCount, 4);
      EXPECT_EQ(sound.result, S_OK) << at;
      EXPECT_EQ(sound.delivered, kCount) << at;
      EXPECT_EQ(WorstDifference(sound.bytes, FramesOf(pcm, at, kCount, 4)), 0) << at;
    }
  }
}

}  // namespace
