/*
 * Checks the two things that happen to the browser's arguments on their way through the launcher.
 * Values of finder items are blanked inside the argument vector, and the argument list is joined
 * into one Windows command line that has to split back into the same list. Random lists test the
 * joining and splitting against each other, while fixed cases pin the exact quoting, which a
 * matching mistake on both sides would hide.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "VyraBrowser/FinderArguments.h"
#include "VyraBrowser/WindowsCommandLine.h"
#include "common/text/WindowsCommandLine.h"

namespace {

// Only the values after "-finder <item>" are blanked, and only their bytes:
// the vector keeps its length, so the system's view of it stays whole.
TEST(FinderArguments, BlanksTheValuesAfterEachFinderItemInPlace) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> blanked;
  } cases[] = {
      {{"vyra", "-finder", "patientname", "M\xC3\xBCller Hans", "-finder", "PatientID", "\xE5\xB1\xB1\xE7\x94\xB0-42"},
       {"vyra", "-finder", "patientname", "", "-finder", "PatientID", ""}},
      {{"vyra", "-FINDER", "title", "Knee", "-preset", "Endo"}, {"vyra", "-FINDER", "title", "", "-preset", "Endo"}},
      {{"vyra", "-preset", "Endo", "-finder", "patientid"}, {"vyra", "-preset", "Endo", "-finder", "patientid"}},
      {{"vyra", "-finders", "a", "b"}, {"vyra", "-finders", "a", "b"}},
  };
  for (const auto& c : cases) {
    // argv points into these strings, as main's vector points into the process's own memory, so
    // storage must not change after the pointers are taken.
    std::vector<std::string> storage = c.arguments;
    std::vector<char*> argv;
    for (std::string& argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);
    BlankFinderValues(static_cast<int>(storage.size()), argv.data());
    for (std::size_t i = 0; i < storage.size(); ++i) {
      // Read as a C string, a blanked value is empty because its first byte is zero. The
      // std::string keeps its old size, which shows that the bytes were overwritten and not
      // removed.
      EXPECT_EQ(std::string(argv[i]), c.blanked[i]) << c.arguments[i];
      EXPECT_EQ(storage[i].size(), c.arguments[i].size()) << c.arguments[i];
      EXPECT_EQ(argv[i], storage[i].data()) << "in place";
    }
  }
}

// The browser gets back exactly the arguments the launcher was started with.
TEST(CommandLineRoundTrip, TheBrowserSplitsWhatTheLauncherJoined) {
  // Quote and backslash stand in here twice, so they are drawn twice as often as the others and
  // runs of them before a quote come up regularly.
  const std::wstring alphabet = L"a- \t\"\\\\é\"";
  // The fixed seed gives the same 2000 lists in every run, so a failure can be repeated.
  std::mt19937 random(20261217);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::wstring> arguments{L"/opt/vyra/VyraBrowser"};
    const int count = static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i) {
      std::wstring argument;
      // Lengths run from 0 to 6, so empty arguments occur as well.
      const std::size_t length = random() % 7;
      for (std::size_t c = 0; c < length; ++c) argument.push_back(alphabet[random() % alphabet.size()]);
      arguments.push_back(argument);
    }
    const std::wstring line = JoinWindowsCommandLine(arguments);
    ASSERT_EQ(SplitWindowsCommandLine(line), arguments) << "joined as: " << testing::PrintToString(line);
  }
}

// The two backslashes stay two, since no quote follows them.
TEST(CommandLineRoundTrip, AProgramPathWithBlanksIsQuotedAndKeepsItsBackslashes) {
  const std::vector<std::wstring> arguments{L"/opt/my vyra\\\\/VyraBrowser", L"-preset", L"Endo scopy"};
  const std::wstring line = JoinWindowsCommandLine(arguments);
  EXPECT_EQ(line, L"\"/opt/my vyra\\\\/VyraBrowser\" -preset \"Endo scopy\"");
  EXPECT_EQ(SplitWindowsCommandLine(line), arguments);
}

// The name becomes part of the test's name, so it may hold only letters and digits.
struct JoinCase {
  const char* name;
  std::wstring argument;
  std::wstring joined;
};

class WindowsArgumentQuoting : public testing::TestWithParam<JoinCase> {};

TEST_P(WindowsArgumentQuoting, QuotesOnlyWhatNeedsIt) {
  // The argument under test comes second, after a plain program name. Backslashes are doubled only
  // before a quote: two and a quote become five and the quote, and one at the end of a quoted
  // argument becomes two.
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
