/*
 * Checks when the splash window closes and that it is laid out like the about box.
 * ShowSplashScreen receives a function that stores the elapsed callback in the fixture, so the
 * test decides when the wait ends. The splash goes only after both CloseSplashScreen and elapsed_
 * have been called, in either order. Show must run first, since it fills elapsed_, and the window
 * is reached through CurrentSplashScreen, state shared by the tests.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "YolFileBrowser/dialogs/CDlgAbout.h"
#include "YolFileBrowser/dialogs/CSplashScreen.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/MessageBox.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

// A product whose display record names no pictures: the browser's own is shown.
class DisplayedProduct final : public platform::ComObject<IYolProductBrowserSetting> {
 public:
  explicit DisplayedProduct(INT textLayout) : textLayout_(textLayout) {}
  const wchar_t* GetProductName() noexcept override { return L"Vyra Viewer"; }
  HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO* info) noexcept override {
    *info = PRODUCT_DISPLAY_INFO{L"Vyra Viewer", L"", L"", textLayout_};
    return S_OK;
  }
  const wchar_t* GetManualFileName() noexcept override { return L""; }
  const wchar_t* GetExeFileName() noexcept override { return L""; }
  const wchar_t* GetDataFolder() noexcept override { return L""; }
  const wchar_t* GetTempFolder() noexcept override { return L""; }
  const wchar_t* GetSettingsFileName() noexcept override { return L""; }
  const wchar_t* GetBrowserThumbnailFolder() noexcept override { return L""; }
  const wchar_t* GetIdentityString() noexcept override { return L""; }
  const wchar_t* GetEditorExeName() noexcept override { return L""; }
  const wchar_t* GetStandalonePlayerExeName() noexcept override { return L""; }
  BOOL IsFeatureEnabled(INT) noexcept override { return FALSE; }

 private:
  INT textLayout_;
};

class SplashScreen : public testing::Test {
 protected:
  // A failed assertion can leave the splash open. It is deleted here because a later show keeps an
  // existing window and the next test would then work with the wrong one.
  ~SplashScreen() override {
    if (QWidget* left = CurrentSplashScreen()) delete left;
  }

  // Shows the splash with a clock the test moves: the wait ends when the
  // test says two seconds have passed.
  void Show() {
    ShowSplashScreen(product_.Get(), [this](std::function<void()> elapsed) { elapsed_ = std::move(elapsed); });
  }
  bool Gone() {
    // Runs the event loop while polling, so a window that is deleted through a posted event still
    // counts as gone.
    return QTest::qWaitFor([] { return CurrentSplashScreen() == nullptr; }, kWaitCapMs);
  }

  platform::ComPtr<DisplayedProduct> product_{new DisplayedProduct(1)};
  void CompareWindows(INT textLayout, bool pictureAbout);

  std::function<void()> elapsed_;
};

}  // namespace

TEST_F(SplashScreen, AFrameReadyEarlyWaitsForTheTwoSeconds) {
  Show();
  ASSERT_NE(CurrentSplashScreen(), nullptr);
  QWidget* first = CurrentSplashScreen();
  Show();
  EXPECT_EQ(CurrentSplashScreen(), first) << "one splash at a time";

  CloseSplashScreen();  // the frame is ready at 0.5 s
  // Gives a premature close 50 ms to take effect, so that the next check would notice it.
  QTest::qWait(50);
  EXPECT_NE(CurrentSplashScreen(), nullptr) << "kept until two seconds have passed";
  elapsed_();
  EXPECT_TRUE(Gone());
}

TEST_F(SplashScreen, AFrameReadyLateClosesItAtOnce) {
  Show();
  elapsed_();  // two seconds pass while the frame is still being made
  QTest::qWait(50);
  EXPECT_NE(CurrentSplashScreen(), nullptr);
  CloseSplashScreen();  // ready at 5 s
  EXPECT_TRUE(Gone());
  CloseSplashScreen();  // nothing left to close
}

// Both windows for one text layout; the screenshot is of the one named.
void SplashScreen::CompareWindows(INT textLayout, bool pictureAbout) {
  // Replaced before either window is made, so both read the same text layout.
  product_ = platform::ComPtr<DisplayedProduct>(new DisplayedProduct(textLayout));
  CDlgAbout about(product_.Get());
  // The button is looked up by object name, which is the decimal text of IDOK.
  QPushButton* ok = about.findChild<QPushButton*>(QString::number(IDOK));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(about.rect().contains(ok->geometry())) << "the button lies inside the box";
  Show();
  ASSERT_NE(CurrentSplashScreen(), nullptr);
  SaveScreenshot(pictureAbout ? static_cast<QWidget&>(about) : *CurrentSplashScreen());
  EXPECT_EQ(CurrentSplashScreen()->size(), about.size()) << "the same composition";
  // Layout 1 has to be taller than 270 and layout 0 must not be; a height of exactly 270 passes
  // only for layout 0.
  EXPECT_EQ(about.height() > 270, textLayout == 1) << "only rows below the picture add height";
  CloseSplashScreen();
  elapsed_();
  ASSERT_TRUE(Gone());
}

TEST_F(SplashScreen, SplashWithRowsBelowThePicture) { CompareWindows(1, false); }
TEST_F(SplashScreen, SplashWithRowsOverThePicture) { CompareWindows(0, false); }
TEST_F(SplashScreen, AboutWithRowsBelowThePicture) { CompareWindows(1, true); }
TEST_F(SplashScreen, AboutWithRowsOverThePicture) { CompareWindows(0, true); }
