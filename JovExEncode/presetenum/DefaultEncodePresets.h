#pragma once
// The encoder presets that come with the installation lie in the program
// folder's "EncodePreset"; the exporter lists only the data folder's. A
// fresh profile, whose data folder has no "EncodePreset" yet, gets a copy
// of every shipped preset at the exporter's first start; a folder that
// exists is the user's and is left as it is.

#include <filesystem>

#include "platform/com/Result.h"

// Copies every "*.xml" of shipped into presets, made with its missing
// parents. S_OK when placed, S_FALSE when presets exists (nothing is
// written then), else the failure of listing shipped, of making presets or
// of the first copy that failed; the copies made before it stay and no
// partial file is left.
[[nodiscard]] HRESULT PlaceDefaultEncodePresets(const std::filesystem::path& shipped,
                                                const std::filesystem::path& presets);
