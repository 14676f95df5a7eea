/*
 * Makes small media files with ffmpeg when a test first asks for them and hands out copies. A
 * request looks up a recipe, runs ffmpeg once into a temporary folder shared by the whole program,
 * and remembers the resulting path. Later requests for the same media reuse that file. Files of
 * plain bytes need no ffmpeg and are written directly.
 */
#include "MovieMedia.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

struct Recipe {
  // File name in the shared folder. It must differ between recipes, and where the arguments force
  // no format, ffmpeg picks the container from its extension.
  const char* name;
  std::vector<std::string> arguments;
};

Recipe RecipeOf(MovieMedia media) {
  switch (media) {
    case MovieMedia::H264Mp4:
      return {"h264.mp4",
              {"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=25", "-c:v", "libx264", "-preset",
               "ultrafast", "-pix_fmt", "yuv420p"}};
    case MovieMedia::Long30s:
      return {"long.mp4",
              {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=30000/1001", "-frames:v", "900", "-c:v", "libx264",
               "-preset", "ultrafast", "-pix_fmt", "yuv420p"}};
    case MovieMedia::AudioM4a:
      return {"audio.m4a", {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac"}};
    case MovieMedia::Mpeg2Ps:
      return {"program.mpg",
              {"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25", "-c:v", "mpeg2video", "-f", "vob"}};
    case MovieMedia::HevcTs:
      return {"hevc.ts",
              {"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25", "-c:v", "libx265", "-preset",
               "ultrafast", "-x265-params", "log-level=error", "-pix_fmt", "yuv420p"}};
    case MovieMedia::Mpeg4Avi:
      return {"mpeg4.avi", {"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25", "-c:v", "mpeg4"}};
    case MovieMedia::MjpegAvi:
      return {
          "mjpeg.avi",
          {"-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=25", "-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}};
    case MovieMedia::Jpeg:
      return {"still.jpg", {"-f", "lavfi", "-i", "testsrc=size=160x120", "-frames:v", "1"}};
  }
  // Reached only by a value outside the enumeration, as each listed case returns.
  return {"", {}};
}

}  // namespace

const std::filesystem::path& MediaFile(MovieMedia media) {
  static TemporaryFolder folder;
  static std::mutex lock;
  static std::map<MovieMedia, std::filesystem::path> made;
  // Held while ffmpeg runs, so a second thread asking for the same media waits for the finished
  // file instead of writing to it too.
  std::lock_guard<std::mutex> held(lock);
  auto found = made.find(media);
  if (found != made.end()) return found->second;
  const Recipe recipe = RecipeOf(media);
  const std::filesystem::path path = folder.File(recipe.name);
  // With -nostdin ffmpeg does not read the test's input, and -y overwrites without asking. The
  // output path has to come after the recipe's options, since ffmpeg applies options to the file
  // that follows them.
  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
  arguments.insert(arguments.end(), recipe.arguments.begin(), recipe.arguments.end());
  arguments.push_back(path.string());
  const ProgramResult result = RunProgram(arguments);
  EXPECT_EQ(result.exitCode, 0) << recipe.name << ": " << result.errors;
  // References to map elements survive later insertions, so the returned path stays valid while
  // other media are added.
  return made.emplace(media, path).first->second;
}

void PutMedia(MovieMedia media, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  // Tests get their own copy, so one that grows or changes its file leaves the shared one intact.
  std::filesystem::copy_file(MediaFile(media), path, std::filesystem::copy_options::overwrite_existing);
}

void PutBytes(const std::filesystem::path& path, std::size_t size, unsigned seed) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  unsigned value = seed;
  for (std::size_t i = 0; i < size; ++i) {
    // Unsigned arithmetic wraps, so a seed gives the same bytes on each run. Seed 1 leads to
    // 0x41C67EA6, and the shift and cast keep 0xC6 as the first byte. Size 0 still creates the
    // file, empty.
    value = value * 1103515245u + 12345u;
    file.put(static_cast<char>(value >> 16));
  }
}
