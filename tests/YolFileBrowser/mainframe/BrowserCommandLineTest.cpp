/*
 * Checks command line handling in two stages, both table driven: splitting a line into arguments,
 * then reading browser options from a whole line. Each table row becomes a test of its own, named
 * after the row. Two further tests read the recorded log, since the parser writes there and must
 * keep search values out of it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/mainframe/BrowserCommandLine.h"
#include "common/text/WindowsCommandLine.h"
#include "support/RecordingLogWriter.h"

// Sits in the global namespace because the vector comparison inside EXPECT_EQ finds it by
// argument-dependent lookup. From the unnamed namespace below it would not be found.
bool operator==(const BrowserFinderOption& a, const BrowserFinderOption& b) {
  return a.item == b.item && a.value == b.value;
}

namespace {

struct SplitCase {
  // Becomes the test's name suffix, so googletest needs it unique and made of letters, digits and
  // underscores.
  const char* name;
  std::wstring line;
  std::vector<std::wstring> arguments;
};

class WindowsCommandLineSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(WindowsCommandLineSplit, GivesTheArgumentsWindowsWould) {
  EXPECT_EQ(SplitWindowsCommandLine(GetParam().line), GetParam().arguments);
}

// Backslashes count only before a quote: each pair gives one, and an odd one left over makes the
// quote literal. Three before a quote give one backslash and a literal quote; four give two, and
// the quote then opens a run that keeps "b c" together. A doubled quote inside quotes gives one
// quote. The program name is the exception: both its backslashes stay and the quote after them
// still closes it.
INSTANTIATE_TEST_SUITE_P(
    Rules, WindowsCommandLineSplit,
    testing::Values(
        SplitCase{"Empty", L"", {}}, SplitCase{"Blank", L" \t ", {}},
        SplitCase{"QuotedRunsJoin", L"p \"a b c\" d e", {L"p", L"a b c", L"d", L"e"}},
        SplitCase{"EscapedQuoteAndLoneBackslash", L"p \"ab\\\"c\" \"\\\\\" d", {L"p", L"ab\"c", L"\\", L"d"}},
        SplitCase{"BackslashesWithoutQuoteStay", L"p a\\\\\\b d\"e f\"g h", {L"p", L"a\\\\\\b", L"de fg", L"h"}},
        SplitCase{"OddBackslashesEscapeTheQuote", L"p a\\\\\\\"b c d", {L"p", L"a\\\"b", L"c", L"d"}},
        SplitCase{"EvenBackslashesOpenAQuote", L"p a\\\\\\\\\"b c\" d e", {L"p", L"a\\\\b c", L"d", L"e"}},
        SplitCase{"DoubledQuoteInsideQuotes", L"p \"a\"\"b\" c", {L"p", L"a\"b", L"c"}},
        SplitCase{"EmptyQuotedArgument", L"p \"\" x", {L"p", L"", L"x"}},
        SplitCase{"ProgramTakesNoEscapes", L"\"/opt/my app\\\\\" -preset a", {L"/opt/my app\\\\", L"-preset", L"a"}},
        SplitCase{"TabsPart", L"p\ta\t\tb", {L"p", L"a", L"b"}}),
    [](const testing::TestParamInfo<SplitCase>& testCase) { return std::string(testCase.param.name); });

struct ParseCase {
  const char* name;
  std::wstring line;
  // Holds no value when no preset was read, which differs from an empty name.
  std::optional<std::wstring> preset;
  std::vector<BrowserFinderOption> finder;
  // Empty also for an option dropped because the line ended before its value, so it does not prove
  // that every option was used.
  std::wstring error;
};

class BrowserCommandLine : public testing::TestWithParam<ParseCase> {};

TEST_P(BrowserCommandLine, ReadsTheOptionsAndStopsAtTheFirstError) {
  auto log = RecordingLogWriter::Create();
  const BrowserCommandLineOptions options = ParseBrowserCommandLine(GetParam().line, log.Get());
  EXPECT_EQ(options.presetName, GetParam().preset);
  EXPECT_EQ(options.finder, GetParam().finder);
  EXPECT_EQ(options.errorText, GetParam().error);
}

// An error names the argument at fault and ends the parse: after "lonely" the valid -preset is not
// read, but finders read before an error stay. An unknown option takes its value with it;
// otherwise "value" would count as a lone argument and stop the parse before -preset. The first
// argument is skipped even when it looks like an option.
INSTANTIATE_TEST_SUITE_P(
    Options, BrowserCommandLine,
    testing::Values(ParseCase{"Preset", L"prog -preset Cardiology", L"Cardiology", {}, L""},
                    ParseCase{"CatalogAnyCaseQuotedName", L"prog -CATALOG \"Endo scopy\"", L"Endo scopy", {}, L""},
                    ParseCase{"TwoFinders",
                              L"prog -finder title Knee -Finder PatientID 0042",
                              std::nullopt,
                              {{kFinderTitleCondition, L"Knee"}, {kFinderPatientIdCondition, L"0042"}},
                              L""},
                    ParseCase{"UnknownFinderItem",
                              L"prog -finder age 40",
                              std::nullopt,
                              {},
                              L"A command line option was specified that could not be parsed [age]"},
                    ParseCase{"OptionInPlaceOfAValue",
                              L"prog -preset -finder title x",
                              std::nullopt,
                              {},
                              L"Incorrect value for command line option [-finder]"},
                    ParseCase{
                        "UnknownOptionSkipsItsValue", L"prog -bogus value -preset Cardiology", L"Cardiology", {}, L""},
                    ParseCase{"LoneArgument",
                              L"prog lonely -preset Cardiology",
                              std::nullopt,
                              {},
                              L"A command line option was specified that could not be parsed [lonely]"},
                    ParseCase{"PresetAtTheEndIsDropped", L"prog -preset", std::nullopt, {}, L""},
                    ParseCase{"FinderWithoutValueIsDropped", L"prog -finder title", std::nullopt, {}, L""},
                    ParseCase{"WhatCameBeforeAnErrorStays",
                              L"prog -finder patientname Doe -finder sex x",
                              std::nullopt,
                              {{kFinderPatientNameCondition, L"Doe"}},
                              L"A command line option was specified that could not be parsed [sex]"},
                    ParseCase{"ProgramIsSkipped",
                              L"\"-preset\" name",
                              std::nullopt,
                              {},
                              L"A command line option was specified that could not be parsed [name]"}),
    [](const testing::TestParamInfo<ParseCase>& testCase) { return std::string(testCase.param.name); });

TEST(BrowserCommandLineLog, NamesTheFinderItemButNotThePatientData) {
  auto log = RecordingLogWriter::Create();
  ParseBrowserCommandLine(L"prog -finder patientname Yamada-Taro", log.Get());
  // The length is logged in place of the value: 6 letters, a hyphen and 4 letters make 11.
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Info, L"finder : patientname, value of 11 characters"), 1);
  EXPECT_TRUE(log->Mentions(L"command line : prog -finder patientname <value of 11 characters>"));
  // Searches for just the first part of the value, so a partly logged name fails too.
  EXPECT_FALSE(log->Mentions(L"Yamada")) << "the value must not reach the log";
}

TEST(BrowserCommandLineLog, AnEmptyCommandLineLogsNothing) {
  auto log = RecordingLogWriter::Create();
  ParseBrowserCommandLine(L"", log.Get());
  EXPECT_TRUE(log->Lines().empty());
}

}  // namespace
