#pragma once
// Picture files dropped on the still tab become user markers: each is
// copied into the marker manager's still folder under its own name, or the
// first free "name-0001" to "name-9999", and added without position; then
// the main window hears that markers were added.
//
// Threads: the UI thread.

#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "JovMarkerManager.h"

// userMarkerDetailType of a marker made from a dropped file.
inline constexpr INT kMarkerDetailDropped = 0x10;

// The first path in folder that names no file: name + extension, then
// name-NNNN + extension; empty when all 10,000 are taken.
std::wstring FreeStillCopyPath(const std::wstring& folder, const std::wstring& name, const std::wstring& extension);

// Files that are not regular or do not decode as pictures are logged and
// skipped, as are those that cannot be copied. The number of markers added.
INT AddStillDropFiles(IJovLogWriter* log, IJovMarkerManager* markers, const std::vector<std::wstring>& paths);
