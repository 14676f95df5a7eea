// The Windows Media composite from settings to file: NV12 and BGRA
// pictures with PCM through its encode operator, read back by ffprobe and
// decoded by ffmpeg without a word; a split into two files; the codec
// refusals; the multiplexer calls it does not take.

#include "TeskEncEngine/wmencoder/CWmvEncoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EncodeTestMedia.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "RovaTool.h"
#include "TeskEncEngine/wmencoder/CWmvStreamEncoders.h"
#include "TeskEncodeResult.h"
#include "TeskSourceStream.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/HostD3D11Device.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Builds the format both pictures and encoder settings share. At 25 pictures a second one picture
// lasts 40 ms, the span of sound Push sends beside it. The display aspect ratio is passed apart
// from the size, so non-square samples can be asked for. A failed creation is recorded by EXPECT,
// which does not stop the helper.
ComPtr<IRovaVideoInfo> VideoFormat(UINT fourCC, INT width, INT height, UINT darX, UINT darY) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(fourCC), S_OK);
  format->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  format->SetFrameRate(RovaMakePair(25, 1));
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(darX, darY)), S_OK);
  format->SetFieldOrder(2);
  return format;
}

// Byte i of picture index is i / 11 + index * 5, cut to eight bits. Byte 22 of picture 3 is 2 + 15
// = 17. Neighbouring pictures therefore differ by 5 in each byte, so the encoder gets moving
// content rather than one still.
ComPtr<IRovaVideoFrame> Picture(IRovaVideoInfo* format, int index) {
  return FilledPicture(format, [index](INT i) { return static_cast<BYTE>(i / 11 + index * 5); });
}

// Gives one csv line per stream in file order, with fields that do not apply to a stream left out.
// A picture stream shows codec, size and sample aspect ratio, a sound stream codec, rate and
// channels. The exit code is checked with EXPECT because a function that returns a value cannot
// use ASSERT.
std::string Probe(const std::wstring& path) {
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                          "stream=codec_name,width,height,sample_aspect_ratio,sample_rate,channels",
                                          "-of", "csv=p=0", platform::PathFromWide(path).string()});
  EXPECT_EQ(probe.exitCode, 0) << probe.errors;
  return probe.output;
}

// Decodes the whole file into the null output. ffmpeg can report damaged data and still exit with
// 0, so the error text must be empty as well; at level error nothing but real complaints is
// printed there.
bool DecodesSilently(const std::wstring& path) {
  const ProgramResult decode =
      RunProgram({"ffmpeg", "-v", "error", "-i", platform::PathFromWide(path).string(), "-f", "null", "-"});
  return decode.exitCode == 0 && decode.errors.empty();
}

