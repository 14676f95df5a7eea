#pragma once
// The text of the frame's status pane, in order of preference: the search
// folders' warning, the background task's progress, or the clip counts with
// the selection's total size and the free space of the preset's folder.

#include <string>
#include <vector>

#include "platform/win/Types.h"

struct StatusPaneFacts {
  std::wstring searchFolderWarning;
  std::wstring backgroundTask;
  int clipCount = 0;
  // The file sizes of the selected clips, -1 for unknown.
  std::vector<LONGLONG> selectedSizes;
  std::wstring freeSpace;
};

std::wstring StatusPaneText(const StatusPaneFacts& facts);
