/*
 * Cuts the line from left to right with one index, which each helper takes and returns advanced.
 * The first argument goes through ReadProgram and the others through ReadArgument, each appending
 * to the newest element of the list.
 */
#include "common/text/WindowsCommandLine.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::size_t SkipBlanks(const std::wstring& text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// The program: quotes only group, backslashes are path separators.
std::size_t ReadProgram(const std::wstring& text, std::size_t at, std::wstring& program) {
  bool quoted = false;
  for (; at < text.size(); ++at) {
    const wchar_t c = text[at];
    if (c == L'"') {
      quoted = !quoted;
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      program.push_back(c);
    }
  }
  return at;
}

// Has to start on a character that is not blank: it then consumes at least one, which lets the
// caller's loop end. An unclosed quote runs to the end of the text.
std::size_t ReadArgument(const std::wstring& text, std::size_t at, std::wstring& argument) {
  bool quoted = false;
  while (at < text.size()) {
    const wchar_t c = text[at];
    if (c == L'\\') {
      std::size_t backslashes = 0;
      while (at < text.size() && text[at] == L'\\') {
        ++backslashes;
        ++at;
      }
      if (at < text.size() && text[at] == L'"') {
        argument.append(backslashes / 2, L'\\');
        // Three backslashes before a quote give 3 / 2 = 1 backslash and a literal quote. After an
        // even count the quote is left for the next round, which opens or closes the run.
        if (backslashes % 2 == 1) {
          argument.push_back(L'"');
          ++at;
        }
      } else {
        argument.append(backslashes, L'\\');
      }
      continue;
    }
    if (c == L'"') {
      if (quoted && at + 1 < text.size() && text[at + 1] == L'"') {
        argument.push_back(L'"');
        at += 2;
        continue;
      }
      quoted = !quoted;
      ++at;
      continue;
    }
    if (IsBlank(c) && !quoted) break;
    argument.push_back(c);
    ++at;
  }
  return at;
}

}  // namespace

std::vector<std::wstring> SplitWindowsCommandLine(const std::wstring& commandLine) {
  std::vector<std::wstring> arguments;
  std::size_t at = SkipBlanks(commandLine, 0);
  if (at == commandLine.size()) return arguments;
  arguments.emplace_back();
  at = ReadProgram(commandLine, at, arguments.back());
  for (at = SkipBlanks(commandLine, at); at < commandLine.size(); at = SkipBlanks(commandLine, at)) {
    // Added before reading, so that an empty pair of quotes still gives an argument, an empty one.
    arguments.emplace_back();
    at = ReadArgument(commandLine, at, arguments.back());
  }
  return arguments;
}
