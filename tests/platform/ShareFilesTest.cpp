#include "platform/smb/ShareFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/smb/ShareCallStop.h"
#include "platform/smb/ShareHostProtocol.h"
#include "platform/smb/SmbSessions.h"
#include "platform/win/Event.h"
#include "support/SambaServer.h"
#include "support/ScopedEnvironment.h"
#include "support/ShareHosts.h"
#include "support/TestSettings.h"
#include "support/WaitFor.h"

namespace {

namespace fs = std::filesystem;
using platform::smb::ShareFile;

// Bytes that tell every offset apart.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone would repeat every 256 bytes; i / 251 shifts the later stretches. Byte 256 is 1792
  // + 1 = 1793, which is 1 in the low eight bits, where byte 0 is 0.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Whether the host waits in a call on its end of the channel, for the
// share layer's next request, rather than for the server: the first
// argument of the call it is blocked in is the channel.
bool WaitsForARequest(pid_t host) {
  std::ifstream call("/proc/" + std::to_string(host) + "/syscall");
  std::string number;
  std::string first;
  call >> number >> first;
  return number != "running" && first == "0x" + std::to_string(platform::smb::host::kChannelDescriptor);
}

// The sockets the host holds besides its channel to this process.
size_t SocketsBesideTheChannel(pid_t host) {
  size_t sockets = 0;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(host) + "/fd")) {
    std::error_code error;
    if (entry.path().filename() != std::to_string(platform::smb::host::kChannelDescriptor) &&
        fs::read_symlink(entry.path(), error).string().starts_with("socket:"))
      ++sockets;
  }
  return sockets;
}

// The host's environment variables, by name.
std::map<std::string, std::string> EnvironmentOf(pid_t host) {
  std::ifstream in("/proc/" + std::to_string(host) + "/environ", std::ios::binary);
  std::map<std::string, std::string> variables;
  for (std::string variable; std::getline(in, variable, '\0');)
    if (const size_t equals = variable.find('='); equals != std::string::npos)
      variables[variable.substr(0, equals)] = variable.substr(equals + 1);
  return variables;
}

std::string ReadLocal(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The share calls' time-out, for as long as it lives.
class ShareTimeOut {
 public:
  explicit ShareTimeOut(std::chrono::milliseconds timeOut) {
    environment_.Set("VYRA_TEST_SMB_TIMEOUT_MS", std::to_string(timeOut.count()));
  }

 private:
  ScopedEnvironment environment_;
};

class ShareFiles : public testing::Test {
 protected:
  void SetUp() override {
    // A skip returns from SetUp at once but TearDown still runs, so server_ may be null there.
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
    // A session left from an earlier test would lead to a server that is gone.
    smb_sessions::CloseAll();
  }
  void TearDown() override {
    // The sessions are closed while their server still runs.
    smb_sessions::CloseAll();
    server_.reset();
  }

  // The place on the local disk of a file in the writable share.
  fs::path Writable(const std::string& name) const { return fs::path(server_->WritableFolder()) / name; }

  // Ends every host, earlier tests' of other servers too: the call after
  // this one starts the only host, which opens the session again.
  static void EndEveryHost() {
    for (const pid_t host : ShareHosts()) ASSERT_EQ(::kill(host, SIGKILL), 0);
    platform::smb::ShareEntryInfo info;
    ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable", info), EIO) << "the host that was killed";
  }

  // Resumes a paused server as the test's scope ends, before the files it
  // leaves open are closed, which a paused server would keep waiting.
  struct ResumedAtExit {
    SambaServer& server;
    ~ResumedAtExit() { server.Resume(); }
  };

  // 1 MiB read at offset on a thread of its own, whose calls give up once
  // stop is set.
  static std::future<int> ReadUntilStopped(ShareFile& file, platform::Event& stop, size_t offset) {
    return std::async(std::launch::async, [&file, &stop, offset] {
      const platform::smb::ShareCallStop callStop(&stop);
      std::string buffer(1024 * 1024, '\0');
      size_t got = 0;
      return file.ReadAt(offset, buffer.data(), buffer.size(), got);
    });
  }

  std::unique_ptr<SambaServer> server_;
};

}  // namespace

TEST_F(ShareFiles, ReadsAtOffsetsThroughTheSessionOfTheShare) {
  // The 17 bytes beyond 3 MiB make the last read below end in the middle of its buffer.
  const std::string bytes = Pattern(3 * 1024 * 1024 + 17);
  std::ofstream(Writable("Müller 山田.mp4"), std::ios::binary) << bytes;

  std::unique_ptr<ShareFile> file;
  EXPECT_EQ(ShareFile::Open("//127.0.0.1/writable/Müller 山田.mp4", ShareFile::Mode::Read, file), ENOTCONN)
      << "without a session of ours the share is not reached";

  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  // The same file as above, this time in the backslash form; both spellings must name it.
  ASSERT_EQ(ShareFile::Open("\\\\127.0.0.1\\writable\\Müller 山田.mp4", ShareFile::Mode::Read, file), 0);
  platform::smb::ShareEntryInfo info;
  ASSERT_EQ(file->Info(info), 0);
  EXPECT_EQ(info.size, static_cast<int64_t>(bytes.size()));
  EXPECT_FALSE(info.folder);

  // Offsets inside, across the end, and past it.
  for (const int64_t offset : {int64_t{0}, int64_t{1}, int64_t{1024 * 1024 - 3}, int64_t{3 * 1024 * 1024}}) {
    std::string buffer(1024 * 1024, '\0');
    size_t got = 0;
    ASSERT_EQ(file->ReadAt(offset, buffer.data(), buffer.size(), got), 0) << offset;
    // At offset 3145728 only 17 of the 3145745 bytes remain, so 17 are expected. The other offsets
    // fill the whole buffer of 1048576.
    const size_t expected = std::min(buffer.size(), bytes.size() - static_cast<size_t>(offset));
    ASSERT_EQ(got, expected) << offset;
    EXPECT_EQ(buffer.substr(0, got), bytes.substr(static_cast<size_t>(offset), got)) << offset;
  }
  char byte = 0;
  // Starts at 1, so the zero below has to come from ReadAt. Reading past the end is a success that
  // delivers nothing.
  size_t got = 1;
  EXPECT_EQ(file->ReadAt(static_cast<int64_t>(bytes.size()) + 5, &byte, 1, got), 0);
  EXPECT_EQ(got, 0u);

  EXPECT_EQ(ShareFile::Open("//127.0.0.1/writable/missing.mp4", ShareFile::Mode::Read, file), ENOENT);
  fs::create_directory(Writable("folder"));
  EXPECT_EQ(ShareFile::Open("//127.0.0.1/writable/folder", ShareFile::Mode::Read, file), EISDIR);
}

