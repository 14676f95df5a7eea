// The player's command line as tables: what opens, the option that stops
// the scan, lines the browser quotes, and passwords kept out of the log in
// every spelling; and the accelerator table's keys.

#include <gtest/gtest.h>

#include "JovFilePlayer/frame/mainframe/AcceleratorTable.h"
#include "JovFilePlayer/frame/mainframe/PlayerArguments.h"
#include "YolFileBrowser/player/PlayerCommandLine.h"
#include "common/text/WindowsCommandLine.h"
#include "platform/text/Path.h"

namespace {

using Arguments = std::vector<std::wstring>;

// Runs argument lists through the scan and compares paths, password and the option that stopped
// it. The first argument is the program's name and is never taken as a path.
TEST(PlayerArgumentsTest, TheScanCollectsPathsAndThePassword) {
  struct Case {
    Arguments arguments;
    Arguments paths;
    std::wstring password;
    std::wstring misplaced;
  };
  // Option names ignore case, and -encrypt means the same as -password. An unknown option drops
  // the plain value after it, so "-foo bar" opens no bar. An option standing where a value is due
  // ends the scan: "a -password -file b" keeps a, reports -file and never reaches b.
  const Case cases[] = {
      {{L"p", L"-file", L"a", L"b", L"c"}, {L"a", L"b", L"c"}, L"", L""},
      {{L"p", L"-file", L"-password", L"pw", L"a"}, {}, L"", L"-password"},
      {{L"p", L"-foo", L"bar", L"-file", L"a"}, {L"a"}, L"", L""},
      {{L"p", L"a.mp4", L"-FILE", L"b.mp4"}, {L"a.mp4", L"b.mp4"}, L"", L""},
      {{L"p", L"-Encrypt", L"pw", L"-file", L"x.hdx"}, {L"x.hdx"}, L"pw", L""},
      {{L"p", L"-file", L"x.hdx", L"-password", L"p w", L"y"}, {L"x.hdx", L"y"}, L"p w", L""},
      {{L"p", L"a", L"-password", L"-file", L"b"}, {L"a"}, L"", L"-file"},
      {{L"p", L"-foo", L"-bar", L"", L"-file", L"", L"a"}, {L"a"}, L"", L""},
      {{L"p"}, {}, L"", L""},
      {{}, {}, L"", L""},
  };
  for (const Case& c : cases) {
    const PlayerArguments parsed = ParsePlayerArguments(c.arguments);
    EXPECT_EQ(parsed.paths, c.paths) << testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.password, c.password) << testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.misplacedOption, c.misplaced) << testing::PrintToString(c.arguments);
  }
  // Tells which value was missing when the scan stopped: true if the password was due, false if a
  // path after -file was.
  EXPECT_TRUE(ParsePlayerArguments({L"p", L"-password", L"-file"}).passwordWasDue);
  EXPECT_FALSE(ParsePlayerArguments({L"p", L"-file", L"-password"}).passwordWasDue);
}

TEST(PlayerArgumentsTest, EveryLineTheBrowserQuotesSplitsBackToItsValues) {
  // Values that break naive quoting: spaces, inner quotes, a backslash at the end that could
  // escape the closing quote, backslashes before a quote, a lone tab and text outside ASCII.
  const std::wstring values[] = {L"/tmp/a b/c.hdx", L"pa\"ss word", L"trailing\\", L"\\\\\"quoted\\\"", L"\t", L"日本"};
  for (const std::wstring& file : values) {
    // Pairs every value with every other and itself, 36 lines in all, so a badly closed file name
    // would also spoil the password after it.
    for (const std::wstring& password : values) {
      const std::wstring line = InProcessPlayerCommandLine(file, password);
      const PlayerArguments parsed = ParsePlayerArguments(SplitWindowsCommandLine(line));
      EXPECT_EQ(parsed.paths, Arguments{file}) << line;
      EXPECT_EQ(parsed.password, password) << line;
      EXPECT_TRUE(parsed.misplacedOption.empty()) << line;
    }
  }
}

