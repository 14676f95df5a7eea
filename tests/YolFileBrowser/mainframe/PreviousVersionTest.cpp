// The start-up offer to copy a previous version's settings: asked only when
// the product reports one, and the files copied only on Yes.

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>

#include "YolFileBrowser/mainframe/CFileBrowserImpl.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// A product identity whose previous version left one settings file.
class PreviousVersionProduct final
    : public platform::ComObject<IYolProductBrowserSetting, IYolProductPreviousVersionBrowserSetting> {
 public:
  // The two paths are plain strings, handed back later through GetFilePair, and neither file has
  // to exist when the product is built.
  PreviousVersionProduct(bool hasPrevious, std::wstring oldFile, std::wstring newFile)
      : hasPrevious_(hasPrevious), oldFile_(std::move(oldFile)), newFile_(std::move(newFile)) {}

  const wchar_t* GetProductName() noexcept override { return L"Test Product"; }
  HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO*) noexcept override { return E_NOTIMPL; }
  const wchar_t* GetManualFileName() noexcept override { return L""; }
  const wchar_t* GetExeFileName() noexcept override { return L""; }
  const wchar_t* GetDataFolder() noexcept override { return L""; }
  const wchar_t* GetTempFolder() noexcept override { return L""; }
  const wchar_t* GetSettingsFileName() noexcept override { return L"BrowserSettings.xml"; }
  const wchar_t* GetBrowserThumbnailFolder() noexcept override { return L""; }
  const wchar_t* GetIdentityString() noexcept override { return L""; }
  const wchar_t* GetEditorExeName() noexcept override { return L""; }
  const wchar_t* GetStandalonePlayerExeName() noexcept override { return L""; }
  BOOL IsFeatureEnabled(INT) noexcept override { return FALSE; }

  const wchar_t* GetPreviousVersionFolder() noexcept override { return L""; }
  BOOL HasPreviousVersion() noexcept override { return hasPrevious_ ? TRUE : FALSE; }
  INT GetFolderCount() noexcept override { return 0; }
  HRESULT GetFolderPair(INT, wchar_t*, DWORD, wchar_t*, DWORD) noexcept override { return E_INVALIDARG; }
  INT GetFileCount() noexcept override { return 1; }
  HRESULT GetFilePair(INT index, wchar_t* oldPath, DWORD oldSize, wchar_t* newPath, DWORD newSize) noexcept override {
    if (index != 0) return E_INVALIDARG;
    if (oldFile_.size() >= oldSize || newFile_.size() >= newSize) return E_FAIL;
    std::wcscpy(oldPath, oldFile_.c_str());
    std::wcscpy(newPath, newFile_.c_str());
    return S_OK;
  }

 private:
  bool hasPrevious_;
  std::wstring oldFile_;
  std::wstring newFile_;
};

class PreviousVersion : public testing::Test {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    // The old file is written for every test, so a missing new file afterwards means that nothing
    // was copied, not that there was nothing to copy.
    std::ofstream(OldFile()) << "<setting/>";
  }

  fs::path OldFile() const { return folder_.Path() / "old.xml"; }
  fs::path NewFile() const { return folder_.Path() / "new.xml"; }

  // Builds a new browser around a product with the given answer and returns the result of its
  // check. The message box answer has to be scripted before this call, because the question is
  // asked inside it.
  HRESULT Check(bool hasPrevious) {
    platform::ComPtr<IYolProductBrowserSetting> product(
        new PreviousVersionProduct(hasPrevious, platform::WideFromPath(OldFile()), platform::WideFromPath(NewFile())));
    platform::ComPtr<IYolFileBrowser> browser;
    // The creation call has its own parentheses because the preprocessor would otherwise split it
    // at the comma between the template arguments.
    EXPECT_EQ(
        (platform::CreateComObject<CFileBrowserImpl, IYolFileBrowser>(
            browser.ReleaseAndGetAddressOf(), platform::NoInit{}, product.Get(), log_.Get(), MainFrameEnvironment{})),
        S_OK);
    return browser->CheckPreviousVersionSetting();
  }

  TemporaryFolder folder_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

}  // namespace

TEST_F(PreviousVersion, NoPreviousVersionAsksNothing) {
  EXPECT_EQ(Check(false), S_OK);
  EXPECT_TRUE(boxes_.Requests().empty());
  EXPECT_FALSE(fs::exists(NewFile()));
}

TEST_F(PreviousVersion, NoKeepsTheNewVersionAsItIs) {
  boxes_.Answer(IDNO);
  EXPECT_EQ(Check(true), S_OK);
  // Asserted rather than expected, since the next check reads the first request and would index an
  // empty list.
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text,
            L"The settings in previous version were found. Do you want to copy the settings?");
  EXPECT_FALSE(fs::exists(NewFile()));
  EXPECT_TRUE(log_->Mentions(L"previous version setting copy is cancelled"));
}

TEST_F(PreviousVersion, YesCopiesTheSettings) {
  boxes_.Answer(IDYES);
  EXPECT_EQ(Check(true), S_OK);
  ASSERT_TRUE(fs::exists(NewFile()));
  std::ifstream copied(NewFile());
  std::string text;
  // The old file was written as one line without a line end, so a single getline reads the whole
  // content.
  std::getline(copied, text);
  EXPECT_EQ(text, "<setting/>");
  EXPECT_TRUE(log_->Mentions(L"previous version setting copy start"));
}
