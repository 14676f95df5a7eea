// Times the thumbnail creator's single thumbnail of a generated 720p H.264
// file beside the ffmpeg tool making the same 400x225 JPEG of the frame at
// one second, and the directory watcher's watches over 10,000 folders
// beside inotifywait -r setting up its own, in the same run. Prints each
// figure and the ratio; fails only when a measurement could not be made.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/thumbnails/CThumbnailCreator.h"
#include "YolFileBrowser/watcher/InotifyTree.h"
#include "common/CClipInfoEntry.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::ComPtr;

constexpr int kRuns = 5;
constexpr int kFolders = 10000;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Runs the program; its exit status, -1 when it could not start.
int Run(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Milliseconds until inotifywait reports its watches, -1 when it cannot run.
double InotifywaitSetup(const fs::path& root) {
  int pipes[2];
  if (::pipe(pipes) != 0) return -1;
  std::vector<std::string> arguments = {"inotifywait", "-r", "-m", "-q", "-e", "create", root.string()};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Without -q it prints "Watches established." on standard error; with -q
  // nothing, so the time is taken until it answers the first event.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipes[0]);
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipes[1]);
  if (spawned != 0) {
    ::close(pipes[0]);
    return -1;
  }
  // Touch the last folder made until inotifywait reports it: it has then
  // watched the whole tree.
  const fs::path probe = root / "d9999" / "probe";
  char buffer[4096];
  double elapsed = -1;
  for (int attempt = 0; attempt < 2000 && elapsed < 0; ++attempt) {
    fs::create_directory(probe);
    fs::remove(probe);
    pollfd wait{pipes[0], POLLIN, 0};
    if (::poll(&wait, 1, 5) > 0 && ::read(pipes[0], buffer, sizeof buffer) > 0)
      elapsed = Milliseconds(Clock::now() - start);
  }
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
  ::close(pipes[0]);
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("thumbnail-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path movie = folder / "movie.mp4";
  if (Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-frames:v", "300",
           "-c:v", "libx264", "-g", "60", "-pix_fmt", "yuv420p", movie.string()}) != 0) {
    std::fprintf(stderr, "ffmpeg could not make the test movie\n");
    return 1;
  }

  auto settings = std::make_shared<CBrowserSetting>(nullptr, nullptr, nullptr);
  CThumbnailCreator creator(nullptr, settings);
  creator.Init(nullptr);
  Clock::duration ours{};
  for (int run = 0; run < kRuns; ++run) {
    ComPtr<IYolClipInfo> clip;
    CreateClipInfoEntry(clip.ReleaseAndGetAddressOf());
    platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get())->AddChannelMovie(0, movie.wstring().c_str(), 10);
    platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get())
        ->SetProjectPath((folder / ("clip" + std::to_string(run))).wstring().c_str());
    const Clock::time_point start = Clock::now();
    if (FAILED(creator.CreateThumbnail(nullptr, kSingleThumbnail, 0, clip.Get(), nullptr, folder.wstring()))) {
      std::fprintf(stderr, "the creator failed\n");
      return 1;
    }
    ours += Clock::now() - start;
  }
  Clock::duration peer{};
  for (int run = 0; run < kRuns; ++run) {
    const Clock::time_point start = Clock::now();
    if (Run({"ffmpeg", "-v", "error", "-y", "-ss", "1", "-i", movie.string(), "-frames:v", "1", "-vf", "scale=400:225",
             (folder / "peer.jpg").string()}) != 0) {
      std::fprintf(stderr, "ffmpeg failed\n");
      return 1;
    }
    peer += Clock::now() - start;
  }
  std::printf("single thumbnail: ours %.1f ms, ffmpeg tool %.1f ms, ratio %.2f\n", Milliseconds(ours) / kRuns,
              Milliseconds(peer) / kRuns, Milliseconds(ours) / Milliseconds(peer));

  const fs::path tree = folder / "tree";
  for (int i = 0; i < kFolders; ++i) {
    std::string name = std::to_string(i);
    name.insert(0, 1, 'd');
    fs::create_directories(tree / name);
  }
  const int fd = ::inotify_init1(IN_CLOEXEC);
  InotifyTree watches(fd);
  const Clock::time_point start = Clock::now();
  watches.Watch(tree.string(), true);
  const double watchMs = Milliseconds(Clock::now() - start);
  ::close(fd);
  const double peerMs = InotifywaitSetup(tree);
  if (peerMs < 0)
    std::printf("watches over %d folders: ours %.1f ms (%zu watches), inotifywait not available\n", kFolders, watchMs,
                watches.Count());
  else
    std::printf("watches over %d folders: ours %.1f ms (%zu watches), inotifywait %.1f ms, ratio %.2f\n", kFolders,
                watchMs, watches.Count(), peerMs, watchMs / peerMs);
  fs::remove_all(folder);
  return 0;
}
