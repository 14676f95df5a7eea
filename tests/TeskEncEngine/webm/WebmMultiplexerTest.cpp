// VP9 and Opus into WebM: jobs of the libvpx-vp9 test back end and the Opus
// encoder read back by ffprobe, ffmpeg and mkvinfo; tracks by channel
// count, refused codecs and pushes, a full disk, and a split.
#include <gtest/gtest.h>
#include <opus.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EncodeTestMedia.h"
#include "MultiplexerResults.h"
#include "RovaTool.h"
#include "TeskEncEngine/opus/COpusEncoder.h"
#include "TeskEncEngine/webm/CWebmMultiplexer.h"
#include "TeskEncodeResult.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/FormatOnlyEncoders.h"
#include "support/LibavVideoEncoder.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/SmallVolume.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// All times pushed in these tests count 27,000,000 ticks to the second. One picture at 25 a second
// lasts 1,080,000 ticks and one 20 ms audio frame 540,000, so the integer divisions below leave no
// remainder and times do not drift.
constexpr INT64 kTicks = 27000000;

// Passes everything on, keeping the video units and their kinds.
class VideoCopy final : public platform::ComObject<ITeskMultiplexer, ITeskMultiplexer3> {
 public:
  // Both pointers reach the same multiplexer. The second exists because the six-argument video
  // push belongs to ITeskMultiplexer3, while the other calls go through the plain interface.
  explicit VideoCopy(ITeskMultiplexer* inner) : inner_(inner), typed_(platform::QueryAs<ITeskMultiplexer3>(inner)) {}
  std::vector<std::string> units;
  std::vector<INT> kinds;

  HRESULT Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept override {
    return inner_->Open(video, audio);
  }
  // Forwarded without being kept, so units holds only what came through the six-argument overload.
  // An encoder that pushed here would leave units empty, and the packet count check in the first
  // test would fail.
  HRESULT SetVideoEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override {
    return inner_->SetVideoEsBuffer(index, time, data, length);
  }
  HRESULT SetVideoEsBuffer(INT index, INT64 time, INT64 decode, INT kind, const BYTE* data,
                           UINT length) noexcept override {
    // The bytes are copied before the push is forwarded, so a unit the multiplexer refuses is kept
    // too. units and kinds grow together, and one index serves both.
    units.emplace_back(reinterpret_cast<const char*>(data), length);
    kinds.push_back(kind);
    return typed_->SetVideoEsBuffer(index, time, decode, kind, data, length);
  }
  HRESULT SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override {
    return inner_->SetAudioEsBuffer(index, time, data, length);
  }
  HRESULT Close() noexcept override { return inner_->Close(); }
  HRESULT Abandon() noexcept override { return inner_->Abandon(); }
  HRESULT ResetForSplit() noexcept override { return inner_->ResetForSplit(); }
  HRESULT GetMuxErrorStatus() noexcept override { return inner_->GetMuxErrorStatus(); }
  INT64 GetCurrentOutputFileSize() noexcept override { return inner_->GetCurrentOutputFileSize(); }
  UINT GetCurrentOutputDurationSec() noexcept override { return inner_->GetCurrentOutputDurationSec(); }
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override {
    return inner_->GetCurrentOutputFilePath(path);
  }
  INT64 GetResultOutputFileCount() noexcept override { return inner_->GetResultOutputFileCount(); }
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override {
    return inner_->GetResultOutputFilePath(index, path);
  }

 private:
  ComPtr<ITeskMultiplexer> inner_;
  ComPtr<ITeskMultiplexer3> typed_;
};