TEST_F(ShareFiles, ListsNamesKindsSizesAndTimes) {
  fs::create_directory(Writable("Examinations 検査"));
  std::ofstream(Writable("Examinations 検査/a.mp4"), std::ios::binary) << Pattern(1000);
  std::ofstream(Writable("Ärzte.mxf"), std::ios::binary) << Pattern(12345);
  // Set two days back, so that a listing giving the present time instead of the file's own would
  // be noticed.
  fs::last_write_time(Writable("Ärzte.mxf"), fs::file_time_type::clock::now() - std::chrono::hours(48));
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);

  std::vector<platform::smb::ShareFolderEntry> entries;
  ASSERT_EQ(platform::smb::ListShareFolder("//127.0.0.1/writable", entries), 0);
  std::map<std::string, platform::smb::ShareEntryInfo> byName;
  for (const auto& entry : entries) byName[entry.name] = entry.info;
  ASSERT_EQ(byName.size(), 2u) << "no \".\" nor \"..\"";
  EXPECT_TRUE(byName["Examinations 検査"].folder);
  EXPECT_FALSE(byName["Ärzte.mxf"].folder);
  EXPECT_EQ(byName["Ärzte.mxf"].size, 12345);
  struct stat local {};
  ASSERT_EQ(::stat(Writable("Ärzte.mxf").c_str(), &local), 0);
  EXPECT_EQ(byName["Ärzte.mxf"].modified.tv_sec, local.st_mtim.tv_sec);

  ASSERT_EQ(platform::smb::ListShareFolder("//127.0.0.1/writable/Examinations 検査/", entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a.mp4");
  // entries still holds a.mp4 from the listing before, and a failed listing has to empty it.
  EXPECT_EQ(platform::smb::ListShareFolder("//127.0.0.1/writable/none", entries), ENOENT);
  EXPECT_TRUE(entries.empty());
}

TEST_F(ShareFiles, ReplacesAFileOnlyOnceEveryByteIsKept) {
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  std::ofstream(Writable("content.xml")) << "old";
  const std::string bytes = Pattern(2 * 1024 * 1024 + 5);
  ASSERT_EQ(platform::smb::WriteShareFileReplacing("//127.0.0.1/writable/content.xml", bytes), 0);
  EXPECT_EQ(ReadLocal(Writable("content.xml")), bytes);
  // No file of this name exists yet: replacing also creates.
  ASSERT_EQ(platform::smb::WriteShareFileReplacing("//127.0.0.1/writable/新しい.xml", "new"), 0);
  EXPECT_EQ(ReadLocal(Writable("新しい.xml")), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(server_->WritableFolder()), fs::directory_iterator()), 2)
      << "no temporary file is left behind";

  // A guest session on the read-only share: the write fails and the file
  // that was there is untouched.
  std::ofstream(fs::path(server_->ShareFolder()) / "kept.xml") << "kept";
  ASSERT_EQ(smb_sessions::Connect("//127.0.0.1/share", SmbCredentials()), 0);
  // Only failure is asked for, not a certain code. What counts is that the old content survives
  // and that the folder still holds one file, with no temporary beside it.
  EXPECT_NE(platform::smb::WriteShareFileReplacing("//127.0.0.1/share/kept.xml", "lost"), 0);
  EXPECT_EQ(ReadLocal(fs::path(server_->ShareFolder()) / "kept.xml"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(server_->ShareFolder()), fs::directory_iterator()), 1);

  EXPECT_EQ(platform::smb::MakeShareFolder("//127.0.0.1/writable/Stills"), 0);
  EXPECT_TRUE(fs::is_directory(Writable("Stills")));
  EXPECT_EQ(platform::smb::RenameShareFile("//127.0.0.1/writable/新しい.xml", "//127.0.0.1/writable/Stills/b.xml"), 0);
  EXPECT_EQ(ReadLocal(Writable("Stills/b.xml")), "new");
  // A rename cannot cross from one share to another; it fails with EXDEV, as between two file
  // systems, and is not turned into a copy.
  EXPECT_EQ(platform::smb::RenameShareFile("//127.0.0.1/writable/content.xml", "//127.0.0.1/share/content.xml"), EXDEV);
  EXPECT_EQ(platform::smb::RemoveShareFile("//127.0.0.1/writable/Stills/b.xml"), 0);
  EXPECT_FALSE(fs::exists(Writable("Stills/b.xml")));
}

TEST_F(ShareFiles, AWrongPasswordLeavesNoSessionToReadThrough) {
  std::ofstream(Writable("clip.mp4")) << "recording";
  // The refused login must leave nothing behind, so Open answers as it does before any connection
  // was made.
  EXPECT_NE(SambaServer::ConnectWritable("wrong"), 0);
  std::unique_ptr<ShareFile> file;
  EXPECT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), ENOTCONN);
}

TEST_F(ShareFiles, AServerThatGoesAwayFailsTheReadAndDeliversNothing) {
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << Pattern(4 * 1024 * 1024);
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  std::unique_ptr<ShareFile> file;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
  std::string buffer(1024 * 1024, '\0');
  size_t got = 0;
  ASSERT_EQ(file->ReadAt(0, buffer.data(), buffer.size(), got), 0);
  // The session and the file are both open when the server stops, so the next read is the first to
  // notice.
  server_->Stop();
  EXPECT_NE(file->ReadAt(1024 * 1024, buffer.data(), buffer.size(), got), 0);
  // got held the count of the successful read, so a failed one must set it back to zero, or the
  // caller would take old bytes for new.
  EXPECT_EQ(got, 0u);
  std::vector<platform::smb::ShareFolderEntry> entries;
  EXPECT_NE(platform::smb::ListShareFolder("//127.0.0.1/writable", entries), 0);
}

// Threads with a stop that is never set and threads without one take turns
// at one server: each gets the answers to its own requests.
TEST_F(ShareFiles, ThreadsWithAndWithoutStopsReadAtOnceThroughOneSession) {
  const std::string bytes = Pattern(1024 * 1024);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  std::vector<std::thread> readers;
  std::vector<int> failures(6, 0);
  for (size_t t = 0; t < failures.size(); ++t)
    readers.emplace_back([&, t] {
      platform::Event neverSet(platform::Event::ResetMode::Manual);
      std::optional<platform::smb::ShareCallStop> stop;
      if (t % 2 == 1) stop.emplace(&neverSet);
      std::unique_ptr<ShareFile> file;
      if (ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file) != 0) {
        ++failures[t];
        return;
      }
      // Each thread its own offsets, with a stat between reads, whose reply
      // no read could take for its own.
      for (int64_t offset = static_cast<int64_t>(t) * 4096; offset < 1024 * 1024; offset += 64 * 1024) {
        std::string buffer(64 * 1024, '\0');
        size_t got = 0;
        platform::smb::ShareEntryInfo info;
        if (file->ReadAt(offset, buffer.data(), buffer.size(), got) != 0 ||
            buffer.compare(0, got, bytes, static_cast<size_t>(offset), got) != 0 ||
            got != std::min(buffer.size(), bytes.size() - static_cast<size_t>(offset)) ||
            platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info) != 0 ||
            info.size != static_cast<int64_t>(bytes.size()))
          ++failures[t];
      }
    });
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(failures, std::vector<int>(6, 0));
}

