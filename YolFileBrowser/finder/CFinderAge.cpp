/*
 * Narrows the clip list to an age range whose two bounds are kept as digit strings, apart from the
 * boxes that show them. Typing has no effect until ApplyControls copies the boxes into the
 * strings; clearing, loading and setting a text go the other way, changing the strings first and
 * then letting Show fill the boxes. AgeBoundOf turns the strings into numbers for filtering,
 * saving and the condition text. ApplyControls leaves the condition text as it was, so a filter
 * run has to follow before that text matches.
 */
#include "YolFileBrowser/finder/CFinderAge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <climits>

#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/finder/FinderStrings.h"
#include "common/time/CivilDate.h"

namespace {

bool AllDigits(const std::wstring& text) {
  // all_of holds for an empty range, so the empty string needs its own test to be refused.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The runs between blanks and hyphens.
std::vector<std::wstring> Tokens(const std::wstring& text) {
  std::vector<std::wstring> tokens;
  std::wstring current;
  for (const wchar_t c : text) {
    if (c == L' ' || c == L'-') {
      // Neighbouring separators add no empty token: "20 - 30" gives "20" and "30" just as "20-30"
      // does.
      if (!current.empty()) tokens.push_back(std::move(current));
      // The moved-from string has no guaranteed content, so it is emptied before the next run.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

// The boxes hold three digits.
constexpr int kAgeDigits = 3;
constexpr INT kLargestAgeBound = 999;

QLineEdit* NewAgeBox(QWidget* parent, int id) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::number(id));
  box->setMaxLength(kAgeDigits);
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
  return box;
}

}  // namespace

INT AgeBoundOf(const std::wstring& digits) {
  if (digits.empty()) return -1;
  long long value = 0;
  for (const wchar_t c : digits) {
    value = value * 10 + (c - L'0');
    // Checked after each digit, so value is at most INT_MAX before the next multiplication and
    // cannot overflow a long long. "9999999999" exceeds 2147483647 at its tenth digit and gives
    // INT_MAX.
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<INT>(value);
}

CFinderAge::CFinderAge(QWidget* parent, std::wstring caption, int viewId, FinderItemContext context)
    : CFinderItemView(parent, std::move(caption), viewId, kFinderAgeCondition, "age", std::move(context), 130, 25),
      lowestBox_(NewAgeBox(this, 1243)),
      highestBox_(NewAgeBox(this, 1244)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(lowestBox_);
  layout->addWidget(new QLabel(QStringLiteral("Years -"), this));
  layout->addWidget(highestBox_);
  layout->addWidget(new QLabel(QStringLiteral("Years"), this));
}

HRESULT CFinderAge::FilterClips(FinderClipList& clips) {
  // With both bounds empty the list passes untouched; with one empty, that side goes to the filter
  // as -1.
  if (!lowest_.empty() || !highest_.empty()) {
    IJovPlayerSetting* player = context_.settings ? context_.settings->GetPlayerSetting() : nullptr;
    const SYSTEMTIME now = context_.clock();
    FilterByAge(clips, {AgeBoundOf(lowest_), AgeBoundOf(highest_), player && player->GetIsAgeAtRecordDate() != 0,
                        civil::DayKey(now.wYear, now.wMonth, now.wDay)});
  }
  // Runs even when nothing was filtered, since ApplyControls may just have emptied both bounds.
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderAge::ApplyControls() {
  lowest_ = lowestBox_->text().toStdWString();
  highest_ = highestBox_->text().toStdWString();
  return S_OK;
}

HRESULT CFinderAge::ClearCondition() {
  lowest_.clear();
  highest_.clear();
  Show();
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderAge::SaveCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  // What is typed now is saved, even before a search. The typed ages also become the stored
  // bounds, which the next filter run uses.
  ApplyControls();
  AppendOwnRecord(list, EncodeFinderAge({AgeBoundOf(lowest_), AgeBoundOf(highest_)}));
  return S_OK;
}

HRESULT CFinderAge::LoadCondition(IYolCatalogInfoCondition* list) {
  if (!list) return E_POINTER;
  const auto record = FindOwnRecord(list, kFinderAgeConditionLength);
  if (!record) return S_OK;
  const FinderAgeData loaded = *DecodeFinderAge(*record);
  // No age is negative: -1, and any other negative bound, is an empty box.
  // A bound longer than a box holds would show cut short while the longer
  // one filtered; it is the largest the box holds, which no age reaches
  // either, so the clips kept stay the same.
  auto text = [](INT bound) { return bound < 0 ? std::wstring() : std::to_wstring(std::min(bound, kLargestAgeBound)); };
  // A record of 20 and -1 fills the boxes with "20" and nothing; a bound of 1500 becomes "999".
  lowest_ = text(loaded.lowest);
  highest_ = text(loaded.highest);
  Show();
  RebuildConditionText();
  return S_OK;
}

HRESULT CFinderAge::SetConditionText(const std::wstring& text) {
  const std::vector<std::wstring> tokens = Tokens(text);
  // Checked before a member changes. "20" gives one token and "20-30-40" three, so both fail, and
  // a range open on one side cannot be set this way.
  if (tokens.size() != 2 || !AllDigits(tokens[0]) || !AllDigits(tokens[1])) return E_FAIL;
  lowest_ = tokens[0];
  highest_ = tokens[1];
  Show();
  RebuildConditionText();
  return S_OK;
}

void CFinderAge::Show() {
  lowestBox_->setText(QString::fromStdWString(lowest_));
  highestBox_->setText(QString::fromStdWString(highest_));
}

void CFinderAge::RebuildConditionText() {
  // An empty text tells the base view to leave this item out of its list of conditions.
  if (lowest_.empty() && highest_.empty()) {
    conditionText_.clear();
    return;
  }
  conditionText_ = caption_ + L" : ";
  // Going through the number drops leading zeros: "007" is shown as 7.
  if (!lowest_.empty()) conditionText_ += FillNumber(FinderString(kStringYearsAndOlder), AgeBoundOf(lowest_)) + L" ";
  if (!highest_.empty()) conditionText_ += FillNumber(FinderString(kStringYearsOrYounger), AgeBoundOf(highest_));
}
