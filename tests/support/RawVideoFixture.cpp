#include "support/RawVideoFixture.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace {

// Runs ffmpeg with a fixed argument vector, no shell.
bool RunFfmpeg(std::vector<std::string> arguments, std::string& error) {
  arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"});
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    error = "cannot start ffmpeg (error " + std::to_string(spawned) + ")";
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "ffmpeg failed";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> MakeRawVideoFrame(const std::string& pixelFormat, int width, int height,
                                                           const std::string& encoder, std::string& error) {
  std::string folderTemplate = (std::filesystem::temp_directory_path() / "rawvideo-XXXXXX").string();
  if (!mkdtemp(folderTemplate.data())) {
    error = "cannot make a temporary folder";
    return std::nullopt;
  }
  const std::filesystem::path folder = folderTemplate;
  const std::string output = (folder / "frame.raw").string();
  // The colour source keeps subsampled formats at even sizes; made in 4:4:4
  // and converted, the picture keeps an odd width or height.
  const std::string source =
      "color=c=0x3080C0:s=" + std::to_string(width) + "x" + std::to_string(height) + ",format=yuv444p";
  std::optional<std::vector<std::uint8_t>> bytes;
  if (RunFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", "1", "-pix_fmt", pixelFormat, "-c:v", encoder, "-f",
                 "rawvideo", output},
                error)) {
    std::ifstream file(output, std::ios::binary);
    bytes.emplace(std::filesystem::file_size(output));
    file.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return bytes;
}
