/*
 * Joins arguments in order: the first goes through the program rule and each later one through the
 * argument rule after a single space. An empty list gives an empty line.
 */
#include "VyraBrowser/WindowsCommandLine.h"

namespace {

bool NeedsQuotes(const std::wstring& argument) {
  return argument.empty() || argument.find_first_of(L" \t\n\v\"") != std::wstring::npos;
}

void AppendProgram(const std::wstring& program, std::wstring& line) {
  std::wstring plain;
  for (wchar_t c : program)
    if (c != L'"') plain.push_back(c);
  if (NeedsQuotes(plain)) {
    line += L'"' + plain + L'"';
  } else {
    line += plain;
  }
}

void AppendArgument(const std::wstring& argument, std::wstring& line) {
  if (!NeedsQuotes(argument)) {
    line += argument;
    return;
  }
  line.push_back(L'"');
  std::size_t backslashes = 0;
  // Backslashes are held back until the next character shows whether they must be doubled. One
  // backslash before a double quote comes out as 1 * 2 + 1 = 3.
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line.push_back(c);
  }
  // Without the doubling, a trailing backslash would escape the closing quote.
  line.append(backslashes * 2, L'\\');
  line.push_back(L'"');
}

}  // namespace

std::wstring JoinWindowsCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i == 0) {
      AppendProgram(arguments[i], line);
    } else {
      line.push_back(L' ');
      AppendArgument(arguments[i], line);
    }
  }
  return line;
}
