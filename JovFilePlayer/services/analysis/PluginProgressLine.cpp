/*
 * Sorts a plug-in's output lines into progress, malformed progress and anything else, and prepares
 * a line for the log.
 */
#include "JovFilePlayer/services/analysis/PluginProgressLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwctype>

#include "platform/text/Utf.h"

namespace {

constexpr std::string_view kProgressTag = "!SOVProg:";
constexpr std::size_t kLoggedCharacters = 200;

bool StartsWithTag(std::string_view line) {
  // The comparison walks the whole tag, so a shorter line must be turned away first.
  if (line.size() < kProgressTag.size()) return false;
  return std::equal(kProgressTag.begin(), kProgressTag.end(), line.begin(), [](char tag, char seen) {
    return tag == seen || (tag >= 'A' && tag <= 'Z' && seen == tag - 'A' + 'a') ||
           (tag >= 'a' && tag <= 'z' && seen == tag - 'a' + 'A');
  });
}

}  // namespace

PluginLine ReadPluginLine(std::string_view line) {
  if (!StartsWithTag(line)) return {};
  std::string_view rest = line.substr(kProgressTag.size());
  while (!rest.empty() && std::string_view(" \t\n\v\f\r").find(rest.front()) != std::string_view::npos)
    rest.remove_prefix(1);
  // from_chars accepts no leading plus, so it is skipped. In "+-5" it stays, which makes the line
  // Unexpected.
  if (rest.size() > 1 && rest.front() == '+' && rest[1] != '-') rest.remove_prefix(1);
  // Read the same whatever the process locale's decimal point; what follows
  // the number is ignored.
  double percent = 0;
  const auto [next, error] = std::from_chars(rest.data(), rest.data() + rest.size(), percent);
  // from_chars also reads "inf" and "nan", which have no position. A percentage of 45.67 becomes
  // 456, 120 becomes 1000 and -3 becomes 0.
  if (error != std::errc() || !std::isfinite(percent)) return {PluginLineKind::Unexpected, 0};
  // A plug-in may print any number: the position stays within the movie's share.
  return {PluginLineKind::Progress, static_cast<int>(std::clamp(std::trunc(percent * 10.0), 0.0, 1000.0))};
}

std::wstring PluginLineForLog(std::string_view line) {
  // Converted before it is cut, so the limit cannot split a multibyte character.
  std::wstring text = platform::Utf8ToWide(line);
  std::erase_if(text, [](wchar_t c) { return std::iswcntrl(static_cast<wint_t>(c)) != 0; });
  if (text.size() > kLoggedCharacters) text.resize(kLoggedCharacters);
  return text;
}
