// An MP4's import streams read the one input the open read the file's
// sample index into: the file is opened once for its pictures and both
// sound tracks, and once more after a sleep, and pictures and sound read in
// turns, forwards and back, are what each stream read alone gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
  // What the last sound step delivered.
  const Bytes& Sound() const { return sound_; }

 private:
  Bytes picture_;
  Bytes sound_;
  McFrameDescriptor frame_{};
};

// A file of 2 s whose pictures have B pictures, so that their decoding
// times lie before their presentation times, and whose two sound tracks
// (of another tone each) start with their encoder's priming.
bool MakeFile(const std::string& path, const std::vector<std::string>& muxing) {
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=2"};
  for (const char* tone :
       {"sine=frequency=440:sample_rate=48000:duration=2", "sine=frequency=660:sample_rate=48000:duration=2"})
    arguments.insert(arguments.end(), {"-f", "lavfi", "-i", tone});
  arguments.insert(arguments.end(), {"-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-bf", "2", "-g", "15",
                                     "-pix_fmt", "yuv420p", "-c:a", "aac"});
  arguments.insert(arguments.end(), muxing.begin(), muxing.end());
  arguments.push_back(path);
  return MakeWithFfmpeg(arguments);
}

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
  // Each stream's first step seeks.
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
    ASSERT_TRUE(MakeFile(path, made.muxing));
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

// Pictures and sound read out of step on the one input: the pictures far
// ahead of the sound and then behind it, one stream seeking while the
// others read on, one ending before the others. Every picture is ffmpeg's,
// and every sample lies where ffmpeg's decode of its track puts it.
TEST(ImportStreamInputTest, PicturesAndSoundReadOutOfStepAreFfmpegs) {
  TemporaryFolder folder;
  const std::string path = folder.File("out-of-step.mp4").string();
  ASSERT_TRUE(MakeFile(path, {}));
  const std::vector<std::string> hashes = FrameHashes(path, "yuv420p");
  ASSERT_EQ(hashes.size(), 60u);
  const Bytes pcm[] = {TrackPcm(path, 0), TrackPcm(path, 1)};
  for (const Bytes& track : pcm) ASSERT_GT(track.size(), 2u * 90000u);

  struct Run {
    int stream;
    bool seek;  // the first step of the run, to position; else GetNext
    std::int64_t position;
    int steps;
  };
  constexpr int kToTheEnd = 1000;
  // Sound decoded from a seek on may differ from a decode from the start by
  // the rounding of one step.
  constexpr int kSeekRounding = 1;
  const Run runs[] = {
      // The pictures a second ahead, then the sound passes them.
      {0, true, 0, 1},
      {0, false, 0, 30},
      {1, true, 0, 25},
      {2, true, 48000, 10},
      {0, false, 0, 5},
      {1, false, 0, 20},
      {0, false, 0, 3},
      // The pictures seek back, then one sound track, while the others
      // read on.
      {0, true, 10, 1},
      {1, false, 0, 3},
      {0, false, 0, 10},
      {2, false, 0, 5},
      {2, true, 8000, 4},
      {0, false, 0, 4},
      {1, false, 0, 2},
      // The first track ends before the others.
      {1, false, 0, kToTheEnd},
      {0, false, 0, 6},
      {2, false, 0, 20},
      {0, false, 0, kToTheEnd},
  };
  ImportFile file(nullptr, {});
  ASSERT_EQ(file.OpenW(platform::Utf8ToWide(path).c_str(), {}), kImportOk);
  const std::vector<std::unique_ptr<ImportStream>> streams = NewStreams(file);
  ASSERT_EQ(streams.size(), static_cast<std::size_t>(kStreams));
  // The sound's length, which ffmpeg's decode runs past by its padding.
  std::int64_t totals[kStreams] = {};
  for (std::int32_t stream = 1; stream < kStreams; ++stream) {
    ImportStreamInfo info;
    ASSERT_EQ(file.GetStreamInfo(stream, info), kImportOk);
    totals[stream] = info.total;
  }
  Reads reads;
  // The picture or sample frame each stream delivers next.
  std::int64_t next[kStreams] = {};
  for (std::size_t r = 0; r < std::size(runs); ++r) {
    const Run& run = runs[r];
    SCOPED_TRACE("run " + std::to_string(r));
    const auto s = static_cast<std::size_t>(run.stream);
    for (int step = 0; step < run.steps; ++step) {
      const bool seek = run.seek && step == 0;
      if (seek) next[s] = run.position;
      const Outcome got = reads.Run(*streams[s], {run.stream, seek, run.position});
      if (s == 0) {
        if (next[s] >= static_cast<std::int64_t>(hashes.size())) {
          EXPECT_EQ(got.result, kImportEndOfStream);
          break;
        }
        ASSERT_EQ(got.result, kImportOk) << "picture " << next[s];
        EXPECT_EQ(got.hash, hashes[static_cast<std::size_t>(next[s])]) << "picture " << next[s];
        ++next[s];
        continue;
      }
      if (next[s] >= totals[s]) {
        EXPECT_EQ(got.result, kImportEndOfStream);
        break;
      }
      ASSERT_EQ(got.result, kImportOk) << "sample frame " << next[s];
      ASSERT_GT(got.sampleFrames, 0);
      const Bytes& track = pcm[s - 1];
      const auto first = static_cast<std::size_t>(next[s]) * 2;
      const std::size_t bytes = static_cast<std::size_t>(got.sampleFrames) * 2;
      ASSERT_LE(first + bytes, track.size()) << "sample frame " << next[s];
      int worst = 0;
      for (std::size_t b = 0; b < bytes; b += 2) {
        const auto sample = [](const std::uint8_t* at) { return static_cast<std::int16_t>(at[0] | at[1] << 8); };
        worst = std::max(worst, std::abs(sample(&track[first + b]) - sample(&reads.Sound()[b])));
      }
      EXPECT_LE(worst, kSeekRounding) << "sample frames " << next[s] << " to " << next[s] + got.sampleFrames;
      next[s] += got.sampleFrames;
    }
  }
}

}  // namespace
