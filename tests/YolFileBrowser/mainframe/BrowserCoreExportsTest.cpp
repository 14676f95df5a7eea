/*
 * Loads the browser core as a shared library and calls its exported functions by name. The main
 * test follows reference counts through creation, interface queries and the last release, to show
 * that the browser object keeps the product alive exactly as long as it lives itself. The others
 * cover a null out pointer and the message and idle exports before any frame exists.
 */
#include <gtest/gtest.h>

#include "YolFileBrowser.h"
#include "platform/win/Module.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/References.h"

namespace {

// The browser core library as the launcher binds it.
class BrowserCoreExports : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(library_.Load(L"YolFileBrowser.so"), S_OK);
    create_ = library_.Export<decltype(&CreateYolFileBrowser)>("CreateYolFileBrowser");
    ASSERT_NE(create_, nullptr);
  }

  // Declared first and so destroyed last, after the product and the log that the library's code
  // was given.
  platform::Module library_;
  decltype(&CreateYolFileBrowser) create_ = nullptr;
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(L"/nonexistent");
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(BrowserCoreExports, TheBrowserObjectHoldsItsArgumentsUntilItGoes) {
  // A baseline is taken because the fixture holds a reference of its own; only the difference
  // matters.
  const ULONG productBefore = References(static_cast<IYolProductBrowserSetting*>(product_.Get()));
  void* out = nullptr;
  ASSERT_EQ(create_(&out, product_.Get(), log_.Get()), S_OK);
  auto* browser = static_cast<IYolFileBrowser*>(out);
  EXPECT_EQ(References(browser), 1u) << "the caller's reference only";
  EXPECT_EQ(References(static_cast<IYolProductBrowserSetting*>(product_.Get())), productBefore + 1);

  void* same = nullptr;
  EXPECT_EQ(browser->QueryInterface(IID_IYolFileBrowser, &same), S_OK);
  EXPECT_EQ(same, out);
  // Gives back the reference that the successful query took, leaving the caller's first one.
  browser->Release();
  void* unknown = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(browser->QueryInterface(IID_IJovLogWriter, &unknown), E_NOINTERFACE);
  EXPECT_EQ(References(browser), 1u) << "a refused query takes no reference";

  EXPECT_EQ(browser->CheckPreviousVersionSetting(), S_OK);
  browser->Release();
  EXPECT_EQ(References(static_cast<IYolProductBrowserSetting*>(product_.Get())), productBefore);
}

TEST_F(BrowserCoreExports, ANullOutPointerIsRefused) {
  EXPECT_EQ(create_(nullptr, product_.Get(), log_.Get()), E_POINTER);
}

TEST_F(BrowserCoreExports, WithoutAFrameTheFiltersDoNothing) {
  auto filter = library_.Export<decltype(&FilterDllMsg_FileBrowser)>("FilterDllMsg_FileBrowser");
  auto idle = library_.Export<decltype(&ProcessDllIdle_FileBrowser)>("ProcessDllIdle_FileBrowser");
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(idle, nullptr);
  MSG message{nullptr, WM_KEYDOWN, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(filter(&message));
  // There is no result to check: the test passes if the call returns.
  idle();
}

}  // namespace
