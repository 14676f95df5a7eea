#pragma once
// The clips of the importers the content window lists: those that have
// their additional information, are not hidden, and whose type passes the
// window's clip-type filter.
//
// Threads: above kVisibleClipsSingleThreadLimit clips the records are read
// on two to four threads; KeepVisibleClips returns once all have ended.

#include <cstddef>

#include "YolFileBrowser/viewrules/ClipSorter.h"

// A clip without a type counts as a video.
inline constexpr DWORD kDefaultClipType = 0x10000;

inline constexpr std::size_t kVisibleClipsSingleThreadLimit = 999;

// Keeps the listed clips of clips in their order and drops the others.
// Returns how many clips were not hidden, whether their type passed or not.
std::size_t KeepVisibleClips(ClipList& clips, DWORD typeFilter,
                             std::size_t singleThreadLimit = kVisibleClipsSingleThreadLimit);
