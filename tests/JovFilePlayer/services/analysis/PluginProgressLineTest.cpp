// The progress lines of analysis plug-ins.

#include <gtest/gtest.h>

#include "JovFilePlayer/services/analysis/PluginProgressLine.h"

TEST(PluginProgressLine, ProgressIsReadInTenthsOfAPercentWithinTheMoviesShare) {
  const struct {
    const char* line;
    PluginLineKind kind;
    int position;
  } cases[] = {
      {"!SOVProg:50", PluginLineKind::Progress, 500},
      {"!sovprog:50", PluginLineKind::Progress, 500},
      {"!SOVProg:33.39", PluginLineKind::Progress, 333},
      {"!SOVProg: 100", PluginLineKind::Progress, 1000},
      {"!SOVProg:42.5 percent\r", PluginLineKind::Progress, 425},
      {"!SOVProg:\t+7", PluginLineKind::Progress, 70},
      {"!SOVProg:0.05", PluginLineKind::Progress, 0},
      {"!SOVProg:150", PluginLineKind::Progress, 1000},
      {"!SOVProg:-5", PluginLineKind::Progress, 0},
      {"!SOVProg:1e308", PluginLineKind::Progress, 1000},
      {"!SOVProg:abc", PluginLineKind::Unexpected, 0},
      {"!SOVProg:", PluginLineKind::Unexpected, 0},
      {"!SOVProg:1e999", PluginLineKind::Unexpected, 0},
      {"!SOVProg:nan", PluginLineKind::Unexpected, 0},
      {"!SOVProg:inf", PluginLineKind::Unexpected, 0},
      {"!SOVProg", PluginLineKind::Other, 0},
      {" !SOVProg:50", PluginLineKind::Other, 0},
      {"analysing frame 12", PluginLineKind::Other, 0},
      {"", PluginLineKind::Other, 0},
  };
  for (const auto& c : cases) {
    const PluginLine read = ReadPluginLine(c.line);
    EXPECT_EQ(read.kind, c.kind) << c.line;
    EXPECT_EQ(read.position, c.position) << c.line;
  }
}

TEST(PluginProgressLine, ALoggedLineHoldsNoControlCharactersAndAtMost200) {
  EXPECT_EQ(PluginLineForLog("!SOVProg:\x1b[31mabc\r"), L"!SOVProg:[31mabc");
  EXPECT_EQ(PluginLineForLog("tab\there\x7f"), L"tabhere");
  EXPECT_EQ(PluginLineForLog(std::string(500, 'x')), std::wstring(200, L'x'));
  EXPECT_EQ(PluginLineForLog("M\xfcller"), L"M\uFFFDller") << "bytes that are no UTF-8";
}