TEST_F(ShareFiles, AStoppedCallGivesUpOnAServerThatHangs) {
  const std::string bytes = Pattern(2 * 1024 * 1024);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  std::unique_ptr<ShareFile> file;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);

  server_->Pause();
  const ResumedAtExit resumed{*server_};
  // The server answers nothing for the library's whole time-out (15 s); each
  // stopped call must give up long before.
  platform::Event readStop(platform::Event::ResetMode::Manual);
  auto reading = ReadUntilStopped(*file, readStop, 1024 * 1024);
  ASSERT_TRUE(server_->AwaitUnreadRequest()) << "the read never reached the server";
  platform::Event statStop(platform::Event::ResetMode::Manual);
  auto waiting = std::async(std::launch::async, [&] {
    const platform::smb::ShareCallStop stop(&statStop);
    platform::smb::ShareEntryInfo info;
    return platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info);
  });

  readStop.Set();
  ASSERT_EQ(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the read in progress";
  EXPECT_EQ(reading.get(), ECANCELED);
  statStop.Set();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the call waiting behind it";
  EXPECT_EQ(waiting.get(), ECANCELED);

  // What was left behind ends once the server answers again.
  server_->Resume();
  std::string buffer(1024 * 1024, '\0');
  size_t got = 0;
  ASSERT_EQ(file->ReadAt(1024 * 1024, buffer.data(), buffer.size(), got), 0);
  EXPECT_EQ(buffer.substr(0, got), bytes.substr(1024 * 1024));
}

// A read whose caller stopped waiting still ends once the server answers,
// before the next call's request goes out: the calls that waited behind it,
// a stat and a read elsewhere, each get their own answers.
TEST_F(ShareFiles, TheCallsAfterAStoppedReadGetTheirOwnAnswers) {
  const std::string bytes = Pattern(2 * 1024 * 1024);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  std::unique_ptr<ShareFile> file;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);

  server_->Pause();
  const ResumedAtExit resumed{*server_};
  platform::Event readStop(platform::Event::ResetMode::Manual);
  auto stopped = ReadUntilStopped(*file, readStop, 1024 * 1024);
  ASSERT_TRUE(server_->AwaitUnreadRequest()) << "the read never reached the server";
  readStop.Set();
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(stopped.get(), ECANCELED);

  // Both wait for the turn while the stopped read still waits for its reply.
  auto stat = std::async(std::launch::async, [&] {
    platform::smb::ShareEntryInfo info;
    const int error = platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info);
    return error != 0 ? -error : info.size;
  });
  platform::Event neverSet(platform::Event::ResetMode::Manual);
  auto read = std::async(std::launch::async, [&] {
    const platform::smb::ShareCallStop stop(&neverSet);
    std::string buffer(4096, '\0');
    size_t got = 0;
    const int error = file->ReadAt(12345, buffer.data(), buffer.size(), got);
    return error != 0 ? "error " + std::to_string(error) : buffer.substr(0, got);
  });
  server_->Resume();
  EXPECT_EQ(stat.get(), static_cast<int64_t>(bytes.size()));
  EXPECT_TRUE(read.get() == bytes.substr(12345, 4096)) << "the read's own bytes";
}

// Whether any process holds the file open, as the server does a file its
// client opened.
bool HeldOpenByAnyProcess(const fs::path& path) {
  const fs::path wanted = fs::canonical(path);
  for (const auto& process : fs::directory_iterator("/proc")) {
    std::error_code error;
    for (const auto& descriptor : fs::directory_iterator(process.path() / "fd", error)) {
      std::error_code unreadable;
      if (fs::read_symlink(descriptor.path(), unreadable) == wanted) return true;
    }
  }
  return false;
}

// A file opened for a caller that stopped waiting is closed again once the
// server answers.
TEST_F(ShareFiles, AFileOpenedForAStoppedCallerIsClosedAgain) {
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << Pattern(4096);
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  {
    // The server's connection is made, and the file is no longer held once
    // it is closed.
    std::unique_ptr<ShareFile> file;
    ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
    ASSERT_TRUE(HeldOpenByAnyProcess(Writable("clip.mp4")));
  }
  ASSERT_FALSE(HeldOpenByAnyProcess(Writable("clip.mp4")));

  server_->Pause();
  ResumedAtExit resumed{*server_};
  platform::Event openStop(platform::Event::ResetMode::Manual);
  auto opening = std::async(std::launch::async, [&] {
    const platform::smb::ShareCallStop stop(&openStop);
    std::unique_ptr<ShareFile> file;
    return ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file);
  });
  ASSERT_TRUE(server_->AwaitUnreadRequest()) << "the open never reached the server";
  openStop.Set();
  ASSERT_EQ(opening.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(opening.get(), ECANCELED);

  server_->Resume();
  // This call waits for the turn until the open left behind has ended.
  platform::smb::ShareEntryInfo info;
  ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), 0);
  EXPECT_FALSE(HeldOpenByAnyProcess(Writable("clip.mp4")));
}

