/*
 * Builds the player's command line as one string, quoting each value so that it can be split back
 * into the same arguments.
 */
#include "YolFileBrowser/player/PlayerCommandLine.h"

namespace {

constexpr const wchar_t* kPlayerProgramName = L"Fernhill.exe";

}  // namespace

std::wstring QuoteCommandLineValue(const std::wstring& value) {
  std::wstring quoted = L"\"";
  // Length of the current run of backslashes, held back until the next character shows whether
  // they need doubling.
  size_t backslashes = 0;
  for (const wchar_t c : value) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: doubled there, plus one for
    // the quote's own escape.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring InProcessPlayerCommandLine(const std::wstring& contentFile, const std::wstring& encryptionPassword) {
  std::wstring commandLine = std::wstring(kPlayerProgramName) + L" -file " + QuoteCommandLineValue(contentFile);
  if (!encryptionPassword.empty()) commandLine += L" -encrypt " + QuoteCommandLineValue(encryptionPassword);
  return commandLine;
}
