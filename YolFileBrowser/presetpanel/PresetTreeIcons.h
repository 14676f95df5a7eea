#pragma once
// The twelve pictures of the preset trees, in the order the stores'
// GetImageIndex numbers them, 16 x 16 pixels times the DPI scale: library
// roots (open and closed, local and other stores), folder presets, drives,
// smart presets and favourites.

#include <QIcon>
#include <vector>

#include "platform/ui/Dpi.h"

inline constexpr int kPresetTreeIconCount = 12;

std::vector<QIcon> MakePresetTreeIcons(platform::ui::DpiScale scale);