class WmvEncoderTest : public testing::Test {
 protected:
  // Settings for the picture format, 48 kHz stereo at 192 kbit/s, and the
  // operator of the job.
  ComPtr<ITeskEncOpeartor> Prepare(IRovaVideoInfo* video, const std::string& name) {
    // A second Prepare in the same test replaces the encoder of the first. The settings all go in
    // before PrepareEncode, which makes the job from them.
    EXPECT_EQ(CWmvEncoder::CreateInstance(encoder_.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(encoder_->SetLogger(logger_.Get()), S_OK);
    TeskWmvEncodeParam param{};
    param.EncodeQuality = 4;
    EXPECT_EQ(encoder_->SetVideoEncodeParam(video, &param), S_OK);
    TeskWmaEncodeParam wma{};
    wma.Bitrate = 192000;
    EXPECT_EQ(encoder_->SetAudioEncodeParam(PcmFormat(2).Get(), &wma), S_OK);
    const TeskWmvContainerParam container{};
    // The path is kept in the member because the encoder is given a bare pointer to its text, and
    // because the tests probe the file under this name afterwards.
    path_ = platform::WideFromPath(folder_.File(name));
    EXPECT_EQ(encoder_->SetContainerParam(path_.c_str(), 0, &container), S_OK);
    ComPtr<ITeskEncOpeartor> job;
    EXPECT_EQ(encoder_->PrepareEncode(job.ReleaseAndGetAddressOf()), S_OK);
    return job;
  }

  // Sends pictures and sound in step, one buffer of PCM after each picture, so neither stream runs
  // ahead by more than one picture. A failed ASSERT leaves this helper but not the test that
  // called it.
  void Push(ITeskEncOpeartor* job, IRovaVideoInfo* video, int frames) {
    // 48000 samples a second over 25 pictures is 1920 samples per picture, and 4 bytes hold one
    // 16-bit stereo pair, so a buffer is 7680 bytes or 40 ms.
    const std::vector<BYTE> pcm(1920 * 4, 3);
    for (int i = 0; i < frames; ++i) {
      ASSERT_EQ(job->SetVideoFrame(Picture(video, i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT), S_OK);
      ASSERT_EQ(job->SetAudioBuffer(pcm.data(), static_cast<UINT>(pcm.size()), TESK_SOURCE_NO_TIMEOUT), S_OK);
    }
  }

  TemporaryFolder folder_;
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  ComPtr<ITeskWmvEncoder> encoder_;
  std::wstring path_;
};

TEST_F(WmvEncoderTest, PicturesAndPcmBecomeWmv2AndWma2) {
  // The expected sample aspect ratio is the display ratio times height over width. 640x480 at 4:3
  // gives 4/3 * 480/640 = 1:1, and 1440x1080 at 16:9 gives 16/9 * 1080/1440 = 4:3, so the second
  // case fails if the display ratio is lost on the way to the file.
  const struct {
    UINT fourCC;
    INT width;
    INT height;
    UINT darX;
    UINT darY;
    const char* expected;
  } cases[] = {
      {VideoFourCC_NV12, 640, 480, 4, 3, "wmv2,640,480,1:1\nwmav2,48000,2\n"},
      {VideoFourCC_BGRA, 1440, 1080, 16, 9, "wmv2,1440,1080,4:3\nwmav2,48000,2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const ComPtr<IRovaVideoInfo> video = VideoFormat(c.fourCC, c.width, c.height, c.darX, c.darY);
    // The width keeps the two cases in separate files of the same folder, and the characters
    // outside ASCII take the name through the wide path and back to the form ffprobe is given.
    const ComPtr<ITeskEncOpeartor> job = Prepare(video.Get(), "wmv-" + std::to_string(c.width) + "-山田.wmv");
    ASSERT_TRUE(job);
    ASSERT_EQ(job->StartEncode(), S_OK);
    Push(job.Get(), video.Get(), 30);
    // The file is probed after StopEncode has returned, since an ASF file gets its final header
    // and index when writing ends.
    ASSERT_EQ(job->StopEncode(), S_OK);
    EXPECT_EQ(Probe(path_), c.expected);
    EXPECT_TRUE(DecodesSilently(path_));
  }
}

// The same job goes on after the split without a new StartEncode: 60 pictures before it and 30
// after. Both parts must stand alone, each with its own headers and both streams, so each is
// probed and decoded by itself.
TEST_F(WmvEncoderTest, ASplitGivesTwoFiles) {
  const ComPtr<IRovaVideoInfo> video = VideoFormat(VideoFourCC_NV12, 320, 240, 4, 3);
  const ComPtr<ITeskEncOpeartor> job = Prepare(video.Get(), "split.wmv");
  ASSERT_TRUE(job);
  ASSERT_EQ(job->StartEncode(), S_OK);
  Push(job.Get(), video.Get(), 60);
  ASSERT_EQ(job->ResetForSplit(), S_OK);
  Push(job.Get(), video.Get(), 30);
  ASSERT_EQ(job->StopEncode(), S_OK);
  ASSERT_EQ(job->GetResultOutputFileCount(), 2);
  for (INT i = 0; i < 2; ++i) {
    // The path is read through a pointer the test does not free, and it is used while the job is
    // still held.
    const wchar_t* path = nullptr;
    ASSERT_EQ(job->GetResultOutputFilePath(i, &path), S_OK);
    EXPECT_EQ(Probe(path), "wmv2,320,240,1:1\nwmav2,48000,2\n") << i;
    EXPECT_TRUE(DecodesSilently(path));
  }
  // With two files the valid indexes are 0 and 1, so 2 is the first one past the end and must be
  // refused.
  const wchar_t* none = nullptr;
  EXPECT_EQ(job->GetResultOutputFilePath(2, &none), E_INVALIDARG);
}

// A texture frame on the host device is mapped and converted at its own
// row pitch; the pictures reach the file.
TEST_F(WmvEncoderTest, TextureFramesAreMappedAndWritten) {
  // Drives the video stream encoder directly, without CWmvEncoder around it, so the test does the
  // writer's set-up itself. The order matters: the stream encoder is created against the still
  // empty profile, the profile then goes to the writer, the input properties follow, and
  // BeginWriting comes after the output name is set.
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  const ComPtr<IRovaVideoInfo> format = VideoFormat(VideoFourCC_NV12, 640, 480, 4, 3);
  std::unique_ptr<platform::wmf::WmProfileManager> manager;
  ASSERT_EQ(platform::wmf::WMCreateProfileManager(manager), S_OK);
  WmvWriterSet writer;
  ASSERT_EQ(platform::wmf::WMCreateWriter(writer.writer), S_OK);
  ASSERT_EQ(manager->CreateEmptyProfile(platform::wmf::WMT_VER_9_0, &writer.profile), S_OK);
  ComPtr<CWmvVideoEncoder> video;
  ASSERT_EQ(
      CWmvVideoEncoder::CreateInstance(video, nullptr, nullptr, nullptr, writer, format.Get(), TeskWmvEncodeParam{}),
      S_OK);
  ASSERT_EQ(writer.writer->SetProfile(*writer.profile), S_OK);
  ASSERT_EQ(video->SetInputProps(0, *writer.writer), S_OK);
  path_ = platform::WideFromPath(folder_.File("texture.wmv"));
  ASSERT_EQ(writer.writer->SetOutputFilename(path_.c_str()), S_OK);
  ASSERT_EQ(writer.writer->BeginWriting(), S_OK);
  for (int i = 0; i < 10; ++i) {
    ComPtr<IRovaVideoFrame> frame;
    ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
              S_OK);
    const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(frame.Get());
    BYTE* pixels = nullptr;
    INT pitch = 0;
    ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
    // The driver chooses the row pitch of a mapped texture. It may be larger than the 640 bytes of
    // a row, which is why the rows below are addressed by pitch and not by width.
    ASSERT_GE(pitch, 640);
    // NV12 has 480 luma rows and 240 rows of interleaved chroma at the same pitch, 720 in all. The
    // i * 9 term changes each picture.
    for (INT row = 0; row < 480 * 3 / 2; ++row)
      for (INT x = 0; x < 640; ++x) pixels[row * pitch + x] = static_cast<BYTE>(x + row + i * 9);
    // The pointer from Lock is not used past this point, and the frame is unlocked before the
    // encoder gets it.
    raw->Unlock();
    // Makes sure the frame really is of the texture kind; otherwise the test could pass without
    // touching the mapping path.
    ASSERT_EQ(frame->GetMemoryKind(), 1);
    // The times rise evenly by 1080000 from 0, so the tenth frame is at 9720000.
    ASSERT_EQ(video->WriteFrame(i * 1080000LL, frame.Get()), S_OK) << i;
  }
  ASSERT_EQ(writer.writer->EndWriting(), S_OK);
  // With -count_frames ffprobe decodes the stream and counts what comes out, so the 10 stands for
  // pictures that can be read back and not for a number stored in the header. There is no sound
  // stream here, hence the single line.
  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-count_frames", "-show_entries", "stream=codec_name,nb_read_frames", "-of",
                  "csv=p=0", platform::PathFromWide(path_).string()});
  EXPECT_EQ(probe.output, "wmv2,10\n") << probe.errors;
  EXPECT_TRUE(DecodesSilently(path_));
}

// Two threads query and close while the encoder's last reference goes
// from whichever thread lets go last: every call returns, nothing is left
// waiting on a stopped command thread.
TEST_F(WmvEncoderTest, CloseQueriesAndTheLastReleaseRaceWithoutWaitingForEver) {
  for (int round = 0; round < 1000; ++round) {
    ComPtr<ITeskWmvEncoder> encoder;
    ASSERT_EQ(CWmvEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf()), S_OK);
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int who = 0; who < 2; ++who)
      callers.emplace_back([held = encoder, &wrong, who] {
        // The cast goes through the concrete class because the multiplexer interface is not handed
        // out by a query, as the refusal test checks.
        auto* multiplexer = static_cast<ITeskMultiplexer*>(static_cast<CWmvEncoder*>(held.Get()));
        for (int i = 0; i < 5; ++i) {
          if (multiplexer->GetMuxErrorStatus() != S_OK) ++wrong;
          // The first thread closes five times over and the second asks for the file count.
          // Nothing was ever opened, so each Close must succeed and the count must stay 0.
          if (who == 0 ? multiplexer->Close() != S_OK : multiplexer->GetResultOutputFileCount() != 0) ++wrong;
        }
      });
    // Dropping the test's own reference here leaves the two threads as the last holders, which
    // puts the final release among their calls.
    encoder.Reset();
    // A call stuck on the command thread would show as a join that never returns.
    for (auto& caller : callers) caller.join();
    ASSERT_EQ(wrong.load(), 0) << round;
  }
}

