/*
 * Checks the file functions by doing the same work twice, once through an SMB session to a Samba
 * server and once on the server's own local folder, and comparing the results. Each test gets a
 * fresh server; its port reaches the code under test through an environment variable, and the
 * sessions are shared by the whole process. The fixture therefore closes all sessions before it
 * connects and again before the server goes.
 */
#include "common/files/FileAccess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "common/files/CNetConnector.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/SambaServer.h"
#include "support/TestSettings.h"
#include "support/WholeFile.h"

namespace {

namespace fs = std::filesystem;

// Keyed by name because the two ways of listing need not give the same order. A failed listing is
// reported here but does not stop the caller, which then sees whatever entries were filled in.
std::map<std::wstring, FileFacts> Listed(const std::wstring& folder) {
  std::vector<FolderEntryFacts> entries;
  EXPECT_EQ(ListFolder(folder, entries), 0) << platform::WideToUtf8(folder);
  std::map<std::wstring, FileFacts> byName;
  for (const auto& entry : entries) byName[entry.name] = entry.facts;
  return byName;
}

// The share's folder is a folder of this machine too, so the same folder can
// be seen both ways.
class FileAccess : public testing::Test {
 protected:
  void SetUp() override {
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    // The port has to be set before ConnectWritable below. Sessions left from an earlier test
    // belong to a server that is gone, so they are closed first.
    setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
    smb_sessions::CloseAll();
    ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  }
  // This also runs after a skip in SetUp, when server_ may still be empty; reset accepts that.
  // Sessions are closed while their server still answers.
  void TearDown() override {
    smb_sessions::CloseAll();
    server_.reset();
  }

  std::unique_ptr<SambaServer> server_;
};

}  // namespace

TEST_F(FileAccess, AShareAndTheSameLocalFolderReadAlike) {
  const fs::path local = server_->WritableFolder();
  fs::create_directory(local / "Untersuchung 検査");
  // The stream is a temporary, closed at the end of the statement, so all 70000 bytes are in the
  // file before anything lists it.
  std::ofstream(local / "Müller.mp4", std::ios::binary) << std::string(70000, 'x');
  std::ofstream(local / "Untersuchung 検査" / "a.mp4") << "a";

  EXPECT_FALSE(IsReachedThroughSession(platform::Utf8ToWide(local.string())));
  EXPECT_TRUE(IsReachedThroughSession(L"//127.0.0.1/writable"));
  const auto onShare = Listed(L"\\\\127.0.0.1\\writable");
  const auto here = Listed(platform::Utf8ToWide(local.string()));
  // With two entries on both sides, finding every local name on the share below proves that the
  // two lists hold the same names.
  ASSERT_EQ(onShare.size(), 2u);
  ASSERT_EQ(here.size(), 2u);
  for (const auto& [name, facts] : here) {
    ASSERT_TRUE(onShare.count(name)) << platform::WideToUtf8(name);
    EXPECT_EQ(onShare.at(name).folder, facts.folder);
    // Sizes are compared for files alone, as a folder's size is up to the file system that reports
    // it.
    if (!facts.folder) {
      EXPECT_EQ(onShare.at(name).size, facts.size);
    }
    // Only whole seconds are compared, since SMB carries times in steps of 100 nanoseconds and the
    // local file system may keep finer ones.
    EXPECT_EQ(onShare.at(name).modified.tv_sec, facts.modified.tv_sec);
  }

  FileFacts facts;
  ASSERT_EQ(PathFacts(L"//127.0.0.1/writable/Müller.mp4", facts), 0);
  EXPECT_EQ(facts.size, 70000);
  std::unique_ptr<ReadableFile> file;
  // The facts an open tells are those of the file, both ways.
  for (const std::wstring& path :
       {std::wstring(L"//127.0.0.1/writable/Müller.mp4"), platform::Utf8ToWide((local / "Müller.mp4").string())}) {
    SCOPED_TRACE(platform::WideToUtf8(path));
    FileFacts opened;
    ASSERT_EQ(OpenReadableFile(path, file, opened), 0);
    FileFacts asked;
    ASSERT_EQ(file->Facts(asked), 0);
    EXPECT_FALSE(opened.folder);
    EXPECT_EQ(opened.size, 70000);
    EXPECT_EQ(opened.modified.tv_sec, asked.modified.tv_sec);
    EXPECT_EQ(opened.inode, asked.inode);
  }
  ASSERT_EQ(OpenReadableFile(L"//127.0.0.1/writable/Müller.mp4", file), 0);
  std::string buffer(10, '\0');
  size_t got = 0;
  // Ten bytes are asked for at 69995, but only 70000 - 69995 = 5 are left: a read across the end
  // succeeds and tells the shorter length.
  ASSERT_EQ(file->ReadAt(69995, buffer.data(), buffer.size(), got), 0);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(OpenReadableFile(platform::Utf8ToWide((local / "Untersuchung 検査").string()), file), EISDIR);
  EXPECT_EQ(OpenReadableFile(L"//127.0.0.1/writable/Untersuchung 検査", file), EISDIR);
}

TEST_F(FileAccess, ReplacingWritesEveryByteOrLeavesTheOldFile) {
  const fs::path local = server_->WritableFolder();
  // Both paths lead to the same folder on disk, so the checks below can read the result locally in
  // either round.
  for (const std::wstring& folder : {std::wstring(L"//127.0.0.1/writable"), platform::Utf8ToWide(local.string())}) {
    const std::wstring path = folder + L"/Inhalt 内容.xml";
    ASSERT_EQ(WriteFileReplacing(path, "first"), 0);
    ASSERT_EQ(WriteFileReplacing(path, "second"), 0);
    EXPECT_EQ(ReadWholeFile(local / "Inhalt 内容.xml"), "second");
    EXPECT_NE(WriteFileReplacing(folder + L"/missing/x.xml", "lost"), 0);
    // The single entry is the finished file, which also shows that the failed write did not create
    // the "missing" folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(local), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
    // The next round counts entries again and has to start from an empty folder.
    fs::remove(local / "Inhalt 内容.xml");
  }
}

TEST_F(FileAccess, TheConnectorsSessionIsTheOneFilesGoThrough) {
  // Drops the session SetUp made, so that only one made by a connector can serve the paths below.
  smb_sessions::CloseAll();
  std::ofstream(fs::path(server_->WritableFolder()) / "clip.mp4") << "recording";
  const platform::ComPtr<RecordingLogWriter> log = RecordingLogWriter::Create();
  FileFacts facts;
  {
    CNetConnector wrong(log.Get(), L"nobody", L"wrong");
    EXPECT_EQ(wrong.CheckAccess(L"//127.0.0.1/writable/clip.mp4"), E_FAIL);
  }
  EXPECT_EQ(PathFacts(L"//127.0.0.1/writable/clip.mp4", facts), ENOTCONN) << "a refused login opens nothing";
  {
    // The connector is gone before the path is asked for again, so the session has to outlive the
    // object that made it.
    CNetConnector right(log.Get(), L"nobody", platform::Utf8ToWide(SambaServer::Password()));
    EXPECT_EQ(right.CheckAccess(L"\\\\127.0.0.1\\writable\\clip.mp4"), S_OK);
  }
  ASSERT_EQ(PathFacts(L"//127.0.0.1/writable/clip.mp4", facts), 0);
  EXPECT_EQ(facts.size, 9);
}
