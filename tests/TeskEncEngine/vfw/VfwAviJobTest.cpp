// DV jobs through the engine's own Video for Windows composite: the DV
// compressor of this machine, the AVI writer and PCM sound; ffprobe and
// ffmpeg read the file back.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "RovaTool.h"
#include "TeskEncEngine.h"
#include "TeskEncEngine/parts/EncodeParts.h"
#include "TeskEncEngine/server/EngineComposites.h"
#include "TeskSourceStream.h"
#include "platform/text/Path.h"
#include "qsv/QsvTestMedia.h"
#include "support/FormatRecords.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr int kPictures = 30;
constexpr BYTE kLuma = 180;

// A grey picture of luma kLuma in format's layout (NV12 or YUY2).
ComPtr<IRovaVideoFrame> GreyPicture(IRovaVideoInfo* format) {
  // The count is of pixels, and both layouts derive from it: YUY2 takes two bytes a pixel, NV12
  // one and a half.
  const auto pixels = static_cast<std::size_t>(format->GetWidth() * format->GetHeight());
  std::vector<BYTE> bytes;
  if (format->GetFourCC() == VideoFourCC_YUY2) {
    // Four bytes, Y U Y V, cover two pixels, hence half as many groups as pixels. The value 128 is
    // neutral chroma.
    for (std::size_t i = 0; i < pixels / 2; ++i) bytes.insert(bytes.end(), {kLuma, 128, kLuma, 128});
  } else {
    bytes.assign(pixels, kLuma);
    // Growing the vector keeps the luma and appends pixels / 2 neutral bytes as the interleaved
    // chroma plane.
    bytes.resize(pixels * 3 / 2, 128);
  }
  return FrameOfBytes(format, bytes);
}

// A non-zero exit code fails the test but doesn't end it; the caller still gets whatever output
// there was and compares it.
std::string RunClean(const std::vector<std::string>& arguments) {
  const ProgramResult result = RunProgram(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

TEST(VfwAviJob, DvFromYuy2AndNv12ReadsBackAsDvTaggedCdvcWithEveryFrame) {
  const struct {
    const char* name;
    UINT fourCC;
    INT height;
    UINT rate, scale;
    const char* probed;
  } jobs[] = {
      {"YUY2 at 525 lines", VideoFourCC_YUY2, 480, 30000, 1001, "dvvideo,CDVC,720,480,yuv411p,30000/1001,"},
      {"NV12 at 525 lines", VideoFourCC_NV12, 480, 30000, 1001, "dvvideo,CDVC,720,480,yuv411p,30000/1001,"},
      {"NV12 at 625 lines", VideoFourCC_NV12, 576, 25, 1, "dvvideo,CDVC,720,576,yuv420p,25/1,"},
  };
  for (const auto& c : jobs) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    ComPtr<ITeskVfwPcmAviEncoder> composite;
    ASSERT_EQ(
        CreateEngineComposite(IID_ITeskVfwPcmAviEncoder, composite.ReleaseAndGetVoidAddress(), EngineEncodeParts()),
        S_OK);
    const auto video = MakeFormat(c.fourCC, 720, c.height);
    // The frame rate has to be in the format before the composite receives it below, as the file's
    // rate is checked against it.
    video->SetFrameRate(RovaMakePair(c.rate, c.scale));
    const auto audio = MakeAudioFormat(48000, 16, 2);
    TeskVfwEncodeParam dv{};
    TeskWmvContainerParam container{};
    const std::wstring path = platform::WideFromPath(folder.File("dv.avi"));
    ASSERT_EQ(composite->SetVideoEncodeParam(video.Get(), &dv), S_OK);
    ASSERT_EQ(composite->SetAudioEncodeParam(audio.Get()), S_OK);
    ASSERT_EQ(composite->SetContainerParam(path.c_str(), 1, &container), S_OK);
    ComPtr<ITeskEncOpeartor> job;
    ASSERT_EQ(composite->PrepareEncode(job.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(job->StartEncode(), S_OK);
    // 1,600 samples of four bytes, 16-bit stereo, and all zero, which is silence. That is 1/30
    // second at 48 kHz, so the sound ends a little before the pictures at 30000/1001 and clearly
    // before them at 25, where a picture lasts 1,920 samples.
    std::vector<BYTE> sound(1600 * 4);
    for (int i = 0; i < kPictures; ++i) {
      // The picture is a temporary made for this one push, so its buffer can be given away by
      // exchange.
      ASSERT_EQ(job->SetVideoFrame(GreyPicture(video.Get()).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
                S_OK);
      ASSERT_EQ(job->SetAudioBuffer(sound.data(), static_cast<UINT>(sound.size()), TESK_SOURCE_NO_TIMEOUT), S_OK);
    }
    // The stop waits for the job and completes the file, so the peers may read it only after this
    // line.
    ASSERT_EQ(job->StopEncode(), S_OK);
    const std::string file = folder.File("dv.avi").string();

    // ffprobe prints the fields in its own order and not in the order asked for, with the counted
    // frames last. That is why probed ends in a comma: the first job expects "...,30000/1001,30"
    // and a line end.
    EXPECT_EQ(RunClean({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                        "stream=codec_name,codec_tag_string,width,height,r_frame_rate,pix_fmt,nb_read_frames", "-of",
                        "csv=p=0", file}),
              c.probed + std::to_string(kPictures) + "\n");
    // The pictures are the source's: a flat grey stays that grey (the luma
    // plane of the decoded picture, no range conversion on the way).
    std::string luma = RunClean({"ffmpeg", "-v", "error", "-i", file, "-frames:v", "1", "-f", "rawvideo", "-"});
    const std::size_t pixels = 720u * static_cast<std::size_t>(c.height);
    // 4:1:1 and 4:2:0 both carry half as many chroma bytes as luma bytes, so one formula serves
    // the three jobs: 345,600 pixels give 518,400 bytes at 480 lines. The luma plane comes first,
    // and the resize below keeps just that.
    ASSERT_EQ(luma.size(), pixels * 3 / 2);
    luma.resize(pixels);
    // The cast keeps the grey positive where char is signed; 180 would count as -76 otherwise.
    const double mean = std::accumulate(luma.begin(), luma.end(), 0.0,
                                        [](double sum, char byte) { return sum + static_cast<BYTE>(byte); }) /
                        static_cast<double>(luma.size());
    EXPECT_NEAR(mean, kLuma, 2.0);
  }
}

}  // namespace
