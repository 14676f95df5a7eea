/*
 * Runs LoadBrowserPlugin on a temporary folder filled with copies of small test plug-ins, then
 * checks both the object returned and which libraries are still in the process. The cases cover
 * the order of trial, the freeing of libraries not kept, and the refusal of writable, linked or
 * irregular entries.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "YolBrowserPlugin.h"
#include "YolFileBrowser/mainframe/BrowserPluginLoader.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

// The test plug-ins, copied under the names given so that the name order
// decides which is tried first.
class BrowserPluginFolder {
 public:
  // Each copy has its own path, so IsLoaded can tell the libraries of one test from those of
  // another. Copying onto an existing name throws.
  std::filesystem::path Add(const std::string& plugin, const std::string& name) {
    const std::filesystem::path target = folder_.Path() / name;
    std::filesystem::copy_file(std::filesystem::path(VYRA_BROWSER_TEST_PLUGINS) / (plugin + ".cpi"), target);
    return target;
  }
  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  TemporaryFolder folder_;
};

bool IsLoaded(const std::filesystem::path& library) {
  // RTLD_NOLOAD never loads the library, but it does take a reference when the library is already
  // there. Without the dlclose below, the probe itself would keep it loaded and later checks would
  // fail.
  void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

class BrowserPluginLoader : public testing::Test {
 protected:
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  BrowserPluginFolder folder_;
};

TEST_F(BrowserPluginLoader, TheFirstPluginWinsAndTheOthersAreFreed) {
  const auto noFactory = folder_.Add("TestCpiNoFactory", "a_nofactory.cpi");
  const auto preset = folder_.Add("TestCpiLoginPreset", "b_preset.cpi");
  const auto plain = folder_.Add("TestCpiPlain", "c_plain.cpi");
  {
    // The inner block ends the life of the loaded plug-in, so that the check after it sees the
    // library freed.
    BrowserPlugin loaded = LoadBrowserPlugin(folder_.Path(), log_.Get(), L"prog");
    ASSERT_TRUE(loaded.object);
    EXPECT_TRUE(platform::QueryAs<IYolPluginLogin>(loaded.object.Get())) << "the log-in plug-in is the one kept";
    ASSERT_EQ(loaded.libraries.size(), 1u);
    EXPECT_FALSE(IsLoaded(noFactory)) << "a library without a factory is freed";
    EXPECT_TRUE(IsLoaded(preset));
    EXPECT_FALSE(IsLoaded(plain)) << "no library is tried after the first plug-in";
  }
  EXPECT_FALSE(IsLoaded(preset)) << "releasing the records frees the library";
}

TEST_F(BrowserPluginLoader, AFolderOrFileOthersCanWriteIsRefused) {
  folder_.Add("TestCpiPlain", "plain.cpi");
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0777), 0);
  EXPECT_FALSE(LoadBrowserPlugin(folder_.Path(), log_.Get(), L"prog").object);
  EXPECT_TRUE(log_->Mentions(L"writable by group or others"));

  // The folder is made private again first, so that the file's own mode is the only reason left to
  // refuse.
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0700), 0);
  ASSERT_EQ(chmod((folder_.Path() / "plain.cpi").c_str(), 0666), 0);
  EXPECT_FALSE(LoadBrowserPlugin(folder_.Path(), log_.Get(), L"prog").object);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"plugin refused"), 1);

  ASSERT_EQ(chmod((folder_.Path() / "plain.cpi").c_str(), 0755), 0);
  // With both modes corrected the same file loads, which shows that the refusals came from the
  // permissions.
  EXPECT_TRUE(LoadBrowserPlugin(folder_.Path(), log_.Get(), L"prog").object);
}

TEST_F(BrowserPluginLoader, ALinkOrAFolderNamedLikeAPluginIsNotLoaded) {
  // The link's target lies in another folder, so the loader can reach it only through the link.
  BrowserPluginFolder elsewhere;
  const auto real = elsewhere.Add("TestCpiPlain", "real.cpi");
  std::filesystem::create_symlink(real, folder_.Path() / "link.cpi");
  std::filesystem::create_directory(folder_.Path() / "folder.cpi");
  EXPECT_FALSE(LoadBrowserPlugin(folder_.Path(), log_.Get(), L"prog").object);
  EXPECT_TRUE(log_->Mentions(L"link.cpi : not a regular file"));
  EXPECT_FALSE(IsLoaded(real));
}

}  // namespace
