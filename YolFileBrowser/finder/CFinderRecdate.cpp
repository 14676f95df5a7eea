/*
 * Filters clips by recording date through eight radio buttons and three date pickers. A click only
 * switches the pickers on or off; ApplyControls or SaveCondition copies the checked button into
 * kind_, and FilterClips works from kind_. The picker days are not copied, so each filter pass and
 * each saved record reads them afresh. FilterClips hands kind, clock and days to RecordDateRange,
 * prunes the list with FilterByRecordDate and then rebuilds the condition text.
 */
#include "YolFileBrowser/finder/CFinderRecdate.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "common/time/CivilDate.h"
#include "platform/text/Format.h"

namespace {

// The position in the table is the range kind; id only becomes the object name. Control 1008, for
// example, stands at index 1 and so is kind 1.
struct RangeButtonSpec {
  int id;
  const char* text;
};
// In range-kind order.
constexpr std::array<RangeButtonSpec, 8> kRangeButtons{{{1001, "All"},
                                                        {1008, "Within 24 hours"},
                                                        {1009, "Within 2 days"},
                                                        {1002, "Within 1 week"},
                                                        {1003, "Within 1 month"},
                                                        {1004, "Within 1 year"},
                                                        {1005, "Period setting"},
                                                        {1010, "Date setting"}}};
// These two kinds index buttons_ and must agree both with the table above and with the kinds 6 and
// 7 that RecordDateRange treats apart.
constexpr INT kPeriodKind = 6;
constexpr INT kSingleDayKind = 7;

QDateEdit* NewPicker(QWidget* parent, int id) {
  auto* picker = new QDateEdit(parent);
  picker->setObjectName(QString::number(id));
  picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  picker->setCalendarPopup(true);
  return picker;
}

}  // namespace

SYSTEMTIME PickerDay(const QDateEdit& picker) {
  const QDate day = picker.date();
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(day.year());
  time.wMonth = static_cast<WORD>(day.month());
  // Qt counts Monday 1 to Sunday 7, while SYSTEMTIME has Sunday as 0; the remainder turns 7 into 0
  // and leaves the other days alone.
  time.wDayOfWeek = static_cast<WORD>(day.dayOfWeek() % 7);
  time.wDay = static_cast<WORD>(day.day());
  return time;
}

void ShowPickerDay(QDateEdit& picker, const SYSTEMTIME& day) {
  if (!civil::IsCalendarDate(day.wYear, day.wMonth, day.wDay)) return;
  const QDate date(day.wYear, day.wMonth, day.wDay);
  // A real day outside the picker's own limits is also passed over, so the old day stays.
  if (date >= picker.minimumDate() && date <= picker.maximumDate()) picker.setDate(date);
}

CFinderRecdate::CFinderRecdate(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context)
    : CFinderItemView(parent, std::move(caption), viewId, kFinderRecordDateCondition, "recording date",
                      std::move(context), 130, 168),
      first_(NewPicker(this, 1006)),
      last_(NewPicker(this, 1007)),
      single_(NewPicker(this, 1011)) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setVerticalSpacing(2);
  auto* group = new QButtonGroup(this);
  int row = 0;
  // The loop index serves as array position, group id and range kind at once. Kinds 0 to 5 fill
  // rows 0 to 5, kind 6 takes row 6 with its pickers in row 7, and kind 7 takes row 8 with its
  // picker in row 9.
  for (std::size_t kind = 0; kind < buttons_.size(); ++kind) {
    buttons_[kind] = new QRadioButton(QString::fromLatin1(kRangeButtons[kind].text), this);
    buttons_[kind]->setObjectName(QString::number(kRangeButtons[kind].id));
    group->addButton(buttons_[kind], static_cast<int>(kind));
    layout->addWidget(buttons_[kind], row++, 0, 1, 3);
    if (static_cast<INT>(kind) == kPeriodKind) {
      layout->addWidget(first_, row, 0);
      layout->addWidget(new QLabel(QStringLiteral("-"), this), row, 1);
      layout->addWidget(last_, row++, 2);
    } else if (static_cast<INT>(kind) == kSingleDayKind) {
      layout->addWidget(single_, row++, 0);
    }
  }
  QObject::connect(group, &QButtonGroup::idClicked, this, [this](int) { UpdatePickerState(); });
  // The context parameter has been moved into the base class by now, so the clock must come from
  // context_.
  const SYSTEMTIME now = context_.clock();
  for (QDateEdit* picker : {first_, last_, single_}) ShowPickerDay(*picker, now);
  CheckKind(0);
  // setChecked does not raise idClicked, so the initial enabling of the pickers has to be done by
  // hand.
  UpdatePickerState();
}

