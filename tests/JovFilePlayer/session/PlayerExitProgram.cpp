// The program's end with a player open, for the exit tests: the launcher's
// loop and shut-down over a stand-in for the browser's frame (its close ends
// the loop, as the browser's does), with the player started on the movie
// through the browser's launcher. Writes "playing" into the folder once the
// player shows its second second, then runs until its windows are closed; the
// player's log lines go to "log.txt" in the folder at the end.
//
// Arguments: the folder (data and temporary files), the movie.

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "PlayerTestClips.h"
#include "VyraBrowser/CloseOnSignals.h"
#include "YolFileBrowser/player/PlayerLauncher.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/CloseWindows.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/MessageLoop.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"

namespace {

constexpr GUID kMovieImporter = platform::MakeGuid("11111111-2222-3333-4444-555555555555");

MonitorList OneMonitor() { return {MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, MONITORINFOF_PRIMARY}}; }

class BrowserFrame final : public QWidget {
 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    platform::ui::PostQuitMessage(0);
  }
};

// The seconds the player's timeline shows ("CUR hh:mm:ss TOTAL hh:mm:ss").
int SecondsShown() {
  QWidget* frame = platform::ui::WidgetOf(platform::ui::MainWindow());
  QWidget* timeline = frame ? frame->findChild<QWidget*>(QStringLiteral("CTimeLineWnd")) : nullptr;
  if (!timeline) return -1;
  const QStringList parts = timeline->accessibleDescription().section(QLatin1Char(' '), 1, 1).split(u':');
  return parts.size() < 3 ? -1 : parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::filesystem::path folder = argv[1];
  const std::wstring movie = platform::Utf8ToWide(argv[2]);
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);

  BrowserFrame browser;
  CloseOnSignals closeOnSignals([&browser] { return platform::ui::HandleOf(&browser); }, application);
  browser.show();
  closeOnSignals.CloseWhenThere();

  const platform::ComPtr<FakeProduct> product = FakeProduct::Create(platform::WideFromPath(folder / "data"));
  product->tempFolder = platform::WideFromPath(folder / "tmp");
  product->playerFeatures = {0, 6};
  const platform::ComPtr<RecordingLogWriter> log = RecordingLogWriter::Create();
  const auto settings = std::make_shared<CBrowserSetting>(log.Get(), product.Get(), nullptr, OneMonitor);
  settings->Load();
  platform::ComPtr<IJovPlayerSetting> playerSetting;
  if (FAILED(CreatePlayerSetting(playerSetting.ReleaseAndGetAddressOf(), log.Get(), product.Get(), OneMonitor)) ||
      FAILED(playerSetting->SetPauseOnFileOpen(0)))
    return 3;

  auto param = std::make_shared<PlayerLaunchParam>();
  param->mainWindow = platform::ui::HandleOf(&browser);
  param->clip = MakePlayerClip(movie, kMovieImporter);
  if (FAILED(platform::QueryAs<IYolClosedClipInfoSetter>(param->clip.Get())->AddChannelMovie(0, movie.c_str(), 5)))
    return 4;
  PlayerHooks hooks;
  {
    platform::ComPtr<IYolPlayerLauncher> launcher;
    if (FAILED(CreateJovFilePlayerLauncher(launcher.ReleaseAndGetAddressOf(), settings, log.Get(), product.Get(),
                                           playerSetting.Get(), L"JovFilePlayer.dll",
                                           [&](PlayerHooks given) { hooks = std::move(given); })) ||
        FAILED(launcher->StartPlayer(param)) || !hooks.filter)
      return 4;
  }

  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (SecondsShown() < 1) return;
    watch.stop();
    std::ofstream(folder / "playing") << "playing\n";
  });
  watch.start(20);

  platform::ui::MessageLoop loop([&](MSG* message) { return hooks.filter(message); }, [&] { hooks.idle(); });
  loop.Run();
  platform::ui::EndWindows();

  std::ofstream lines(folder / "log.txt");
  for (const RecordingLogWriter::Line& line : log->Lines()) lines << platform::WideToUtf8(line.text) << '\n';
  return 0;
}
