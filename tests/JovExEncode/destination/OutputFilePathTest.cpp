/*
 * Checks how the path of an exported file is put together and kept apart from the others of the
 * same export. The typed name gets the preset's extension if it has none, then a channel suffix
 * chosen by the naming mode, and finally a number if the path is already planned.
 * MakeOutputFilePath runs all these steps along with a check of the medium, and records each
 * accepted path in the list of planned paths. The smaller functions are also tested alone, and
 * refusals are read from the scripted message boxes.
 */
#include <gtest/gtest.h>

#include "JovExEncode/destination/OutputFilePath.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "platform/text/Format.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

using Level = RecordingLogWriter::Level;

// Stands for an ordinary writable folder, so the medium check never stops a path.
HRESULT NoOpticalDrive(IJovLogWriter*, HWND, const wchar_t*, int* optical, int* writable) {
  *optical = 0;
  *writable = 1;
  return S_OK;
}

class OutputFilePath : public testing::Test {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    SetExEncodeLanguage(false);
  }
  void TearDown() override { ResetExEncodeLanguage(); }

  // Each accepted path joins planned_ and counts as taken for the next call in the same test, so
  // the order of the calls decides which path gets a number.
  std::wstring Make(const OutputPathRequest& request, HRESULT expected = S_OK) {
    std::wstring path;
    EXPECT_EQ(MakeOutputFilePath(request, planned_, log_, nullptr, NoOpticalDrive, path), expected)
        << request.typedName;
    return path;
  }

  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  CJovLog log_{writer_.Get()};
  PlannedPaths planned_;
};