// An Opus encoder of any channel count: stereo libopus encoders for the
// pairs, a mono one for a last odd channel, 20 ms frames.
class PairwiseOpus final : public platform::ComObject<ITeskAudioEncoder> {
 public:
  explicit PairwiseOpus(INT channels) : format_(PcmFormat(channels)) {}
  // opus_encoder_create hands out raw pointers that nothing else frees.
  ~PairwiseOpus() override {
    for (OpusEncoder* encoder : encoders_) opus_encoder_destroy(encoder);
  }
  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override {
    multiplexer_ = ComPtr<ITeskMultiplexer>(multiplexer);
    return S_OK;
  }
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Opus; }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override {
    format_.CopyTo(out);
    return S_OK;
  }
  // A reported figure only: Open does not set it on the libopus encoders, which keep their default
  // rate.
  INT GetBitrate() noexcept override { return 96000; }
  HRESULT Open() noexcept override {
    // Five channels give first = 0, 2 and 4, and so encoders of min(2, 5), min(2, 3) and min(2, 1)
    // channels: two stereo and one mono. The position in encoders_ is later used as the track
    // number. Open appends, so it is meant to run once for an object.
    for (INT first = 0; first < format_->GetChannels(); first += 2) {
      int error = 0;
      encoders_.push_back(
          opus_encoder_create(48000, std::min(2, format_->GetChannels() - first), OPUS_APPLICATION_AUDIO, &error));
    }
    return S_OK;
  }
  // Whole 20 ms frames only.
  HRESULT SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept override {
    const INT channels = format_->GetChannels();
    // Samples for one channel, at two bytes each: a block of 19,200 bytes with five channels holds
    // 19,200 / 10 = 1920.
    const std::size_t samples = length / (static_cast<std::size_t>(channels) * 2);
    // Samples left over after the last whole frame are dropped, not carried to the next call.
    // RunJob's blocks of 1920 are exactly two frames, which is why Flush has nothing to hand out.
    for (std::size_t offset = 0; offset + 960 <= samples; offset += 960) {
      for (std::size_t pair = 0; pair < encoders_.size(); ++pair) {
        // Has to give the same width that Open chose for this encoder, since opus_encode reads 960
        // times that many values from pcm.
        const INT width = std::min(2, channels - static_cast<INT>(pair) * 2);
        std::vector<opus_int16> pcm(960 * static_cast<std::size_t>(width));
        for (std::size_t i = 0; i < 960; ++i)
          for (INT c = 0; c < width; ++c) {
            // Byte position of one sample in the interleaved block. In the second frame of five
            // channels (offset 960), the right channel of pair 1 starts at (960 * 5 + 2 + 1) * 2 =
            // 9606.
            const std::size_t at =
                ((offset + i) * static_cast<std::size_t>(channels) + pair * 2 + static_cast<std::size_t>(c)) * 2;
            // Put together low byte first, as the PCM is little-endian; the cast turns values from
            // 0x8000 up into negative samples.
            pcm[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] =
                static_cast<opus_int16>(data[at] | (data[at + 1] << 8));
          }
        unsigned char packet[1500];
        // The 960 counts samples per channel, whatever the width. libopus returns a negative
        // number on failure, and an empty packet is treated as a failure too.
        const int bytes = opus_encode(encoders_[pair], pcm.data(), 960, packet, sizeof packet);
        if (bytes <= 0) return TESK_E_AUDIO_ENCODE;
        // The second frame of a block is stamped 960 * 27,000,000 / 48000 = 540,000 ticks after
        // the first. Pairs are the inner loop, so every track gets its packet for one moment
        // before any track moves on to the next.
        const HRESULT pushed =
            multiplexer_->SetAudioEsBuffer(static_cast<INT>(pair), time + static_cast<INT64>(offset) * kTicks / 48000,
                                           packet, static_cast<UINT>(bytes));
        // The rest of the block is given up, and the multiplexer's own code goes back to RunJob,
        // which keeps it.
        if (FAILED(pushed)) return pushed;
      }
    }
    return S_OK;
  }
  HRESULT Flush() noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT Reopen() noexcept override { return S_OK; }

 private:
  const ComPtr<IRovaAudioInfo> format_;
  std::vector<OpusEncoder*> encoders_;
  ComPtr<ITeskMultiplexer> multiplexer_;
};

struct JobResult {
  // The first failure among the pushes and flushes of the job, or S_OK if there was none.
  HRESULT pushes = S_OK;
  std::vector<std::string> units;
  std::vector<INT> kinds;
};

// Only the first failure is kept: S_OK, TESK_E_DISK_FULL, E_FAIL leaves TESK_E_DISK_FULL. S_FALSE
// counts as success and is not recorded.
void Note(HRESULT& first, HRESULT result) {
  if (FAILED(result) && SUCCEEDED(first)) first = result;
}

