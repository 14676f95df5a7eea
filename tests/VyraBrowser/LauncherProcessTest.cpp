/*
 * Runs the real launcher as a separate process and judges it from outside: by its exit status,
 * log, standard error, socket and files. The fixture points the environment at folders under one
 * temporary root, so the processes of a test meet each other but not an instance of the user. A
 * test starts a launcher, waits for a log line or the socket to show that it is up, acts on it,
 * and ends it with SIGTERM. Whatever is still running afterwards is killed in TearDown.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VyraBrowser/SingleInstance.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"
#include "support/WholeFile.h"

// The environment handed to each child. It is read when the child is spawned, so variables must be
// set before Start.
extern char** environ;

namespace {

// Only the permission bits are kept, so set-id and sticky bits do not count. A link is followed to
// its target.
std::filesystem::perms PermissionsOf(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

// The launcher run as a user runs it, offscreen, over folders of the test's own.
class LauncherProcesses : public testing::Test {
 protected:
  // The runtime folder is made here and opened to its owner only. The data folder is not created,
  // as a test of the fresh profile relies on its absence.
  void SetUp() override {
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    environment_.Set("XDG_RUNTIME_DIR", runtime_.string());
    environment_.Set("VYRA_DATA_FOLDER", data_.string());
    environment_.Set("XDG_DATA_HOME", (root_.Path() / "share").string());
    environment_.Set("XDG_CONFIG_HOME", (root_.Path() / "config").string());
    environment_.Set("VYRA_REGISTRY_FOLDER", (root_.Path() / "registry").string());
    environment_.Set("QT_QPA_PLATFORM", "offscreen");
  }
  // Processes that Wait has reaped are no longer in the list. The others are killed and then
  // waited for, so none is left as a zombie or still writing when the temporary folder goes.
  void TearDown() override {
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  pid_t Start(std::vector<std::string> arguments, const std::string& program = VYRA_LAUNCHER,
              const std::filesystem::path& workingFolder = {}) {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, so the vector must not change from here
    // until the spawn.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened for appending, since several launchers of one test write to the same file.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Changes the folder in the child alone; the test process stays where it is.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    running_.push_back(pid);
    return pid;
  }

  // The exit status, or -1 when the process did not end in time.
  int Wait(pid_t pid) {
    int status = 0;
    // WNOHANG makes this a poll: 0 means still running, and other results end the wait. After a
    // timeout the process stays in the list, so TearDown still kills it.
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) != 0; })) return -1;
    // A reaped pid may be given to another process, so it must not stay where TearDown would kill
    // it.
    std::erase(running_, pid);
    // Death by a signal gives -1 too, the same answer as a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Log() const { return ReadWholeFile(data_ / "Vyra Browser" / "Log" / "Vyra Browser.log"); }
  // What the launchers wrote on standard error.
  std::string Errors() const { return ReadWholeFile(errors_); }

  // Reads the log anew on each call, so it can be polled while a launcher is still writing.
  int Count(const std::string& text) const {
    const std::string log = Log();
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  // Whether the instance took a connection to its socket in time.
  bool WaitUntilListening() const {
    // For runs that have no log to wait on. The connection is closed again at once without sending
    // anything.
    int peer = -1;
    if (!WaitFor([&] { return (peer = ConnectToSocket()) >= 0; })) return false;
    close(peer);
    return true;
  }

  // Waits for at least this many, so one too many would pass. Tests that need the exact number
  // compare Count afterwards.
  bool WaitForCount(const std::string& text, int count) const {
    return WaitFor([&] { return Count(text) >= count; });
  }

  // A connection to the running instance's socket, as another program of
  // the user might make; -1 when it cannot be made.
  int ConnectToSocket() const {
    const std::string path = (runtime_ / "Zarvo" / (std::string(kSingleInstanceName) + ".socket")).string();
    const int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is cut to leave room for the final zero, which is there because the address starts
    // out zeroed.
    path.copy(address.sun_path, std::min(path.size(), sizeof(address.sun_path) - 1));
    if (peer >= 0 && connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return peer;
    // A failed attempt closes its socket, or polling for the instance would use up a descriptor
    // each time.
    if (peer >= 0) close(peer);
    return -1;
  }

  void SendToSocket(const std::string& bytes) const {
    const int peer = ConnectToSocket();
    ASSERT_GE(peer, 0);
    // The bytes have to go out in a single write; a short one counts as a failure.
    EXPECT_EQ(write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(peer);
  }

  // Declared first, because the paths below are built from it and members are initialised in this
  // order.
  TemporaryFolder root_;
  std::filesystem::path runtime_ = root_.Path() / "run";
  std::filesystem::path data_ = root_.Path() / "data";
  std::filesystem::path errors_ = root_.Path() / "stderr.txt";
  ScopedEnvironment environment_;
  std::vector<pid_t> running_;
};

TEST_F(LauncherProcesses, ASecondInstanceRaisesTheFirstAndEnds) {
  const pid_t first = Start({"-preset", "Cardiology"});
  // The second launcher may start only when the first is up; otherwise it could become the running
  // instance itself.
  ASSERT_TRUE(WaitForCount("initialize 2nd session done", 1)) << Log();

  // Anything but the raise request is ignored.
  SendToSocket("RAISE\n");
  SendToSocket("raise\nand more");

  // The two messages before this must leave no trace: in the end exactly one raise request may be
  // logged, and it is this launcher's.
  const pid_t second = Start({});
  EXPECT_EQ(Wait(second), 0);
  // Both processes write to the same log, and the second writes its full heading before it gives
  // way, so each heading line is there twice.
  EXPECT_EQ(Count("Vyra Browser start"), 2);
  EXPECT_EQ(Count("  ProductName : Vyra Browser"), 2);
  EXPECT_EQ(Count("  Processor Architecture : "), 2);
  EXPECT_EQ(Count("  IP Address : 127.0.0.1"), 2);
  EXPECT_EQ(Count("Vyra Browser already exists"), 1);
  // Only the second has ended so far; the first adds its own end line after the SIGTERM below.
  EXPECT_EQ(Count("Vyra Browser end"), 1);
  // The first instance logs this in its own time, perhaps after the second is gone, so it is
  // waited for.
  ASSERT_TRUE(WaitForCount("raise request received", 1)) << Log();

  // Ending the session closes the frame as the user would.
  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(Wait(first), 0);
  EXPECT_EQ(Count("raise request received"), 1);
  const std::string log = Log();
  EXPECT_EQ(Count("Vyra Browser end"), 2);
  // Searched from the back, to find the lines of the first instance, which ends last. Its session
  // has to be destroyed before the end line is written.
  const std::size_t destroyed = log.rfind("destroy session end");
  const std::size_t end = log.rfind("Vyra Browser end");
  ASSERT_NE(destroyed, std::string::npos);
  EXPECT_LT(destroyed, end);
  EXPECT_EQ(log.find("INFO", end), std::string::npos) << "the end line is the last one";
}

// A browser that dies holds the cipher key text, the IV and the patient
// values of the command line in its memory: no core dump writes them out,
// even where core dumps are allowed and land in the working folder.
TEST_F(LauncherProcesses, ABrowserThatDiesLeavesNoCoreDump) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &limit), 0);
  // An unprivileged process cannot raise its hard limit, so with a limit of 0 there would be
  // nothing to test.
  if (limit.rlim_max == 0) GTEST_SKIP() << "core dumps are not allowed here at all";
  const rlimit before = limit;
  // The child inherits the limits at the spawn. With the soft limit at its maximum, a missing dump
  // is not just the effect of a low limit in the shell.
  limit.rlim_cur = limit.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &limit), 0);
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  // AddressSanitizer may turn core dumps off by itself, and the test would then pass whatever the
  // browser does. Options already set are kept, and this one comes last so that it wins.
  environment_.Set("ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":disable_coredump=0");
  const std::filesystem::path work = root_.Path() / "work";
  std::filesystem::create_directories(work);
  const pid_t browser = Start({"-finder", "patientname", "M\xC3\xBCller Hans"}, VYRA_LAUNCHER, work);
  // The child has its copy of the limits by now, so the test process can go back to its own.
  setrlimit(RLIMIT_CORE, &before);
  ASSERT_TRUE(WaitForCount("initialize 2nd session done", 1)) << Log();
  // The default action of SIGQUIT is to end the process with a core dump.
  ASSERT_EQ(kill(browser, SIGQUIT), 0);
  EXPECT_EQ(Wait(browser), -1) << "ended by the signal";
  for (const auto& entry : std::filesystem::directory_iterator(work))
    EXPECT_FALSE(entry.path().filename().string().starts_with("core")) << entry.path();
}

TEST_F(LauncherProcesses, APeerThatSendsNothingIsDropped) {
  const pid_t first = Start({});
  ASSERT_TRUE(WaitForCount("initialize 2nd session done", 1)) << Log();
  const int silent = ConnectToSocket();
  ASSERT_GE(silent, 0);
  pollfd wait{silent, POLLIN, 0};
  // The end of a connection counts as readable too, so poll answers 1 when the instance hangs up
  // and 0 when the time runs out.
  ASSERT_EQ(poll(&wait, 1, static_cast<int>(std::chrono::milliseconds(kWaitCap).count())), 1);
  char byte = 0;
  // A read of 0 bytes is the end of the stream; a reply from the instance would give 1.
  EXPECT_EQ(read(silent, &byte, 1), 0) << "the instance ends the connection";
  close(silent);
  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(Wait(first), 0);
  // A peer that connects and stays silent must not count as a raise request.
  EXPECT_EQ(Count("raise request received"), 0);
}

// Every local user can read a process's arguments: the finder's patient
// values reach the browser but not the system's view of the process.
TEST_F(LauncherProcesses, FinderPatientValuesAreBlankedInTheProcessArguments) {
  const pid_t first = Start({"-finder", "patientname", "M\xC3\xBCller Hans", "-finder", "PatientID",
                             "\xE5\xB1\xB1\xE7\x94\xB0-0042", "-preset", "Cardiology"});
  ASSERT_TRUE(WaitForCount("initialize 2nd session done", 1)) << Log();
  // The system's view of the arguments: one after the other, each ended by a zero byte.
  std::ifstream file("/proc/" + std::to_string(first) + "/cmdline", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  const std::string arguments = bytes.str();
  EXPECT_EQ(arguments.find("M\xC3\xBCller"), std::string::npos);
  EXPECT_EQ(arguments.find("0042"), std::string::npos);
  // The length is given because the text contains a zero byte, at which a plain literal would
  // stop: 11 letters and the zero make 12. Item names and the preset have to stay readable.
  EXPECT_NE(arguments.find(std::string("patientname\0", 12)), std::string::npos);
  EXPECT_NE(arguments.find(std::string("-preset\0Cardiology", 18)), std::string::npos);
  // The log gives the length and not the value. It counts characters: the name has 11 but takes 12
  // bytes in UTF-8, and the ID has 7 but takes 11.
  EXPECT_EQ(Count("<value of 11 characters>"), 1) << "the browser got the name";
  EXPECT_EQ(Count("<value of 7 characters>"), 1) << "and the ID";
  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(Wait(first), 0);
}

TEST_F(LauncherProcesses, TheLockAndSocketArePrivateToTheUser) {
  const pid_t first = Start({});
  ASSERT_TRUE(WaitForCount("initialize 2nd session done", 1)) << Log();
  struct stat folder {};
  ASSERT_EQ(stat((runtime_ / "Zarvo").c_str(), &folder), 0);
  // Reaching the socket needs search permission on its folder, so 0700 shuts out other users
  // whatever the mode of the socket itself.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  struct stat lock {};
  ASSERT_EQ(stat((runtime_ / "Zarvo" / (std::string(kSingleInstanceName) + ".lock")).c_str(), &lock), 0);
  // Only the bits of group and others are tested; what the owner may do is left open.
  EXPECT_EQ(lock.st_mode & 0077, 0u);
  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(Wait(first), 0);
}

// The first start on a fresh profile places the configuration that lies in
// the program folder, and the log follows it from the first line.
TEST_F(LauncherProcesses, AFreshProfileGetsTheShippedConfigurationAndALog) {
  const std::filesystem::path product = data_ / "Vyra Browser";
  // The test means something only if nothing has made the data folder before the launcher starts.
  ASSERT_FALSE(std::filesystem::exists(data_));

  const pid_t first = Start({});
  ASSERT_TRUE(WaitForCount("initialize 2nd session done", 1)) << Log() << Errors();
  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(Wait(first), 0);

  EXPECT_EQ(ReadWholeFile(product / "log4cxx.xml"), ReadWholeFile(SHIPPED_LOG_CONFIGURATION));
  EXPECT_EQ(PermissionsOf(product / "log4cxx.xml"),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(PermissionsOf(product), std::filesystem::perms::owner_all);
  EXPECT_EQ(Count("default log configuration placed in the data folder"), 1);
  // The message about the placed file comes after the start line, so the new configuration was
  // already in force when the log began.
  EXPECT_LT(Log().find("Vyra Browser start"), Log().find("default log configuration placed")) << Log();
}

TEST_F(LauncherProcesses, AConfigurationThereStaysAsItWas) {
  const std::filesystem::path configuration = data_ / "Vyra Browser" / "log4cxx.xml";
  std::string own = ReadWholeFile(SHIPPED_LOG_CONFIGURATION);
  const std::string pattern = "%d{yyyy-MM-dd HH:mm:ss.SSS} [%t] %-5p %m%n";
  // If the shipped layout changes, the test stops here; replacing at npos would throw instead.
  ASSERT_NE(own.find(pattern), std::string::npos);
  // The word OWN in each line shows in the log which configuration was used.
  own.replace(own.find(pattern), pattern.size(), "OWN %-5p %m%n");
  std::filesystem::create_directories(configuration.parent_path());
  std::ofstream(configuration) << own;
  // Group read sets this apart from the owner-only mode of a placed copy, so a file written anew
  // would be noticed by its mode as well.
  const auto mode =
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read;
  std::filesystem::permissions(configuration, mode);

  const pid_t first = Start({});
  ASSERT_TRUE(WaitForCount("initialize 2nd session done", 1)) << Log() << Errors();
  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(Wait(first), 0);

  EXPECT_EQ(ReadWholeFile(configuration), own);
  EXPECT_EQ(PermissionsOf(configuration), mode);
  // The user's layout already applies to the very first line.
  EXPECT_TRUE(Log().starts_with("OWN INFO  ###")) << Log();
  EXPECT_EQ(Count("default log configuration placed"), 0);
}

// A program folder without the configuration (a damaged installation) leaves
// the program without a log, not without a start, and it says why.
TEST_F(LauncherProcesses, WithoutTheProgramFolderCopyTheProgramRunsAndSaysItHasNoLog) {
  const std::filesystem::path program = root_.Path() / "program" / "VyraBrowser";
  std::filesystem::create_directories(program.parent_path());
  // The program alone is copied, so no configuration lies beside it. copy_file takes the
  // permissions along, which keeps the copy executable.
  std::filesystem::copy_file(VYRA_LAUNCHER, program);

  const pid_t first = Start({}, program.string());
  // There is no log line to wait for in this run, so the socket has to show that the program is
  // up.
  ASSERT_TRUE(WaitUntilListening()) << Errors();
  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(Wait(first), 0);

  EXPECT_NE(Errors().find("the program runs without a log"), std::string::npos) << Errors();
  // The message also has to name the folder in which the configuration was looked for.
  EXPECT_NE(Errors().find(program.parent_path().string()), std::string::npos) << Errors();
  // Neither a configuration nor a log file may be left in the data folder, so a later start can
  // still place a whole configuration.
  EXPECT_FALSE(std::filesystem::exists(data_ / "Vyra Browser" / "log4cxx.xml"));
  EXPECT_FALSE(std::filesystem::exists(data_ / "Vyra Browser" / "Log" / "Vyra Browser.log"));
}

}  // namespace
