#pragma once
// The display monitors that a saved window position is checked against: a
// position whose top-left corner lies on no monitor's work area is not used.
// The list comes from the screens of the GUI application; tests hand in a
// list of their own.

#include <functional>
#include <vector>

#include "platform/win/Records.h"

inline constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MonitorArea {
  RECT monitor;
  RECT work;  // the monitor less the panels and docks
  DWORD flags;
};

using MonitorList = std::vector<MonitorArea>;
using MonitorSource = std::function<MonitorList()>;

// The screens of the running QGuiApplication in its order (the primary one
// flagged); empty when there is no GUI application. Call on the UI thread.
MonitorList ScreenMonitors();

// The list of source; empty when source is empty or fails.
MonitorList CollectMonitors(const MonitorSource& source) noexcept;

// True when point lies on some work area, edges included.
bool LiesOnWorkArea(const MonitorList& monitors, POINT point) noexcept;

// The stored window rectangle when a window can be placed by it, else
// fallback: its top-left corner lies on a work area and it is neither
// inverted, empty nor wider or higher than any screen, so that its width and
// height are positive and fit an INT whatever the file held.
RECT UsableWindowRect(const MonitorList& monitors, const RECT& stored, const RECT& fallback) noexcept;
