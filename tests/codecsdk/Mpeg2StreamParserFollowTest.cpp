// A stream parser that takes its packets from another parser's reading of
// the same file gives exactly what it reads on its own: from the start and
// after seeks, whichever of the two reads further ahead, and once the
// parser it followed is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/codecsdk/CMCExtIO.h"
#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/codecsdk/Mpeg2StreamParser.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

namespace codecsdk = platform::codecsdk;

constexpr std::int64_t kTicksPerSecond = 27'000'000;

struct Sample {
  std::vector<std::uint8_t> bytes;
  std::int64_t presentationTime;
  bool key;
  std::int64_t position;
  bool operator==(const Sample&) const = default;
};

using Samples = std::vector<Sample>;

// Reads up to `count` samples; false once the stream has ended.
bool ReadInto(codecsdk::Mpeg2StreamParser& parser, int count, Samples& out) {
  for (int i = 0; i < count; ++i) {
    codecsdk::Mpeg2Sample sample{};
    const HRESULT hr = parser.ReadSample(sample);
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    if (hr != S_OK) return false;
    out.push_back({std::vector<std::uint8_t>(sample.data, sample.data + sample.size), sample.presentationTime,
                   sample.key, sample.position});
  }
  return true;
}

struct Plan {
  const char* name;
  // Seeks before reading (negative: none): the video to a key picture, the
  // audio to where the video seek landed.
  std::int64_t seek;
  // Samples of each stream per round.
  int video;
  int audio;
  // The leader goes after this many rounds (negative: never).
  int leaderLeavesAfter;
  // Whether the audio catches the leader's reading: an audio read ahead of
  // the leader's place never does.
  bool shares;
};

class Mpeg2StreamParserFollowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder();
    path_ = folder_->File("pair.ts").string();
    // Reordered pictures, so the index fills in times the stream leaves out.
    ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=6", "-f", "lavfi", "-i",
                                "sine=sample_rate=48000:duration=6", "-c:v", "libx264", "-preset", "veryfast", "-bf",
                                "2", "-g", "25", "-c:a", "aac", path_}));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    io_ = std::make_unique<CMCExtIO>(nullptr, nullptr);
    const std::wstring wide = platform::Utf8ToWide(path_);
    ASSERT_EQ(io_->Init(wide.c_str()), S_OK);
    ASSERT_EQ(codecsdk::Mpeg2Demux::Open(*io_, wide.c_str(), {}, {nullptr, nullptr}, {&CMCExtIO::ReadFailed, io_.get()},
                                         demux_),
              S_OK);
    ASSERT_TRUE(demux_->Indexed());
    std::int32_t streams = 0;
    ASSERT_EQ(demux_->GetProgramStreamCount(0, &streams), S_OK);
    for (std::int32_t stream = 0; stream < streams; ++stream) {
      codecsdk::Mpeg2StreamFormat format;
      ASSERT_EQ(demux_->GetStreamFormat(0, stream, format), S_OK);
      (format.video ? video_ : audio_) = stream;
    }
    ASSERT_GE(video_, 0);
    ASSERT_GE(audio_, 0);
  }

  std::unique_ptr<codecsdk::Mpeg2StreamParser> Parser(std::int32_t stream) {
    std::unique_ptr<codecsdk::Mpeg2StreamParser> parser;
    EXPECT_EQ(demux_->NewParser(0, stream, parser), S_OK);
    return parser;
  }

  // Runs the plan over a video and an audio parser; the audio follows the
  // video when `follow` is set. Gives whether the audio read through the
  // video's input at some point.
  bool Run(const Plan& plan, bool follow, Samples& video, Samples& audio) {
    std::unique_ptr<codecsdk::Mpeg2StreamParser> leader = Parser(video_);
    std::unique_ptr<codecsdk::Mpeg2StreamParser> follower = Parser(audio_);
    if (!leader || !follower) return false;
    if (follow) {
      EXPECT_EQ(follower->Follow(*leader), S_OK);
    }
    if (plan.seek >= 0) {
      std::int64_t landed = 0;
      EXPECT_EQ(leader->Seek(plan.seek, true, &landed), S_OK);
      std::int64_t audioLanded = 0;
      EXPECT_EQ(follower->Seek(landed, false, &audioLanded), S_OK);
    }
    bool shared = false;
    bool videoGoes = true;
    bool audioGoes = true;
    for (int round = 0; videoGoes || audioGoes; ++round) {
      if (round == plan.leaderLeavesAfter) leader.reset();
      if (videoGoes) videoGoes = leader && ReadInto(*leader, plan.video, video);
      if (audioGoes) audioGoes = ReadInto(*follower, plan.audio, audio);
      shared = shared || (leader && follower->ReadHandle() == leader->ReadHandle());
    }
    return shared;
  }

  static TemporaryFolder* folder_;
  static std::string path_;
  std::unique_ptr<CMCExtIO> io_;
  std::unique_ptr<codecsdk::Mpeg2Demux> demux_;
  std::int32_t video_ = -1;
  std::int32_t audio_ = -1;
};

