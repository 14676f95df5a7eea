#pragma once
// Whether an existing waveform cache still belongs to its movie: a sound
// header of the audio the movie's reader delivers (rate, channels, sample
// width), complete counted chunks and nothing after them, the movie's first
// bytes unchanged, and the movie not smaller than when the cache was begun.
// A movie that has grown, or that another program is still writing, leaves
// the cache valid and growing. Every refusal is logged; log may be null.

#include <cstdint>
#include <string>
#include <vector>

#include "JovFilePlayer/timeline/waveform/WaveformCacheFormat.h"
#include "JovLogWriter.h"
#include "RovaFileReader.h"

// SHA-256 of what one read of up to limit bytes from the file's start
// gives; empty when the file cannot be opened, read or hashed.
std::vector<std::uint8_t> HashSourceFileHead(IJovLogWriter* log, const std::wstring& path, std::size_t limit);

bool CheckWaveformSource(IJovLogWriter* log, const std::wstring& moviePath, const WAVEFORM_CACHE_HEADER& header,
                         bool& growing);

bool CheckWaveformCacheFile(IJovLogWriter* log, const std::wstring& moviePath, IRovaFileReader* movie,
                            const std::wstring& cachePath, bool& growing);
