#pragma once
// The page that chooses the four clip fields of the calendar day view, what
// a double-click in the month view opens and how the calendar report groups
// its clips.

#include "YolFileBrowser/optionpages/CPropIconView.h"

class CPropCalendarDateView final : public CPropIconView {
 public:
  CPropCalendarDateView(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> setting,
                        IYolColumnTable* columnTable, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void WriteValues() override;
};
