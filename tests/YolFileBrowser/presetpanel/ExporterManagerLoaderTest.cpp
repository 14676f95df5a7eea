// Loading the exporter manager through a test library that answers its
// class: the log writer reaches the library before the manager is made,
// and libraries that are missing, writable by others or without the class
// factory give E_FAIL and no manager; the product's own library makes its
// manager.

#include <gtest/gtest.h>

#include <filesystem>

#include "YolFileBrowser/presetpanel/ExporterManagerLoader.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

class ExporterManagerLoaderTest : public ::testing::Test {
 protected:
  // A private copy of the test library with the given permissions.
  fs::path CopyWithPermissions(fs::perms permissions) {
    const fs::path copy = folder_.File("YolExMan.so");
    fs::copy_file(VYRA_TEST_EXPORTER_MANAGER, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, permissions);
    return copy;
  }

  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(ExporterManagerLoaderTest, LogWriterReachesTheLibraryBeforeTheManagerIsMade) {
  ExporterManagerLibrary library;
  ASSERT_EQ(LoadExporterManagerLibrary(library, VYRA_TEST_EXPORTER_MANAGER, log_.Get()), S_OK);
  ASSERT_TRUE(library.manager);
  EXPECT_TRUE(library.factory);
  EXPECT_EQ(library.manager->GetCount(), 1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"test exporter manager made"), 1);
  // A load from another file replaces what the first library made before
  // that library goes.
  const fs::path copy = CopyWithPermissions(fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(LoadExporterManagerLibrary(library, copy, log_.Get()), S_OK);
  EXPECT_EQ(library.manager->GetCount(), 1);
  std::vector<std::wstring> lines;
  for (const auto& line : log_->Lines())
    if (line.text.starts_with(L"test exporter manager")) lines.push_back(line.text);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"test exporter manager made", L"test exporter manager gone",
                                              L"test exporter manager made"}));
}

TEST_F(ExporterManagerLoaderTest, LibraryOthersCanWriteIsRefused) {
  const struct {
    const char* name;
    fs::perms permissions;
    HRESULT expected;
  } cases[] = {
      {"owner only", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
       S_OK},
      {"group writable", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_write, E_FAIL},
      {"others writable", fs::perms::owner_all | fs::perms::others_write, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExporterManagerLibrary library;
    EXPECT_EQ(LoadExporterManagerLibrary(library, CopyWithPermissions(c.permissions), log_.Get()), c.expected);
    EXPECT_EQ(library.module.IsLoaded(), c.expected == S_OK);
    EXPECT_EQ(static_cast<bool>(library.manager), c.expected == S_OK);
  }
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"writable by group or others"), 2);
}

TEST_F(ExporterManagerLoaderTest, MissingOrForeignLibrariesGiveNoManager) {
  const fs::path relative = fs::path(VYRA_TEST_EXPORTER_MANAGER).filename();
  for (const fs::path& path : {folder_.File("YolExMan.so"), relative, fs::path(VYRA_TEST_LIBRARY_WITHOUT_FACTORY)}) {
    SCOPED_TRACE(path.string());
    ExporterManagerLibrary library;
    EXPECT_EQ(LoadExporterManagerLibrary(library, path, log_.Get()), E_FAIL);
    EXPECT_FALSE(library.factory);
    EXPECT_FALSE(library.manager);
  }
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"exporter manager library not found"), 1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"exporter manager class factory not found"), 1);
}

TEST_F(ExporterManagerLoaderTest, ManagerLibraryIsLookedForInTheProgramFolderByAbsolutePath) {
  const fs::path path = ExporterManagerPath();
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path, platform::ProgramFolder() / "YolExMan.so");
}

// The product's own manager library; the program folder holds no exporter
// plug-in, so its manager offers none.
TEST_F(ExporterManagerLoaderTest, TheProductsManagerLibraryMakesTheManager) {
  ExporterManagerLibrary library;
  ASSERT_EQ(LoadExporterManagerLibrary(library, ExporterManagerPath(), log_.Get()), S_OK);
  ASSERT_TRUE(library.manager);
  EXPECT_EQ(library.manager->GetCount(), 0);
  _YOL_EXPORTER_INFO info{};
  EXPECT_EQ(library.manager->GetInfo(0, &info), E_FAIL);
  platform::ComPtr<IUnknown> exporter;
  EXPECT_EQ(library.manager->CreateExporter(L"Archive", exporter.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_TRUE(log_->Lines().empty());
}

}  // namespace
