// The low-level reader over scripted demuxers: the open-time decode check,
// the faces it shows per demuxer, and the answers of a closed reader.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "FakeDemuxer.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/MediaFixture.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

enum class Kind { Plain, WithFrameAccess };

class LowLevelReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = platform::WideFromPath(folder_.File("clip.mp4"));
    std::ofstream file(folder_.File("clip.mp4"), std::ios::binary);
    // The length is given because the text starts with zero bytes, which would end a plain string
    // at once. The literal is split after \x0c because the f of ftyp is a hex digit and would be
    // taken into the escape. The 12 bytes form one complete ftyp box: a big-endian size of 12, the
    // type, and the brand isom.
    file.write(
        "\0\0\0\x0c"
        "ftypisom",
        12);
  }

  // Makes a closed reader whose factory copies the script but writes to the fixture's journal.
  // Changes a test makes to its script after this call do not reach the demuxer, unless a callback
  // in it refers to outside variables.
  platform::ComPtr<IRovaFileReader> MakeReader(FakeDemuxerScript script, Kind kind = Kind::Plain) {
    auto factory = [this, script, kind](UINT container, UINT, IRovaLogger*, IMCLLDemuxer** out) -> HRESULT {
      // Noted before a demuxer is made, so an openedContainer of 0 tells a test that the factory
      // was not reached.
      journal_.openedContainer = container;
      if (kind == Kind::Plain) {
        return platform::CreateComObject<FakeDemuxer>(out, platform::NoInit{}, script, &journal_);
      }
      return platform::CreateComObject<FakeDemuxer2>(out, platform::NoInit{}, script, &journal_);
    };
    platform::ComPtr<IRovaFileReader> reader;
    EXPECT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), factory, logger_.Get()), S_OK);
    return reader;
  }

  HRESULT Open(IRovaFileReader* reader) { return reader->Open(path_.c_str(), 0, nullptr, nullptr); }

  TemporaryFolder folder_;
  std::wstring path_;
  FakeDemuxerJournal journal_;
  platform::ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};

// One run of the open-time picture check. A frame missing from frameResults decodes, and
// framesRead is the exact order of reads, so an extra attempt fails the case as surely as a
// missing one.
struct VideoCheckCase {
  const char* name;
  INT totalFrames;
  std::map<INT, HRESULT> frameResults;
  HRESULT expected;
  std::vector<INT> framesRead;
};

class VideoCheckTest : public LowLevelReaderTest, public testing::WithParamInterface<VideoCheckCase> {};

TEST_P(VideoCheckTest, FirstPictureOrRetryDecides) {
  FakeDemuxerScript script;
  script.totalFrames = GetParam().totalFrames;
  script.frameResults = GetParam().frameResults;
  const auto reader = MakeReader(script);
  EXPECT_EQ(Open(reader.Get()), GetParam().expected);
  EXPECT_EQ(journal_.videoFrames, GetParam().framesRead);
}

// After a failed frame 0 the second try goes to frame 10 or to the last frame, whichever comes
// first: 100 frames give 10, 5 frames give 4. A plain E_FAIL that persists reaches the caller as
// ROVA_E_NOT_SUPPORTED.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoCheckTest,
    testing::Values(VideoCheckCase{"FirstPictureDecodes", 100, {}, S_OK, {0}},
                    VideoCheckCase{"RetryAtTen", 100, {{0, E_FAIL}}, S_OK, {0, 10}},
                    VideoCheckCase{"RetryAtLastOfShortStream", 5, {{0, E_FAIL}}, S_OK, {0, 4}},
                    VideoCheckCase{"RetryFails", 100, {{0, E_FAIL}, {10, E_FAIL}}, ROVA_E_NOT_SUPPORTED, {0, 10}},
                    VideoCheckCase{
                        "NotSupportedIsNotRetried", 100, {{0, ROVA_E_NOT_SUPPORTED}}, ROVA_E_NOT_SUPPORTED, {0}},
                    // Without frames there is no frame -1 to try.
                    VideoCheckCase{"NoFramesIsNotRetried", 0, {{0, E_FAIL}}, ROVA_E_NOT_SUPPORTED, {0}}),
    [](const testing::TestParamInfo<VideoCheckCase>& param) { return param.param.name; });

