/*
 * Checks how the printf-style hooks of a codec library become log lines. Each hook formats its
 * arguments, removes line breaks, puts its own name in front and picks a level; some warnings are
 * lowered and some are dropped by their text. A quiet bridge lowers all warnings and plain
 * information to debug level but leaves errors, progress and status alone. The hooks are called
 * through function pointers with the bridge's context, and the recorded lines are compared in
 * order.
 */
#include "common/codecsdk/CMcCallbackBridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/Utf.h"
#include "support/RecordingLogger.h"

namespace {

using Level = RecordingLogger::Level;

// The placeholder is filled by the hook, so this text also serves as a real format string with an
// argument.
constexpr char kBlocking[] = "MPEG2Mux WAP blocking stream 0xE0 for %d ms";
constexpr char kUnderflow[] = "stream 2: M104:Video EB underflow at pack 17, resync";

struct Bridges {
  // The logger is declared first because members are initialised in order and both bridges take it
  // in their initialisers. As they share it, lines appear in the order of the calls.
  platform::ComPtr<RecordingLogger> logger = RecordingLogger::Create();
  CMcCallbackBridge loud{logger.Get(), false};
  CMcCallbackBridge quiet{logger.Get(), true};
};

struct WarningCase {
  const char* name;
  std::string text;
  // When this is false neither bridge may log, and loudLevel is not looked at.
  bool logged;
  Level loudLevel;
};

TEST(McCallbackBridge, WarningsAreLoweredOrThinnedByTheirText) {
  // A blocking report is dropped only if its time can be read and is not a whole number of
  // seconds: 1500 leaves 500 over 1000 and goes, 2000 leaves 0 and stays. If no time can be read,
  // as with a missing figure, one that is too large or one glued to a word, the warning is kept.
  // The time matters only in a blocking report, so "waited 1500 ms" stays.
  const WarningCase cases[] = {
      {"plain warning", "frame 12 damaged", true, Level::Warn},
      {"known harmless text inside a longer one", kUnderflow, true, Level::Debug},
      {"colour primaries notice", "Color primaries (9), transfer characteristics (16) ignored", true, Level::Debug},
      {"blocking for a fraction of a second", "MPEG2Mux WAP blocking stream 0xE0 for 1500 ms", false, Level::Warn},
      {"blocking for whole seconds", "MPEG2Mux WAP blocking stream 0xE0 for 2000 ms", true, Level::Warn},
      {"blocking for no time", "MPEG2Mux WAP blocking stream 0xE0 for 0ms", true, Level::Warn},
      {"blocking without a figure", "MPEG2Mux WAP blocking stream 0xE0", true, Level::Warn},
      {"blocking with a figure too large to read", "MPEG2Mux WAP blocking stream for 99999999999 ms", true,
       Level::Warn},
      {"figure glued to a word is no time", "MPEG2Mux WAP blocking stream x1500 ms", true, Level::Warn},
      {"ms without blocking report", "waited 1500 ms", true, Level::Warn},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bridges b;
    // The text goes in as an argument, not as the format, so nothing in it is taken for a
    // placeholder.
    b.loud.wrn_printf(b.loud.context, "%s", c.text.c_str());
    b.quiet.wrn_printf(b.quiet.context, "%s", c.text.c_str());
    const auto lines = b.logger->Lines();
    if (!c.logged) {
      EXPECT_TRUE(lines.empty());
      // The checks below read two lines, which a dropped warning does not have.
      continue;
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, c.loudLevel);
    EXPECT_EQ(lines[1].level, Level::Debug) << "a quiet bridge lowers every warning";
    // Lowering changes the level only; the text stays complete.
    EXPECT_EQ(lines[0].text, L"wrn_printf : " + platform::Utf8ToWide(c.text));
  }
}

TEST(McCallbackBridge, EachChannelKeepsItsLevelAndPrefix) {
  Bridges b;
  for (CMcCallbackBridge* bridge : {&b.loud, &b.quiet}) {
    bridge->err_printf(bridge->context, "decoder error %d", 7);
    // The number 50 is a separate argument of this hook and does not appear in the logged text.
    bridge->prg_printf(bridge->context, 50, "half %s", "done");
    bridge->stat_printf(bridge->context, "status %d", 3);
    bridge->inf_printf(bridge->context, "info %d", 1);
    bridge->inf_printf(bridge->context, "The color space converter is reinitialized.");
    // This hook answers 0 and logs nothing, which the count of ten lines below confirms.
    EXPECT_EQ(bridge->reserved(bridge->context), 0);
  }
  // The first five lines come from the loud bridge, the last five from the quiet one. They differ
  // only in "info 1", which drops from Info to Debug; the colour space message is at Debug for
  // both.
  const std::vector<RecordingLogger::Line> expected = {
      {Level::Error, L"err_printf : decoder error 7"},
      {Level::Info, L"prg_printf : half done"},
      {Level::Info, L"stat_printf : status 3"},
      {Level::Info, L"inf_printf : info 1"},
      {Level::Debug, L"inf_printf : The color space converter is reinitialized."},
      {Level::Error, L"err_printf : decoder error 7"},
      {Level::Info, L"prg_printf : half done"},
      {Level::Info, L"stat_printf : status 3"},
      {Level::Debug, L"inf_printf : info 1"},
      {Level::Debug, L"inf_printf : The color space converter is reinitialized."},
  };
  const auto lines = b.logger->Lines();
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].level, expected[i].level) << i;
    EXPECT_EQ(lines[i].text, expected[i].text) << i;
  }
}

