/*
 * Decides whether the preset combo is offered and fills it; a missing settings or product object
 * counts as not offered.
 */
#include "JovFilePlayer/content/presets/MultiEditingPresets.h"

#include <QComboBox>

#include "JovFilePlayer/services/resources/PlayerStrings.h"

namespace {

constexpr UINT kPresetString = 124;
constexpr INT kFeatureMultiEditingPreset = 13;

}  // namespace

bool MultiEditingPresetsShown(IJovPlayerSetting* settings, IJovProductPlayerSetting* product) {
  return settings && settings->GetUseMultiEditingPreset() != 0 && product &&
         product->IsPlayerFeatureEnabled(kFeatureMultiEditingPreset);
}

void FillMultiEditingPresets(QComboBox& combo, bool shown) {
  combo.clear();
  // Labels count from 1 but rows from 0, so preset 1 is row 0, the index that is passed on.
  for (int number = 1; number <= kMultiEditingPresetCount; ++number)
    combo.addItem(QString::fromStdWString(FormatPlayerString(kPresetString, number)));
  combo.setCurrentIndex(0);
  combo.setVisible(shown);
}
