#pragma once
// The list bar's sort choice: one entry per offered sort mode and, for a
// mode that has none (chosen through a report column header or stored
// earlier), the placeholder "Other" carrying that mode. The placeholder
// leaves while the list is open, so that it cannot be picked, and comes back
// with its mode when the list closes without a choice. UI thread only.

#include <QComboBox>
#include <optional>

#include "platform/win/Types.h"

class CClipListPanelSortBox final : public QComboBox {
 public:
  explicit CClipListPanelSortBox(QWidget* parent) : QComboBox(parent) {}

  // Selects the entry of the mode, else the placeholder (added when
  // missing) carrying that mode.
  void SelectMode(INT mode);
  // The selected entry's mode; none while nothing is selected.
  std::optional<INT> SelectedMode() const;

  void showPopup() override;
  void hidePopup() override;

 private:
  int FindPlaceholder() const;
  void ShowPlaceholder(INT mode);

  // The mode of the placeholder taken out while the list is open.
  std::optional<INT> removedMode_;
};
