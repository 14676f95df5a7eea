#include "JovFilePlayer/options/pages/ShortCutTable.h"

#include <QString>
#include <algorithm>
#include <memory>

#include "common/ui/KeyNames.h"

namespace {

constexpr BYTE kNoModifier = FVIRTKEY | FNOINVERT;

bool FlagOf(const _JOV_KB_ACCEL_SETTING& record, ShortCutTable::Column column) {
  const BYTE flag = column == ShortCutTable::kShift ? FSHIFT : column == ShortCutTable::kCtrl ? FCONTROL : FALT;
  return (record.accel.fVirt & flag) != 0;
}

int CompareText(const std::wstring& left, const std::wstring& right) {
  return QString::fromStdWString(left).compare(QString::fromStdWString(right), Qt::CaseInsensitive);
}

}  // namespace

HRESULT ShortCutTable::Init(const std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators) {
  std::vector<Pair> pairs;
  for (const auto& live : accelerators) {
    Pair pair{{}, live};
    const HRESULT cloned = live->Clone(pair.working.ReleaseAndGetAddressOf());
    if (FAILED(cloned)) return cloned;
    pairs.push_back(std::move(pair));
  }
  pairs_ = std::move(pairs);
  return S_OK;
}

void ShortCutTable::ShowCategory(INT mask) {
  rows_.clear();
  for (const Pair& pair : pairs_) {
    JOV_KB_ACCEL_SETTING_LIST records;
    pair.working->GetSettings(records);
    for (const auto& record : records)
      if (record->category & mask) rows_.push_back(record);
  }
  Sort(kAction, true);
}

void ShortCutTable::Sort(Column column, bool ascending) {
  std::stable_sort(rows_.begin(), rows_.end(), [column, ascending](const auto& left, const auto& right) {
    if (column == kShift || column == kCtrl || column == kAlt) {
      // Ascending puts the rows with the modifier first.
      const bool leftOn = FlagOf(*left, column);
      const bool rightOn = FlagOf(*right, column);
      return ascending ? leftOn && !rightOn : !leftOn && rightOn;
    }
    const int order = CompareText(CellText(*left, column), CellText(*right, column));
    return ascending ? order < 0 : order > 0;
  });
}

std::vector<std::wstring> ShortCutTable::DuplicateTexts(size_t* assigned) const {
  JOV_KB_ACCEL_SETTING_LIST keyed;
  for (const Pair& pair : pairs_) {
    JOV_KB_ACCEL_SETTING_LIST records;
    pair.working->GetSettings(records);
    for (const auto& record : records)
      if (record->accel.key != 0) keyed.push_back(record);
  }
  *assigned = keyed.size();
  std::vector<std::wstring> texts;
  if (keyed.size() < 2) return texts;
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) {
    if (left->accel.key != right->accel.key) return left->accel.key < right->accel.key;
    return left->accel.fVirt < right->accel.fVirt;
  });
  for (size_t i = 1; i < keyed.size(); ++i) {
    const auto& first = *keyed[i - 1];
    const auto& second = *keyed[i];
    if (first.accel.key == second.accel.key && first.accel.fVirt == second.accel.fVirt)
      texts.push_back(L"Duplicate shortcuts for \"" + first.commandName + L"\" and \"" + second.commandName + L"\"");
  }
  return texts;
}

void ShortCutTable::ResetToDefault() {
  for (const Pair& pair : pairs_) pair.working->ResetToDefault();
}

void ShortCutTable::Apply() {
  for (const Pair& pair : pairs_) {
    JOV_KB_ACCEL_SETTING_LIST records;
    pair.working->GetSettings(records);
    pair.live->SetSettings(records);
    // Save logs a file it cannot write; the shortcuts hold for this session.
    (void)pair.live->Save();
  }
}

void ShortCutTable::Unassign(_JOV_KB_ACCEL_SETTING& record) {
  record.accel.key = 0;
  record.accel.fVirt = kNoModifier;
  RefreshKeyText(record);
}

void ShortCutTable::RefreshKeyText(_JOV_KB_ACCEL_SETTING& record) {
  record.keyName = record.accel.key != 0 ? GetKeyName(record.accel.key) : L"Unassigned";
}

std::wstring ShortCutTable::CellText(const _JOV_KB_ACCEL_SETTING& record, Column column) {
  switch (column) {
    case kAction:
      return record.commandName;
    case kKey:
      return record.accel.key != 0 ? record.keyName : L"Unassigned";
    case kShift:
    case kCtrl:
    case kAlt:
      return FlagOf(record, column) ? L"ON" : L"";
    case kDetails:
    case kColumnCount:
      break;
  }
  return record.commandDescription;
}
