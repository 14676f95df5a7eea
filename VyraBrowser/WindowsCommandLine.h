#pragma once
// Joins the program's arguments into one command line by the Windows
// quoting rules, the form the browser core reads. An argument with a blank
// or a double quote, or an empty one, is quoted; inside quotes a double
// quote is escaped with a backslash and the backslashes before it or before
// the closing quote are doubled. The program comes first, quoted when it
// holds a blank; a double quote cannot stand in that first argument by these
// rules and is left out of it.

#include <string>
#include <vector>

std::wstring JoinWindowsCommandLine(const std::vector<std::wstring>& arguments);
