// The last frames of small program streams, read with and without the
// index: the frame count the reader reports is the number of pictures
// ffprobe counts, and every frame, the last ones most of all, is ffmpeg's
// picture at its own time stamp in both addressing modes, however the
// pictures end against the sound and whether they are reordered, in runs
// of one length or of changing lengths.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DecodedPictures.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr INT64 kFrameTicks = 27'000'000 / 25;

struct EndCase {
  const char* name;
  // The B pictures between reference pictures: up to this many, or runs
  // of changing length up to it when varying.
  int bPictures;
  // Seconds of sound beside the three seconds of pictures; 0: none.
  int soundSeconds;
  bool varying = false;
};

void PrintTo(const EndCase& file, std::ostream* out) { *out << file.name; }

const EndCase kCases[] = {
    {"no_sound", 0, 0},
    {"no_sound_b_pictures", 2, 0},
    {"pictures_outlast_sound", 0, 2},
    {"pictures_outlast_sound_b_pictures", 2, 2},
    {"sound_outlasts_pictures", 0, 4},
    {"sound_outlasts_pictures_b_pictures", 2, 4},
    {"varying_b_runs", 2, 2, true},
};

struct MadeFile {
  std::string path;
  std::vector<std::string> hashes;
  INT64 videoStart = 0;
  int counted = 0;
};

int CountedPictures(const std::string& path) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                           "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
  return result.exitCode == 0 ? std::stoi(result.output) : -1;
}

const MadeFile& Made(const EndCase& file) {
  static TemporaryFolder folder;
  static std::map<std::string, MadeFile> made;
  auto found = made.find(file.name);
  if (found != made.end()) return found->second;
  MadeFile entry;
  entry.path = folder.File(std::string(file.name) + ".mpg").string();
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=3"};
  if (file.soundSeconds > 0) {
    arguments.insert(
        arguments.end(),
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(file.soundSeconds),
         "-c:a", "mp2"});
  }
  arguments.insert(arguments.end(), {"-c:v", "mpeg2video", "-g", "12", "-bf", std::to_string(file.bPictures)});
  if (file.varying) arguments.insert(arguments.end(), {"-b_strategy", "2"});
  arguments.insert(arguments.end(), {"-f", "mpeg", entry.path});
  if (MakeWithFfmpeg(arguments)) {
    entry.hashes = FrameHashes(entry.path, "yuv420p");
    entry.videoStart = StreamStartTicks(entry.path, "v:0");
    entry.counted = CountedPictures(entry.path);
  }
  return made.emplace(file.name, std::move(entry)).first->second;
}

ComPtr<IRovaFileReader> OpenFile(const std::string& path, UINT flags) {
  ComPtr<IRovaFileReader> reader;
  EXPECT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  const std::wstring wide = platform::Utf8ToWide(path);
  const HRESULT hr = reader->Open(wide.c_str(), flags, nullptr, nullptr);
  EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
  return SUCCEEDED(hr) ? reader : nullptr;
}

class Mpeg2LastFramesTest : public testing::TestWithParam<EndCase> {
 protected:
  void SetUp() override {
    file_ = &Made(GetParam());
    ASSERT_EQ(file_->counted, 75);
    ASSERT_EQ(file_->hashes.size(), 75u);
  }

  void ExpectPicture(IRovaFileReader* reader, IRovaVideoFrame* frame, INT index) const {
    ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame, 0), S_OK) << index;
    EXPECT_EQ(Md5(PackedPlanes(frame)), file_->hashes[static_cast<std::size_t>(index)]) << index;
    EXPECT_EQ(PictureTime(frame), file_->videoStart + index * kFrameTicks) << index;
  }

  const MadeFile* file_ = nullptr;
};

const UINT kOpenings[] = {0u, UINT{RovaOpen_TimeAddressed}, UINT{RovaOpen_NoIndexMode},
                          UINT{RovaOpen_NoIndexMode | RovaOpen_TimeAddressed}};

TEST_P(Mpeg2LastFramesTest, CountsEveryPictureAndReadsEachOne) {
  for (const UINT flags : kOpenings) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenFile(file_->path, flags);
    ASSERT_TRUE(reader);
    INT total = 0;
    ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
    EXPECT_EQ(total, file_->counted);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    for (INT index = 0; index < file_->counted; ++index) ExpectPicture(reader.Get(), frame.Get(), index);
    // Each of the last frames on its own, after a seek from far away, by
    // index and by a time inside the frame.
    const auto timed = platform::QueryAs<IRovaFileReader6>(reader.Get());
    ASSERT_TRUE(timed);
    for (INT back = 1; back <= 4; ++back) {
      const INT index = file_->counted - back;
      ExpectPicture(reader.Get(), frame.Get(), 0);
      ExpectPicture(reader.Get(), frame.Get(), index);
      ExpectPicture(reader.Get(), frame.Get(), 0);
      INT64 delivered = -1;
      ASSERT_EQ(timed->GetVideoBufferByTime(index * kFrameTicks + kFrameTicks / 3, VideoFourCC_I420, frame.Get(), 0,
                                            &delivered),
                S_OK)
          << index;
      EXPECT_EQ(delivered, index * kFrameTicks) << index;
      EXPECT_EQ(Md5(PackedPlanes(frame.Get())), file_->hashes[static_cast<std::size_t>(index)]) << index;
    }
    // Past the last frame there is none.
    INT64 delivered = -1;
    EXPECT_EQ(reader->GetVideoBuffer(file_->counted, VideoFourCC_I420, frame.Get(), 0), E_FAIL);
    EXPECT_EQ(timed->GetVideoBufferByTime(file_->counted * kFrameTicks, VideoFourCC_I420, frame.Get(), 0, &delivered),
              E_FAIL);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Mpeg2LastFramesTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EndCase>& param) {
                           std::string name = param.param.name;
                           std::erase(name, '_');
                           return name;
                         });

}  // namespace
