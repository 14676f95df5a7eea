// The content importer over a folder of a share that is not mounted,
// reached through the SMB session the browser opened for the preset.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "ContentFixture.h"
#include "YolClipInfo.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/FakeWatchFolder.h"
#include "support/SambaServer.h"
#include "support/ScriptedBrowser.h"
#include "support/TestSettings.h"

using platform::ComPtr;

namespace {

// Each test gets its own Samba server and browser. gtest calls TearDown after a skipped SetUp too,
// so both pointers may still be null there, and reset must be able to run on either one.
class ImporterShareScanTest : public ContentFixture {
 protected:
  // The order matters: the server picks its port first, the port goes into the environment, and
  // only then is the share reached. The browser comes last, so that its importer finds a reachable
  // share and a runtime folder that exists.
  void SetUp() override {
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
    // Sessions live in the process rather than in the fixture, so one left by an earlier test
    // would still point at that test's server.
    smb_sessions::CloseAll();
    ASSERT_EQ(SambaServer::ConnectWritable(), 0);
    std::filesystem::create_directories(Root() / "runtime");
    setenv("XDG_RUNTIME_DIR", (Root() / "runtime").c_str(), 1);
    browser_ = std::make_unique<ScriptedBrowser>(platform::WideFromPath(Root() / "data"), L"YolImHaldenContent.yoli");
    ASSERT_EQ(browser_->Create(), S_OK);
  }
  void TearDown() override {
    // Reverse of SetUp: the browser lets go of the importer first, then the sessions close while
    // the server still answers, and the server goes last.
    browser_.reset();
    smb_sessions::CloseAll();
    server_.reset();
  }

  // Writes a content file with its movies at a path relative to the share's folder, making the
  // parent folders first. The permission walk covers the whole share on every call; adding a right
  // that a file already has changes nothing.
  void Package(const std::string& relative, int channels, LONG version) {
    const std::filesystem::path content = std::filesystem::path(server_->WritableFolder()) / relative;
    std::filesystem::create_directories(content.parent_path());
    ASSERT_EQ(WritePackage(content, MoviePackage(content, channels, version)), S_OK);
    // Content files are saved for their owner alone; the server serves the
    // share as another account, which must read them as a colleague would.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(server_->WritableFolder()))
      if (entry.is_regular_file())
        std::filesystem::permissions(entry.path(), std::filesystem::perms::others_read,
                                     std::filesystem::perm_options::add);
  }

  std::unique_ptr<SambaServer> server_;
  std::unique_ptr<ScriptedBrowser> browser_;
};

}  // namespace

// Three packages lie below the added folder at different depths, one of them inside a volume trash
// folder, and that one must not be published. The Müller name checks that umlauts, a space and
// Japanese characters survive the way from the share to the clip's path.
TEST_F(ImporterShareScanTest, PackagesOfAShareFolderAreImportedThroughTheSession) {
  Package("Befunde/Müller 山田.hdx", 2, 2);
  Package("Befunde/2024/one.hdx", 1, 1);
  Package("Befunde/.Trash-0/files/gone.hdx", 1, 2);
  ASSERT_EQ(browser_->Importer()->AddFolder(FakeWatchFolder::Create(L"//127.0.0.1/writable/Befunde").Get()), S_OK);
  ASSERT_TRUE(browser_->RunCheck());

  // A set, because the order in which the walk meets the folders is no part of what is tested.
  std::set<std::wstring> paths;
  for (const auto& clip : browser_->PublishedClips()) paths.insert(clip.path);
  EXPECT_EQ(paths, (std::set<std::wstring>{L"//127.0.0.1/writable/Befunde/Müller 山田.hdx",
                                           L"//127.0.0.1/writable/Befunde/2024/one.hdx"}));
  const ComPtr<IYolClipInfo> clip = browser_->FindByPath(L"//127.0.0.1/writable/Befunde/Müller 山田.hdx");
  ASSERT_TRUE(clip);
  ComPtr<IYolClipMultiChannelMovieInfo> channels;
  ASSERT_EQ(clip->QueryInterface(IID_IYolClipMultiChannelMovieInfo, channels.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(channels->GetChannelCount(), 2u);
  EXPECT_GT(clip->GetFileSize(), 0) << "the movies on the share were measured";
}
