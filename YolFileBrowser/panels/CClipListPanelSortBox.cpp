/*
 * Keeps the sort choice in step with a mode that may have no entry. Entries carry their mode as
 * item data, and the placeholder is recognised by its text alone. Opening the list takes the
 * placeholder out and saves its mode in removedMode_; closing restores it if nothing is selected
 * by then.
 */
#include "YolFileBrowser/panels/CClipListPanelSortBox.h"

#include <QTimer>

#include "YolFileBrowser/shellbase/BrowserShellStrings.h"

namespace {

QString PlaceholderText() { return QString::fromStdWString(BrowserShellString(kStringOtherSort)); }

}  // namespace

int CClipListPanelSortBox::FindPlaceholder() const {
  const QString other = PlaceholderText();
  for (int entry = 0; entry < count(); ++entry) {
    if (itemText(entry).startsWith(other, Qt::CaseInsensitive)) return entry;
  }
  return -1;
}

void CClipListPanelSortBox::ShowPlaceholder(INT mode) {
  int entry = FindPlaceholder();
  if (entry < 0) {
    addItem(PlaceholderText(), mode);
    entry = count() - 1;
  } else {
    setItemData(entry, mode);
  }
  setCurrentIndex(entry);
}

void CClipListPanelSortBox::SelectMode(INT mode) {
  const int placeholder = FindPlaceholder();
  for (int entry = 0; entry < count(); ++entry) {
    // The placeholder is skipped even if it carries this mode, so a real entry wins wherever it
    // stands.
    if (entry != placeholder && itemData(entry).toInt() == mode) {
      setCurrentIndex(entry);
      return;
    }
  }
  ShowPlaceholder(mode);
}

std::optional<INT> CClipListPanelSortBox::SelectedMode() const {
  if (currentIndex() < 0) return std::nullopt;
  return currentData().toInt();
}

void CClipListPanelSortBox::showPopup() {
  if (const int placeholder = FindPlaceholder(); placeholder >= 0) {
    removedMode_ = itemData(placeholder).toInt();
    const bool wasSelected = placeholder == currentIndex();
    removeItem(placeholder);
    // Qt moves the selection to a neighbour when the current item is removed; clearing it lets
    // hidePopup tell that no choice was made.
    if (wasSelected) setCurrentIndex(-1);
  }
  QComboBox::showPopup();
}

// The list closes before a clicked entry is selected, so the check for "no
// choice" waits until the click has been handled.
void CClipListPanelSortBox::hidePopup() {
  QComboBox::hidePopup();
  QTimer::singleShot(0, this, [this] {
    // If a real entry was selected, the placeholder stays out until SelectMode needs it.
    if (currentIndex() < 0 && removedMode_) ShowPlaceholder(*removedMode_);
    removedMode_.reset();
  });
}
