// The player core's entry object: its interfaces, the frame it opens for
// the browser (also when the frame cannot be made), and the options sheet.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <chrono>

#include "JovFilePlayer/app/CFilePlayerImpl.h"
#include "JovFilePlayer/app/CJovFilePlayerApp.h"
#include "RecordingServerApi.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;
using platform::ComPtr;
using Level = RecordingLogWriter::Level;

// A global, because these tests pass no context to the callback. SetUp resets it for each test.
int quitCalls = 0;
DWORD CountQuit(void*) {
  ++quitCalls;
  return 0;
}

// Creates the entry object over a fake product and real settings; modal sheets are recorded and
// accepted by the runner.
class PlayerEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quitCalls = 0;
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    // An empty monitor list is enough here, since no test checks where a window is placed.
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
  }

  // The maker is the function that creates the frame. Tests take the real one by default or pass
  // their own to make that step fail.
  ComPtr<IJovFilePlayer> MakePlayer(CFilePlayerImpl::FrameMaker maker = CFilePlayerImpl::MakeMainFrame) {
    ComPtr<IJovFilePlayer> player;
    EXPECT_EQ(platform::CreateComObject<CFilePlayerImpl>(player.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                         product_.Get(), log_.Get(), settings_.Get(), maker),
              S_OK);
    return player;
  }

  TemporaryFolder data_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  std::vector<QString> sheets_;
  // Stores the object name of each dialog before accepting it, so a test can tell afterwards which
  // sheets were shown and in which order.
  ScriptedModalRunner runner_{10s, [this](QDialog& dialog) {
                                sheets_.push_back(dialog.objectName());
                                SaveScreenshot(dialog, "sheet");
                                dialog.accept();
                              }};
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<IJovPlayerSetting> settings_;
};

TEST_F(PlayerEntryTest, OnlyItsTwoInterfacesAreAnswered) {
  ComPtr<IJovFilePlayer> player = MakePlayer();
  // A recognizable value that is never dereferenced. It shows that a refused query leaves the
  // caller's pointer as it was instead of setting it to null.
  void* face = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(player->QueryInterface(platform::IidOf<IServerApi>(), &face), E_NOINTERFACE);
  EXPECT_EQ(face, reinterpret_cast<void*>(0x1234));
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(player->QueryInterface(platform::IidOf<IUnknown>(), unknown.ReleaseAndGetVoidAddress()), S_OK);
}

TEST_F(PlayerEntryTest, AFrameThatCannotBeMadeIsAFailureWithoutAWindow) {
  auto server = RecordingServerApi::Create();
  // Stands in for the real maker and returns an empty pointer, as if the frame could not be
  // created.
  const CFilePlayerImpl::FrameMaker none = [](IJovProductPlayerSetting*, IJovLogWriter*, IJovPlayerSetting*,
                                              JovPlayerEndCallback, void*, std::wstring,
                                              IServerApi*) { return std::unique_ptr<CMainFrame>(); };
  HWND frame = nullptr;
  EXPECT_EQ(MakePlayer(none)->OpenPlayer(&CountQuit, nullptr, L"", server.Get(), &frame), E_FAIL);
  // The window handle stays null and neither the server nor the quit callback is called: the
  // caller learns of the failure from the return value alone.
  EXPECT_EQ(frame, nullptr);
  EXPECT_TRUE(server->calls.empty());
  EXPECT_EQ(quitCalls, 0);
  EXPECT_EQ(log_->Count(Level::Error, L"new CMainFrame() returns nullptr"), 1);
}

TEST_F(PlayerEntryTest, TheFrameIsShownAndBecomesTheMainWindow) {
  HWND frame = nullptr;
  ComPtr<IJovFilePlayer> player = MakePlayer();
  ASSERT_EQ(player->OpenPlayer(&CountQuit, nullptr, L"", nullptr, &frame), S_OK);
  // The frame lives on without the entry object.
  player.Reset();
  // Checked after the entry object was released, so the frame must not depend on it.
  ASSERT_NE(frame, nullptr);
  QWidget* widget = platform::ui::WidgetOf(frame);
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->isVisible());
  // The frame is registered in two places, with the platform layer and with the application
  // object, and both must name the same window.
  EXPECT_EQ(platform::ui::MainWindow(), frame);
  EXPECT_EQ(TheFilePlayerApp().MainWindow(), widget);
  EXPECT_FALSE(TheFilePlayerApp().OnIdle(0));
  widget->close();
  // Closing calls back at once, before the frame is destroyed by the deferred delete below.
  EXPECT_EQ(quitCalls, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The application must forget the frame when it is destroyed, or the next message would go
  // through a dangling pointer.
  EXPECT_EQ(TheFilePlayerApp().MainWindow(), nullptr);
  MSG key{nullptr, WM_KEYDOWN, 0x20, 0, 0, {}};
  // With no main window left, a key press is reported as not handled and can take its normal way.
  EXPECT_FALSE(TheFilePlayerApp().PreTranslateMessage(&key));
}

TEST_F(PlayerEntryTest, TheSettingsSheetShowsWithOrWithoutExporters) {
  ComPtr<IJovFilePlayer> player = MakePlayer();
  QWidget parent;
  // TRUE asks for the sheet without exporters, which leaves a line in the log.
  EXPECT_EQ(player->ShowSettings(platform::ui::HandleOf(&parent), TRUE), S_OK);
  EXPECT_EQ(log_->Count(Level::Info, L"diasble exporter flag detected"), 1);
  EXPECT_EQ(player->ShowSettings(platform::ui::HandleOf(&parent), FALSE), S_OK);
  // Still one: the second call, with FALSE, must not add another line.
  EXPECT_EQ(log_->Count(Level::Info, L"diasble exporter flag detected"), 1);
  EXPECT_EQ(sheets_,
            (std::vector<QString>{QStringLiteral("PlayerOptionsSheet"), QStringLiteral("PlayerOptionsSheet")}));
}

}  // namespace
