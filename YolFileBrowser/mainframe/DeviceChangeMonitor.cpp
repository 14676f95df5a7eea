/*
 * Watches udev for block-device events and turns them into a message for one window. Start builds
 * the udev context and monitor and hands both to the object, which releases them in its
 * destructor. A socket notifier on the monitor's descriptor calls Drain.
 */
#include "YolFileBrowser/mainframe/DeviceChangeMonitor.h"

#include <libudev.h>

#include <QSocketNotifier>

#include "platform/ui/MessageBridge.h"

namespace {
constexpr UINT kRemovableDriveCheck = 0xA012;
}

std::unique_ptr<DeviceChangeMonitor> DeviceChangeMonitor::Start(HWND window) {
  udev* context = udev_new();
  if (!context) return nullptr;
  udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
  // The filter is in place before receiving starts, so events of other subsystems are not queued.
  if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "block", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor) < 0) {
    if (monitor) udev_monitor_unref(monitor);
    udev_unref(context);
    return nullptr;
  }
  return std::unique_ptr<DeviceChangeMonitor>(new DeviceChangeMonitor(window, context, monitor));
}

DeviceChangeMonitor::DeviceChangeMonitor(HWND window, udev* context, udev_monitor* monitor)
    : window_(window),
      context_(context),
      monitor_(monitor),
      notifier_(std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor), QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
}

DeviceChangeMonitor::~DeviceChangeMonitor() {
  // The notifier goes first because it watches a descriptor that belongs to the monitor.
  notifier_.reset();
  udev_monitor_unref(monitor_);
  udev_unref(context_);
}

void DeviceChangeMonitor::Drain() {
  // Three queued events are all read and released here but post one message.
  bool changed = false;
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    udev_device_unref(device);
    changed = true;
  }
  if (changed) platform::ui::PostMessage(window_, kRemovableDriveCheck, 0, 0);
}
