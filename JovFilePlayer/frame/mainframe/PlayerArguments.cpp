/*
 * Reads the command line with a small state machine, where an option sets what the next plain
 * argument means and a plain argument is stored or dropped by that state. The log functions do not
 * use the parsed result: they walk the raw arguments again and mask each one by its own text and
 * by the argument before it.
 */
#include "JovFilePlayer/frame/mainframe/PlayerArguments.h"

#include <algorithm>
#include <cwctype>

namespace {

enum class Scan { Idle, PathExpected, PasswordExpected, Ignoring };

// Only text is lowered, so lower must already be in lower case or nothing matches.
bool EqualsIgnoringCase(const std::wstring& text, const std::wstring& lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](wchar_t a, wchar_t b) {
    return std::towlower(static_cast<wint_t>(a)) == static_cast<wint_t>(b);
  });
}

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& lower) {
  return text.size() >= lower.size() && EqualsIgnoringCase(text.substr(0, lower.size()), lower);
}

bool IsPasswordOption(const std::wstring& argument) {
  return EqualsIgnoringCase(argument, L"-encrypt") || EqualsIgnoringCase(argument, L"-password");
}

}  // namespace

PlayerArguments ParsePlayerArguments(const std::vector<std::wstring>& arguments) {
  PlayerArguments parsed;
  Scan state = Scan::Idle;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    if (!argument.empty() && argument[0] == L'-') {
      // An option where a value is due ends the scan: "-file -password x" keeps misplacedOption
      // "-password", passwordWasDue false, and x is not read. What was parsed before it stays in
      // the result.
      if (state == Scan::PathExpected || state == Scan::PasswordExpected) {
        parsed.misplacedOption = argument;
        parsed.passwordWasDue = state == Scan::PasswordExpected;
        break;
      }
      const std::wstring name = argument.substr(1);
      if (EqualsIgnoringCase(name, L"file"))
        state = Scan::PathExpected;
      else if (EqualsIgnoringCase(name, L"encrypt") || EqualsIgnoringCase(name, L"password"))
        state = Scan::PasswordExpected;
      else
        state = Scan::Ignoring;
    } else if (!argument.empty()) {
      // One path returns the state to Idle, which takes paths too, so "-file a b" yields both.
      // Ignoring has no branch here and lasts until the next option, so "-other a b" drops a and
      // b. Empty arguments leave the state as it is.
      if (state == Scan::PathExpected || state == Scan::Idle) {
        parsed.paths.push_back(argument);
        state = Scan::Idle;
      } else if (state == Scan::PasswordExpected) {
        // A later password replaces an earlier one.
        parsed.password = argument;
        state = Scan::Idle;
      }
    }
  }
  return parsed;
}

std::vector<std::wstring> MaskedArguments(const std::vector<std::wstring>& arguments) {
  std::vector<std::wstring> masked;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // The test looks at the raw previous argument, not the masked one, so in "-password -password
    // x" both the second option and x are masked.
    if (i > 0 && IsPasswordOption(arguments[i - 1])) {
      masked.emplace_back(kPasswordMask);
    } else if (StartsWithIgnoringCase(argument, L"-encrypt=") || StartsWithIgnoringCase(argument, L"-password=")) {
      masked.push_back(argument.substr(0, argument.find(L'=') + 1) + kPasswordMask);
    } else {
      masked.push_back(argument);
    }
  }
  return masked;
}

std::wstring ArgumentsForLog(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const std::wstring& argument : MaskedArguments(arguments)) {
    if (!line.empty()) line += L' ';
    // An empty argument is shown as "" so that it stays visible in the line.
    const bool quote = argument.empty() || argument.find_first_of(L" \t") != std::wstring::npos;
    line += quote ? L"\"" + argument + L"\"" : argument;
  }
  return line;
}

bool HasDisableExporterOption(const std::vector<std::wstring>& arguments) {
  // The min keeps the start iterator within the vector when there is not even a program name.
  return std::any_of(arguments.begin() + std::min<std::size_t>(1, arguments.size()), arguments.end(),
                     [](const std::wstring& argument) { return EqualsIgnoringCase(argument, L"-disableexporter"); });
}