TEST(McCallbackBridge, LineBreaksAreRemovedAndLongMessagesKept) {
  Bridges b;
  const std::string longText(5000, 'x');
  // Breaks are removed from the format and from its end alike, and no space takes their place, so
  // the words run together.
  b.loud.err_printf(b.loud.context, "first\r\nsecond\n%s\n", "third");
  // The 5000 characters must arrive uncut, so formatting cannot rely on a small fixed buffer.
  b.loud.inf_printf(b.loud.context, "%s", longText.c_str());
  // The two bytes C3 A9 are one character in UTF-8 and must become the single wide character
  // U+00E9.
  b.loud.inf_printf(b.loud.context, "caf\xC3\xA9");
  const auto lines = b.logger->Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, L"err_printf : firstsecondthird");
  EXPECT_EQ(lines[1].text, L"inf_printf : " + std::wstring(5000, L'x'));
  EXPECT_EQ(lines[2].text, L"inf_printf : caf\u00E9");
}

TEST(McCallbackBridge, WithoutLoggerEveryHookAnswersZero) {
  CMcCallbackBridge bridge(nullptr, false);
  EXPECT_EQ(bridge.err_printf(bridge.context, "e %d", 1), 0);
  EXPECT_EQ(bridge.prg_printf(bridge.context, 1, "p"), 0);
  // This report would be dropped for its 1500 ms anyway; the answer is still 0.
  EXPECT_EQ(bridge.wrn_printf(bridge.context, kBlocking, 1500), 0);
  EXPECT_EQ(bridge.inf_printf(bridge.context, "i"), 0);
  EXPECT_EQ(bridge.stat_printf(bridge.context, "s"), 0);
}

TEST(McCallbackBridge, HoldsItsLoggerForItsLifetime) {
  auto logger = RecordingLogger::Create();
  // The count is taken before the bridge exists, so the checks do not depend on how many
  // references the logger starts with.
  const ULONG before = logger->References();
  {
    auto bridge = std::make_unique<CMcDebugCallbackBridge>(logger.Get());
    EXPECT_EQ(logger->References(), before + 1);
    const platform::codecsdk::McCallbacks* table = bridge->Callbacks();
    // The context must be the address of the bridge object itself, since the hooks get nothing
    // else to find it by.
    EXPECT_EQ(table->context, static_cast<void*>(bridge.get()));
    for (void* unused : table->unused) EXPECT_EQ(unused, nullptr);
    table->wrn_printf(table->context, "plain");
  }
  // The bridge was destroyed at the end of the block above and has to have given back its one
  // reference.
  EXPECT_EQ(logger->References(), before);
  ASSERT_EQ(logger->Lines().size(), 1u);
  EXPECT_EQ(logger->Lines()[0].level, Level::Debug) << "the debug bridge is quiet";
}

}  // namespace
