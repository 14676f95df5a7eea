#pragma once
// Keeps the desktop's screen saver and monitor power saving off while held,
// through the session bus's org.freedesktop.ScreenSaver service: a clinician
// reviewing a recording must not see the screen blank. Without a session bus
// or that service, holding does nothing. UI thread only.

#include <QDBusConnection>
#include <QString>
#include <memory>

namespace platform::ui {

class ScreenSaverInhibitor {
 public:
  ScreenSaverInhibitor(QString applicationName, QString reason, QDBusConnection bus = QDBusConnection::sessionBus());
  // Releases a hold, also one whose answer is still on its way.
  ~ScreenSaverInhibitor();

  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  // Asks for the hold or gives it back; asking twice holds once.
  void Hold(bool held);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform::ui