TEST_F(LowLevelReaderTest, AudioIsCheckedAtEightPositionsWithWholeBlocks) {
  FakeDemuxerScript script;
  // 40 channels of 8 bits: a block wider than any fixed small buffer.
  script.blockAlign = 40;
  // Not a multiple of eight, to pin the rounding: 8003 / 8 gives a step of 1000, so the last check
  // is at 7000.
  script.audioLength = 8003;
  const auto reader = MakeReader(script);
  EXPECT_EQ(Open(reader.Get()), S_OK);
  EXPECT_EQ(journal_.audioPositions, (std::vector<INT64>{0, 1000, 2000, 3000, 4000, 5000, 6000, 7000}));
  // The bitrate is updated once for the whole open, not once for each checked position.
  EXPECT_EQ(journal_.bitrateUpdates, 1);
}

TEST_F(LowLevelReaderTest, TheChannelMapOutlivesTheCallersReferences) {
  FakeDemuxerScript script;
  script.blockAlign = 4;
  script.audioLength = 8000;
  const auto reader = MakeReader(script);
  ASSERT_EQ(Open(reader.Get()), S_OK);
  // Each round drops its reference before the next one asks again. If the callers' references were
  // all that kept the map alive, a later round or the read below would meet a destroyed object.
  for (int round = 0; round < 3; ++round) {
    const auto map = platform::QueryAs<IRovaFileReaderAudioChannelMap>(reader.Get());
    ASSERT_TRUE(map) << "round " << round;
    AUDIO_CHANNEL_MAP read{};
    EXPECT_EQ(map->GetChannelMap(&read), S_OK);
  }
  // Room for the 16 blocks of 4 bytes requested below.
  BYTE samples[64] = {};
  INT delivered = 0;
  EXPECT_EQ(reader->GetAudioBuffer(0, samples, 16, &delivered, 0), S_OK) << "reads through the map it still holds";
}

TEST_F(LowLevelReaderTest, OneFailingAudioPositionFailsTheOpen) {
  FakeDemuxerScript script;
  script.blockAlign = 4;
  // 5000 has to be one of the checked positions, which rests on the script's default audioLength.
  // Changing that default can move the checks away from the scripted failure.
  script.audioResults = {{5000, E_FAIL}};
  const auto reader = MakeReader(script);
  EXPECT_EQ(Open(reader.Get()), ROVA_E_NOT_SUPPORTED);
  // The rest shows that a failed check undoes the open: no bitrate update, an empty path and a
  // reader that is asleep, though the demuxer itself had been made.
  EXPECT_EQ(journal_.bitrateUpdates, 0);
  const wchar_t* path = nullptr;
  ASSERT_EQ(reader->GetPath(&path), S_OK);
  EXPECT_STREQ(path, L"");
  EXPECT_EQ(platform::QueryAs<IRovaFileReader2>(reader.Get())->IsActive(), 0);
}

TEST_F(LowLevelReaderTest, ClosedReaderAnswersAsClosed) {
  const auto reader = MakeReader({});
  const auto state = platform::QueryAs<IRovaFileReader2>(reader.Get());
  ASSERT_TRUE(state);
  // Asleep, not "awake" by a failure code read as a truth value.
  EXPECT_EQ(state->IsActive(), 0);
  platform::ComPtr<IRovaVideoInfo> video;
  // The error codes differ by call and are part of what is pinned: questions about the stream give
  // E_INVALIDARG, while reading and waking give E_FAIL.
  EXPECT_EQ(reader->GetVideoInfo(video.ReleaseAndGetAddressOf()), E_INVALIDARG);
  RovaStreamFormat format{};
  EXPECT_EQ(reader->GetStreamFormat(&format), E_INVALIDARG);
  EXPECT_EQ(reader->GetVideoBuffer(0, 0, nullptr, 0), E_FAIL);
  EXPECT_EQ(reader->Activate(1), E_FAIL);
  platform::ComPtr<IRovaUserData> userData;
  // Having no user data is not an error, even when closed: the call succeeds and hands out null,
  // so callers have to test the pointer as well.
  EXPECT_EQ(reader->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_FALSE(userData);
}

TEST_F(LowLevelReaderTest, OpenReaderForwardsAndReportsItsContainer) {
  const auto reader = MakeReader({});
  ASSERT_EQ(Open(reader.Get()), S_OK);
  // The container was recognised from the file's contents and passed to the factory; the test
  // names it nowhere when opening.
  EXPECT_EQ(journal_.openedContainer, UINT{RovaContainer_Mp4});
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, UINT{RovaVideo_H264});
  EXPECT_EQ(format.audio, UINT{RovaAudio_Unknown});
  EXPECT_EQ(format.container, UINT{RovaContainer_Mp4});
  const auto state = platform::QueryAs<IRovaFileReader2>(reader.Get());
  EXPECT_EQ(state->IsActive(), 1);
  EXPECT_EQ(reader->Activate(0), S_OK);
  EXPECT_EQ(state->IsActive(), 0);
  EXPECT_EQ(reader->Close(), S_OK);
  EXPECT_EQ(journal_.closes, 1);
  EXPECT_EQ(state->IsActive(), 0);
}

