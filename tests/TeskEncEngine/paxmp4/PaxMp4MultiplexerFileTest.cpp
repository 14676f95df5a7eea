// Jobs of the libx264 test back end through the encode operator into MP4
// files written by the multiplexer library, read back by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EncodeTestMedia.h"
#include "MultiplexerResults.h"
#include "RovaTool.h"
#include "TeskEncEngine/operator/CEncOperator.h"
#include "TeskEncEngine/paxmp4/CPaxMp4Multiplexer.h"
#include "TeskEncEngine/stream/CSourceStream.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "support/LibavVideoEncoder.h"
#include "support/Mp4TopBoxes.h"
#include "support/RecordingMultiplexer.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/VideoCopyingMultiplexer.h"

namespace {

using platform::ComPtr;

// Encodes generated pictures with libx264, writes them to MP4 files and checks the results with
// outside programs. In the first two tests pictures go through the encode operator and the encoder
// into the multiplexer, which is opened before it is given to the encoder; the operator is then
// made from the stream, the encoder and the multiplexer. The last test records one second of
// encoded units and feeds them straight to the multiplexer many times over. The tests need ffprobe
// to be runnable by name.
ComPtr<IRovaVideoInfo> Nv12(UINT width, UINT height, UINT64 aspect) {
  auto format = Nv12Format(width, height);
  EXPECT_EQ(format->SetDisplayAspectRatio(aspect), S_OK);
  format->SetFieldOrder(2);
  return format;
}

// Fills each picture with a pattern that shifts by 5 per index, so that neighbouring pictures
// differ. For i = 26 and index 3 the value is 2 + 15 = 17; the cast wraps larger sums at 256.
ComPtr<IRovaVideoFrame> Picture(IRovaVideoInfo* format, int index) {
  return FilledPicture(format, [index](INT i) { return static_cast<BYTE>(i / 13 + index * 5); });
}

// Returns ffprobe's text for the video stream. Counting frames makes ffprobe read the whole
// stream, which nb_read_frames needs. The csv option drops the section name, and fields come out
// in ffprobe's own order, not the order asked for.
std::string Probe(const std::string& path, const std::string& entries) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-count_frames",
                                           "-show_entries", entries, "-of", "csv=p=0", path});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

