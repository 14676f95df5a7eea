#pragma once
// The one state of this layer in a process. The layer is compiled into every
// library that shows windows, yet handles, services and posted messages must
// mean the same in all of them, so the state hangs off the application
// object and each library's copy of the layer finds it there.

#include <QEvent>
#include <QObject>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/ui/Services.h"

class QWidget;

namespace platform::ui {

class SharedState final : public QObject {
 public:
  explicit SharedState(QObject* application);

  // Live widgets by handle value. Changed on the UI thread only; the lock
  // lets other threads ask whether a handle is alive.
  std::mutex handlesMutex;
  std::uintptr_t lastHandle = 0;
  std::unordered_map<std::uintptr_t, QWidget*> widgets;

  Services services;

  // The application's main window, which hears of changes other windows made.
  HWND mainWindow = nullptr;

  // Posted messages are events of this type sent to this object.
  const QEvent::Type messageEventType;

  bool event(QEvent* event) override;
};

// The state, made on first use. UI thread only.
SharedState& TheSharedState();

// The state when it has been made; callable from any thread.
SharedState* FindSharedState();

}  // namespace platform::ui
