/*
 * Filters clips by time of day, in one of four windows chosen by radio button. One number,
 * window_, serves as button index, filter argument and saved value. ApplyControls takes it from
 * the buttons, while clearing and loading set both the number and the button. Filtering and the
 * condition text use only the number.
 */
#include "YolFileBrowser/finder/CFinderRectime.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"

namespace {

// The position of a text is its window number. Reordering the texts would change the meaning of
// saved records.
constexpr std::array<const char*, 4> kWindowTexts{"All", "During morning (9:00-13:00)",
                                                  "During afternoon (13:00-19:00)", "During night time (19:00-9:00)"};

}  // namespace

CFinderRectime::CFinderRectime(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context)
    : CFinderItemView(parent, std::move(caption), viewId, kFinderRecordTimeCondition, "recording time",
                      std::move(context), 130, 69) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(2);
  auto* group = new QButtonGroup(this);
  for (std::size_t window = 0; window < buttons_.size(); ++window) {
    buttons_[window] = new QRadioButton(QString::fromLatin1(kWindowTexts[window]), this);
    // Ids run from 1188 for "All" to 1191 for the night.
    buttons_[window]->setObjectName(QString::number(1188 + static_cast<int>(window)));
    group->addButton(buttons_[window], static_cast<int>(window));
    layout->addWidget(buttons_[window]);
  }
  buttons_[0]->setChecked(true);
}

HRESULT CFinderRectime::FilterClips(FinderClipList& clips) {
  // Window 0 is passed on like the others; there is no separate test for "All" here.
  FilterByTimeOfDay(clips, window_);
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderRectime::ApplyControls() {
  // Reset first, so that with no button checked the window is "All".
  window_ = 0;
  for (std::size_t window = 0; window < buttons_.size(); ++window)
    if (buttons_[window]->isChecked()) window_ = static_cast<INT>(window);
  return S_OK;
}

HRESULT CFinderRectime::ClearCondition() {
  window_ = 0;
  buttons_[0]->setChecked(true);
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderRectime::SaveCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  ApplyControls();
  // Written for window 0 too, so a saved "All" replaces another window on loading.
  AppendOwnRecord(list, EncodeFinderInt(window_));
  return S_OK;
}

HRESULT CFinderRectime::LoadCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  const auto record = FindOwnRecord(list, kFinderIntConditionLength);
  // Without a usable record the present window and button stay.
  if (!record) return S_OK;
  const INT window = *DecodeFinderInt(*record);
  // A window no button stands for filters nothing: show it as "All".
  window_ = window >= 0 && window < static_cast<INT>(buttons_.size()) ? window : 0;
  // Relies on the range check above: a saved 4 or -1 has become 0 by now and cannot index past the
  // buttons.
  buttons_[static_cast<std::size_t>(window_)]->setChecked(true);
  RebuildConditionText();
  return S_OK;
}

// "All" gives an empty text. Window 2 gives the caption and " : During afternoon (13:00-19:00)",
// taken from the button, so the two cannot differ.
void CFinderRectime::RebuildConditionText() {
  conditionText_ = window_ == 0
                       ? std::wstring()
                       : caption_ + L" : " + buttons_[static_cast<std::size_t>(window_)]->text().toStdWString();
}
