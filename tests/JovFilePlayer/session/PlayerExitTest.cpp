// The program ended by a signal while a player plays: the player's frame
// closes as the user would close it, its workers end before the windows and
// the application do, and the process ends at once, with no sanitizer
// report.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "PlayerMedia.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class PlayerExitTest : public testing::TestWithParam<int> {
 protected:
  // Covers a test that stopped early or timed out: the child is killed and then reaped, so no
  // process or zombie outlives the test. Wait sets pid_ to -1 after reaping, which keeps this from
  // signalling a number the system may have reused.
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Start(const std::string& movie) {
    std::vector<std::string> arguments{VYRA_PLAYER_EXIT_PROGRAM, folder_.Path().string(), movie};
    // The pointers refer into the strings above, so that vector must not change between here and
    // the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy",
                                       "XDG_RUNTIME_DIR=" + (folder_.Path() / "run").string(),
                                       "VYRA_REGISTRY_FOLDER=" + (folder_.Path() / "registry").string()};
    // Inherited variables are copied except those set above, since a name listed twice would leave
    // it open which value the child sees. VYRA_AUDIO_OUTPUT is dropped without a replacement.
    for (char** variable = environ; *variable; ++variable) {
      const std::string text = *variable;
      if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("SDL_AUDIODRIVER=") &&
          !text.starts_with("XDG_RUNTIME_DIR=") && !text.starts_with("VYRA_REGISTRY_FOLDER=") &&
          !text.starts_with("VYRA_AUDIO_OUTPUT="))
        variables.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::filesystem::create_directories(folder_.Path() / "run");
    // XDG_RUNTIME_DIR has to be accessible to its owner alone.
    std::filesystem::permissions(folder_.Path() / "run", std::filesystem::perms::owner_all);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn returns an error number rather than setting errno, hence the comparison with 0
    // below.
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0;
  }

  // False when the player ended, or never played.
  bool WaitUntilPlaying() const {
    const auto playing = [this] { return std::filesystem::exists(folder_.Path() / "playing"); };
    WaitFor([&] { return playing() || waitpid(pid_, nullptr, WNOHANG) != 0; });
    return playing();
  }

  // The exit status, or -1 when the process did not end in time or was killed.
  int Wait() {
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) != 0; })) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TemporaryFolder folder_;
  // Built from folder_, which therefore has to be declared first.
  std::filesystem::path errors_ = folder_.Path() / "stderr.txt";
  pid_t pid_ = -1;
};

TEST_P(PlayerExitTest, ASignalWhilePlayingClosesThePlayerAndEndsTheProcess) {
  TemporaryFolder media;
  const std::string movie = MakePlayerMovie(media, "case 7.mp4", 900);
  ASSERT_FALSE(movie.empty());
  ASSERT_TRUE(Start(movie));
  ASSERT_TRUE(WaitUntilPlaying()) << ReadAll(errors_);

  // The marker file appears once the timeline shows at least one second, so the signal arrives
  // after playback has begun.
  ASSERT_EQ(kill(pid_, GetParam()), 0);
  EXPECT_EQ(Wait(), 0) << ReadAll(errors_);
  EXPECT_EQ(ReadAll(errors_).find("Sanitizer"), std::string::npos) << ReadAll(errors_);
  // The program writes this file after its message loop has returned, so it also shows that the
  // signal led through the ordinary shut-down.
  const std::string log = ReadAll(folder_.Path() / "log.txt");
  EXPECT_NE(log.find("CMainFrame::OnDestroy()"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, PlayerExitTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& signal) {
                           // Test names may hold only letters, digits and underscores.
                           return std::string(signal.param == SIGTERM ? "Terminate" : "Interrupt");
                         });

}  // namespace