TEST_F(ShareFiles, AServerThatHangsHoldsUpNoCallToAnotherServer) {
  SambaServer other(*server_, "127.0.0.2");
  if (!other.Failure().empty()) GTEST_SKIP() << "no second Samba server for this test: " << other.Failure();
  const std::string bytes = Pattern(2 * 1024 * 1024);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  std::ofstream(fs::path(other.WritableFolder()) / "other.mp4", std::ios::binary) << bytes;
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_EQ(SambaServer::ConnectWritable(SambaServer::Password(), "127.0.0.2"), 0);
  std::unique_ptr<ShareFile> file;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);

  server_->Pause();
  const ResumedAtExit resumed{*server_};
  auto reading = std::async(std::launch::async, [&] {
    std::string buffer(1024 * 1024, '\0');
    size_t got = 0;
    const int error = file->ReadAt(1024 * 1024, buffer.data(), buffer.size(), got);
    return error == 0 && buffer.substr(0, got) == bytes.substr(1024 * 1024);
  });
  ASSERT_TRUE(server_->AwaitUnreadRequest()) << "the read never reached the server";

  // The read on the first server waits for the library's whole time-out
  // (15 s); the calls to the second one are answered meanwhile.
  platform::smb::ShareEntryInfo info;
  EXPECT_EQ(platform::smb::StatSharePath("//127.0.0.2/writable/other.mp4", info), 0);
  EXPECT_EQ(info.size, static_cast<int64_t>(bytes.size()));
  std::unique_ptr<ShareFile> otherFile;
  ASSERT_EQ(ShareFile::Open("//127.0.0.2/writable/other.mp4", ShareFile::Mode::Read, otherFile), 0);
  std::string buffer(1024 * 1024, '\0');
  size_t got = 0;
  ASSERT_EQ(otherFile->ReadAt(1024 * 1024, buffer.data(), buffer.size(), got), 0);
  EXPECT_EQ(buffer.substr(0, got), bytes.substr(1024 * 1024));
  EXPECT_EQ(reading.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the read on the first server still waits";

  server_->Resume();
  EXPECT_TRUE(reading.get()) << "the read ends whole once its server answers";
}

TEST_F(ShareFiles, AHostThatEndsAnswersEioAndTheNextCallStartsAnother) {
  const std::string bytes = Pattern(64 * 1024);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  std::unique_ptr<ShareFile> file;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
  std::string buffer(bytes.size(), '\0');
  size_t got = 0;
  ASSERT_EQ(file->ReadAt(0, buffer.data(), buffer.size(), got), 0);

  // Earlier tests may have left hosts of other servers: every host ends.
  const std::vector<pid_t> hosts = ShareHosts();
  ASSERT_FALSE(hosts.empty()) << "the server's calls run in a host";
  for (const pid_t host : hosts) ASSERT_EQ(::kill(host, SIGKILL), 0);
  EXPECT_EQ(file->ReadAt(0, buffer.data(), buffer.size(), got), EIO);
  EXPECT_EQ(got, 0u);

  // The next call starts another host, which opens the session again; the
  // file ended with the host that had it open.
  platform::smb::ShareEntryInfo info;
  EXPECT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), 0);
  EXPECT_EQ(info.size, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(file->ReadAt(0, buffer.data(), buffer.size(), got), EIO);
  EXPECT_EQ(ShareHosts().size(), 1u) << "one host for the one server called";
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
  ASSERT_EQ(file->ReadAt(0, buffer.data(), buffer.size(), got), 0);
  EXPECT_EQ(buffer.substr(0, got), bytes);
}

TEST_F(ShareFiles, AHostThatDiesMidReadAnswersEioAndTheFileOpenedAgainReads) {
  const std::string bytes = Pattern(2 * 1024 * 1024);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  std::unique_ptr<ShareFile> file;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);

  server_->Pause();
  const ResumedAtExit resumed{*server_};
  std::string buffer(1024 * 1024, 'x');
  size_t got = 1;
  auto reading =
      std::async(std::launch::async, [&] { return file->ReadAt(1024 * 1024, buffer.data(), buffer.size(), got); });
  ASSERT_TRUE(server_->AwaitUnreadRequest()) << "the read never reached the server";
  for (const pid_t host : ShareHosts()) ASSERT_EQ(::kill(host, SIGKILL), 0);
  EXPECT_EQ(reading.get(), EIO);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(buffer, std::string(buffer.size(), 'x')) << "nothing was delivered";

  server_->Resume();
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
  ASSERT_EQ(file->ReadAt(1024 * 1024, buffer.data(), buffer.size(), got), 0);
  EXPECT_EQ(buffer.substr(0, got), bytes.substr(1024 * 1024));
}

// Two reads in order have the host read the next block ahead; whatever read
// comes next gets its own bytes, and the reads in order after it go on.
TEST_F(ShareFiles, AReadAfterReadsInOrderGetsItsOwnBytes) {
  constexpr size_t kMiB = 1024 * 1024;
  const std::string bytes = Pattern(6 * kMiB + 333);
  std::string other = Pattern(6 * kMiB + 333);
  std::reverse(other.begin(), other.end());
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  std::ofstream(Writable("other.mp4"), std::ios::binary) << other;
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);

  const struct {
    const char* what;
    bool otherFile;
    size_t offset;
    size_t size;
  } cases[] = {
      {"the block read ahead", false, 2 * kMiB, kMiB}, {"its first half", false, 2 * kMiB, kMiB / 2},
      {"more than it", false, 2 * kMiB, 2 * kMiB},     {"a block inside it", false, 2 * kMiB + 5, kMiB},
      {"the block after it", false, 3 * kMiB, kMiB},   {"back at the start", false, 0, kMiB},
      {"over the end", false, 5 * kMiB + 7, kMiB},     {"the same offset of another file", true, 2 * kMiB, kMiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ShareFile> file;
    std::unique_ptr<ShareFile> otherFile;
    ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
    ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/other.mp4", ShareFile::Mode::Read, otherFile), 0);
    std::string buffer(2 * kMiB, '\0');
    size_t got = 0;
    for (const size_t offset : {size_t{0}, kMiB}) {
      ASSERT_EQ(file->ReadAt(static_cast<int64_t>(offset), buffer.data(), kMiB, got), 0);
      ASSERT_EQ(got, kMiB);
    }
    ShareFile& reading = c.otherFile ? *otherFile : *file;
    const std::string& expected = c.otherFile ? other : bytes;
    for (size_t offset = c.offset; offset < c.offset + 3 * c.size && offset < expected.size(); offset += got) {
      ASSERT_EQ(reading.ReadAt(static_cast<int64_t>(offset), buffer.data(), c.size, got), 0) << offset;
      ASSERT_EQ(got, std::min(c.size, expected.size() - offset)) << offset;
      ASSERT_TRUE(buffer.compare(0, got, expected, offset, got) == 0) << offset;
    }
  }
}

TEST_F(ShareFiles, AFileThatGrewAfterItsEndWasReadAheadIsReadWhereItGrew) {
  constexpr size_t kMiB = 1024 * 1024;
  const std::string bytes = Pattern(4 * kMiB);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes.substr(0, 2 * kMiB + 100);
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_NO_FATAL_FAILURE(EndEveryHost());
  std::unique_ptr<ShareFile> file;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
  std::string buffer(kMiB, '\0');
  size_t got = 0;
  for (const size_t offset : {size_t{0}, kMiB}) {
    ASSERT_EQ(file->ReadAt(static_cast<int64_t>(offset), buffer.data(), kMiB, got), 0);
    ASSERT_EQ(got, kMiB);
  }
  // The host's read ahead of the third block, which found its end, has
  // ended once it waits for the next request.
  const std::vector<pid_t> hosts = ShareHosts();
  ASSERT_EQ(hosts.size(), 1u);
  ASSERT_TRUE(WaitFor([&] { return WaitsForARequest(hosts[0]); }));
  std::ofstream(Writable("clip.mp4"), std::ios::binary | std::ios::app) << bytes.substr(2 * kMiB + 100);

  ASSERT_EQ(file->ReadAt(2 * kMiB, buffer.data(), kMiB, got), 0);
  EXPECT_EQ(got, kMiB);
  EXPECT_TRUE(buffer.substr(0, got) == bytes.substr(2 * kMiB, got));
}

