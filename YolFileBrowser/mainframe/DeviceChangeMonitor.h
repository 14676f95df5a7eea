#pragma once
// Tells a window when block devices come or go: a udev monitor read on the
// UI thread posts WM_REMOVABLE_DRIVE_CHECK (0xA012) for every event.

#include <memory>

#include "platform/ui/Handle.h"

struct udev;
struct udev_monitor;
class QSocketNotifier;

class DeviceChangeMonitor {
 public:
  // Null when udev cannot be watched.
  static std::unique_ptr<DeviceChangeMonitor> Start(HWND window);
  ~DeviceChangeMonitor();
  DeviceChangeMonitor(const DeviceChangeMonitor&) = delete;
  DeviceChangeMonitor& operator=(const DeviceChangeMonitor&) = delete;

 private:
  DeviceChangeMonitor(HWND window, udev* context, udev_monitor* monitor);
  void Drain();

  HWND window_;
  udev* context_;
  udev_monitor* monitor_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
