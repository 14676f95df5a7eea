// Program streams read without the index, where every seek searches by
// time stamp, with a picture stream shorter than the sound, longer than it
// and as long: the first frame, the middle, one within a second of the end
// and the last, each as the first request of a reader, then every frame in
// order and shuffled, give ffmpeg's picture at its own time with S_OK, and
// no seek fails on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "DecodedPictures.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr INT64 kTicksPerSecond = 27'000'000;
constexpr int kRate = 25;
constexpr INT64 kFrameTicks = kTicksPerSecond / kRate;

struct StreamsCase {
  const char* name;
  int pictureSeconds;
  int soundSeconds;
  const char* muxer;
};

void PrintTo(const StreamsCase& file, std::ostream* out) { *out << file.name; }

// Key pictures every 12 frames, large enough to be cut over several packs,
// so that most of them begin inside a pack the picture before ends in.
const std::vector<StreamsCase>& Cases() {
  static const std::vector<StreamsCase> cases = {
      {"shorter.vob", 2, 3, "vob"},
      {"shorter.mpg", 2, 3, "mpeg"},
      {"longer.vob", 3, 2, "vob"},
      {"equal.mpg", 2, 2, "mpeg"},
  };
  return cases;
}

struct MadeFile {
  std::string path;
  std::vector<std::string> hashes;
  INT64 videoStart = 0;
};

// Each file is made once for the whole program.
const MadeFile& Made(const StreamsCase& file) {
  static TemporaryFolder folder;
  static std::map<std::string, MadeFile> made;
  auto found = made.find(file.name);
  if (found != made.end()) return found->second;
  MadeFile entry;
  entry.path = folder.File(file.name).string();
  const std::vector<std::string> arguments = {
      "-f",
      "lavfi",
      "-i",
      "testsrc2=size=320x240:rate=" + std::to_string(kRate) + ":duration=" + std::to_string(file.pictureSeconds),
      "-f",
      "lavfi",
      "-i",
      "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(file.soundSeconds),
      "-c:v",
      "mpeg2video",
      "-g",
      "12",
      "-c:a",
      "mp2",
      "-f",
      file.muxer,
      entry.path};
  if (MakeWithFfmpeg(arguments)) {
    entry.hashes = FrameHashes(entry.path, "yuv420p");
    entry.videoStart = StreamStartTicks(entry.path, "v:0");
  }
  return made.emplace(file.name, std::move(entry)).first->second;
}

class Mpeg2SearchByTimeTest : public testing::TestWithParam<StreamsCase> {
 protected:
  void SetUp() override {
    file_ = &Made(GetParam());
    ASSERT_EQ(file_->hashes.size(), static_cast<std::size_t>(GetParam().pictureSeconds * kRate));
    ASSERT_GT(file_->videoStart, 0);
  }

  ComPtr<IRovaFileReader> Open(UINT flags) const {
    ComPtr<IRovaFileReader> reader;
    EXPECT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger_.Get()), S_OK);
    const std::wstring wide = platform::Utf8ToWide(file_->path);
    const HRESULT opened = reader->Open(wide.c_str(), flags, nullptr, nullptr);
    EXPECT_EQ(opened, S_OK);
    if (FAILED(opened)) return nullptr;
    INT total = 0;
    EXPECT_EQ(reader->GetTotalFrames(&total), S_OK);
    EXPECT_EQ(total, Frames());
    return reader;
  }

  INT Frames() const { return static_cast<INT>(file_->hashes.size()); }

  void ExpectPictures(IRovaFileReader* reader, const std::vector<INT>& indexes) const {
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader);
    for (const INT index : indexes) {
      ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
      EXPECT_EQ(Md5(PackedPlanes(frame.Get())), file_->hashes[static_cast<std::size_t>(index)]) << index;
      EXPECT_EQ(PictureTime(frame.Get()), file_->videoStart + index * kFrameTicks) << index;
    }
  }

  const MadeFile* file_ = nullptr;
  const ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};

TEST_P(Mpeg2SearchByTimeTest, EveryFrameGivesFfmpegsPictureWithoutTheIndex) {
  std::vector<INT> inOrder(static_cast<std::size_t>(Frames()));
  std::iota(inOrder.begin(), inOrder.end(), 0);
  std::vector<INT> shuffled = inOrder;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20261229));
  const UINT noIndex = RovaOpen_NoIndexMode;
  for (const UINT flags : {noIndex | RovaOpen_TimeAddressed, noIndex}) {
    SCOPED_TRACE(flags);
    for (const INT first : {0, Frames() / 2, Frames() - kRate / 2, Frames() - 1}) {
      const ComPtr<IRovaFileReader> reader = Open(flags);
      ASSERT_TRUE(reader);
      ExpectPictures(reader.Get(), {first});
    }
    const ComPtr<IRovaFileReader> reader = Open(flags);
    ASSERT_TRUE(reader);
    ExpectPictures(reader.Get(), inOrder);
    ExpectPictures(reader.Get(), shuffled);
  }
  for (const std::wstring& warning : logger_->Texts(RecordingLogger::Level::Warn))
    EXPECT_EQ(warning.find(L"mp2DemuxSeekTime"), std::wstring::npos) << warning;
}

INSTANTIATE_TEST_SUITE_P(Files, Mpeg2SearchByTimeTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<StreamsCase>& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
