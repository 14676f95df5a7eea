/*
 * Supplies the player's dark palettes and keeps track of the manager in force. The process-wide
 * slot holds a weak reference, so Install's caller owns the manager and Active returns null once
 * the last owner lets go. Apply and ApplyToTabs build a fresh palette on each call and set it on
 * the widget.
 */
#include "JovFilePlayer/frame/visualmanager/CJovVisualManager.h"

#include <QTabWidget>
#include <QWidget>

namespace {

std::weak_ptr<CJovVisualManager>& ActiveManager() {
  static std::weak_ptr<CJovVisualManager> active;
  return active;
}

}  // namespace

std::shared_ptr<CJovVisualManager> CJovVisualManager::Install() {
  auto manager = std::make_shared<CJovVisualManager>();
  ActiveManager() = manager;
  return manager;
}

std::shared_ptr<CJovVisualManager> CJovVisualManager::Active() { return ActiveManager().lock(); }

QPalette CJovVisualManager::Palette() const {
  // Setting a colour by role alone covers the active, inactive and disabled groups, so disabled
  // text looks the same as enabled text.
  QPalette palette;
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
    palette.setColor(role, kBackground);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(role, kText);
  palette.setColor(QPalette::Highlight, kTabHighlight);
  palette.setColor(QPalette::HighlightedText, kText);
  return palette;
}

QPalette CJovVisualManager::TabPalette() const {
  QPalette palette = Palette();
  palette.setColor(QPalette::Dark, kTabDark);
  palette.setColor(QPalette::Shadow, kTabDark);
  palette.setColor(QPalette::Mid, kTabDark);
  palette.setColor(QPalette::Light, kTabLight);
  return palette;
}

void CJovVisualManager::Apply(QWidget& window) const {
  window.setPalette(Palette());
  // Qt does not paint a child widget's Window colour unless this is on.
  window.setAutoFillBackground(true);
}

void CJovVisualManager::ApplyToTabs(QTabWidget& tabs) const { tabs.setPalette(TabPalette()); }
