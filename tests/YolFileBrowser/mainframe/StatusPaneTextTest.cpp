/*
 * Checks, from a table of facts and expected texts, which text the status pane shows when several
 * compete and how it words the selection.
 */
#include <gtest/gtest.h>

#include "YolFileBrowser/mainframe/StatusPaneText.h"

namespace {

TEST(StatusPaneText, PrefersTheWarningThenTheTaskThenTheCounts) {
  struct Case {
    const char* what;
    StatusPaneFacts facts;
    std::wstring text;
  };
  // A size of -1 still counts as a selected clip but adds nothing: 1048576 and -1 give two clips
  // and 1.0 MB.
  const Case cases[] = {
      {"a warning first",
       {L"Search folder not found", L"Analysing 3/9", 5, {100}, L"Free space : 3 GB"},
       L"Search folder not found"},
      {"then the task", {L"", L"Analysing 3/9", 5, {100}, L"Free space : 3 GB"}, L"Analysing 3/9"},
      {"no selection", {L"", L"", 12, {}, L"Free space : 3 GB"}, L"12 clip(s) Free space : 3 GB"},
      {"sizes added, unknown ones skipped",
       {L"", L"", 12, {1024 * 1024, -1}, L"Free space : 3 GB"},
       L"12 clip(s) (2 clip(s) selected, total size: 1.0 MB) Free space : 3 GB"},
      {"nothing known", {L"", L"", 2, {-1, 0}, L""}, L"2 clip(s) (2 clip(s) selected, total size: Unknown) "},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusPaneText(c.facts), c.text) << c.what;
}

}  // namespace
