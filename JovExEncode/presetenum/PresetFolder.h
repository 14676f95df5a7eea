#pragma once
// Where the encode exporter's preset files lie: "EncodePreset" below the
// product's data folder, every "*.xml" directly in it (extension letter
// case ignored).

#include <cstddef>
#include <filesystem>

#include "JovProductPlayerSetting.h"

inline constexpr char kEncodePresetFolderName[] = "EncodePreset";

// The folder of the product's data folder; relative to the current folder
// when the product gives none.
std::filesystem::path EncodePresetFolder(IJovProductPlayerSetting& product);

bool IsPresetFileName(const std::filesystem::path& path);

// The preset files in folder that are not folders; 0 when it cannot be read.
std::size_t CountPresetFiles(const std::filesystem::path& folder);