HRESULT CFinderRecdate::FilterClips(FinderClipList& clips) {
  // An unapplied click has no effect here, but an edited picker day does. Kind 0 gives no range
  // and leaves the list untouched.
  const auto range =
      RecordDateRange(kind_, context_.clock(), PickerDay(*first_), PickerDay(*last_), PickerDay(*single_));
  if (range) FilterByRecordDate(clips, *range);
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderRecdate::ApplyControls() {
  kind_ = CheckedKind();
  return S_OK;
}

HRESULT CFinderRecdate::ClearCondition() {
  // The pickers keep their days; only the range goes back to "All".
  kind_ = 0;
  CheckKind(0);
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderRecdate::SaveCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  // Takes the checked button over first, so the record holds the range on show even if it was
  // never applied.
  ApplyControls();
  AppendOwnRecord(list, EncodeFinderRecordDate({kind_, PickerDay(*first_), PickerDay(*last_), PickerDay(*single_)}));
  return S_OK;
}

HRESULT CFinderRecdate::LoadCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  const auto record = FindOwnRecord(list, kFinderRecordDateShortLength);
  // Without a record of its own the item keeps its present range and days.
  if (!record) return S_OK;
  const FinderRecordDateData loaded = *DecodeFinderRecordDate(*record);
  // A kind no button stands for would filter nothing yet show a range.
  kind_ = loaded.kind >= 0 && loaded.kind < static_cast<INT>(buttons_.size()) ? loaded.kind : 0;
  CheckKind(kind_);
  ShowPickerDay(*first_, loaded.first);
  ShowPickerDay(*last_, loaded.last);
  // The 36-byte form carries no single day, in which case that picker stays as it is.
  if (loaded.single) ShowPickerDay(*single_, *loaded.single);
  RebuildConditionText();
  return S_OK;
}

INT CFinderRecdate::CheckedKind() const {
  for (std::size_t kind = 0; kind < buttons_.size(); ++kind)
    if (buttons_[kind]->isChecked()) return static_cast<INT>(kind);
  return 0;
}

// The kind is an unchecked index, so callers must pass 0 to 7; LoadCondition replaces other values
// by 0 beforehand. The exclusive button group unchecks the previous button.
void CFinderRecdate::CheckKind(INT kind) { buttons_[static_cast<std::size_t>(kind)]->setChecked(true); }

void CFinderRecdate::UpdatePickerState() {
  const bool period = buttons_[kPeriodKind]->isChecked();
  first_->setEnabled(period);
  last_->setEnabled(period);
  single_->setEnabled(buttons_[kSingleDayKind]->isChecked());
}

void CFinderRecdate::RebuildConditionText() {
  if (kind_ == 0) {
    conditionText_.clear();
    return;
  }
  conditionText_ = caption_ + L" : " + buttons_[static_cast<std::size_t>(kind_)]->text().toStdWString();
  if (kind_ == kPeriodKind) {
    const SYSTEMTIME a = PickerDay(*first_), b = PickerDay(*last_);
    // A period might read "Caption : Period setting (2024/03/05 - 2024/03/09)". The WORD fields
    // are widened to int to suit %d.
    conditionText_ += platform::FormatWide(L" (%02d/%02d/%02d - %02d/%02d/%02d)", int{a.wYear}, int{a.wMonth},
                                           int{a.wDay}, int{b.wYear}, int{b.wMonth}, int{b.wDay});
  } else if (kind_ == kSingleDayKind) {
    const SYSTEMTIME d = PickerDay(*single_);
    conditionText_ += platform::FormatWide(L" %02d/%02d/%02d", int{d.wYear}, int{d.wMonth}, int{d.wDay});
  }
}
