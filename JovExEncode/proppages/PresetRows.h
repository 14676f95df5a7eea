#pragma once
// The rows of the preset page: the user's saved order and visibility laid
// over the preset files the folder holds now.

#include <optional>
#include <vector>

#include "JovProductPlayerSetting.h"
#include "common/exporters/CExSetting.h"
#include "common/log/JovLog.h"

// One row {name, file name, shown} per preset of the folder, in the
// enumerator's order; none when the folder cannot be enumerated.
std::optional<std::vector<ExPresetRow>> EnumeratePresetRows(IJovProductPlayerSetting* product, IJovLogWriter* log);

// Each saved row, in its order, takes the first preset not yet taken whose
// file name matches ignoring case, and shows that preset's current name;
// rows whose file is gone are dropped. Presets no row took follow, shown.
std::vector<ExPresetRow> MergePresetRows(const std::vector<ExPresetRow>& saved,
                                         const std::vector<ExPresetRow>& enumerated);
