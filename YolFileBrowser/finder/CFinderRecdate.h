#pragma once
// The recording-date item: eight ranges, from "All" to a period between two
// days or a single day, chosen by radio buttons. The stored condition is the
// range only; the date pickers are read when the range is reckoned, at the
// finder's clock.

#include <array>

#include "YolFileBrowser/finder/CFinderItemView.h"

class QDateEdit;
class QRadioButton;

class CFinderRecdate final : public CFinderItemView {
 public:
  CFinderRecdate(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context);

  HRESULT FilterClips(FinderClipList& clips) override;
  HRESULT ApplyControls() override;
  HRESULT ClearCondition() override;
  HRESULT SaveCondition(IYolCatalogInfoCondition* list) override;
  HRESULT LoadCondition(IYolCatalogInfoCondition* list) override;

  // The radio button of range kind 0 to 7.
  QRadioButton& RangeButton(INT kind) { return *buttons_[static_cast<std::size_t>(kind)]; }
  // The period's first (1006) and last day (1007), and the single day (1011).
  QDateEdit& FirstDay() { return *first_; }
  QDateEdit& LastDay() { return *last_; }
  QDateEdit& SingleDay() { return *single_; }
  INT StoredKind() const { return kind_; }

 private:
  INT CheckedKind() const;
  void CheckKind(INT kind);
  // The period pickers are enabled with "Period setting", the single one
  // with "Date setting".
  void UpdatePickerState();
  void RebuildConditionText();

  std::array<QRadioButton*, 8> buttons_{};
  QDateEdit* first_;
  QDateEdit* last_;
  QDateEdit* single_;
  INT kind_ = 0;
};

// A picker's day as a SYSTEMTIME at midnight, and back; a SYSTEMTIME that
// names no calendar day leaves the picker as it was.
SYSTEMTIME PickerDay(const QDateEdit& picker);
void ShowPickerDay(QDateEdit& picker, const SYSTEMTIME& day);
