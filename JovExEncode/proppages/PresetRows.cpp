/*
 * Reads the current presets into rows and lays the saved rows over them, matching by file name. A
 * failed enumeration is kept apart from an empty one, so that the caller can tell "unreadable"
 * from "no presets".
 */
#include "JovExEncode/proppages/PresetRows.h"

#include "JovExEncode/exportpage/PresetOffer.h"
#include "JovExEncode/logging/CTeskLoggerHelper.h"
#include "JovExEncode/presetenum/CEncoderSettingEnumerator.h"
#include "JovExEncode/presetobject/ITeskJovEncoderSetting.h"

std::optional<std::vector<ExPresetRow>> EnumeratePresetRows(IJovProductPlayerSetting* product, IJovLogWriter* log) {
  platform::ComPtr<ITeskLogger> logger;
  // Without a log writer the logger stays null and nothing is logged.
  (void)CreateTeskLoggerHelper(log, logger.ReleaseAndGetAddressOf());
  platform::ComPtr<ITeskDBEncoderSettingEnumerator> enumerator;
  if (FAILED(CEncoderSettingEnumerator::CreateInstance(product, logger.Get(), enumerator.ReleaseAndGetAddressOf())))
    return std::nullopt;
  std::vector<ExPresetRow> rows;
  for (INT i = 0; i < enumerator->GetCount(); ++i) {
    platform::ComPtr<ITeskDBEncoderSetting> preset;
    // A single preset that cannot be fetched or does not offer the file interface is skipped; the
    // rest are still listed.
    if (FAILED(enumerator->Get(i, preset.ReleaseAndGetAddressOf())) || !preset) continue;
    platform::ComPtr<ITeskJovEncoderSetting> file;
    if (FAILED(preset.As(file))) continue;
    LPCWSTR name = nullptr;
    (void)preset->GetName(&name);  // a preset without a name gives an empty row name
    const wchar_t* fileName = file->GetFileName();
    rows.push_back({name ? name : L"", fileName ? fileName : L"", 1});
  }
  return rows;
}

std::vector<ExPresetRow> MergePresetRows(const std::vector<ExPresetRow>& saved,
                                         const std::vector<ExPresetRow>& enumerated) {
  // Taken presets leave this copy, so a second saved row with the same file name finds nothing and
  // is dropped. Saved B (hidden), X and enumerated A, B give B (hidden), A (shown).
  std::vector<ExPresetRow> remaining = enumerated;
  std::vector<ExPresetRow> rows;
  for (const ExPresetRow& row : saved) {
    for (auto preset = remaining.begin(); preset != remaining.end(); ++preset) {
      if (!EqualIgnoringCase(preset->fileName, row.fileName)) continue;
      rows.push_back({preset->presetName, row.fileName, row.enable});
      // Erasing invalidates the iterator, so the name is copied out first and the loop is left at
      // once.
      remaining.erase(preset);
      break;
    }
  }
  for (ExPresetRow& preset : remaining) rows.push_back({std::move(preset.presetName), std::move(preset.fileName), 1});
  return rows;
}
