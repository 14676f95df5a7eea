/*
 * Checks the text that a trace call sends to the debug output, by catching it in a sink and
 * comparing whole lines.
 */
#include "ZemMuxer/framework/MuxTrace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/win/DebugOutput.h"

namespace {

std::vector<std::wstring> Traced(const std::wstring& text) {
  std::vector<std::wstring> lines;
  // The sink holds a reference to the local list, so the previous one must be restored before
  // returning.
  const platform::DebugOutputSink previous =
      platform::SetDebugOutputSink([&](const std::wstring& line) { lines.push_back(line); });
  WriteMuxTrace(text);
  platform::SetDebugOutputSink(previous);
  return lines;
}

TEST(MuxTrace, EachTraceNamesItsThreadAndIsCutToTheTraceBuffer) {
  const std::wstring thread = platform::FormatWide(L"(%x): ", static_cast<int>(::gettid()));
  struct Case {
    std::wstring text;
    std::wstring kept;
  };
  // 4095 characters pass whole and 5000 are cut to 4095; the thread prefix does not count towards
  // that limit.
  const Case cases[] = {{L"Track1 last push failed.\n", L"Track1 last push failed.\n"},
                        {L"", L""},
                        {std::wstring(4095, L'a'), std::wstring(4095, L'a')},
                        {std::wstring(5000, L'b'), std::wstring(4095, L'b')}};
  for (const Case& test : cases) {
    EXPECT_EQ(Traced(test.text), std::vector<std::wstring>{thread + test.kept}) << test.text.size();
  }
}

}  // namespace
