/*
 * Decides which presets the export page shows, in what order, and which one is preselected.
 * OrderPresets arranges them by the settings' rows, OfferedPresets drops those that the files, the
 * masks, the smart renderer or the hardware rule out, and PresetToSelect finds the last used name
 * in the result. OrderPresets also removes null entries, which OfferedPresets relies on.
 */
#include "JovExEncode/exportpage/PresetOffer.h"

#include <cwctype>

#include "JovExEncode/presetobject/ITeskJovEncoderSetting.h"
#include "RovaFileReader.h"

namespace {

// The view does not copy the text, so it is meant for use while the preset is alive.
std::wstring_view FileNameOf(ITeskDBEncoderSetting& preset) {
  const auto own = platform::QueryAs<ITeskJovEncoderSetting>(&preset);
  const wchar_t* name = own ? own->GetFileName() : nullptr;
  return name ? name : L"";
}

bool IsRemuxTable(INT table) { return table == 9 || table == 10; }

}  // namespace

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

PresetList OrderPresets(const PresetList& enumerated, const std::vector<ExPresetRow>& rows) {
  PresetList pool = enumerated;
  PresetList ordered;
  for (const ExPresetRow& row : rows) {
    for (auto it = pool.begin(); it != pool.end(); ++it) {
      if (!*it || !EqualIgnoringCase(FileNameOf(**it), row.fileName)) continue;
      if (row.enable) ordered.push_back(*it);
      // Removed even when the row disables it, or the loop below would add it back as a preset
      // without a row. Presets A, B, C with rows "C on, A off" give C, B.
      pool.erase(it);
      break;
    }
  }
  for (auto& preset : pool)
    if (preset) ordered.push_back(preset);
  return ordered;
}

bool AllFilesAreTransportStreams(IRovaTimeLineFilePlayer& player) {
  INT tracks = 0;
  if (FAILED(player.GetTrackCount(&tracks))) return false;
  // Stays false when the tracks hold no files, so an empty timeline does not unlock the remux
  // presets.
  bool any = false;
  for (INT track = 0; track < tracks; ++track) {
    INT files = 0;
    if (FAILED(player.GetFileCount(track, &files))) return false;
    for (INT file = 0; file < files; ++file) {
      INT start = 0;
      INT end = 0;
      platform::ComPtr<IRovaFileReader> reader;
      RovaStreamFormat format{};
      if (FAILED(player.GetFileInfo(track, file, &start, &end, reader.ReleaseAndGetAddressOf(), nullptr)) || !reader ||
          FAILED(reader->GetStreamFormat(&format)) || format.container != RovaContainer_MpegTs)
        return false;
      any = true;
    }
  }
  return any;
}

PresetList OfferedPresets(const PresetList& ordered, const OfferRules& rules, bool* withheldForMasks) {
  PresetList offered;
  if (withheldForMasks) *withheldForMasks = false;
  for (const auto& preset : ordered) {
    INT table = 0;
    INT id = 0;
    if (FAILED(preset->GetEncoderTable(&table, &id))) continue;
    if (IsRemuxTable(table) && !rules.allTransportStreams) continue;
    if (table == kSmartRendererTable && !rules.smartRendererKnown) continue;
    // Tested after the rules above, so the flag is not raised for a preset they have already ruled
    // out.
    if ((IsRemuxTable(table) || table == kSmartRendererTable) && rules.masksSet) {
      if (withheldForMasks) *withheldForMasks = true;
      continue;
    }
    auto withDevice = ApplyHardwareEncoder(*preset, rules.h264Encoder, rules.hevcEncoder, rules.hardware);
    if (withDevice) offered.push_back(std::move(withDevice));
  }
  return offered;
}

size_t PresetToSelect(const PresetList& offered, const std::wstring& lastEncodePreset) {
  size_t selected = 0;
  for (size_t i = 0; i < offered.size(); ++i) {
    LPCWSTR name = nullptr;
    // The search runs to the end, so the last of several equal names wins; without a match the
    // first preset is selected.
    if (SUCCEEDED(offered[i]->GetName(&name)) && name && EqualIgnoringCase(name, lastEncodePreset)) selected = i;
  }
  return selected;
}
