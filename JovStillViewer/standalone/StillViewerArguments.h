#pragma once
// The stand-alone viewer's arguments after the program word: files stand
// alone or after "-file" (any case); after any other option the plain
// arguments are ignored until the next option; "-file" followed directly by another option is
// an error that stops the reading, keeping the files found before it.

#include <optional>
#include <string>
#include <vector>

struct StillViewerArguments {
  std::vector<std::wstring> files;
  // The option that had no value, when reading stopped at one.
  std::optional<std::wstring> optionWithoutValue;
  // The options seen, for the log: their names only, never a value.
  std::vector<std::wstring> options;
};

// arguments[0] is the program and is skipped.
StillViewerArguments ReadStillViewerArguments(const std::vector<std::wstring>& arguments);