// A block read ahead is there while the server stalls; a host that dies
// reading the next one ahead leaves its file failing with EIO, and the file
// opened again reads that block from the server.
TEST_F(ShareFiles, AHostThatDiesReadingAheadAnswersEioAndTheFileOpenedAgainReads) {
  constexpr size_t kMiB = 1024 * 1024;
  const std::string bytes = Pattern(6 * kMiB);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_NO_FATAL_FAILURE(EndEveryHost());
  std::unique_ptr<ShareFile> file;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
  const std::vector<pid_t> hosts = ShareHosts();
  ASSERT_EQ(hosts.size(), 1u);
  std::string buffer(kMiB, '\0');
  size_t got = 0;
  for (const size_t offset : {size_t{0}, kMiB})
    ASSERT_EQ(file->ReadAt(static_cast<int64_t>(offset), buffer.data(), kMiB, got), 0);
  ASSERT_TRUE(WaitFor([&] { return WaitsForARequest(hosts[0]); })) << "the block after them was never read";

  server_->Pause();
  const ResumedAtExit resumed{*server_};
  platform::Event stop(platform::Event::ResetMode::Manual);
  auto reading = std::async(std::launch::async, [&] {
    const platform::smb::ShareCallStop stopped(&stop);
    return file->ReadAt(2 * kMiB, buffer.data(), kMiB, got);
  });
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) stop.Set();
  ASSERT_EQ(reading.get(), 0) << "the block read ahead needs no server";
  ASSERT_EQ(got, kMiB);
  EXPECT_TRUE(buffer == bytes.substr(2 * kMiB, kMiB));

  // The host now waits for the server, for the block after that one.
  ASSERT_TRUE(WaitFor([&] { return !WaitsForARequest(hosts[0]); }));
  ASSERT_EQ(::kill(hosts[0], SIGKILL), 0);
  buffer.assign(kMiB, 'x');
  got = 1;
  EXPECT_EQ(file->ReadAt(3 * kMiB, buffer.data(), kMiB, got), EIO);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(buffer, std::string(kMiB, 'x')) << "nothing was delivered";

  server_->Resume();
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
  for (const size_t offset : {3 * kMiB, 4 * kMiB, 5 * kMiB}) {
    ASSERT_EQ(file->ReadAt(static_cast<int64_t>(offset), buffer.data(), kMiB, got), 0) << offset;
    ASSERT_EQ(got, kMiB);
    EXPECT_TRUE(buffer == bytes.substr(offset, kMiB)) << offset;
  }
}

// A call that waits behind a read ahead which a stalled server leaves
// unanswered has waited out the server's time-out there, and gets no
// second one of its own; a call that comes after that still asks the
// server.
TEST_F(ShareFiles, ACallBehindAReadAheadTheServerLeavesUnansweredWaitsOneTimeOutInAll) {
  constexpr size_t kMiB = 1024 * 1024;
  constexpr auto kTimeOut = std::chrono::seconds(4);
  const ShareTimeOut timeOut{kTimeOut};
  const std::string bytes = Pattern(6 * kMiB);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  std::ofstream(Writable("other.mp4"), std::ios::binary) << bytes;
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  const ResumedAtExit resumed{*server_};

  std::string buffer(kMiB, '\0');
  size_t got = 0;
  const auto statOther = [](ShareFile&) {
    platform::smb::ShareEntryInfo info;
    return platform::smb::StatSharePath("//127.0.0.1/writable/other.mp4", info);
  };
  const struct {
    const char* what;
    std::function<int(ShareFile&)> call;
    bool behindTheReadAhead;
  } cases[] = {
      {"the read of the block read ahead",
       [&](ShareFile& file) {
         buffer.assign(kMiB, 'x');
         const int answer = file.ReadAt(3 * kMiB, buffer.data(), kMiB, got);
         EXPECT_EQ(buffer, std::string(kMiB, 'x')) << "nothing was delivered";
         return answer;
       },
       true},
      {"the facts of another file", statOther, true},
      {"closing the file", [](ShareFile& file) { return file.Close(); }, true},
      {"the facts of another file once the read ahead failed", statOther, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A host of its own, which no stall before has left its mark on.
    ASSERT_NO_FATAL_FAILURE(EndEveryHost());
    std::unique_ptr<ShareFile> file;
    ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
    const std::vector<pid_t> hosts = ShareHosts();
    ASSERT_EQ(hosts.size(), 1u);
    for (const size_t offset : {size_t{0}, kMiB})
      ASSERT_EQ(file->ReadAt(static_cast<int64_t>(offset), buffer.data(), kMiB, got), 0);
    ASSERT_TRUE(WaitFor([&] { return WaitsForARequest(hosts[0]); })) << "the block after them was never read";
    server_->Pause();
    ASSERT_EQ(file->ReadAt(2 * kMiB, buffer.data(), kMiB, got), 0) << "the block read ahead needs no server";
    ASSERT_TRUE(WaitFor([&] { return !WaitsForARequest(hosts[0]); })) << "the host reads the next block ahead";
    if (!c.behindTheReadAhead) {
      ASSERT_TRUE(WaitFor([&] { return WaitsForARequest(hosts[0]); })) << "the read ahead never gave up";
    }

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.call(*file), ETIMEDOUT);
    const auto waited = std::chrono::steady_clock::now() - start;
    if (c.behindTheReadAhead) {
      EXPECT_LT(waited, kTimeOut * 3 / 2);
    } else {
      EXPECT_GE(waited, kTimeOut) << "the server was asked";
    }
    // The file closes once the server answers again.
    server_->Resume();
  }
}

