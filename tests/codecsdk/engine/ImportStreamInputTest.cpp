// An MP4's import streams read the one input the open read the file's
// sample index into: the file is opened once for its pictures and both
// sound tracks, and once more after a sleep, and pictures and sound read in
// turns, forwards and back, are what each stream read alone gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CountingLocalIo.h"
#include "platform/codecsdk/ImportApi.h"
#include "platform/codecsdk/formats/FourccCatalogue.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace platform::codecsdk;

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 120;
// Sample frames of one sound read: a picture's time at 48 kHz.
constexpr std::int32_t kSoundFrames = 1600;

// The file's pictures, then its two mono sound tracks.
constexpr int kStreams = 3;

struct Step {
  int stream;
  bool seek;  // else GetNext
  std::int64_t position;
};

// One result of a step: its code, its time stamp and what it delivered.
struct Outcome {
  int result;
  std::int64_t timeStamp;
  std::int32_t sampleFrames;
  std::string hash;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << "{result " << outcome.result << ", time " << outcome.timeStamp << ", sample frames " << outcome.sampleFrames
       << ", " << outcome.hash << "}";
}

class Reads {
 public:
  Reads() : picture_(kWidth * kHeight * 3 / 2), sound_(kSoundFrames * 2) {
    frame_.width = kWidth;
    frame_.height = kHeight;
    frame_.fourCC = MakeFourCC('I', '4', '2', '0');
    frame_.plane[0] = picture_.data();
    frame_.plane[1] = picture_.data() + kWidth * kHeight;
    frame_.plane[2] = frame_.plane[1] + kWidth * kHeight / 4;
    frame_.stride[0] = static_cast<std::int32_t>(kWidth);
    frame_.stride[1] = frame_.stride[2] = static_cast<std::int32_t>(kWidth / 2);
  }

  Outcome Run(ImportStream& stream, const Step& step) {
    const bool video = step.stream == 0;
    const ImportDecodeRequest request =
        video ? ImportDecodeRequest{1, &frame_, nullptr} : ImportDecodeRequest{kSoundFrames, nullptr, sound_.data()};
    Bytes& delivered = video ? picture_ : sound_;
    std::fill(delivered.begin(), delivered.end(), 0);
    ImportFrameInfo info;
    ImportSeekRecord record{step.position, kImportSeekIndex};
    const int result = step.seek ? stream.Seek(record, &request, &info) : stream.GetNext(request, info);
    return {result, info.timeStamp, info.sampleFrames, Md5(delivered)};
  }

 private:
  Bytes picture_;
  Bytes sound_;
  McFrameDescriptor frame_{};
};

// The file's streams in the order of Step::stream.
std::vector<std::unique_ptr<ImportStream>> NewStreams(ImportFile& file) {
  std::vector<std::unique_ptr<ImportStream>> streams;
  for (std::int32_t number = 0; number < file.StreamCount(); ++number) streams.push_back(file.NewStream(number));
  return streams;
}

TEST(ImportStreamInputTest, AnMp4IsOpenedOnceForAllItsStreamsAndOnceMoreAfterASleep) {
  struct FileCase {
    const char* name;
    std::vector<std::string> muxing;
  };
  // The fragmented file's every open reads all its fragments.
  const FileCase files[] = {
      {"fragmented.mp4", {"-movflags", "frag_every_frame+empty_moov"}},
      {"plain.mp4", {}},
  };
  // Each stream's first step seeks. The pictures have B pictures, so that
  // their decoding times lie before their presentation times, and the sound
  // starts with its encoder's priming.
  const std::vector<Step> steps = {
      {0, true, 0},     {1, true, 0},  {2, true, 0},    {0, false, 0},    {1, false, 0},
      {2, false, 0},    {0, false, 0}, {1, false, 0},   {0, true, 40},    {2, true, 64000},
      {1, true, 64000}, {0, false, 0}, {2, false, 0},   {1, false, 0},    {0, true, 5},
      {1, true, 8000},  {0, false, 0}, {2, false, 0},   {2, true, 94000}, {0, true, 59},
      {1, false, 0},    {0, true, 16}, {1, true, 3200}, {0, false, 0},    {1, false, 0},
  };
  TemporaryFolder folder;
  for (const FileCase& made : files) {
    SCOPED_TRACE(made.name);
    const std::string path = folder.File(made.name).string();
    std::vector<std::string> arguments = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=2"};
    for (const char* tone :
         {"sine=frequency=440:sample_rate=48000:duration=2", "sine=frequency=660:sample_rate=48000:duration=2"})
      arguments.insert(arguments.end(), {"-f", "lavfi", "-i", tone});
    arguments.insert(arguments.end(), {"-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-bf", "2", "-g", "15",
                                       "-pix_fmt", "yuv420p", "-c:a", "aac"});
    arguments.insert(arguments.end(), made.muxing.begin(), made.muxing.end());
    arguments.push_back(path);
    ASSERT_TRUE(MakeWithFfmpeg(arguments));
    const std::wstring wide = platform::Utf8ToWide(path);

    // Each stream alone, on a file of its own.
    std::vector<Outcome> alone(steps.size());
    for (int only = 0; only < kStreams; ++only) {
      ImportFile file(nullptr, {});
      ASSERT_EQ(file.OpenW(wide.c_str(), {}), kImportOk);
      ASSERT_EQ(file.StreamCount(), kStreams);
      const std::unique_ptr<ImportStream> stream = file.NewStream(only);
      ASSERT_TRUE(stream);
      Reads reads;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].stream == only) alone[i] = reads.Run(*stream, steps[i]);
      }
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(alone[i].result, kImportOk);
    }

    CountingLocalIo counting;
    ImportOpenSettings settings;
    settings.flags = kImportExternalIo;
    settings.io = counting.Record(std::filesystem::file_size(path));
    ImportFile file(nullptr, {});
    ASSERT_EQ(file.OpenW(wide.c_str(), settings), kImportOk);
    const std::vector<std::unique_ptr<ImportStream>> streams = NewStreams(file);
    ASSERT_EQ(streams.size(), static_cast<std::size_t>(kStreams));
    for (const std::unique_ptr<ImportStream>& stream : streams) ASSERT_TRUE(stream);
    for (const int round : {1, 2}) {
      SCOPED_TRACE(round == 1 ? "after the open" : "after a sleep");
      Reads reads;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reads.Run(*streams[static_cast<std::size_t>(steps[i].stream)], steps[i]), alone[i]);
      }
      EXPECT_EQ(counting.opens, round);
      file.Sleep();
      file.Wake();
    }
  }
}

}  // namespace
