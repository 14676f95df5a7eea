// The timeline player over one, two and four tracks of different pictures,
// sought, stepped and played both ways, through a preview that looks at
// every tuple the moment it is handed one: each track's frame in it must
// hold that track's picture at the tuple's frame, as ffmpeg decodes the
// track's file.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../FramePixels.h"
#include "../playback/PullingPreview.h"
#include "RovaPlayer/audio/CDummyAudioPlayer.h"
#include "RovaPlayer/timeline/CTimeLineFilePlayer.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

constexpr int kFrames = 120;

// Track 0 is small and all key pictures, so its decode ends long before the
// others': they are larger and have a key picture only at the start, so a
// seek has them decode every picture up to the one sought.
struct Clip {
  const char* size;
  const char* keyInterval;
};
#if defined(__SANITIZE_THREAD__)
// Each picture decoded costs the race detector far more (it still looks at
// every race of the decoder's threads that it then suppresses): the larger
// tracks are smaller, and all key pictures, so that a step back decodes one.
constexpr Clip kClips[] = {{"64x48", "1"}, {"160x120", "1"}, {"128x96", "1"}, {"96x72", "1"}};
#else
constexpr Clip kClips[] = {{"64x48", "1"}, {"640x480", "120"}, {"480x360", "120"}, {"320x240", "120"}};
#endif

// A track's file and ffmpeg's hash of each of its pictures in NV12.
struct TrackFile {
  std::string path;
  std::vector<std::string> hashes;
};

class TrackFiles {
 public:
  const TrackFile& Of(size_t track) {
    std::lock_guard hold(lock_);
    TrackFile& file = made_.at(track);
    if (!file.path.empty()) return file;
    const Clip& clip = kClips[track];
    file.path = folder_.File("track" + std::to_string(track) + ".mp4").string();
    EXPECT_TRUE(
        MakeWithFfmpeg({"-f", "lavfi", "-i", std::string("testsrc2=rate=30:size=") + clip.size, "-frames:v",
                        std::to_string(kFrames), "-c:v", "mpeg4", "-q:v", "2", "-g", clip.keyInterval, file.path}));
    file.hashes = FrameHashes(file.path, "nv12");
    EXPECT_EQ(file.hashes.size(), static_cast<size_t>(kFrames)) << file.path;
    return file;
  }

 private:
  std::mutex lock_;
  TemporaryFolder folder_;
  std::array<TrackFile, std::size(kClips)> made_;
};

TrackFiles& Files() {
  static TrackFiles files;
  return files;
}

// What the preview was handed: the tuple's frame and each track's picture.
struct Handed {
  UINT64 tag;
  INT repeated;
  std::vector<std::string> hashes;
};

class TuplePicturesTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    for (int track = 0; track < GetParam(); ++track) files_.push_back(Files().Of(static_cast<size_t>(track)));
    preview_ = ComPtr<PullingPreview>(new PullingPreview([this](IRovaVideoFrameTuple* tuple, INT repeated) {
      Handed handed{tuple->GetTag(), repeated, {}};
      for (INT track = 0; track < tuple->GetCount(); ++track) {
        ComPtr<IRovaVideoFrame> frame;
        EXPECT_EQ(tuple->GetAt(track, frame.ReleaseAndGetAddressOf()), S_OK);
        handed.hashes.push_back(frame ? Md5(Pixels(frame.Get())) : std::string());
      }
      std::lock_guard hold(lock_);
      handed_.push_back(std::move(handed));
    }));
    const ComPtr<PullingPreview> preview = preview_;
    ASSERT_EQ(
        (platform::CreateComObject<CTimeLineFilePlayer, IRovaTimeLineFilePlayer>(
            player_.ReleaseAndGetAddressOf(), [](CTimeLineFilePlayer& made) { return made.Initialize(); }, nullptr,
            [](IAudioPlayer** out, INT capacity, INT channels, INT rate, INT bits, IRovaLogger*) {
              return CDummyAudioPlayer::Create(out, capacity, channels, rate, bits);
            },
            [preview](IRovaPreview** out, INT, IRovaLogger*) {
              *out = ComPtr<IRovaPreview>(preview.Get()).Detach();
              return S_OK;
            })),
        S_OK);
    for (size_t track = 0; track < files_.size(); ++track)
      ASSERT_EQ(
          player_->AddFile(static_cast<INT>(track), 0, platform::Utf8ToWide(files_[track].path).c_str(), nullptr, 0),
          S_OK);
    ASSERT_EQ(player_->OpenFiles(nullptr, 0, 0, nullptr), S_OK);
    ASSERT_EQ(player_->CreatePreview(), S_OK);
  }

  void TearDown() override {
    if (player_) {
      EXPECT_EQ(player_->Close(), S_OK);
    }
  }

  // Waits until the preview has drawn the frame last.
  ::testing::AssertionResult Drawn(INT frame) {
    std::vector<UINT64> drawn;
    if (WaitFor([&] {
          drawn = preview_->Drawn();
          return !drawn.empty() && drawn.back() == static_cast<UINT64>(frame);
        }))
      return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "frame " << frame << " not drawn last; drawn:";
    for (const UINT64 tag : drawn) failure << " " << tag;
    return failure;
  }

  // Plays at the speed until the frame on the screen has moved by frames,
  // then pauses.
  void PlayFor(INT speed, INT frames) {
    INT start = -1;
    ASSERT_EQ(player_->GetCurrentFrame(&start), S_OK);
    ASSERT_EQ(player_->SetPlaySpeed(speed), S_OK);
    ASSERT_EQ(player_->PlayPause(1), S_OK);
    INT frame = start;
    EXPECT_TRUE(WaitFor([&] {
      return SUCCEEDED(player_->GetCurrentFrame(&frame)) && std::abs(frame - start) >= frames;
    })) << "from "
        << start << " to " << frame << ", " << preview_->DrawnCount() << " drawn";
    ASSERT_EQ(player_->PlayPause(0), S_OK);
  }

  std::vector<Handed> HandedSoFar() {
    std::lock_guard hold(lock_);
    return handed_;
  }

  // Which picture of the track's file the hash is, -1 for none.
  int PictureOf(size_t track, const std::string& hash) const {
    const std::vector<std::string>& hashes = files_[track].hashes;
    for (size_t n = 0; n < hashes.size(); ++n)
      if (hashes[n] == hash) return static_cast<int>(n);
    return -1;
  }

  // What the preview's look writes lives longer than the preview.
  std::mutex lock_;
  std::vector<Handed> handed_;
  std::vector<TrackFile> files_;
  ComPtr<PullingPreview> preview_;
  ComPtr<IRovaTimeLineFilePlayer> player_;
};

TEST_P(TuplePicturesTest, EveryTupleTheScreenIsHandedHoldsEachTracksPictureOfItsFrame) {
  // Paused on the first frame, then sought far on, far back, a frame on and
  // a frame back, to the last frame and to the first.
  ASSERT_EQ(player_->PlayPause(0), S_OK);
  ASSERT_TRUE(Drawn(0));
  for (const INT frame : {100, 7, 61, 62, 61, 60, 119, 0, 33}) {
    ASSERT_EQ(player_->SetCurrentFrame(frame, 0), S_OK);
    ASSERT_TRUE(Drawn(frame));
  }
  const size_t sought = HandedSoFar().size();
  PlayFor(PlaySpeed_Forward, 30);
  PlayFor(PlaySpeed_Backward, 30);
  ASSERT_EQ(player_->Close(), S_OK);
  player_ = nullptr;

  const std::vector<Handed> handed = HandedSoFar();
  // Pictures late for their sound are retired unseen; enough of the play's
  // are still drawn.
  EXPECT_GE(handed.size(), sought + 10);
  std::map<std::string, int> wrong;
  for (const Handed& tuple : handed) {
    ASSERT_LT(tuple.tag, static_cast<UINT64>(kFrames));
    ASSERT_EQ(tuple.hashes.size(), files_.size());
    for (size_t track = 0; track < files_.size(); ++track) {
      if (tuple.hashes[track] == files_[track].hashes[tuple.tag]) continue;
      const std::string what = "track " + std::to_string(track) + " of frame " + std::to_string(tuple.tag) +
                               (tuple.repeated ? " (repeated)" : "") + " showed picture " +
                               std::to_string(PictureOf(track, tuple.hashes[track]));
      ++wrong[what];
    }
  }
  for (const auto& [what, times] : wrong) ADD_FAILURE() << what << ", " << times << " times";
}

INSTANTIATE_TEST_SUITE_P(TrackCounts, TuplePicturesTest, ::testing::Values(1, 2, 4),
                         [](const auto& tested) { return std::to_string(tested.param) + "Tracks"; });

}  // namespace