// The close of a file that was only read is answered before the host asks
// the server, which it does while the caller's next request is on its way;
// a call behind a close that the server leaves unanswered has waited out
// the close's time-outs there (the library waits two), and gets none of its
// own.
TEST_F(ShareFiles, AReadFileIsClosedAfterItsReplyAndACallBehindItWaitsOnlyForTheClose) {
  constexpr auto kTimeOut = std::chrono::seconds(2);
  const ShareTimeOut timeOut{kTimeOut};
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << Pattern(4096);
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  const ResumedAtExit resumed{*server_};
  std::unique_ptr<ShareFile> file;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
  server_->Pause();

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(file->Close(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeOut / 2) << "the close waited for the server";
  ASSERT_TRUE(server_->AwaitUnreadRequest()) << "the host never asked the server to close the file";
  platform::smb::ShareEntryInfo info;
  EXPECT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), ETIMEDOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeOut * 5 / 2);

  server_->Resume();
  ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), 0);
  EXPECT_EQ(info.size, 4096);
}

// The host copies a read's bytes into the region around the processor
// caches, which it is told as it starts, unless this process tunes the C
// library itself; it keeps the rest of this process's environment.
TEST_F(ShareFiles, TheHostStartsWithThisEnvironmentAndItsCopiesAroundTheCaches) {
  const struct {
    std::optional<std::string> tunables;
    std::string inHost;
  } cases[] = {
      {std::nullopt, "glibc.cpu.x86_non_temporal_threshold=0x80000"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2"},
  };
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tunables.value_or("no tunables"));
    ScopedEnvironment environment;
    environment.Set("GLIBC_TUNABLES", c.tunables);
    environment.Set("VYRA_TEST_PASSED_ON", "yes");
    EndEveryHost();
    platform::smb::ShareEntryInfo info;
    ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable", info), 0);
    const std::vector<pid_t> hosts = ShareHosts();
    ASSERT_EQ(hosts.size(), 1u);
    std::map<std::string, std::string> inHost = EnvironmentOf(hosts.front());
    EXPECT_EQ(inHost["GLIBC_TUNABLES"], c.inHost);
    EXPECT_EQ(inHost["VYRA_TEST_PASSED_ON"], "yes");
  }
}

// After a reply the host watches its channel for the next request only for
// a moment: a host left without requests sleeps in its receive, and answers
// the request that comes after that.
TEST_F(ShareFiles, AHostLeftWithoutRequestsSleepsAndAnswersTheNextOne) {
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  EndEveryHost();
  platform::smb::ShareEntryInfo info;
  ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable", info), 0);
  const std::vector<pid_t> hosts = ShareHosts();
  ASSERT_EQ(hosts.size(), 1u);
  ASSERT_TRUE(WaitFor([&] { return WaitsForARequest(hosts.front()); })) << "the host never stopped watching";
  info = {};
  ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable", info), 0);
  EXPECT_TRUE(info.folder);
}

// The host answers a read at offset n with n bytes in the shared region,
// lies about where the bytes are for some files
// (tests/platform/FakeShareHost.cpp), and dies at a negative offset.
TEST_F(ShareFiles, AReadTakesNoMoreBytesFromItsHostThanItAskedFor) {
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << Pattern(1024);
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  // Whatever host runs now is replaced by the lying one.
  setenv("VYRA_TEST_SHARE_HOST", "fake-share-host", 1);
  struct RealHostAgain {
    ~RealHostAgain() {
      unsetenv("VYRA_TEST_SHARE_HOST");
      for (const pid_t host : ShareHosts("fake-share-host")) ::kill(host, SIGKILL);
    }
  } realHostAgain;
  for (const pid_t host : ShareHosts()) ASSERT_EQ(::kill(host, SIGKILL), 0);
  platform::smb::ShareEntryInfo info;
  EXPECT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), EIO);

  constexpr size_t kMiB = 1024 * 1024;
  constexpr size_t kSlot = platform::smb::host::kReadSlotBytes;
  // A file's name picks the host's lie.
  const struct {
    const char* name;
    size_t asked;
    int64_t offset;
    int answer;
    size_t got;
  } cases[] = {
      {"clip.mp4", kMiB, int64_t{kMiB}, 0, kMiB},      {"clip.mp4", kMiB, int64_t{kMiB + 1}, EIO, 0},
      {"clip.mp4", kSlot, int64_t{kSlot + 1}, EIO, 0}, {"clip.wrong-offset", kMiB, int64_t{kMiB}, EIO, 0},
      {"clip.no-such-slot", kMiB, 0, EIO, 0},          {"clip.mp4", kMiB, -1, EIO, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ": asked " << c.asked << " at " << c.offset);
    std::unique_ptr<ShareFile> file;
    ASSERT_EQ(ShareFile::Open(std::string("//127.0.0.1/writable/") + c.name, ShareFile::Mode::Read, file), 0);
    std::string buffer(c.asked + 1, 'x');
    size_t got = 1;
    EXPECT_EQ(file->ReadAt(c.offset, buffer.data(), c.asked, got), c.answer);
    EXPECT_EQ(got, c.got);
    EXPECT_EQ(buffer, std::string(c.got, 'h') + std::string(buffer.size() - c.got, 'x'))
        << "the buffer holds what was accepted and nothing more";
  }

  // The host that died last is gone, and the next call reaches the server
  // through a real host again.
  unsetenv("VYRA_TEST_SHARE_HOST");
  EXPECT_TRUE(ShareHosts("fake-share-host").empty());
  ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), 0);
  EXPECT_EQ(info.size, 1024);
}