// 25 pictures a second of VP9 and as much audio, into the multiplexer
// opened here unless open is false (after a split); it stays open.
JobResult RunJob(ITeskMultiplexer* multiplexer, ITeskAudioEncoder* audio, INT channels, int frames, bool open = true) {
  JobResult result;
  const auto format = Nv12Format(320, 240);
  ComPtr<ITeskVideoEncoder> video;
  EXPECT_EQ(CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, format.Get(), TeskCodec_Vp9, 600000),
            S_OK);
  // The encoders push into this copy instead of the multiplexer itself, which is how a test later
  // gets the exact units that went into the file.
  ComPtr<VideoCopy> copy(new VideoCopy(multiplexer));
  // The multiplexer learns both formats before any encoder is opened or fed, so no unit can arrive
  // ahead of its track. After a split it is already open, and only the encoders start anew.
  if (open) {
    EXPECT_EQ(copy->Open(video.Get(), audio), S_OK);
  }
  EXPECT_EQ(video->SetMultiplexer(copy.Get()), S_OK);
  EXPECT_EQ(video->Open(), S_OK);
  if (audio) {
    EXPECT_EQ(audio->SetMultiplexer(copy.Get()), S_OK);
    EXPECT_EQ(audio->Open(), S_OK);
  }
  for (int i = 0; i < frames; ++i) {
    // Starts at 0 in every job, also in one that follows a split. Picture 25 falls on 27,000,000
    // ticks, exactly one second.
    const INT64 time = i * kTicks / 25;
    if (audio) {
      // 48000 / 25 = 1920 samples cover one picture's 40 ms. The start moves on by the same
      // amount, so the blocks join without a gap.
      const auto block = JobTone(channels, static_cast<std::size_t>(i) * 1920, 1920);
      Note(result.pushes, audio->SetAudioBuffer(time, block.data(), static_cast<UINT>(block.size())));
    }
    // A failure does not end the loop. The remaining pictures are still pushed, and Note keeps the
    // code that came first.
    Note(result.pushes, video->SetVideoFrame(time, JobPicture(format.Get(), i).Get(), 0));
  }
  // Encoders may still hold units here, and handing those over can fail like any other push, so
  // the flush results are noted as well.
  if (audio) Note(result.pushes, audio->Flush());
  Note(result.pushes, video->Flush());
  // The audio encoder belongs to the caller and can outlive this function, so it must not stay
  // linked to a copy made for one job.
  EXPECT_EQ(video->SetMultiplexer(nullptr), S_OK);
  if (audio) {
    EXPECT_EQ(audio->SetMultiplexer(nullptr), S_OK);
  }
  // Read only after the flushes, so units an encoder held back are included.
  result.units = copy->units;
  result.kinds = copy->kinds;
  return result;
}

// A failing program marks the test as failed and shows what it wrote to its error stream, but the
// output is still returned and the test goes on.
std::string Output(const std::vector<std::string>& arguments) {
  const ProgramResult result = RunProgram(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

// Empty lines are left out, so the line count can be compared directly with a packet count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The units as an IVF file, the form ffmpeg reads bare VP9 in.
void WriteIvf(const std::string& path, const std::vector<std::string>& units) {
  std::ofstream out(path, std::ios::binary);
  // Bytes are written one by one, low byte first, so the result does not depend on the host's byte
  // order: 320 is 0x0140 and becomes 40 01.
  const auto u16 = [&](std::uint16_t v) { out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8)); };
  const auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  };
  out << "DKIF";
  u16(0);
  // Length of the file header. The fields from the signature to the last zero must add up to these
  // 32 bytes, or a reader looks for the first frame in the wrong place.
  u16(32);
  out << "VP90";
  u16(320);
  u16(240);
  // Rate 25 over scale 1 makes one time unit last one picture, which lets the plain index serve as
  // the timestamp below.
  u32(25);
  u32(1);
  u32(static_cast<std::uint32_t>(units.size()));
  u32(0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Each frame has a 12-byte header: its size, then a 64-bit timestamp written as a low half and
    // a zero high half.
    u32(static_cast<std::uint32_t>(units[i].size()));
    u32(static_cast<std::uint32_t>(i));
    u32(0);
    out << units[i];
  }
}

