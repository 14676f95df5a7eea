#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "VyraBrowser/WindowsCommandLine.h"
#include "YolFileBrowser/mainframe/WindowsCommandLine.h"

namespace {

// The browser gets back exactly the arguments the launcher was started with.
TEST(CommandLineRoundTrip, TheBrowserSplitsWhatTheLauncherJoined) {
  const std::wstring alphabet = L"a- \t\"\\\\é\"";
  std::mt19937 random(20261217);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::wstring> arguments{L"/opt/vyra/VyraBrowser"};
    const int count = static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i) {
      std::wstring argument;
      const std::size_t length = random() % 7;
      for (std::size_t c = 0; c < length; ++c) argument.push_back(alphabet[random() % alphabet.size()]);
      arguments.push_back(argument);
    }
    const std::wstring line = JoinWindowsCommandLine(arguments);
    ASSERT_EQ(SplitWindowsCommandLine(line), arguments) << "joined as: " << testing::PrintToString(line);
  }
}

TEST(CommandLineRoundTrip, AProgramPathWithBlanksIsQuotedAndKeepsItsBackslashes) {
  const std::vector<std::wstring> arguments{L"/opt/my vyra\\\\/VyraBrowser", L"-preset", L"Endo scopy"};
  const std::wstring line = JoinWindowsCommandLine(arguments);
  EXPECT_EQ(line, L"\"/opt/my vyra\\\\/VyraBrowser\" -preset \"Endo scopy\"");
  EXPECT_EQ(SplitWindowsCommandLine(line), arguments);
}

struct JoinCase {
  const char* name;
  std::wstring argument;
  std::wstring joined;
};

class WindowsArgumentQuoting : public testing::TestWithParam<JoinCase> {};

TEST_P(WindowsArgumentQuoting, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(JoinWindowsCommandLine({L"p", GetParam().argument}), L"p " + GetParam().joined);
}

INSTANTIATE_TEST_SUITE_P(Rules, WindowsArgumentQuoting,
                         testing::Values(JoinCase{"Plain", L"abc", L"abc"}, JoinCase{"Empty", L"", L"\"\""},
                                         JoinCase{"Blank", L"a b", L"\"a b\""},
                                         JoinCase{"Quote", L"a\"b", L"\"a\\\"b\""},
                                         JoinCase{"BackslashesBeforeAQuote", L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
                                         JoinCase{"TrailingBackslashInQuotes", L"a b\\", L"\"a b\\\\\""},
                                         JoinCase{"BackslashWithoutQuotes", L"a\\b", L"a\\b"}),
                         [](const testing::TestParamInfo<JoinCase>& testCase) {
                           return std::string(testCase.param.name);
                         });

}  // namespace
