#pragma once
// The page that chooses the four clip fields shown under each icon of the
// icon view. The calendar day view's page (CPropCalendarDateView) is this
// page with the calendar controls shown.

#include <array>
#include <memory>
#include <vector>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class QComboBox;
class QLabel;

class CPropIconView : public CPropPage {
 public:
  CPropIconView(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> setting,
                IYolColumnTable* columnTable, QWidget* parent = nullptr);

 protected:
  CPropIconView(QString title, IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> setting,
                IYolColumnTable* columnTable, QWidget* parent);

  void OnInitDialog() override;
  void WriteValues() override;

  // Fills each display-item list with "Hide" and the offered columns, and
  // selects items[i] in list i ("Hide" for a column not offered).
  void ShowDisplayItems(const std::vector<INT>& items);
  // The column id chosen in each list, -1 for "Hide".
  std::vector<INT> SelectedDisplayItems() const;

  CBrowserSetting& Setting() const { return *setting_; }

  QLabel* promptLabel_;
  QLabel* monthMoveLabel_;
  QComboBox* monthMoveBox_;
  QLabel* groupTypeLabel_;
  QComboBox* groupTypeBox_;

 private:
  void FillDisplayItemCombos();

  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> setting_;
  platform::ComPtr<IYolColumnTable> columnTable_;
  std::array<QComboBox*, 4> itemBoxes_{};
};