TEST(PlayerArgumentsTest, NoSpellingOfThePasswordReachesTheLog) {
  // Covers both option names, mixed case, the form with an equals sign, and a password that itself
  // begins with a dash and so looks like an option.
  const Arguments lines[] = {
      {L"p", L"-file", L"a", L"-password", L"s3cret"},
      {L"p", L"-ENCRYPT", L"s3cret", L"-file", L"a"},
      {L"p", L"-Password", L"s3cret"},
      {L"p", L"-password=s3cret", L"-file", L"a"},
      {L"p", L"-encrypt=s3cret"},
      {L"p", L"-password", L"-s3cret"},
  };
  for (const Arguments& arguments : lines) {
    const std::wstring logged = ArgumentsForLog(arguments);
    EXPECT_EQ(logged.find(L"s3cret"), std::wstring::npos) << logged;
    // The mask must be present too, so simply dropping the argument would not pass.
    EXPECT_NE(logged.find(kPasswordMask), std::wstring::npos) << logged;
    for (const std::wstring& shown : MaskedArguments(arguments))
      EXPECT_EQ(shown.find(L"s3cret"), std::wstring::npos) << shown;
  }
  // Arguments with a space are quoted again for the log, others stay bare, and the mask has a
  // fixed text whatever the password's length.
  EXPECT_EQ(ArgumentsForLog({L"p", L"-file", L"/a b/c.hdx", L"-encrypt", L"x"}),
            L"p -file \"/a b/c.hdx\" -encrypt ********");
}

TEST(PlayerArgumentsTest, TheDisablingOptionIsSeenAfterTheProgramName) {
  // The option counts at any position after the first and in any case.
  EXPECT_TRUE(HasDisableExporterOption({L"vyra", L"-x", L"-DisableExporter"}));
  // Here the text stands in the program name's place and is not looked at.
  EXPECT_FALSE(HasDisableExporterOption({L"-disableexporter"}));
  // The dash is required and the whole name must match; a longer word that begins with it does not
  // count.
  EXPECT_FALSE(HasDisableExporterOption({L"vyra", L"disableexporter", L"-disableexporters"}));
  EXPECT_FALSE(HasDisableExporterOption({}));
}

TEST(AcceleratorTableTest, AKeyDownWithExactlyItsModifiersGivesTheCommand) {
  // Two entries share the space key and differ by Control alone, and the last entry has no key at
  // all.
  const std::vector<ACCEL> table = {
      {FVIRTKEY | FNOINVERT, 0x20, 22838},
      {FVIRTKEY | FNOINVERT | FCONTROL, 0x20, 22886},
      {FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT, 0x0D, 22884},
      {FVIRTKEY | FNOINVERT, 0, 999},
  };
  const auto key = [](UINT message, WPARAM virtualKey) { return MSG{nullptr, message, virtualKey, 0, 0, {}}; };
  EXPECT_EQ(TranslateAccelerator(table, key(WM_KEYDOWN, 0x20), 0), 22838);
  EXPECT_EQ(TranslateAccelerator(table, key(WM_KEYDOWN, 0x20), FCONTROL), 22886);
  EXPECT_EQ(TranslateAccelerator(table, key(WM_SYSKEYDOWN, 0x0D), FCONTROL | FSHIFT), 22884);
  // Shift is held but no space entry asks for it, so the plain one does not apply either:
  // modifiers must match exactly.
  EXPECT_EQ(TranslateAccelerator(table, key(WM_KEYDOWN, 0x20), FSHIFT), std::nullopt);
  EXPECT_EQ(TranslateAccelerator(table, key(WM_KEYUP, 0x20), 0), std::nullopt);
  // The entry with key 0 is not matched even by a message whose key is 0, so command 999 cannot be
  // triggered.
  EXPECT_EQ(TranslateAccelerator(table, key(WM_KEYDOWN, 0), 0), std::nullopt);
  EXPECT_EQ(TranslateAccelerator(table, key(WM_LBUTTONDOWN, 0x20), 0), std::nullopt);
}

}  // namespace