TemporaryFolder* Mpeg2StreamParserFollowTest::folder_ = nullptr;
std::string Mpeg2StreamParserFollowTest::path_;

TEST_F(Mpeg2StreamParserFollowTest, FollowerGivesWhatItReadsOnItsOwn) {
  const Plan plans[] = {
      {"in step from the start", -1, 1, 1, -1, true},
      {"audio far ahead of the video", -1, 1, 12, -1, false},
      {"video far ahead of the audio", -1, 30, 1, -1, true},
      {"after seeks into the middle", 3 * kTicksPerSecond, 2, 3, -1, true},
      {"after a seek before the first picture", 0, 5, 1, -1, true},
      {"on its own once the leader is gone", -1, 4, 3, 20, true},
  };
  for (const Plan& plan : plans) {
    SCOPED_TRACE(plan.name);
    Samples alone;
    Samples ignored;
    EXPECT_FALSE(Run(plan, false, ignored, alone));
    Samples video;
    Samples audio;
    EXPECT_EQ(Run(plan, true, video, audio), plan.shares);
    ASSERT_GT(alone.size(), 10u);
    EXPECT_TRUE(audio == alone) << audio.size() << " samples followed, " << alone.size() << " read alone";
    if (plan.leaderLeavesAfter < 0) {
      EXPECT_TRUE(video == ignored) << video.size() << " vs " << ignored.size();
    }
  }
}

TEST_F(Mpeg2StreamParserFollowTest, OnlyParsersOfOneIndexedFileFollow) {
  std::unique_ptr<codecsdk::Mpeg2StreamParser> leader = Parser(video_);
  std::unique_ptr<codecsdk::Mpeg2StreamParser> follower = Parser(audio_);
  std::unique_ptr<codecsdk::Mpeg2StreamParser> third = Parser(audio_);
  EXPECT_EQ(leader->Follow(*leader), E_INVALIDARG);
  ASSERT_EQ(follower->Follow(*leader), S_OK);
  EXPECT_EQ(third->Follow(*leader), E_INVALIDARG);
  EXPECT_EQ(leader->Follow(*third), E_INVALIDARG);

  CMCExtIO otherIo(nullptr, nullptr);
  const std::wstring wide = platform::Utf8ToWide(path_);
  ASSERT_EQ(otherIo.Init(wide.c_str()), S_OK);
  codecsdk::Mpeg2DemuxSettings unindexed;
  unindexed.noIndexMode = true;
  std::unique_ptr<codecsdk::Mpeg2Demux> plain;
  ASSERT_EQ(codecsdk::Mpeg2Demux::Open(otherIo, wide.c_str(), unindexed, {nullptr, nullptr},
                                       {&CMCExtIO::ReadFailed, &otherIo}, plain),
            S_OK);
  std::unique_ptr<codecsdk::Mpeg2StreamParser> plainVideo;
  std::unique_ptr<codecsdk::Mpeg2StreamParser> plainAudio;
  ASSERT_EQ(plain->NewParser(0, video_, plainVideo), S_OK);
  ASSERT_EQ(plain->NewParser(0, audio_, plainAudio), S_OK);
  EXPECT_EQ(plainAudio->Follow(*plainVideo), E_INVALIDARG);
}

}  // namespace
