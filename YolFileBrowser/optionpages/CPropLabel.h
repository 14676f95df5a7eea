#pragma once
// The page that gives the five colour labels their colours and names. It
// works on a copy of the labels taken when it is made; the copy reaches the
// settings object only on OK, so a colour chosen and then cancelled is lost.

#include <QString>
#include <array>
#include <memory>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/ui/CPropPage.h"

class QLabel;
class QLineEdit;

class CPropLabel final : public CPropPage {
 public:
  // networkShared: the labels are shared through an open network store,
  // which the page tells the user.
  CPropLabel(std::shared_ptr<CBrowserSetting> setting, bool networkShared, QWidget* parent = nullptr);

  // Lets the user pick label index's colour, starting from its current one.
  void ChooseLabelColor(int index);
  COLORREF LabelColor(int index) const { return colors_[static_cast<size_t>(index)]; }

 protected:
  void OnInitDialog() override;
  void WriteValues() override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr size_t kLabels = CBrowserSetting::kLabelCount;

  std::shared_ptr<CBrowserSetting> setting_;
  bool networkShared_;
  std::array<QString, kLabels> titles_;
  std::array<COLORREF, kLabels> colors_{};
  std::array<QLabel*, kLabels> swatches_{};
  std::array<QLineEdit*, kLabels> titleEdits_{};
  QLabel* networkNote_;
};
