#pragma once
// The dark look of every player window: backgrounds in RGB(46,46,46), text
// in RGB(240,240,240), and the tab colours of the recording information
// pane. One manager is active in the process; installing a new one retires
// the previous. The frame keeps its manager for its lifetime.
//
// Threads: the UI thread.

#include <QColor>
#include <QPalette>
#include <memory>

class QTabWidget;
class QWidget;

class CJovVisualManager {
 public:
  static inline const QColor kBackground{46, 46, 46};
  static inline const QColor kText{240, 240, 240};
  static inline const QColor kTabDark{32, 32, 32};
  static inline const QColor kTabHighlight{90, 90, 90};
  static inline const QColor kTabLight{255, 255, 0};

  // The new active manager.
  static std::shared_ptr<CJovVisualManager> Install();
  // The active manager; null when none is installed or it is gone.
  static std::shared_ptr<CJovVisualManager> Active();

  QPalette Palette() const;
  QPalette TabPalette() const;
  // The window and every child take the dark palette.
  void Apply(QWidget& window) const;
  void ApplyToTabs(QTabWidget& tabs) const;
};
