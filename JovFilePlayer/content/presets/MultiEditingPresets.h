#pragma once
// The multi-editing preset combo the in/out and still tabs share: shown
// only where the setting asks for it and the product has the feature, and
// holding one numbered preset per slot.

#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"

class QComboBox;

inline constexpr int kMultiEditingPresetCount = 6;

bool MultiEditingPresetsShown(IJovPlayerSetting* settings, IJovProductPlayerSetting* product);

// Fills the combo with the numbered presets, the first selected, and shows
// it or hides it.
void FillMultiEditingPresets(QComboBox& combo, bool shown);
