// The MPEG-2 source engine's read-ahead: the units of each stream as the
// parsers give them, in order, whichever stream the caller asks for first
// and however far it lets the thread read ahead; the end answered again; a
// read-ahead let go while its thread reads or waits.

#include "TeskRemuxer/mpeg2source/Mp2ReadAhead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

namespace codecsdk = platform::codecsdk;

struct Read {
  std::vector<std::uint8_t> bytes;
  std::int64_t presentationTime;
  bool key;
  bool operator==(const Read&) const = default;
};

class Mp2ReadAheadTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder();
    path_ = folder_->File("clip.ts").string();
    ASSERT_TRUE(
        MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=4", "-f", "lavfi", "-i",
                        "sine=sample_rate=48000:duration=4", "-c:v", "libx264", "-g", "25", "-c:a", "aac", path_}));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void TearDown() override {
    audio_.reset();
    video_.reset();
    demux_.reset();
    io_.reset();
  }

  void SetUp() override {
    io_ = std::make_unique<CMCExtIO>(nullptr, nullptr);
    const std::wstring wide = platform::Utf8ToWide(path_);
    ASSERT_EQ(io_->Init(wide.c_str()), S_OK);
    ASSERT_EQ(codecsdk::Mpeg2Demux::Open(*io_, wide.c_str(), {}, {nullptr, nullptr}, {&CMCExtIO::ReadFailed, io_.get()},
                                         demux_),
              S_OK);
    std::int32_t streams = 0;
    ASSERT_EQ(demux_->GetProgramStreamCount(0, &streams), S_OK);
    ASSERT_EQ(streams, 2);
    for (std::int32_t stream = 0; stream < streams; ++stream) {
      codecsdk::Mpeg2StreamFormat format;
      ASSERT_EQ(demux_->GetStreamFormat(0, stream, format), S_OK);
      ASSERT_EQ(demux_->NewParser(0, stream, format.video ? video_ : audio_), S_OK);
    }
    ASSERT_TRUE(video_ && audio_);
  }

  // Every unit of a stream read straight from a fresh parser.
  std::vector<Read> Direct(bool video) {
    std::unique_ptr<codecsdk::Mpeg2StreamParser> parser;
    for (std::int32_t stream = 0; stream < 2; ++stream) {
      codecsdk::Mpeg2StreamFormat format;
      EXPECT_EQ(demux_->GetStreamFormat(0, stream, format), S_OK);
      if ((format.video != nullptr) == video) {
        EXPECT_EQ(demux_->NewParser(0, stream, parser), S_OK);
      }
    }
    std::vector<Read> reads;
    codecsdk::Mpeg2Sample sample{};
    while (parser && parser->ReadSample(sample) == S_OK)
      reads.push_back({{sample.data, sample.data + sample.size}, sample.presentationTime, sample.key});
    return reads;
  }

  static TemporaryFolder* folder_;
  static std::string path_;
  std::unique_ptr<CMCExtIO> io_;
  std::unique_ptr<codecsdk::Mpeg2Demux> demux_;
  std::unique_ptr<codecsdk::Mpeg2StreamParser> video_;
  std::unique_ptr<codecsdk::Mpeg2StreamParser> audio_;
};

TemporaryFolder* Mp2ReadAheadTest::folder_ = nullptr;
std::string Mp2ReadAheadTest::path_;

TEST_F(Mp2ReadAheadTest, UnitsComeAsTheParsersGiveThemInAnyOrderOfAsking) {
  const std::vector<Read> videoAlone = Direct(true);
  const std::vector<Read> audioAlone = Direct(false);
  ASSERT_EQ(videoAlone.size(), 100u);
  ASSERT_GT(audioAlone.size(), 100u);
  // Units of each stream per round: in step, all of one stream before the
  // other, and the audio far ahead.
  const std::pair<int, int> patterns[] = {{1, 1}, {1000, 1000}, {1, 40}};
  for (const auto& [videoPerRound, audioPerRound] : patterns) {
    SCOPED_TRACE(std::to_string(videoPerRound) + " video, " + std::to_string(audioPerRound) + " audio per round");
    TearDown();
    ASSERT_NO_FATAL_FAILURE(SetUp());
    // The engine's pairing too: the audio reads through the video's input.
    if (videoPerRound == 1) {
      ASSERT_EQ(audio_->Follow(*video_), S_OK);
    }
    Mp2ReadAhead readAhead(*io_, video_.get(), audio_.get());
    std::vector<Read> video;
    std::vector<Read> audio;
    bool videoGoes = true;
    bool audioGoes = true;
    while (videoGoes || audioGoes) {
      for (int i = 0; videoGoes && i < videoPerRound; ++i) {
        Mp2ReadAhead::Unit unit = readAhead.Next(Mp2ReadAhead::kVideo);
        videoGoes = unit.hr == S_OK;
        if (videoGoes) video.push_back({std::move(unit.bytes), unit.presentationTime, unit.key});
      }
      for (int i = 0; audioGoes && i < audioPerRound; ++i) {
        Mp2ReadAhead::Unit unit = readAhead.Next(Mp2ReadAhead::kAudio);
        audioGoes = unit.hr == S_OK;
        if (audioGoes) audio.push_back({std::move(unit.bytes), unit.presentationTime, unit.key});
      }
    }
    EXPECT_TRUE(video == videoAlone) << video.size() << " video units";
    EXPECT_TRUE(audio == audioAlone) << audio.size() << " audio units";
    EXPECT_EQ(readAhead.Next(Mp2ReadAhead::kVideo).hr, S_FALSE);
    EXPECT_EQ(readAhead.Next(Mp2ReadAhead::kAudio).hr, S_FALSE);
  }
}

TEST_F(Mp2ReadAheadTest, LettingGoWhileTheThreadReadsOrWaitsEndsIt) {
  for (int round = 0; round < 20; ++round) {
    TearDown();
    ASSERT_NO_FATAL_FAILURE(SetUp());
    Mp2ReadAhead readAhead(*io_, video_.get(), audio_.get());
    EXPECT_EQ(readAhead.Next(Mp2ReadAhead::kAudio).hr, S_OK);
    // Let go at once, mid-read, or once everything is read.
    if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(round * 5));
  }
}

}  // namespace