TEST_F(LowLevelReaderTest, FrameAccessFacesFollowTheDemuxer) {
  const auto plain = MakeReader({});
  // Asked before and after opening, since the answer depends on the demuxer, which exists only
  // once the file is open.
  EXPECT_FALSE(platform::QueryAs<IRovaFileReader6>(plain.Get()));
  ASSERT_EQ(Open(plain.Get()), S_OK);
  EXPECT_FALSE(platform::QueryAs<IRovaFileReader6>(plain.Get()));
  EXPECT_FALSE(platform::QueryAs<IRovaFileReaderAudioChannelMap>(plain.Get()));

  const auto keyed = MakeReader({}, Kind::WithFrameAccess);
  ASSERT_EQ(Open(keyed.Get()), S_OK);
  const auto byFrame = platform::QueryAs<IRovaFileReader6>(keyed.Get());
  ASSERT_TRUE(byFrame);
  INT frame = 0;
  INT64 time = 0;
  EXPECT_EQ(byFrame->GetVideoBufferByFrame(9, 0, nullptr, 0, &frame, &time), S_OK);
  // Differs from the requested frame 9, so a reader that merely echoed its argument would fail
  // here.
  EXPECT_EQ(frame, 7);
  EXPECT_EQ(time, 42);
}

TEST_F(LowLevelReaderTest, UnknownContainerIsRefusedBeforeAnyDemuxer) {
  // Overwrites the fixture's MP4 header under the same name, so the .mp4 extension alone would
  // still suggest a known container.
  std::ofstream(folder_.File("clip.mp4"), std::ios::binary | std::ios::trunc) << "plain text, no media";
  const auto reader = MakeReader({});
  EXPECT_EQ(Open(reader.Get()), ROVA_E_NOT_SUPPORTED);
  EXPECT_EQ(journal_.openedContainer, 0u);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Info, L"unknown container type"));
}

// The engine's table makes the low-level reader, which probes a real MP4;
// the engine has no MP4 demuxer of its own yet.
TEST_F(LowLevelReaderTest, EngineTableOpensMp4WithTheLowLevelReader) {
  const std::string mp4 = folder_.File("real.mp4").string();
  // A real file is needed here because the fixture's clip is a bare ftyp box with no streams to
  // probe.
  ASSERT_TRUE(MakeTestMp4(mp4));
  platform::ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(EngineReaderFactories()[static_cast<std::size_t>(ReaderKind::LowLevel)](reader.ReleaseAndGetAddressOf(),
                                                                                    logger_.Get()),
            S_OK);
  const std::wstring path = platform::Utf8ToWide(mp4);
  ASSERT_EQ(reader->Open(path.c_str(), 0, nullptr, nullptr), S_OK);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Info, L"CMCLLMp4FrameDemuxer::CreateInstance()"));
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, 0x10000013u);
  EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_Mp4));
}

TEST_F(LowLevelReaderTest, CloseWaitsForTheReadInProgress) {
  // Manual reset keeps each event set once signalled, so it does not matter whether the waiting
  // side arrives before or after the signal.
  platform::Event inside(platform::Event::ResetMode::Manual);
  platform::Event release(platform::Event::ResetMode::Manual);
  FakeDemuxerScript script;
  // Opening also reads a picture to check it. The hook has to let that read through, or Open would
  // wait for a release that comes only later in this test.
  bool holding = false;
  script.insideVideoRead = [&] {
    if (!holding) return;
    inside.Set();
    release.Wait();
  };
  const auto reader = MakeReader(script);
  ASSERT_EQ(Open(reader.Get()), S_OK);
  // Set before the thread starts, so the read on that thread is sure to see it.
  holding = true;
  std::thread readerThread([&] { EXPECT_EQ(reader->GetVideoBuffer(3, 0, nullptr, 0), S_OK); });
  // From here on the read is known to be inside the demuxer, so the Close started next is certain
  // to overlap it.
  inside.Wait();
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    EXPECT_EQ(reader->Close(), S_OK);
    closed = true;
  });
  // Close must not free the demuxer under the read; give it every chance to.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The pause can miss an early close on a slow machine, but cannot make a correct reader fail:
  // Close has no way to finish before release is set.
  EXPECT_FALSE(closed);
  EXPECT_EQ(journal_.closes, 0);
  release.Set();
  readerThread.join();
  closer.join();
  EXPECT_EQ(journal_.closes, 1);
}

}  // namespace
