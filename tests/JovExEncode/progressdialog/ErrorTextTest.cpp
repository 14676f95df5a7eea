/*
 * Pins the words shown to the user when encoding fails and while it runs. GetEncodeErrorMessage
 * turns an HRESULT into a text and a result number, and CurrentProgressText turns progress and
 * elapsed seconds into a percentage with an estimate. Both take their words from a language
 * setting that outlives a single call, so the fixture sets it before each test and resets it
 * afterwards.
 */
#include <gtest/gtest.h>

#include "JovExEncode/progressdialog/EncodeErrorMessage.h"
#include "JovExEncode/progressdialog/ProgressText.h"
#include "JovExEncode/resources/ExEncodeStrings.h"

namespace {

class ErrorText : public testing::Test {
 protected:
  // False selects English and true Japanese. The reset in TearDown keeps a test that switches the
  // language from changing the texts of the next one.
  void SetUp() override { SetExEncodeLanguage(false); }
  void TearDown() override { ResetExEncodeLanguage(); }
};

TEST_F(ErrorText, EachCodeOfBothEnginesNamesItsReasonAndResult) {
  const struct {
    // Kept unsigned because these literals do not fit a signed HRESULT and would be refused as
    // narrowing inside braces; the cast happens at the call.
    UINT code;
    const wchar_t* reason;
    INT result;
  } cases[] = {
      {0x80040501, L" (encoding parameter is invalid)", -3},
      {0x80046100, L" (encoding parameter is invalid)", -3},
      {0x80040502, L" (encoder library was not found)", -4},
      {0x80046101, L" (encoder library was not found)", -4},
      {0x80040503, L" (timeout occurred inside the encoder)", -5},
      {0x80040504, L" (device error occurred inside the encoder)", -6},
      {0x8004050B, L" (failed to create file)", -7},
      {0x8004050C, L" (failed to create file)", -7},
      {0x80046106, L" (failed to create file)", -7},
      {0x80040506, L" (failed to write file)", -8},
      {0x80046107, L" (failed to write file)", -8},
      {0x8004050E, L" (the maximum file naming convention limit has been reached)", -9},
      {0x8004050F, L" (failed to create folder)", -10},
      {0x8004050D, L" (failed to delete file)", -11},
      // A volume below its floor is refused as full: the user is told the floor.
      {0x80040510, L" (insufficient disk space)\nThe output destination must keep at least 100 MB of free space.", -12},
      {0x80046103, L" (insufficient disk space)\nThe output destination must keep at least 100 MB of free space.", -12},
      {0x80040511, L" (file path is invalid)", -13},
      {0x80046104, L" (failed to load file)", -14},
      {0x80046105, L" (failed to load file)", -14},
      {0x80040508, L" (codec not available)", -15},
      {0x8004050A, L" (codec not available)", -15},
      {0x80040514, L" (codec not available)", -15},
      {0x80040515, L" (codec not available)", -15},
      {0x80040518, L" (codec not available)", -15},
      {0x8004051B, L" (codec not available)", -15},
      {0x80040505, L" (internal resources in the encoder are insufficient)", -17},
      {0x80040512, L" (internal resources in the encoder are insufficient)", -17},
      {0x80040513, L" (internal resources in the encoder are insufficient)", -17},
      {0x80040516, L" (internal resources in the encoder are insufficient)", -17},
      {0x8004051C, L" (internal resources in the encoder are insufficient)", -17},
      {0x8004051D, L" (unsupported image size)", -3},
      {0x8004051E, L" (unsupported video parameter was specified)", -3},
      // Codes without a text of their own.
      {0x80040507, L"", -2},
      {0x80040517, L"", -2},
      {0x80046108, L"", -2},
      {0x80004005, L"", -2},
  };
  // Text and number are not paired one to one: -3 goes with three different texts. A code without
  // its own text gives the bare sentence and -2.
  for (const auto& c : cases) {
    const EncodeErrorMessage message = GetEncodeErrorMessage(static_cast<HRESULT>(c.code));
    EXPECT_EQ(message.text, std::wstring(L"An error has occurred") + c.reason) << std::hex << c.code;
    EXPECT_EQ(message.result, c.result) << std::hex << c.code;
  }
}

// Progress counts in tenths of a percent, and the time left is elapsed * (1000 - progress) /
// progress. For 250 after 10 seconds that is 10 * 750 / 250 = 30. For 1 after 4000 seconds it is
// 3996000 seconds, or 1110 hours, so hours do not wrap at 24. Progress 0 gives no estimate even
// after 100 seconds, since there is no rate to divide by. Two seconds are too few and three are
// enough.
TEST_F(ErrorText, TheRemainingTimeIsEstimatedOnlyAfterThreeSecondsOfProgress) {
  EXPECT_EQ(CurrentProgressText(0, 0), L"Current progress : 0.0%");
  EXPECT_EQ(CurrentProgressText(0, 100), L"Current progress : 0.0%");
  EXPECT_EQ(CurrentProgressText(500, 2), L"Current progress : 50.0%");
  EXPECT_EQ(CurrentProgressText(250, 10), L"Current progress : 25.0% (00:00:30 left)");
  EXPECT_EQ(CurrentProgressText(1, 4000), L"Current progress : 0.1% (1110:00:00 left)");
  EXPECT_EQ(CurrentProgressText(1000, 3), L"Current progress : 100.0% (00:00:00 left)");
  SetExEncodeLanguage(true);
  EXPECT_EQ(CurrentProgressText(250, 10), L"現在の進行状況 : 25.0% (残り 00:00:30)");
}

}  // namespace
