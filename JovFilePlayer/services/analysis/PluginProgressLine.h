#pragma once
// The progress lines of an analysis plug-in: "!SOVProg:" (letter case
// ignored) and the percentage of the movie done, a number with decimals
// allowed after optional blanks.

#include <optional>
#include <string>
#include <string_view>

enum class PluginLineKind { Other, Progress, Unexpected };

struct PluginLine {
  PluginLineKind kind = PluginLineKind::Other;
  // For progress: tenths of a percent, 0 to 1000.
  int position = 0;
};

PluginLine ReadPluginLine(std::string_view line);

// The line as the log may show it: control characters removed, at most 200
// characters, since a plug-in may print anything.
std::wstring PluginLineForLog(std::string_view line);
