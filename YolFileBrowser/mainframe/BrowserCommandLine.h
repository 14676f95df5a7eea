#pragma once
// The browser's command-line options: "-preset" or "-catalog" with a preset
// name, "-finder" with an item ("title", "patientname", "patientid") and a
// value. Option names and items are matched without regard to case; values
// are taken as given. Parsing stops at the first error, which gives the text
// the user is shown; what was read before it stays. An option still waiting
// for its value at the end is dropped without a word.

#include <optional>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "platform/com/Guid.h"

struct BrowserFinderOption {
  GUID item;
  std::wstring value;
};

struct BrowserCommandLineOptions {
  std::optional<std::wstring> presetName;
  std::vector<BrowserFinderOption> finder;
  // Empty when every argument was understood.
  std::wstring errorText;
};

// Splits the command line by the Windows rules and reads the arguments after
// the program. Values are patient data: the log names the finder item and
// the value's length only.
BrowserCommandLineOptions ParseBrowserCommandLine(const std::wstring& commandLine, IJovLogWriter* log);
