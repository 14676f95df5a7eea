#include "YolFileBrowser/optionpages/CPropCatalogSortBox.h"

#include <QTimer>

#include "YolFileBrowser/optionpages/CPropCatalogSort.h"

void CPropCatalogSortBox::ShowSortEntry() {
  const int old = findData(kPresetSortNone);
  if (old >= 0) removeItem(old);
  addItem(QStringLiteral("Sort"), kPresetSortNone);
  setCurrentIndex(count() - 1);
}

void CPropCatalogSortBox::showPopup() {
  const int sortEntry = findData(kPresetSortNone);
  if (sortEntry >= 0) {
    removeItem(sortEntry);
    setCurrentIndex(-1);
  }
  QComboBox::showPopup();
}

// The list closes before a clicked entry is selected, so the check for "no
// choice" waits until the click has been handled.
void CPropCatalogSortBox::hidePopup() {
  QComboBox::hidePopup();
  QTimer::singleShot(0, this, [this] {
    if (currentIndex() < 0) ShowSortEntry();
  });
}
