#pragma once
// Splits a command line by the Windows rules, as the launcher joined it:
// blanks (space, tab) part the arguments; inside an argument, 2n backslashes
// before a double quote give n backslashes and open or close a quoted run,
// 2n+1 backslashes before one give n backslashes and a literal quote,
// backslashes elsewhere stand for themselves, and "" inside a quoted run is
// one literal quote. The first argument, the program, ends at the next blank
// outside quotes and takes no backslash escapes.

#include <string>
#include <vector>

// Empty for an empty or blank command line.
std::vector<std::wstring> SplitWindowsCommandLine(const std::wstring& commandLine);
