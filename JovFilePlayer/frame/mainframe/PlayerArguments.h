#pragma once
// The player's command line: "-file" followed by content or movie paths,
// "-encrypt" or "-password" followed by the content's password, bare paths,
// and options of other names whose values are dropped. Arguments are those
// of the Windows splitter, the program name first.
//
// Passwords never reach a log: the value after "-encrypt" or "-password"
// (any letter case) and the text after "-encrypt=" or "-password=" are
// written as "********" wherever arguments are logged.

#include <string>
#include <vector>

inline constexpr wchar_t kPasswordMask[] = L"********";

struct PlayerArguments {
  std::vector<std::wstring> paths;
  std::wstring password;
  // The option that came where the previous option's value was due; the
  // scan stopped there. Empty when the line was well formed.
  std::wstring misplacedOption;
  // It came where a password was due, so it may be one.
  bool passwordWasDue = false;
};

// The program name (the first argument) is skipped.
PlayerArguments ParsePlayerArguments(const std::vector<std::wstring>& arguments);

// The arguments as a log may show them.
std::vector<std::wstring> MaskedArguments(const std::vector<std::wstring>& arguments);
// The masked arguments joined by blanks, those with a blank quoted.
std::wstring ArgumentsForLog(const std::vector<std::wstring>& arguments);

// Whether an argument after the first is "-disableexporter" (any letter case).
bool HasDisableExporterOption(const std::vector<std::wstring>& arguments);