TEST_F(WmvEncoderTest, RefusalsAndTheCallsItDoesNotTake) {
  ComPtr<ITeskWmvEncoder> encoder;
  ASSERT_EQ(CWmvEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(encoder->SetLogger(logger_.Get()), S_OK);
  TeskWmaEncodeParam wma{};
  wma.Bitrate = 384000;
  // Six channels at 384 kbit/s are refused when the setting is made, before any job exists;
  // Prepare's stereo at 192 kbit/s is accepted.
  EXPECT_EQ(encoder->SetAudioEncodeParam(PcmFormat(6).Get(), &wma), TESK_E_WM_AUDIO_CODEC);
  EXPECT_EQ(platform::QueryAs<ITeskMultiplexer>(encoder.Get()), nullptr);
  auto* multiplexer = static_cast<ITeskMultiplexer*>(static_cast<CWmvEncoder*>(encoder.Get()));
  EXPECT_EQ(multiplexer->Open(nullptr, nullptr), E_NOTIMPL);
  const BYTE unit = 0;
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, &unit, 1), E_NOTIMPL);
  EXPECT_EQ(multiplexer->SetAudioEsBuffer(0, 0, &unit, 1), E_NOTIMPL);
  // The status calls and Close must answer plainly on an encoder that was never opened, unlike the
  // three calls above.
  EXPECT_EQ(multiplexer->GetCurrentOutputFileSize(), 0);
  EXPECT_EQ(multiplexer->GetMuxErrorStatus(), S_OK);
  EXPECT_EQ(multiplexer->Close(), S_OK);
}

}  // namespace