TEST(WebmMultiplexer, Vp9AndOpusPlayWithTheTrackHeadersAndCues) {
  TemporaryFolder folder;
  TeskWebmContainerParam container;
  ComPtr<ITeskMultiplexer> webm;
  ASSERT_EQ(CWebmMultiplexer::CreateInstance(webm.ReleaseAndGetAddressOf(), nullptr,
                                             platform::WideFromPath(folder.File("job.webm")).c_str(), 1, &container),
            S_OK);
  TeskOpusEncodeParam opus;
  opus.Bitrate = 96000;
  ComPtr<ITeskAudioEncoder> audio;
  const auto pcm = PcmFormat(2);
  ASSERT_EQ(COpusEncoder::CreateInstance(audio.ReleaseAndGetAddressOf(), nullptr, pcm.Get(), &opus), S_OK);
  const JobResult job = RunJob(webm.Get(), audio.Get(), 2, 50);
  ASSERT_EQ(job.pushes, S_OK);
  // 50 pictures of 40 ms and 50 blocks of 1920 samples both come to 2 s. The question is put
  // before Close, while the file is still being written.
  EXPECT_EQ(webm->GetCurrentOutputDurationSec(), 2u);
  ASSERT_EQ(webm->Close(), S_OK);
  const std::string path = ResultPath(webm.Get(), 0);

  EXPECT_EQ(Output({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,channels", "-of", "csv=p=0", path}),
            "vp9\nopus,2\n");
  // At this log level ffmpeg also reports what it can work around, so an empty error stream asks
  // for more than the exit code does.
  const ProgramResult decode = RunProgram({"ffmpeg", "-v", "warning", "-i", path, "-f", "null", "-"});
  EXPECT_EQ(decode.exitCode, 0);
  EXPECT_EQ(decode.errors, "");
  const std::string info = Output({"mkvinfo", "-v", path});
  EXPECT_NE(info.find("Codec ID: V_VP9"), std::string::npos) << info;
  EXPECT_NE(info.find("Codec ID: A_OPUS"), std::string::npos);
  // An OpusHead without a channel mapping table is 19 bytes: 8 of signature, 1 version, 1 channel
  // count, 2 pre-skip, 4 sample rate, 2 gain and 1 mapping family.
  EXPECT_NE(info.find("Codec's private data: size 19"), std::string::npos) << info;
  // 6.5 ms is 312 samples at 48 kHz, the encoder's lead-in that a player has to discard. The 80 ms
  // below is how far ahead of a seek target Opus decoding should begin.
  EXPECT_NE(info.find("Codec-inherent delay: 00:00:00.006500000"), std::string::npos) << info;
  EXPECT_NE(info.find("Seek pre-roll: 00:00:00.080000000"), std::string::npos) << info;
  EXPECT_NE(info.find("Cues"), std::string::npos);
  EXPECT_NE(info.find("Default duration: 00:00:00.040000000"), std::string::npos);

  // Key frames where the back end said so, and the pictures as encoded.
  const auto flags = Lines(Output({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                   "packet=pts_time,flags", "-of", "csv=p=0", path}));
  // Must hold before the loop, which uses a packet's position as an index into kinds.
  ASSERT_EQ(flags.size(), job.units.size());
  for (std::size_t i = 0; i < flags.size(); ++i)
    EXPECT_EQ(flags[i].find('K') != std::string::npos, job.kinds[i] == TeskPicture_Intra) << i;
  // 25 * 1,080,000 ticks is one second, so this checks the conversion from ticks to file time.
  EXPECT_EQ(flags[25].substr(0, 8), "1.000000");
  const std::string ivf = folder.File("units.ivf").string();
  WriteIvf(ivf, job.units);
  // The cut removes the first 200 characters of each listing, where framemd5 describes the stream.
  // What follows has a line with a checksum for each decoded picture, so equal text means equal
  // pictures. An empty listing cannot pass, because substr throws when the text is shorter than
  // the cut.
  EXPECT_EQ(Output({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-f", "framemd5", "-"}).substr(200),
            Output({"ffmpeg", "-v", "error", "-i", ivf, "-map", "0:v", "-f", "framemd5", "-"}).substr(200));
}

TEST(WebmMultiplexer, FiveChannelsMakeTwoStereoTracksAndOneMono) {
  TemporaryFolder folder;
  TeskWebmContainerParam container;
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskMultiplexer> webm;
  ASSERT_EQ(CWebmMultiplexer::CreateInstance(webm.ReleaseAndGetAddressOf(), logger.Get(),
                                             platform::WideFromPath(folder.File("five.webm")).c_str(), 1, &container),
            S_OK);
  ComPtr<PairwiseOpus> audio(new PairwiseOpus(5));
  const JobResult job = RunJob(webm.Get(), audio.Get(), 5, 25);
  ASSERT_EQ(job.pushes, S_OK);
  const BYTE packet[3] = {0xFC, 0xFF, 0xFE};
  // Tracks 0 to 2 exist, so 3 is the first number out of range. It is tried while the file is
  // open, so the refusal comes from the number alone.
  EXPECT_EQ(webm->SetAudioEsBuffer(3, 0, packet, sizeof packet), E_INVALIDARG);
  EXPECT_EQ(logger->Texts(RecordingTeskLogger::Level::Warn).back(),
            L"CWebmMultiplexer::SetAudioEsBuffer() call but TrackNo is invalid range. fifo size is 3");
  ASSERT_EQ(webm->Close(), S_OK);
  const std::string path = ResultPath(webm.Get(), 0);
  EXPECT_EQ(Output({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,channels", "-of", "csv=p=0", path}),
            "vp9\nopus,2\nopus,2\nopus,1\n");
  // Without "-map 0" ffmpeg would pick a single audio stream, and the other two would go
  // undecoded.
  const ProgramResult decode = RunProgram({"ffmpeg", "-v", "warning", "-i", path, "-map", "0", "-f", "null", "-"});
  EXPECT_EQ(decode.errors, "");
  // No push reaches a closed file.
  EXPECT_EQ(webm->SetAudioEsBuffer(0, 0, packet, sizeof packet), E_INVALIDARG);
  const auto typed = platform::QueryAs<ITeskMultiplexer3>(webm.Get());
  // S_FALSE passes FAILED() as a success. An encoder that pushes a late picture sees no error,
  // although nothing is written.
  EXPECT_EQ(typed->SetVideoEsBuffer(0, 0, 0, TeskPicture_Intra, packet, sizeof packet), S_FALSE);
  EXPECT_EQ(webm->SetVideoEsBuffer(0, 0, packet, sizeof packet), E_NOTIMPL);
}

TEST(WebmMultiplexer, OnlyVp9AndOpusGetTracks) {
  const struct {
    TeskCodecType video;
    TeskCodecType audio;
    HRESULT open;
    const wchar_t* error;
  } cases[] = {
      {TeskCodec_H264, TeskCodec_Opus, TESK_E_WEBM_VIDEO_TRACK, L"unsupported video codec : 268435458"},
      {TeskCodec_Vp9, TeskCodec_Aac, TESK_E_WEBM_AUDIO_TRACK, L"unsupported audio codec : 536870914"},
      {TeskCodec_Vp9, TeskCodec_Opus, S_OK, nullptr},
  };
  // Every case has its own logger, so back() cannot pick up a text from the case before.
  for (const auto& c : cases) {
    TemporaryFolder folder;
    TeskWebmContainerParam container;
    const auto logger = RecordingTeskLogger::Create();
    ComPtr<ITeskMultiplexer> webm;
    ASSERT_EQ(
        CWebmMultiplexer::CreateInstance(webm.ReleaseAndGetAddressOf(), logger.Get(),
                                         platform::WideFromPath(folder.File("codec.webm")).c_str(), 1, &container),
        S_OK);
    ComPtr<FormatOnlyVideoEncoder> video(new FormatOnlyVideoEncoder(c.video, Nv12Format(320, 240).Get()));
    ComPtr<FormatOnlyAudioEncoder> audio(new FormatOnlyAudioEncoder(c.audio, PcmFormat(2).Get()));
    EXPECT_EQ(webm->Open(video.Get(), audio.Get()), c.open);
    if (c.error) {
      EXPECT_EQ(logger->Texts(RecordingTeskLogger::Level::Error).back(), c.error);
    }
    // Expected after a refused Open as well as a successful one that got no units, so a caller may
    // close in either case.
    EXPECT_EQ(webm->Close(), S_OK);
  }
}

TEST(WebmMultiplexer, ASplitListsEveryFileItOpened) {
  TemporaryFolder folder;
  TeskWebmContainerParam container;
  ComPtr<ITeskMultiplexer> webm;
  ASSERT_EQ(CWebmMultiplexer::CreateInstance(webm.ReleaseAndGetAddressOf(), nullptr,
                                             platform::WideFromPath(folder.File("split.webm")).c_str(), 1, &container),
            S_OK);
  // Without audio the channel count is not used.
  ASSERT_EQ(RunJob(webm.Get(), nullptr, 0, 10).pushes, S_OK);
  ASSERT_EQ(webm->ResetForSplit(), S_OK);
  // RunJob builds a new video encoder, so the second file begins with its own first picture and
  // does not depend on units in the first.
  ASSERT_EQ(RunJob(webm.Get(), nullptr, 0, 10, false).pushes, S_OK);
  ASSERT_EQ(webm->Close(), S_OK);
  ASSERT_EQ(webm->GetResultOutputFileCount(), 2);
  // The requested name goes through the same wide conversion as the result, so the two are
  // compared in one spelling. The first file keeps that name.
  EXPECT_EQ(platform::PathFromWide(platform::WideFromPath(folder.File("split.webm"))).string(),
            ResultPath(webm.Get(), 0));
  // Ten decoded pictures in each file show that the split neither lost a unit nor put one into the
  // wrong file.
  for (INT i = 0; i < 2; ++i)
    EXPECT_EQ(Output({"ffprobe", "-v", "error", "-count_frames", "-show_entries", "stream=nb_read_frames", "-of",
                      "csv=p=0", ResultPath(webm.Get(), i)}),
              "10\n");
  EXPECT_NE(ResultPath(webm.Get(), 0), ResultPath(webm.Get(), 1));
}

TEST(WebmMultiplexer, AFullDiskFailsTheNextPushAndCloseAndPutsTheOldFileBack) {
  TemporaryFolder folder;
  const std::filesystem::path mountPoint = folder.Path();
  // Each check returns a number of its own and success returns 0, so the result tells which step
  // went wrong.
  ExpectOnSmallVolume(mountPoint, "size=64k", [&]() -> int {
    const std::filesystem::path target = mountPoint / "full.webm";
    // The unnamed stream is closed at the end of this statement, so the old content is in the file
    // before the multiplexer is created.
    std::ofstream(target) << "old";
    TeskWebmContainerParam container;
    ComPtr<ITeskMultiplexer> webm;
    if (CWebmMultiplexer::CreateInstance(webm.ReleaseAndGetAddressOf(), nullptr, platform::WideFromPath(target).c_str(),
                                         1, &container) != S_OK)
      return 2;
    // Clusters reach the file every 5 s.
    const JobResult job = RunJob(webm.Get(), nullptr, 0, 200);
    if (job.pushes != TESK_E_DISK_FULL) return 3;
    if (webm->GetMuxErrorStatus() != TESK_E_DISK_FULL) return 4;
    const auto typed = platform::QueryAs<ITeskMultiplexer3>(webm.Get());
    const BYTE unit[3] = {1, 2, 3};
    // The failure sticks: even a three-byte unit is answered with the error of the earlier write.
    if (typed->SetVideoEsBuffer(0, 0, 0, TeskPicture_Intra, unit, sizeof unit) != TESK_E_DISK_FULL) return 5;
    if (webm->Close() != TESK_E_DISK_FULL) return 6;
    // If the file is missing, text stays empty and the answer is 7, the same as for wrong content.
    std::ifstream old(target);
    std::string text;
    old >> text;
    return text == "old" ? 0 : 7;
  });
}

}  // namespace
