// Content files on a share that is not mounted, saved and loaded through the
// SMB session the browser holds for it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ContentModelDump.h"
#include "platform/smb/SmbSessions.h"
#include "support/SambaServer.h"
#include "support/TestSettings.h"

namespace {

using platform::ComPtr;

std::string ReadLocal(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Gives each test a Samba server of its own, with files reachable both through the SMB session and
// directly on disk.
class SharedContentFileTest : public testing::Test {
 protected:
  // A skip here still runs TearDown, which therefore has to cope with an empty server_. The port
  // has to be in the environment, and sessions from an earlier test closed, before ConnectWritable
  // opens the new session.
  void SetUp() override {
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
    smb_sessions::CloseAll();
    ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  }
  void TearDown() override {
    smb_sessions::CloseAll();
    server_.reset();
  }

  ComPtr<IPaxContentParser> Filled(LONG mode) {
    ComPtr<IPaxContentParser> document = documents_.Create();
    FillEverything(document.Get(), mode);
    return document;
  }
  // Bypasses SMB, so a test can prepare or inspect a file without relying on the code under test.
  std::filesystem::path Local(const std::string& name) const {
    return std::filesystem::path(server_->WritableFolder()) / name;
  }

  ContentDocuments documents_;
  std::unique_ptr<SambaServer> server_;
};

}  // namespace

TEST_F(SharedContentFileTest, ASavedFileReadsBackWholeAndReplacesTheOldOne) {
  const std::string path = "//127.0.0.1/writable/Untersuchung 検査.hdx";
  std::ofstream(Local("Untersuchung 検査.hdx")) << "old";
  // The first pass replaces the text "old" and the second replaces the complete file that the
  // first one saved.
  for (LONG mode : {0, 2}) {
    SCOPED_TRACE(mode);
    const ComPtr<IPaxContentParser> original = Filled(mode);
    ASSERT_EQ(Save(original.Get(), path, L"S\u00e9cret"), S_OK);
    // With a start position of 0, rfind matches at the very beginning or not at all, so 0 means
    // that the byte order mark and XML declaration come first.
    EXPECT_EQ(ReadLocal(Local("Untersuchung 検査.hdx")).rfind("\xEF\xBB\xBF<?xml", 0), 0u);
    const ComPtr<IPaxContentParser> loaded = documents_.Create();
    ASSERT_EQ(Load(loaded.Get(), path, L"S\u00e9cret"), S_OK);
    EXPECT_EQ(DumpDocument(loaded.Get()), DumpDocument(original.Get()));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(server_->WritableFolder()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left behind";
}

TEST_F(SharedContentFileTest, AServerThatIsGoneFailsTheSaveAndKeepsTheFile) {
  const std::string path = "//127.0.0.1/writable/kept.hdx";
  ASSERT_EQ(Save(Filled(0).Get(), path), S_OK);
  const std::string before = ReadLocal(Local("kept.hdx"));
  server_->Stop();
  // The new document has another mode than the saved one, so a partial or complete overwrite would
  // show in the byte comparison.
  EXPECT_TRUE(FAILED(Save(Filled(1).Get(), path)));
  EXPECT_EQ(ReadLocal(Local("kept.hdx")), before);
  const ComPtr<IPaxContentParser> loaded = documents_.Create();
  EXPECT_TRUE(FAILED(Load(loaded.Get(), path)));
}