// Both sizes are shown at 16:9. At 1920x1080 the pixels are square; at 1440x1080 each must be
// wider, 16/9 divided by 1440/1080, which is 4:3.
TEST(PaxMp4MultiplexerFile, AJobWritesPlayableFilesWithShownLinesAndPixelShape) {
  const struct {
    UINT width, height;
    const char* expected;  // width,height,sample aspect,frames
  } cases[] = {{1920, 1080, "1920,1080,1:1,30\n"}, {1440, 1080, "1440,1080,4:3,30\n"}};
  for (const auto& c : cases) {
    TemporaryFolder folder;
    const auto format = Nv12(c.width, c.height, RovaMakePair(16, 9));
    ComPtr<ITeskVideoEncoder> video;
    ASSERT_EQ(CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, format.Get(), TeskCodec_H264, 4000000),
              S_OK);
    TeskMp4ContainerParam container;
    container.MultiplexerType = 1;
    ComPtr<ITeskMultiplexer> mp4;
    ASSERT_EQ(CPaxMp4Multiplexer::CreateInstance(mp4.ReleaseAndGetAddressOf(), nullptr,
                                                 platform::WideFromPath(folder.File("job.mp4")).c_str(), 1, &container),
              S_OK);
    // Stands between the encoder and the MP4 multiplexer, so that the video bytes can be read back
    // through VideoBytes and compared with the file.
    ComPtr<VideoCopyingMultiplexer> multiplexer(new VideoCopyingMultiplexer(mp4.Get()));
    ASSERT_EQ(multiplexer->Open(video.Get(), nullptr), S_OK);
    ASSERT_EQ(video->SetMultiplexer(multiplexer.Get()), S_OK);
    ComPtr<ITeskSourceStream> stream;
    ASSERT_EQ(CreateSourceStream(stream.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(stream->PrepareStream(nullptr, format.Get(), nullptr), S_OK);
    ComPtr<ITeskEncOpeartor> encoder;
    ASSERT_EQ(CreateEncOperator(encoder.ReleaseAndGetAddressOf(), nullptr, stream.Get(), video.Get(), nullptr,
                                multiplexer.Get()),
              S_OK);
    ASSERT_EQ(encoder->StartEncode(), S_OK);
    for (int i = 0; i < 30; ++i)
      ASSERT_EQ(encoder->SetVideoFrame(Picture(format.Get(), i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
                S_OK);
    ASSERT_EQ(encoder->StopEncode(), S_OK);
    ASSERT_EQ(multiplexer->GetMuxErrorStatus(), S_OK);
    ASSERT_EQ(multiplexer->GetResultOutputFileCount(), 1);
    const std::string path = ResultPath(multiplexer.Get(), 0);
    EXPECT_EQ(Probe(path, "stream=width,height,sample_aspect_ratio,nb_read_frames"), c.expected);
    // 30 pictures in 1.2 seconds are 25 per second, so the last picture must have its full length
    // too.
    EXPECT_EQ(Probe(path, "stream=duration"), "1.200000\n");

    const std::string raw = folder.File("job.h264").string();
    // The temporary stream closes at the end of the statement, which flushes the raw file before
    // PictureSums reads it.
    std::ofstream(raw, std::ios::binary) << multiplexer->VideoBytes();
    const auto written = PictureSums(path);
    // Without this count, two empty lists would pass the comparison below.
    EXPECT_EQ(written.size(), 30u);
    // The pictures decoded from the MP4 must equal those decoded from the bare encoded stream,
    // which shows that the container changed none of them.
    EXPECT_EQ(written, PictureSums(raw)) << c.width;
  }
}

TEST(PaxMp4MultiplexerFile, ASplitGivesTwoCompleteFiles) {
  TemporaryFolder folder;
  const auto format = Nv12(320, 240, RovaMakePair(4, 3));
  ComPtr<ITeskVideoEncoder> video;
  ASSERT_EQ(CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, format.Get(), TeskCodec_H264, 1000000),
            S_OK);
  TeskMp4ContainerParam container;
  container.MultiplexerType = 1;
  container.bFastStartMoov = 1;
  ComPtr<ITeskMultiplexer> multiplexer;
  ASSERT_EQ(CPaxMp4Multiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr,
                                               platform::WideFromPath(folder.File("split.mp4")).c_str(), 1, &container),
            S_OK);
  ASSERT_EQ(multiplexer->Open(video.Get(), nullptr), S_OK);
  ASSERT_EQ(video->SetMultiplexer(multiplexer.Get()), S_OK);
  ComPtr<ITeskSourceStream> stream;
  ASSERT_EQ(CreateSourceStream(stream.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(stream->PrepareStream(nullptr, format.Get(), nullptr), S_OK);
  ComPtr<ITeskEncOpeartor> encoder;
  ASSERT_EQ(CreateEncOperator(encoder.ReleaseAndGetAddressOf(), nullptr, stream.Get(), video.Get(), nullptr,
                              multiplexer.Get()),
            S_OK);
  ASSERT_EQ(encoder->StartEncode(), S_OK);
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(Picture(format.Get(), i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
              S_OK);
  // The split is asked of the operator, not of the multiplexer, after picture 50 and before the
  // next one.
  ASSERT_EQ(encoder->ResetForSplit(), S_OK);
  for (int i = 0; i < 25; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(Picture(format.Get(), i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
              S_OK);
  ASSERT_EQ(encoder->StopEncode(), S_OK);
  ASSERT_EQ(multiplexer->GetResultOutputFileCount(), 2);
  // At 25 pictures per second, 50 pictures last 2 seconds and 25 last 1. The exact counts show
  // that no picture was lost, repeated or put in the wrong file at the split. Duration comes first
  // in the output although it is asked for second.
  EXPECT_EQ(Probe(ResultPath(multiplexer.Get(), 0), "stream=nb_read_frames,duration"), "2.000000,50\n");
  EXPECT_EQ(Probe(ResultPath(multiplexer.Get(), 1), "stream=nb_read_frames,duration"), "1.000000,25\n");
}

// A job longer than it said: the index does not fit the room kept for it,
// and the library writes the file again with the index in front.
TEST(PaxMp4MultiplexerFile, AJobLongerThanExpectedStillHasItsIndexInFront) {
  TemporaryFolder folder;
  const auto format = Nv12(64, 48, RovaMakePair(4, 3));
  ComPtr<ITeskVideoEncoder> video;
  ASSERT_EQ(CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, format.Get(), TeskCodec_H264, 100000),
            S_OK);
  // One second of pictures, made once and then written over and over.
  const auto recorder = RecordingMultiplexer::Create();
  // The recorder takes the multiplexer's place during encoding, so the encoded units can be kept
  // and reused.
  ASSERT_EQ(recorder->Open(video.Get(), nullptr), S_OK);
  ASSERT_EQ(video->SetMultiplexer(recorder.Get()), S_OK);
  ComPtr<ITeskSourceStream> stream;
  ASSERT_EQ(CreateSourceStream(stream.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(stream->PrepareStream(nullptr, format.Get(), nullptr), S_OK);
  ComPtr<ITeskEncOpeartor> encoder;
  ASSERT_EQ(
      CreateEncOperator(encoder.ReleaseAndGetAddressOf(), nullptr, stream.Get(), video.Get(), nullptr, recorder.Get()),
      S_OK);
  ASSERT_EQ(encoder->StartEncode(), S_OK);
  for (int i = 0; i < 25; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(Picture(format.Get(), i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
              S_OK);
  ASSERT_EQ(encoder->StopEncode(), S_OK);
  const std::vector<RecordingMultiplexer::Unit> second = recorder->Units();
  // One unit per picture is what makes the final count of 6000 hold.
  ASSERT_EQ(second.size(), 25u);

  TeskMp4ContainerParam container;
  container.MultiplexerType = 1;
  container.bFastStartMoov = 1;
  // Announces 1 second while the loop below writes 240, so the index outgrows what this value led
  // the library to expect.
  container.ExpectedDurationMs = 1000;
  ComPtr<ITeskMultiplexer> multiplexer;
  ASSERT_EQ(CPaxMp4Multiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr,
                                               platform::WideFromPath(folder.File("long.mp4")).c_str(), 1, &container),
            S_OK);
  // The encoder has finished its job by now and is passed to Open without encoding anything
  // further.
  ASSERT_EQ(multiplexer->Open(video.Get(), nullptr), S_OK);
  constexpr int kSeconds = 240;
  // Each round moves the recorded times on by one second of 27 MHz ticks. The counter is INT64
  // because the last offset, 239 * 27000000 = 6453000000, does not fit in 32 bits.
  for (INT64 s = 0; s < kSeconds; ++s)
    for (const auto& unit : second)
      ASSERT_EQ(multiplexer->SetVideoEsBuffer(0, unit.time + s * 27000000, unit.data.data(),
                                              static_cast<UINT>(unit.data.size())),
                S_OK);
  ASSERT_EQ(multiplexer->Close(), S_OK);
  ASSERT_EQ(multiplexer->GetMuxErrorStatus(), S_OK);
  const std::string path = ResultPath(multiplexer.Get(), 0);
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::string order;
  for (const Mp4TopBox& box : Mp4TopBoxes(bytes)) order += box.type + " ";
  // The index, moov, must stand before the data, mdat, and no other top-level box may appear.
  EXPECT_EQ(order, "ftyp moov mdat ");
  // 240 rounds of 25 pictures give 6000, so writing the file again must not have lost any.
  EXPECT_EQ(Probe(path, "stream=nb_read_frames"), "6000\n");
}

}  // namespace
