/*
 * Sorts a split command line into files and options in one pass. Each option sets a state that
 * decides how the plain arguments after it are taken.
 */
#include "JovStillViewer/standalone/StillViewerArguments.h"

#include <cwctype>

namespace {

enum class Expect { Files, FileValue, IgnoredValue };

// The name comes without its dash, so "-FILE" arrives as "FILE" and matches.
bool IsFileOption(const std::wstring& name) {
  if (name.size() != 4) return false;
  const wchar_t* expected = L"file";
  for (std::size_t i = 0; i < 4; ++i) {
    if (std::towlower(static_cast<wint_t>(name[i])) != static_cast<wint_t>(expected[i])) return false;
  }
  return true;
}

std::wstring WithoutSurroundingQuotes(std::wstring text) {
  // The length check spares a lone quote, which is both front and back.
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

StillViewerArguments ReadStillViewerArguments(const std::vector<std::wstring>& arguments) {
  StillViewerArguments read;
  Expect expect = Expect::Files;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    if (argument.empty()) continue;
    if (argument.front() == L'-') {
      read.options.push_back(argument);
      if (expect == Expect::FileValue) {
        read.optionWithoutValue = argument;
        break;
      }
      expect = IsFileOption(argument.substr(1)) ? Expect::FileValue : Expect::IgnoredValue;
      continue;
    }
    // After another option every plain argument is ignored until the next option.
    if (expect == Expect::IgnoredValue) continue;
    read.files.push_back(WithoutSurroundingQuotes(argument));
    // A file after "-file" returns to the plain state: "-file a.jpg b.jpg -x c.jpg" yields a.jpg
    // and b.jpg, and c.jpg is ignored.
    expect = Expect::Files;
  }
  return read;
}
