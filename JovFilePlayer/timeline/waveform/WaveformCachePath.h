#pragma once
// Where a movie's waveform cache lies, and the clean-up of the shared cache
// folder. The cache of "clip01.mp4" is "clip01.mp4.ylfc", beside the movie
// when the player's waveformFileDestType is not 0, else in
// "WaveformCache/<key>" of the data folder, where the key is the first 8
// bytes of the SHA-256 of the movie's folder path (UTF-16LE, letter case
// kept, since folders differ by case here) as hexadecimal: movies of one
// folder share a key folder. Key folders are private (0700).

#include <string>

#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"

// log may be null. A key folder that cannot be made is logged; the path is
// returned all the same. Empty, so no cache, when the cache belongs in the
// shared folder and the product names no absolute data folder.
std::wstring MakeWaveformCachePath(IJovLogWriter* log, const std::wstring& moviePath, IJovProductPlayerSetting* product,
                                   IJovPlayerSetting* setting);

// Deletes caches of the shared folder not written for the days the player
// setting gives, within its time budget, then the emptied key folders.
// Caches beside movies are never touched; nothing happens without an
// absolute data folder.
void DeleteOldWaveformCaches(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* setting);
