#pragma once
// The status texts of the content window that hang on values alone.

#include <string>
#include <vector>

#include "platform/win/Types.h"

// "Free space : n GB" (MB, KB, byte): the largest unit the bytes fill,
// truncated.
std::wstring FreeSpaceText(ULONGLONG bytes);

// Empty without folders or without missing ones; otherwise the missing
// folder's text for one folder, the folderless preset's text for several,
// followed by the network hint when a missing path is a UNC path.
std::wstring SearchFolderWarningText(const std::vector<std::wstring>& missing, INT folderCount);

// "Analyzing clip <clip> with <plug-in>"; empty while no plug-in runs.
std::wstring AnalysingClipText(const std::wstring& title, const std::wstring& plugin);