TEST_F(OutputFilePath, TheNamingFollowsTheSettingOnlyWithTheFeatureAndForOneChannelOnlyWhenAskedTo) {
  // Without the feature, or with multiTrack 0, there is no suffix. A single channel gets one only
  // if sameSingle is set: with multiTrack 2 and one channel, sameSingle 1 gives the number naming.
  // From two channels on, sameSingle does not matter.
  const struct {
    bool feature;
    INT multiTrack, sameSingle;
    int channels;
    INT naming;
  } cases[] = {
      {false, 1, 1, 3, kChannelNamingNone},  {true, 1, 0, 3, kChannelNamingName},
      {true, 2, 0, 2, kChannelNamingNumber}, {true, 1, 0, 1, kChannelNamingNone},
      {true, 2, 1, 1, kChannelNamingNumber}, {true, 0, 0, 4, kChannelNamingNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExportChannelNaming(c.feature, c.multiTrack, c.sameSingle, c.channels), c.naming)
        << c.feature << " " << c.multiTrack << " " << c.sameSingle << " " << c.channels;
}

TEST_F(OutputFilePath, ATypedNameWithoutAnExtensionGetsThePresetsAndAnotherExtensionStays) {
  // A trailing dot counts as no extension, so "clip." becomes "clip.mp4" without a doubled dot. A
  // preset extension may bring its own dot, and an empty one adds nothing.
  const struct {
    const wchar_t* typed;
    const wchar_t* presetExtension;
    const wchar_t* name;
  } cases[] = {
      {L"clip", L"mp4", L"clip.mp4"},     {L"clip.", L"mp4", L"clip.mp4"}, {L"clip", L".ts", L"clip.ts"},
      {L"clip.mov", L"mp4", L"clip.mov"}, {L"clip.x", L"mp4", L"clip.x"},  {L"clip", L"", L"clip"},
      {L"a.b.", L"m2ts", L"a.b.m2ts"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameWithPresetExtension(c.typed, c.presetExtension), c.name) << c.typed;
}

TEST_F(OutputFilePath, TheChannelSuffixFollowsTheNamingAndARefusedChannelNameGivesItsNumber) {
  // Reserved device names are refused in any case, with an extension ("lpt3.x") or after a
  // backslash ("x\NUL"), and so are names with characters such as * or /. COM0 is not reserved and
  // stays. An unknown naming mode, 7 here, adds no suffix.
  const struct {
    const wchar_t* channelName;
    INT naming;
    const wchar_t* path;
  } cases[] = {
      {L"Camera 1", kChannelNamingName, L"/out/clip_Camera 1.mp4"},
      {L"Camera 1", kChannelNamingNumber, L"/out/clip_CH2.mp4"},
      {L"Camera 1", kChannelNamingNone, L"/out/clip.mp4"},
      {L"Camera 1", 7, L"/out/clip.mp4"},
      {L"CON", kChannelNamingName, L"/out/clip_CH2.mp4"},
      {L"lpt3.x", kChannelNamingName, L"/out/clip_CH2.mp4"},
      {L"x\\NUL", kChannelNamingName, L"/out/clip_CH2.mp4"},
      {L"a*b", kChannelNamingName, L"/out/clip_CH2.mp4"},
      {L"up/down", kChannelNamingName, L"/out/clip_CH2.mp4"},
      {L"CLOCK$.txt", kChannelNamingName, L"/out/clip_CH2.mp4"},
      {L"COM0", kChannelNamingName, L"/out/clip_COM0.mp4"},
  };
  for (const auto& c : cases) {
    std::wstring path = L"/out/clip.mp4";
    // Channel indexes start at 0 and the numbers in names at 1, so index 1 gives CH2. The empty
    // list of planned paths keeps numbering out of this test.
    EXPECT_EQ(AddChannelSuffix({1, c.channelName}, c.naming, path, {}, log_, nullptr), S_OK);
    EXPECT_EQ(path, c.path) << c.channelName << " " << c.naming;
  }
}

TEST_F(OutputFilePath, PathsOfOneExportAreNumberedApartIgnoringCaseUpTo9999) {
  EXPECT_EQ(Make({L"/out", L"name.ext", L"mp4", {0, L"ch"}, kChannelNamingName}), L"/out/name_ch.ext");
  // NAME_CH.EXT differs from the first path only in case, so it counts as taken. The numbered form
  // has a second underscore before the suffix and the number after it. The folder's trailing slash
  // is not doubled.
  EXPECT_EQ(Make({L"/out/", L"NAME.EXT", L"mp4", {1, L"CH"}, kChannelNamingName}), L"/out/NAME__CH-0001.EXT");
  EXPECT_EQ(Make({L"/out", L"clip", L"mp4", {1, L""}, kChannelNamingNumber}), L"/out/clip_CH2.mp4");
  EXPECT_EQ(Make({L"/out", L"clip", L"mp4", {1, L""}, kChannelNamingNumber}), L"/out/clip__CH2-0001.mp4");
  EXPECT_EQ(Make({L"/out", L"clip", L"mp4", {0, L""}, kChannelNamingNone}), L"/out/clip.mp4");
  EXPECT_EQ(Make({L"/out", L"clip", L"mp4", {0, L""}, kChannelNamingNone}), L"/out/clip_-0001.mp4");
  EXPECT_EQ(planned_.size(), 6u);
  EXPECT_EQ(writer_->Count(Level::Info, L"dest file - /out/clip_-0001.mp4"), 1);

  // Takes the plain name and the numbers 0001 to 9998, which leaves 9999 as the only free one.
  PlannedPaths full = {L"/out/a.ts"};
  for (int number = 1; number <= 9998; ++number) full.push_back(platform::FormatWide(L"/out/a_-%04d.ts", number));
  std::wstring path = L"/out/a.ts";
  EXPECT_EQ(AddChannelSuffix({0, L""}, kChannelNamingNone, path, full, log_, nullptr), S_OK);
  EXPECT_EQ(path, L"/out/a_-9999.ts");
  EXPECT_TRUE(boxes_.Requests().empty());

  // With 9999 taken as well, no number is left and the call has to fail.
  full.push_back(path);
  path = L"/out/a.ts";
  EXPECT_EQ(AddChannelSuffix({0, L""}, kChannelNamingNone, path, full, log_, nullptr), E_FAIL);
  EXPECT_EQ(path, L"/out/a.ts") << "a refused path is left as it was";
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text,
            L"The file name could not be generated because the sequential number of the file names reached the "
            L"maximum value");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(writer_->Count(Level::Error, L"add track label to dest filename - file name sequence overflow"), 1);
}

TEST_F(OutputFilePath, ARefusedTypedNameOrAFailedMediumCheckGivesNoPath) {
  // In turn: an empty name, a subfolder, a parent folder, a colon, a reserved device name and a
  // forbidden character. Each is refused with one message box, which gives the six counted below.
  for (const wchar_t* typed : {L"", L"sub/clip", L"..\\clip", L"a:b", L"NUL.mp4", L"what?"}) {
    std::wstring path = L"unchanged";
    EXPECT_EQ(MakeOutputFilePath({L"/out", typed, L"mp4", {0, L""}, kChannelNamingNone}, planned_, log_, nullptr,
                                 NoOpticalDrive, path),
              E_INVALIDARG)
        << typed;
    EXPECT_EQ(path, L"unchanged");
  }
  ASSERT_EQ(boxes_.Requests().size(), 6u);
  EXPECT_EQ(boxes_.Requests()[1].text, L"An error has occurred (file path is invalid)");

  std::wstring askedFolder;
  // Gets the output folder, not the finished file path, and its own error code is what the caller
  // sees.
  const OpticalDriveCheck refusingMedium = [&](IJovLogWriter*, HWND, const wchar_t* folder, int* optical,
                                               int* writable) {
    askedFolder = folder;
    *optical = 1;
    *writable = 0;
    return E_FAIL;
  };
  std::wstring path;
  EXPECT_EQ(MakeOutputFilePath({L"/media/disc", L"clip", L"mp4", {0, L""}, kChannelNamingNone}, planned_, log_, nullptr,
                               refusingMedium, path),
            E_FAIL);
  EXPECT_EQ(askedFolder, L"/media/disc");
  // A path that failed is not recorded, so it does not use up its name for a later try.
  EXPECT_TRUE(planned_.empty());
  EXPECT_EQ(boxes_.Requests().size(), 6u) << "the drive library has told the user";
}

}  // namespace