// A call that times out leaves the server a request it may still answer;
// once it does, the calls after it work, and the file read through the
// connection it timed out on reads on.
TEST_F(ShareFiles, CallsAfterATimeOutWorkOnceTheServerAnswersAgain) {
  constexpr size_t kMiB = 1024 * 1024;
  const ShareTimeOut timeOut{std::chrono::seconds(1)};
  const std::string bytes = Pattern(6 * kMiB);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  std::ofstream(Writable("other.mp4"), std::ios::binary) << "other";
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  const ResumedAtExit resumed{*server_};

  std::string buffer(kMiB, '\0');
  size_t got = 0;
  const auto readsRight = [&](ShareFile& file, size_t offset) {
    buffer.assign(kMiB, 'x');
    return file.ReadAt(static_cast<int64_t>(offset), buffer.data(), kMiB, got) == 0 && got == kMiB &&
           buffer == bytes.substr(offset, kMiB);
  };
  platform::smb::ShareEntryInfo info;
  const auto statOther = [&](ShareFile&) {
    return platform::smb::StatSharePath("//127.0.0.1/writable/other.mp4", info);
  };
  const std::function<int(ShareFile&)> firstCalls[] = {
      statOther,
      [&](ShareFile& file) { return readsRight(file, 4 * kMiB) ? 0 : EIO; },
      [](ShareFile&) {
        std::vector<platform::smb::ShareFolderEntry> entries;
        return platform::smb::ListShareFolder("//127.0.0.1/writable", entries);
      },
  };
  for (const bool inTheReadAhead : {true, false}) {
    for (size_t call = 0; call < std::size(firstCalls); ++call) {
      SCOPED_TRACE(testing::Message() << (inTheReadAhead ? "the read ahead" : "a stat") << " timed out; first call "
                                      << call);
      ASSERT_NO_FATAL_FAILURE(EndEveryHost());
      std::unique_ptr<ShareFile> file;
      ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
      const std::vector<pid_t> hosts = ShareHosts();
      ASSERT_EQ(hosts.size(), 1u);
      if (inTheReadAhead) {
        for (const size_t offset : {size_t{0}, kMiB}) ASSERT_TRUE(readsRight(*file, offset));
        ASSERT_TRUE(WaitFor([&] { return WaitsForARequest(hosts[0]); })) << "the block after them was never read";
        server_->Pause();
        ASSERT_TRUE(readsRight(*file, 2 * kMiB)) << "the block read ahead needs no server";
        ASSERT_TRUE(WaitFor([&] { return !WaitsForARequest(hosts[0]); })) << "the host reads the next block ahead";
        ASSERT_TRUE(WaitFor([&] { return WaitsForARequest(hosts[0]); })) << "the read ahead never gave up";
      } else {
        ASSERT_TRUE(readsRight(*file, 0));
        server_->Pause();
        ASSERT_EQ(statOther(*file), ETIMEDOUT);
      }
      server_->Resume();

      EXPECT_EQ(firstCalls[call](*file), 0);
      EXPECT_EQ(statOther(*file), 0);
      EXPECT_TRUE(readsRight(*file, 3 * kMiB)) << "the file reads on";
    }
  }

  // What the server kept of a file written through the connection that timed
  // out is unknown: its writes fail, and a new file is written whole.
  std::unique_ptr<ShareFile> written;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/written.mp4", ShareFile::Mode::CreateNew, written), 0);
  ASSERT_EQ(written->Write("before", 6), 0);
  server_->Pause();
  ASSERT_EQ(statOther(*written), ETIMEDOUT);
  server_->Resume();
  EXPECT_EQ(written->Write("after", 5), ETIMEDOUT);
  EXPECT_NE(written->Close(), 0);
  EXPECT_EQ(platform::smb::WriteShareFileReplacing("//127.0.0.1/writable/whole.mp4", "whole"), 0);
  EXPECT_EQ(ReadLocal(Writable("whole.mp4")), "whole");
}

// libsmbclient first asks the server whether a connection it has not
// checked for a while still answers, and connects anew when it does not;
// a call that follows a time-out goes to a new connection straight away.
// Whichever way, a call to a server that stalls waits one time-out.
TEST_F(ShareFiles, EachCallToAServerThatStallsWaitsOneTimeOut) {
  constexpr auto kTimeOut = std::chrono::seconds(2);
  const ShareTimeOut timeOut{kTimeOut};
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << "clip";
  // A host of its own, whose connection no call has checked yet.
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_NO_FATAL_FAILURE(EndEveryHost());
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  platform::smb::ShareEntryInfo info;
  server_->Pause();
  const ResumedAtExit resumed{*server_};
  for (int call = 0; call < 3; ++call) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), ETIMEDOUT) << call;
    EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeOut * 3 / 2) << call;
  }

  // Once the server answers, the connections given up are shut.
  server_->Resume();
  ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), 0);
  const std::vector<pid_t> hosts = ShareHosts();
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_EQ(SocketsBesideTheChannel(hosts[0]), 1u);
}

// A server that restarts ends every connection to it, which the library finds
// out only when a request through one fails. Whichever call of the session
// comes first then works through a new connection, the files open through the
// old one read on at their next request, and a file being written answers
// ECONNRESET, since what the server kept of it is unknown. No call waits for a
// time-out.
TEST_F(ShareFiles, CallsAfterTheServerRestartsWorkAndAFileBeingWrittenAnswersTheLoss) {
  constexpr size_t kMiB = 1024 * 1024;
  // Long enough that the library asks the server nothing to check a
  // connection it used a moment ago.
  constexpr auto kTimeOut = std::chrono::seconds(15);
  const ShareTimeOut timeOut{kTimeOut};
  const std::string bytes = Pattern(6 * kMiB);
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << bytes;
  std::ofstream(Writable("other.mp4"), std::ios::binary) << "other";
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_NO_FATAL_FAILURE(EndEveryHost());

  std::string buffer;
  size_t got = 0;
  const auto readsRight = [&](ShareFile& file, size_t offset, const std::string& content) {
    const size_t size = std::min(kMiB, content.size() - offset);
    buffer.assign(size, 'x');
    return file.ReadAt(static_cast<int64_t>(offset), buffer.data(), size, got) == 0 && got == size &&
           buffer == content.substr(offset, size);
  };
  platform::smb::ShareEntryInfo info;
  const struct {
    const char* what;
    std::function<bool(ShareFile& file, ShareFile& other)> works;
  } firstCalls[] = {
      {"a read of the file past its block read ahead",
       [&](ShareFile& file, ShareFile&) { return readsRight(file, 4 * kMiB, bytes); }},
      {"the file's facts",
       [&](ShareFile& file, ShareFile&) { return file.Info(info) == 0 && info.size == std::ssize(bytes); }},
      {"a read of another file", [&](ShareFile&, ShareFile& other) { return readsRight(other, 0, "other"); }},
      {"a stat",
       [&](ShareFile&, ShareFile&) {
         return platform::smb::StatSharePath("//127.0.0.1/writable/other.mp4", info) == 0 && info.size == 5;
       }},
      {"a list",
       [](ShareFile&, ShareFile&) {
         std::vector<platform::smb::ShareFolderEntry> entries;
         return platform::smb::ListShareFolder("//127.0.0.1/writable", entries) == 0 && entries.size() == 2;
       }},
      {"an open to read",
       [&](ShareFile&, ShareFile&) {
         std::unique_ptr<ShareFile> again;
         info = {};
         return ShareFile::Open("//127.0.0.1/writable/other.mp4", ShareFile::Mode::Read, again, &info) == 0 &&
                info.size == 5 && readsRight(*again, 0, "other");
       }},
  };
  for (const auto& first : firstCalls) {
    SCOPED_TRACE(testing::Message() << "first call: " << first.what);
    std::unique_ptr<ShareFile> file;
    std::unique_ptr<ShareFile> other;
    ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
    ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/other.mp4", ShareFile::Mode::Read, other), 0);
    const std::vector<pid_t> hosts = ShareHosts();
    ASSERT_EQ(hosts.size(), 1u);
    for (const size_t offset : {size_t{0}, kMiB}) ASSERT_TRUE(readsRight(*file, offset, bytes));
    ASSERT_TRUE(WaitFor([&] { return WaitsForARequest(hosts[0]); })) << "the block after them was never read";
    ASSERT_TRUE(server_->Restart()) << server_->Failure();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(first.works(*file, *other));
    EXPECT_TRUE(readsRight(*file, 3 * kMiB, bytes)) << "the file reads on";
    EXPECT_TRUE(readsRight(*other, 0, "other"));
    EXPECT_EQ(file->Info(info), 0);
    EXPECT_EQ(info.size, std::ssize(bytes));
    EXPECT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/other.mp4", info), 0);
    std::vector<platform::smb::ShareFolderEntry> entries;
    EXPECT_EQ(platform::smb::ListShareFolder("//127.0.0.1/writable", entries), 0);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeOut) << "a call waited for a time-out";
  }

  // Whether the write itself finds the loss or a read before it did, it fails,
  // and so does the close; a new file is written whole.
  for (const bool readFirst : {false, true}) {
    SCOPED_TRACE(readFirst ? "a read found the loss" : "the write found the loss");
    const std::string name = readFirst ? "read first.mp4" : "written first.mp4";
    std::unique_ptr<ShareFile> file;
    std::unique_ptr<ShareFile> written;
    ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, file), 0);
    ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/" + name, ShareFile::Mode::CreateNew, written), 0);
    ASSERT_EQ(written->Write("before", 6), 0);
    ASSERT_TRUE(server_->Restart()) << server_->Failure();

    const auto start = std::chrono::steady_clock::now();
    if (readFirst) {
      EXPECT_TRUE(readsRight(*file, 0, bytes));
    }
    EXPECT_EQ(written->Write("after", 5), ECONNRESET);
    EXPECT_EQ(written->Info(info), ECONNRESET);
    EXPECT_NE(written->Close(), 0);
    EXPECT_NE(ReadLocal(Writable(name)), "beforeafter");
    EXPECT_EQ(platform::smb::WriteShareFileReplacing("//127.0.0.1/writable/whole.mp4", "whole"), 0);
    EXPECT_EQ(ReadLocal(Writable("whole.mp4")), "whole");
    EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeOut) << "a call waited for a time-out";
  }
}

