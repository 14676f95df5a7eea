// The codec SDK's MPEG-2 demuxer stand-in on its own: the programs and
// stream table of ffmpeg-made files as ffprobe sees them, the times its
// index pass finds, a file with more packets than it indexes, and its
// stream parsers' seeks with and without the index.

#include <gtest/gtest.h>

#include "common/codecsdk/CMCExtIO.h"
#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/codecsdk/Mpeg2StreamParser.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

namespace codecsdk = platform::codecsdk;

// Stream times in these tests are in 27 MHz ticks, so one picture at 25 per second lasts 1,080,000
// of them.
constexpr std::int64_t kTicksPerSecond = 27'000'000;

class Mpeg2DemuxIndexTest : public testing::Test {
 protected:
  // Opens path through the system's file reader.
  HRESULT Open(const std::string& path, const codecsdk::Mpeg2DemuxSettings& settings) {
    io_ = std::make_unique<CMCExtIO>(nullptr, nullptr);
    const std::wstring wide = platform::Utf8ToWide(path);
    const HRESULT hr = io_->Init(wide.c_str());
    if (FAILED(hr)) return hr;
    // The demuxer is given the reader by reference and again as the context pointer of the
    // ReadFailed callback, so io_ has to stay alive as long as demux_ is used.
    return codecsdk::Mpeg2Demux::Open(*io_, wide.c_str(), settings, {nullptr, nullptr},
                                      {&CMCExtIO::ReadFailed, io_.get()}, demux_);
  }

  // Members are destroyed in reverse order: the demuxer goes first, then the reader it was opened
  // on, then the folder that holds the file. Keep this order when adding members.
  TemporaryFolder folder_;
  std::unique_ptr<CMCExtIO> io_;
  std::unique_ptr<codecsdk::Mpeg2Demux> demux_;
};

TEST_F(Mpeg2DemuxIndexTest, ProgramsAndStreamsAreFfprobes) {
  const std::string path = folder_.File("two.ts").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f",       "lavfi",
                              "-i",       "testsrc2=size=320x240:rate=25:duration=2",
                              "-f",       "lavfi",
                              "-i",       "sine=sample_rate=48000:duration=2",
                              "-f",       "lavfi",
                              "-i",       "sine=sample_rate=44100:duration=2",
                              "-map",     "0",
                              "-map",     "1",
                              "-map",     "2",
                              "-c:v",     "mpeg2video",
                              "-c:a:0",   "aac",
                              "-c:a:1",   "ac3",
                              "-program", "title=first:st=1",
                              "-program", "title=second:st=0:st=2",
                              path}));
  ASSERT_EQ(Open(path, {}), S_OK);
  EXPECT_TRUE(demux_->Indexed());
  ASSERT_EQ(demux_->ProgramCount(), 2);
  std::int32_t streams = 0;
  ASSERT_EQ(demux_->GetProgramStreamCount(0, &streams), S_OK);
  // Program 0 was made with st=1 alone, so its only stream is the 48 kHz AAC track although the
  // video comes first in ffmpeg's inputs.
  ASSERT_EQ(streams, 1);
  codecsdk::Mpeg2StreamFormat format;
  ASSERT_EQ(demux_->GetStreamFormat(0, 0, format), S_OK);
  EXPECT_EQ(format.type, codecsdk::kMpeg2Aac);
  ASSERT_TRUE(format.audio);
  EXPECT_EQ(format.audio->samplesPerSec, 48000u);
  EXPECT_EQ(format.video, nullptr);

  ASSERT_EQ(demux_->GetProgramStreamCount(1, &streams), S_OK);
  ASSERT_EQ(streams, 2);
  ASSERT_EQ(demux_->GetStreamFormat(1, 0, format), S_OK);
  EXPECT_EQ(format.type, codecsdk::kMpeg2Mpeg2Video);
  ASSERT_TRUE(format.video);
  EXPECT_EQ(format.video->width, 320);
  // This field counts in units of 100 ns, unlike the tick values around it: 1/25 s is 400,000 of
  // them.
  EXPECT_EQ(format.video->averageTimePerFrame, 400000);
  // 50 pictures from the first one's time, each lasting 1/25 s.
  EXPECT_EQ(format.firstTime, StreamStartTicks(path, "v:0"));
  EXPECT_EQ(format.duration, 2 * kTicksPerSecond);
  ASSERT_EQ(demux_->GetStreamFormat(1, 1, format), S_OK);
  EXPECT_EQ(format.type, codecsdk::kMpeg2Ac3);

  // Each of these indexes lies just outside its range: program 2 of two, stream 2 of two, program
  // -1, and stream 1 of a program that has one stream.
  EXPECT_EQ(demux_->GetProgramStreamCount(2, &streams), E_INVALIDARG);
  EXPECT_EQ(demux_->GetStreamFormat(1, 2, format), E_INVALIDARG);
  EXPECT_EQ(demux_->GetStreamFormat(-1, 0, format), E_INVALIDARG);
  std::unique_ptr<codecsdk::Mpeg2StreamParser> parser;
  EXPECT_EQ(demux_->NewParser(0, 1, parser), E_INVALIDARG);
}

// A file with more packets than the demuxer indexes opens as without index
// mode, and its parsers find their pictures by time stamp.
TEST_F(Mpeg2DemuxIndexTest, TooManyPacketsAreNotIndexed) {
  const std::string path = folder_.File("many.ts").string();
  ASSERT_TRUE(MakeWithFfmpeg(
      {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=4", "-c:v", "mpeg2video", "-g", "10", path}));
  // The file holds 4 * 25 = 100 pictures. A cap of 99 is one short of that and must turn indexing
  // off just as 0 does, while 1000 leaves ample room.
  for (const std::size_t cap : {std::size_t{1000}, std::size_t{99}, std::size_t{0}}) {
    SCOPED_TRACE(cap);
    codecsdk::Mpeg2DemuxSettings settings;
    settings.maxIndexedPackets = cap;
    ASSERT_EQ(Open(path, settings), S_OK);
    EXPECT_EQ(demux_->Indexed(), cap == 1000);
    codecsdk::Mpeg2StreamFormat format;
    ASSERT_EQ(demux_->GetStreamFormat(0, 0, format), S_OK);
    const std::int64_t start = StreamStartTicks(path, "v:0");
    EXPECT_EQ(format.firstTime, start);
    // The duration may be off by one picture, 1,080,000 ticks, since the same check also runs on
    // the openings without an index.
    EXPECT_NEAR(static_cast<double>(format.duration), 4.0 * kTicksPerSecond, kTicksPerSecond / 25.0);
    std::unique_ptr<codecsdk::Mpeg2StreamParser> parser;
    ASSERT_EQ(demux_->NewParser(0, 0, parser), S_OK);
    // Picture 37 needs the key picture 30.
    std::int64_t reference = -1;
    // With a key picture every 10, the target lies 39,960,000 ticks after the start and the key
    // picture it depends on 32,400,000 ticks after it. The seek must report the latter in every
    // mode.
    ASSERT_EQ(parser->Seek(start + 37 * kTicksPerSecond / 25, true, &reference), S_OK);
    EXPECT_EQ(reference, start + 30 * kTicksPerSecond / 25);
    codecsdk::Mpeg2Sample sample{};
    // Reading resumes at the key picture and not at the target, so a decoder fed from here has
    // what it needs to reach picture 37.
    ASSERT_EQ(parser->ReadSample(sample), S_OK);
    EXPECT_TRUE(sample.key);
    EXPECT_EQ(sample.presentationTime, reference);
  }
}

}  // namespace
