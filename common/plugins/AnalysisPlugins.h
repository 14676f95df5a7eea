#pragma once
// The analysis plug-ins installed on this machine: separate programs that
// analyse a movie and write a result file beside it. Each announces itself
// with a key under HKEY_LOCAL_MACHINE "SOFTWARE\Halden\Quillon\Plugins".
// The list is read fresh on every call.

#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"

struct ANALYSIS_PLUGIN_INFO {
  std::wstring PluginName;
  std::wstring DisplayName;
  std::wstring Description;
  std::wstring InstallPath;
  // The extension of the plug-in's result files, without the dot.
  std::wstring Type;
};

using AnalysisPluginList = std::vector<std::shared_ptr<ANALYSIS_PLUGIN_INFO>>;

// Appends one record per plug-in key (the list's entries stay); a value that
// is missing or longer than 4,096 bytes as UTF-16 leaves its field empty.
// Returns 0; nothing fails towards the caller. log may be null.
LONG EnumAnalysisPlugins(IJovLogWriter* log, AnalysisPluginList& plugins);