// Closing a file that was only read loses nothing: once the server restarted,
// its close answers 0 whether a call of the session found the loss first or
// the close finds it itself, and the file is gone. A file being written still
// fails its close.
TEST_F(ShareFiles, AFileReadClosesWithoutErrorAfterTheServerRestarts) {
  constexpr auto kTimeOut = std::chrono::seconds(15);
  const ShareTimeOut timeOut{kTimeOut};
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << "clip";
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_NO_FATAL_FAILURE(EndEveryHost());

  platform::smb::ShareEntryInfo info;
  for (const bool statFirst : {true, false}) {
    SCOPED_TRACE(statFirst ? "a stat found the loss" : "the close finds the loss");
    std::unique_ptr<ShareFile> read;
    ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/clip.mp4", ShareFile::Mode::Read, read), 0);
    ASSERT_TRUE(server_->Restart()) << server_->Failure();
    if (statFirst) {
      ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), 0);
    }

    EXPECT_EQ(read->Close(), 0);
    EXPECT_EQ(read->Info(info), EBADF);
    EXPECT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), 0);
  }

  std::unique_ptr<ShareFile> written;
  ASSERT_EQ(ShareFile::Open("//127.0.0.1/writable/written.mp4", ShareFile::Mode::CreateNew, written), 0);
  ASSERT_EQ(written->Write("before", 6), 0);
  ASSERT_TRUE(server_->Restart()) << server_->Failure();
  ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), 0);
  EXPECT_NE(written->Close(), 0);
}

// A command that changes the share is not sent twice, since the server may
// have carried out the first; so the connection it would go through is
// checked before it is sent. The first command after the server restarts
// then goes through a new connection and works.
TEST_F(ShareFiles, ACommandThatChangesTheShareWorksFirstAfterTheServerRestarts) {
  // Long enough that the library asks the server nothing to check a
  // connection it used a moment ago.
  constexpr auto kTimeOut = std::chrono::seconds(15);
  const ShareTimeOut timeOut{kTimeOut};
  std::ofstream(Writable("clip.mp4"), std::ios::binary) << "clip";
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_NO_FATAL_FAILURE(EndEveryHost());

  constexpr time_t kSeconds = 1600000000;
  const struct {
    const char* what;
    std::function<void()> prepare;
    std::function<int()> command;
    std::function<bool()> done;
  } commands[] = {
      {"a folder made", [] {}, [] { return platform::smb::MakeShareFolder("//127.0.0.1/writable/made"); },
       [&] { return fs::is_directory(Writable("made")); }},
      // A file the server's account owns, whose time it may set.
      {"a time set",
       [] { EXPECT_EQ(platform::smb::WriteShareFileReplacing("//127.0.0.1/writable/timed.mp4", "timed"), 0); },
       [] {
         return platform::smb::SetShareFileTime("//127.0.0.1/writable/timed.mp4", {kSeconds, 0});
       },
       [&] {
         const auto time = fs::last_write_time(Writable("timed.mp4"));
         return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(time)) == kSeconds;
       }},
      {"a remove", [&] { std::ofstream(Writable("gone.mp4")) << "gone"; },
       [] { return platform::smb::RemoveShareFile("//127.0.0.1/writable/gone.mp4"); },
       [&] { return !fs::exists(Writable("gone.mp4")); }},
      {"a rename", [&] { std::ofstream(Writable("from.mp4")) << "from"; },
       [] { return platform::smb::RenameShareFile("//127.0.0.1/writable/from.mp4", "//127.0.0.1/writable/to.mp4"); },
       [&] { return ReadLocal(Writable("to.mp4")) == "from" && !fs::exists(Writable("from.mp4")); }},
      {"a file created", [] {},
       [] {
         std::unique_ptr<ShareFile> file;
         if (const int error = ShareFile::Open("//127.0.0.1/writable/new.mp4", ShareFile::Mode::CreateNew, file))
           return error;
         if (const int error = file->Write("new", 3)) return error;
         return file->Close();
       },
       [&] { return ReadLocal(Writable("new.mp4")) == "new"; }},
  };
  platform::smb::ShareEntryInfo info;
  for (const auto& c : commands) {
    SCOPED_TRACE(c.what);
    c.prepare();
    ASSERT_EQ(platform::smb::StatSharePath("//127.0.0.1/writable/clip.mp4", info), 0) << "a connection in use";
    ASSERT_TRUE(server_->Restart()) << server_->Failure();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.command(), 0);
    EXPECT_TRUE(c.done());
    EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeOut) << "the command waited for a time-out";
  }
}
