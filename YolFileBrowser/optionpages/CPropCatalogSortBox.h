#pragma once
// The preset page's sort command: a drop-down list of the sort orders whose
// extra entry "Sort" stands for "no order chosen". The entry leaves while
// the list is open, so that the list offers only the orders, and comes back
// when the list closes without a choice.

#include <QComboBox>

class CPropCatalogSortBox final : public QComboBox {
 public:
  explicit CPropCatalogSortBox(QWidget* parent) : QComboBox(parent) {}

  // Puts "Sort" at the end, the only one, and selects it.
  void ShowSortEntry();

  void showPopup() override;
  void hidePopup() override;
};
