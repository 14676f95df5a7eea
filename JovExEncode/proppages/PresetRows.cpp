#include "JovExEncode/proppages/PresetRows.h"

#include <cwctype>

#include "JovExEncode/logging/CTeskLoggerHelper.h"
#include "JovExEncode/presetenum/CEncoderSettingEnumerator.h"
#include "JovExEncode/presetobject/ITeskJovEncoderSetting.h"

namespace {

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

}  // namespace

std::optional<std::vector<ExPresetRow>> EnumeratePresetRows(IJovProductPlayerSetting* product, IJovLogWriter* log) {
  platform::ComPtr<ITeskLogger> logger;
  CreateTeskLoggerHelper(log, logger.ReleaseAndGetAddressOf());
  platform::ComPtr<ITeskDBEncoderSettingEnumerator> enumerator;
  if (FAILED(CEncoderSettingEnumerator::CreateInstance(product, logger.Get(), enumerator.ReleaseAndGetAddressOf())))
    return std::nullopt;
  std::vector<ExPresetRow> rows;
  for (INT i = 0; i < enumerator->GetCount(); ++i) {
    platform::ComPtr<ITeskDBEncoderSetting> preset;
    if (FAILED(enumerator->Get(i, preset.ReleaseAndGetAddressOf())) || !preset) continue;
    platform::ComPtr<ITeskJovEncoderSetting> file;
    if (FAILED(preset.As(file))) continue;
    LPCWSTR name = nullptr;
    preset->GetName(&name);
    const wchar_t* fileName = file->GetFileName();
    rows.push_back({name ? name : L"", fileName ? fileName : L"", 1});
  }
  return rows;
}

std::vector<ExPresetRow> MergePresetRows(const std::vector<ExPresetRow>& saved,
                                         const std::vector<ExPresetRow>& enumerated) {
  std::vector<ExPresetRow> remaining = enumerated;
  std::vector<ExPresetRow> rows;
  for (const ExPresetRow& row : saved) {
    for (auto preset = remaining.begin(); preset != remaining.end(); ++preset) {
      if (!EqualIgnoringCase(preset->fileName, row.fileName)) continue;
      rows.push_back({preset->presetName, row.fileName, row.enable});
      remaining.erase(preset);
      break;
    }
  }
  for (ExPresetRow& preset : remaining) rows.push_back({std::move(preset.presetName), std::move(preset.fileName), 1});
  return rows;
}
