#pragma once
// The command lines the browser gives the player. Every value is quoted by
// the Windows rules that SplitWindowsCommandLine reverses, so a blank, a
// double quote or a backslash in a path or password stays inside its value
// and can never start an option of its own.

#include <string>

// The value in double quotes; a double quote inside it and the backslashes
// before it, or before the closing quote, are escaped.
std::wstring QuoteCommandLineValue(const std::wstring& value);

// "Fernhill.exe -file <path>", with " -encrypt <password>" when the password
// is not empty.
std::wstring InProcessPlayerCommandLine(const std::wstring& contentFile, const std::wstring& encryptionPassword);
