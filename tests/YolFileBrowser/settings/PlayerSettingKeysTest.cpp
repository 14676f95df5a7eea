/*
 * Checks the integer settings of IJovPlayerSetting against tables of keys, and the order of the
 * interface's operations. The key tests walk a table of member pointers, so one loop covers every
 * setter and getter listed. They go through the real file: an object is made, used and saved or
 * released, and the result is read from the XML or through a second object made over the same
 * file. Because releasing an object saves, each test has to end one object's life before it
 * changes the file or expects another object to see its values. The layout test needs no object at
 * all.
 */
#include "SettingsFixture.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "support/InterfaceLayout.h"

namespace {

using platform::ComPtr;

// Adds to the shared fixture what these tests repeat: making the setting object over the fixture's
// folder, and reading one stored value from the file it writes. The log, product and data folder
// come from SettingsFixture, so a test can change product_ before it calls Make.
class PlayerSettingKeysTest : public SettingsFixture {
 protected:
  // Builds a new object on each call, and calls within one test share one file. The returned
  // pointer is the reference that the test controls, so letting it go out of scope is what
  // triggers the save. A creation failure is recorded but does not stop the test, because ASSERT
  // cannot be used in a function that returns a value.
  ComPtr<IJovPlayerSetting> Make() {
    ComPtr<IJovPlayerSetting> setting;
    EXPECT_EQ(CreatePlayerSetting(setting.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), SourceOf(OneMonitor())),
              S_OK);
    return setting;
  }
  // Has to name the file the setting object itself writes in the data folder. The tests read
  // stored values from this path and delete it to start again without stored keys.
  std::filesystem::path File() const { return data_.File("PlayerSettings.xml"); }
  // This declaration hides the base class's function of the same name, so the call must be
  // qualified; without that, lookup would find only this one-argument version and not compile. The
  // path is relative to the root element, as in "general/audioVolume".
  std::string Stored(const std::string& path) const { return SettingsFixture::Stored(File(), "sov5client", path); }
};

using IntSetter = HRESULT (IJovPlayerSetting::*)(INT);
using IntGetter = INT (IJovPlayerSetting::*)();

// One row of the key table: how to write and read a setting, where it is stored and what it
// answers when nothing is stored. Keeping all of it together lets the default test and the save
// test share the same rows.
struct IntKey {
  // Calls through these pointers are dispatched virtually, so the tests reach the implementation
  // behind the interface. Both pointer types are for non-const operations, so the object they are
  // applied to must not be const.
  IntSetter set;
  IntGetter get;
  // The element below the root that holds the key. Joined with the key by a slash it forms the
  // path that Stored looks up.
  const char* section;
  const char* key;
  // Compared twice: as a number with the getter's answer, and as decimal text with what the file
  // holds.
  INT defaultValue;
};

// Every row needs both a setter and a getter. The order of rows matters only in that the save test
// numbers them by position, once when writing and once when reading, so rows can be added
// anywhere. Section and key must match the file's spelling exactly, including case: audioVolume in
// general with default 100 is expected at "general/audioVolume" as "100". A changed default here
// also means a changed value for installations that have not stored the key.
const IntKey kIntKeys[] = {
    {&IJovPlayerSetting::SetMaximize, &IJovPlayerSetting::GetMaximize, "mainWindow", "maximize", 0},
    {&IJovPlayerSetting::SetContentWindowShow, &IJovPlayerSetting::GetContentWindowShow, "general", "contentWindowShow",
     1},
    {&IJovPlayerSetting::SetContentWindowWidth, &IJovPlayerSetting::GetContentWindowWidth, "general",
     "contentWindowWidth", 300},
    {&IJovPlayerSetting::SetUseMovieExportSelectedInOut, &IJovPlayerSetting::GetUseMovieExportSelectedInOut, "general",
     "useMovieExportSelectedInOut", 0},
    {&IJovPlayerSetting::SetUseMovieListCheckBox, &IJovPlayerSetting::GetUseMovieListCheckBox, "general",
     "useMovieListCheckBox", 1},
    {&IJovPlayerSetting::SetUseMultiEditingPreset, &IJovPlayerSetting::GetUseMultiEditingPreset, "general",
     "useMultiEditingPreset", 0},
    {&IJovPlayerSetting::SetStillListViewType, &IJovPlayerSetting::GetStillListViewType, "general", "stillListViewType",
     1},
    {&IJovPlayerSetting::SetUseStillListCheckBox, &IJovPlayerSetting::GetUseStillListCheckBox, "general",
     "useStillListCheckBox", 1},
    {&IJovPlayerSetting::SetAutoTerminationTimeSec, &IJovPlayerSetting::GetAutoTerminationTimeSec, "general",
     "autoTerminationTimeSec", 600},
    {&IJovPlayerSetting::SetPauseOnFileOpen, &IJovPlayerSetting::GetPauseOnFileOpen, "general", "pauseOnFileOpen", 1},
    {&IJovPlayerSetting::SetPauseAfterSeek, &IJovPlayerSetting::GetPauseAfterSeek, "general", "pauseAfterSeek", 1},
    {&IJovPlayerSetting::SetTimelineJumpPeriodSec, &IJovPlayerSetting::GetTimelineJumpPeriodSec, "general",
     "timelineJumpPeriodSec", 1},
    {&IJovPlayerSetting::SetPlayInOutPrerollSec, &IJovPlayerSetting::GetPlayInOutPrerollSec, "general",
     "playInOutPrerollSec", 3},
    {&IJovPlayerSetting::SetAudioVolume, &IJovPlayerSetting::GetAudioVolume, "general", "audioVolume", 100},
    {&IJovPlayerSetting::SetAudioMute, &IJovPlayerSetting::GetAudioMute, "general", "audioMute", 0},
    {&IJovPlayerSetting::SetUseHigherFrameRateInMixed, &IJovPlayerSetting::GetUseHigherFrameRateInMixed, "general",
     "useHigherFrameRateInMixed", 1},
    {&IJovPlayerSetting::SetTcDropFrame, &IJovPlayerSetting::GetTcDropFrame, "general", "tcDropFrame", 1},
    {&IJovPlayerSetting::SetTcRound24H, &IJovPlayerSetting::GetTcRound24H, "general", "tcRound24H", 1},
    {&IJovPlayerSetting::SetIsAgeAtRecordDate, &IJovPlayerSetting::GetIsAgeAtRecordDate, "general", "isAgeAtRecordDate",
     1},
    {&IJovPlayerSetting::SetFileReaderHWDecodeTrackSel, &IJovPlayerSetting::GetFileReaderHWDecodeTrackSel, "general",
     "fileReaderHWDecodeTrackSel", 15},
    {&IJovPlayerSetting::SetRovaFileReaderType, &IJovPlayerSetting::GetRovaFileReaderType, "general",
     "rovaFileReaderType", 1},
    {&IJovPlayerSetting::SetPlayerBufferType, &IJovPlayerSetting::GetPlayerBufferType, "general", "playerBufferType",
     0},
    {&IJovPlayerSetting::SetFileReaderUseIndexMode, &IJovPlayerSetting::GetFileReaderUseIndexMode, "general",
     "fileReaderUseIndexMode", 1},
    {&IJovPlayerSetting::SetStartupPreviewLayoutMode, &IJovPlayerSetting::GetStartupPreviewLayoutMode, "general",
     "startupPreviewLayoutMode", 0},
    {&IJovPlayerSetting::SetStartupPreviewTrackNo, &IJovPlayerSetting::GetStartupPreviewTrackNo, "general",
     "startupPreviewTrackNo", 0},
    {&IJovPlayerSetting::SetActualStartupPreviewLayoutType, &IJovPlayerSetting::GetActualStartupPreviewLayoutType,
     "general", "actualStartupPreviewLayoutType", 16},
    {&IJovPlayerSetting::SetPauseFieldType, &IJovPlayerSetting::GetPauseFieldType, "general", "pauseFieldType", 2},
    {&IJovPlayerSetting::SetDeinterlaceType, &IJovPlayerSetting::GetDeinterlaceType, "general", "deinterlaceType", 266},
    {&IJovPlayerSetting::SetColorConvertPreview, &IJovPlayerSetting::GetColorConvertPreview, "general",
     "colorConvertPreview", 0},
    {&IJovPlayerSetting::SetVsyncPreview, &IJovPlayerSetting::GetVsyncPreview, "general", "vsyncPreview", 1},
    {&IJovPlayerSetting::SetTimelineHeightType, &IJovPlayerSetting::GetTimelineHeightType, "general",
     "timelineHeightType", 1},
    {&IJovPlayerSetting::SetTimelineThumbnailType, &IJovPlayerSetting::GetTimelineThumbnailType, "general",
     "timelineThumbnailType", 2},
    {&IJovPlayerSetting::SetProjectFileDestType, &IJovPlayerSetting::GetProjectFileDestType, "general",
     "projectFileDestType", 0},
    {&IJovPlayerSetting::SetWaveformFileDestType, &IJovPlayerSetting::GetWaveformFileDestType, "general",
     "waveformFileDestType", 0},
    {&IJovPlayerSetting::SetWaveformHeightType, &IJovPlayerSetting::GetWaveformHeightType, "general",
     "waveformHeightType", 1},
    {&IJovPlayerSetting::SetWaveformShowType, &IJovPlayerSetting::GetWaveformShowType, "general", "waveformShowType",
     0},
    {&IJovPlayerSetting::SetRecordIndicatePreviewOSD, &IJovPlayerSetting::GetRecordIndicatePreviewOSD, "general",
     "recordIndicatePreviewOSD", 1},
    {&IJovPlayerSetting::SetRecordIndicateTimeCodeBG, &IJovPlayerSetting::GetRecordIndicateTimeCodeBG, "general",
     "recordIndicateTimeCodeBG", 1},
    {&IJovPlayerSetting::SetRecordIndicateTLClipColor, &IJovPlayerSetting::GetRecordIndicateTLClipColor, "general",
     "recordIndicateTLClipColor", 1},
    {&IJovPlayerSetting::SetSeekNearEndAtOpen, &IJovPlayerSetting::GetSeekNearEndAtOpen, "general", "seekNearEndAtOpen",
     0},
    {&IJovPlayerSetting::SetSeekNearEndTimeSecAtOpen, &IJovPlayerSetting::GetSeekNearEndTimeSecAtOpen, "general",
     "seekNearEndTimeSecAtOpen", 600},
    {&IJovPlayerSetting::SetAutoRefreshAtReachEnd, &IJovPlayerSetting::GetAutoRefreshAtReachEnd, "general",
     "autoRefreshAtReachEnd", 1},
    {&IJovPlayerSetting::SetChangeTabPageStill, &IJovPlayerSetting::GetChangeTabPageStill, "general",
     "changeTabPageStill", 1},
    {&IJovPlayerSetting::SetChangeTabPageInOut, &IJovPlayerSetting::GetChangeTabPageInOut, "general",
     "changeTabPageInOut", 1},
    {&IJovPlayerSetting::SetStillTextType, &IJovPlayerSetting::GetStillTextType, "general", "stillTextType", 3},
    {&IJovPlayerSetting::SetStillInterpolationType, &IJovPlayerSetting::GetStillInterpolationType, "general",
     "stillInterpolationType", 3},
    {&IJovPlayerSetting::SetStillConvertBT2020toBT709, &IJovPlayerSetting::GetStillConvertBT2020toBT709, "general",
     "stillConvertBT2020toBT709", 1},
    {&IJovPlayerSetting::SetMultipleStartup, &IJovPlayerSetting::GetMultipleStartup, "general", "multipleStartup", 0},
    {&IJovPlayerSetting::SetMultipleStartupCount, &IJovPlayerSetting::GetMultipleStartupCount, "general",
     "multipleStartupCount", 4},
    {&IJovPlayerSetting::SetServerSaveUserMark, &IJovPlayerSetting::GetServerSaveUserMark, "general",
     "serverSaveUserMark", 1},
    {&IJovPlayerSetting::SetRecreateUserMarkStillFile, &IJovPlayerSetting::GetRecreateUserMarkStillFile, "general",
     "recreateUserMarkStillFile", 1},
    {&IJovPlayerSetting::SetServerSaveInOut, &IJovPlayerSetting::GetServerSaveInOut, "general", "serverSaveInOut", 1},
    {&IJovPlayerSetting::SetTimeLineMaxDurationHour, &IJovPlayerSetting::GetTimeLineMaxDurationHour, "general",
     "timeLineMaxDurationHour", 99},
    {&IJovPlayerSetting::SetStrokeMode, &IJovPlayerSetting::GetStrokeMode, "annotation", "strokeMode", 2},
    {&IJovPlayerSetting::SetInkColor, &IJovPlayerSetting::GetInkColor, "annotation", "inkColor", 2},
    {&IJovPlayerSetting::SetPenThickness, &IJovPlayerSetting::GetPenThickness, "annotation", "penThickness", 1},
    {&IJovPlayerSetting::SetIsStrokeAutoClear, &IJovPlayerSetting::GetIsStrokeAutoClear, "annotation",
     "isStrokeAutoClear", 0},
    {&IJovPlayerSetting::SetIsHighlight, &IJovPlayerSetting::GetIsHighlight, "annotation", "isHighlight", 0},
    {&IJovPlayerSetting::SetIsStrokeTransparent, &IJovPlayerSetting::GetIsStrokeTransparent, "annotation",
     "isStrokeTransparent", 0},
    {&IJovPlayerSetting::SetInitialStillSizefitToWindow, &IJovPlayerSetting::GetInitialStillSizefitToWindow, "general",
     "initialStillSizefitToWindow", 1},
    {&IJovPlayerSetting::SetUseStillClipping, &IJovPlayerSetting::GetUseStillClipping, "general", "useStillClipping",
     0},
};

// Covers a first start, when no setting has been stored. No setter is called, so whatever the file
// holds afterwards can only be a default. A getter that answers the right number but leaves the
// key out of the file passes the first loop and fails the second.
TEST_F(PlayerSettingKeysTest, IntegerGettersAnswerTheirDefaultAndWriteIt) {
  auto setting = Make();
  // The inner parentheses are needed because a call binds more tightly than the member pointer
  // operator. The smart pointer is dereferenced first, since the arrow form of that operator does
  // not follow from an overloaded arrow. The key in the message tells which row failed.
  for (const IntKey& k : kIntKeys) EXPECT_EQ(((*setting).*k.get)(), k.defaultValue) << k.key;
  // This setting has a getter and no setter, so it cannot have a row in the table and is checked
  // by hand, here and again in the file.
  EXPECT_EQ(setting->GetIsTempFilePreserved(), 0);
  // The object is still alive when the file is read below, so the save that comes with its release
  // has not happened yet and must be asked for. Stopping here on failure avoids a long list of
  // errors for values that never reached the file.
  ASSERT_EQ(setting->Save(), S_OK);
  // Reads the XML directly and not through a getter, which could hide a missing key by answering
  // its default. A section or key that is misspelled on either side fails here, although the
  // getter alone would look right.
  for (const IntKey& k : kIntKeys)
    EXPECT_EQ(Stored(std::string(k.section) + "/" + k.key), std::to_string(k.defaultValue)) << k.key;
  // The getter-only key must be written like the others, so it has to be read before the save.
  EXPECT_EQ(Stored("general/isTempFilePreserved"), "0");
}

// Writes a different number to every key, lets the object go, and reads the numbers back through a
// new one. The inner block is essential: its end releases the first object, and only then does the
// file hold the values for the second. Success thus depends on the save at release, as Save is not
// called.
TEST_F(PlayerSettingKeysTest, IntegerSettersAreKeptAcrossASave) {
  {
    auto setting = Make();
    // Counting up from 1000 gives each row its own value: 1001 for maximize, 1002 for
    // contentWindowShow, 1003 for contentWindowWidth. Two settings that share a key by mistake
    // would then overwrite each other visibly. The values also lie above every default in the
    // table, the largest being 600, so a getter that falls back to its default cannot pass.
    INT value = 1000;
    // Settings that look like switches get large numbers too, so the setters must accept them as
    // they are, without clamping or reducing them to 0 and 1.
    for (const IntKey& k : kIntKeys) EXPECT_EQ(((*setting).*k.set)(++value), S_OK) << k.key;
    // Releasing the last reference saves the file.
  }
  // A new object has no memory of the setters called above; what it answers comes from the file or
  // from the defaults.
  auto setting = Make();
  // Restarts the count, so that walking the table in the same order yields the number each row was
  // given.
  INT value = 1000;
  // The macro evaluates its arguments once, so the count moves by exactly one per row, whether or
  // not the comparison succeeds.
  for (const IntKey& k : kIntKeys) EXPECT_EQ(((*setting).*k.get)(), ++value) << k.key;
}

// A setting whose default is not a fixed number but depends on the product. It therefore has an id
// in place of a default value, and no section, since these rows are checked through the getters
// and not by path in the file.
struct ProductDefaultKey {
  IntSetter set;
  IntGetter get;
  const char* key;
  // The number by which the product is asked about this default. If playerDefaultsOn contains it,
  // a missing key reads as 1, otherwise as 0.
  INT id;
};

// The ids are not consecutive and not in row order: rcCounterFrame has 5 and comes before the row
// with 3. They must agree with the numbers the implementation passes to the product; a mix-up of 5
// with another id is noticed by the test below, because 5 is always set opposite to the rest.
const ProductDefaultKey kProductDefaultKeys[] = {
    {&IJovPlayerSetting::SetUseAutoTermination, &IJovPlayerSetting::GetUseAutoTermination, "useAutoTermination", 0},
    {&IJovPlayerSetting::SetHdxTimeLineApplySection, &IJovPlayerSetting::GetHdxTimeLineApplySection,
     "hdxTimeLineApplySection", 1},
    {&IJovPlayerSetting::SetRcCounterFrame, &IJovPlayerSetting::GetRcCounterFrame, "rcCounterFrame", 5},
    {&IJovPlayerSetting::SetFileReaderUseTimeBasedSeek, &IJovPlayerSetting::GetFileReaderUseTimeBasedSeek,
     "fileReaderUseTimeBasedSeek", 3},
    {&IJovPlayerSetting::SetFileReaderUseComputeFrameRateForVyra1,
     &IJovPlayerSetting::GetFileReaderUseComputeFrameRateForVyra1, "fileReaderUseComputeFrameRateForVyra1", 6},
    {&IJovPlayerSetting::SetChapterMarkOriginalOnly, &IJovPlayerSetting::GetChapterMarkOriginalOnly,
     "chapterMarkOriginalOnly", 7},
};

// Runs three stages: a first start with one set of product defaults, a second start with the
// opposite set while the keys are stored, and a third after the file is gone. Only the first and
// third may follow the product. Each change to the product or the file is made while no setting
// object exists.
TEST_F(PlayerSettingKeysTest, ProductDefaultsApplyOnlyToMissingKeys) {
  // Lists every id of the table except 5, so rcCounterFrame is the one key that should read 0.
  product_->playerDefaultsOn = {0, 1, 3, 6, 7};
  {
    auto setting = Make();
    // Reading the keys here is what gives them a stored value for the next stage; no setter is
    // called. For id 0 the expected answer is 1, for id 5 it is 0.
    for (const auto& k : kProductDefaultKeys)
      EXPECT_EQ(((*setting).*k.get)(), k.id == 5 ? 0 : 1) << k.key << " with the product's defaults";
  }
  // Stored keys stay what they are whatever the product says now.
  product_->playerDefaultsOn = {5};
  {
    // The product now says the reverse for every row, yet the answers must be those of the first
    // stage. This checks both directions: a stored 1 survives a default that is off, and
    // rcCounterFrame's stored 0 survives a default that is on. A zero must therefore count as
    // stored and not as missing.
    auto setting = Make();
    for (const auto& k : kProductDefaultKeys) EXPECT_EQ(((*setting).*k.get)(), k.id == 5 ? 0 : 1) << k.key;
  }
  // Has to come after the block above has ended. Were an object still alive, its release would
  // write the file again and bring the old values back.
  std::filesystem::remove(File());
  auto setting = Make();
  // With no stored keys the product decides once more, so the answers are reversed: 1 for id 5 and
  // 0 for the others. This also shows that the middle stage kept its values because of the file
  // and not because the product was ignored.
  for (const auto& k : kProductDefaultKeys) EXPECT_EQ(((*setting).*k.get)(), k.id == 5 ? 1 : 0) << k.key;
}

// Callers compiled against this interface reach an operation by its position in the virtual
// function table, not by its name. Moving, inserting or removing a declaration would make them
// call a different operation without any error from the compiler, so the positions are fixed here
// as numbers. Member pointers are enough to find a slot, so no object or fixture is needed.
TEST(PlayerSettingLayoutTest, OperationsKeepTheirSlots) {
  // Pairs the position an operation must have with the one found in the interface as compiled; the
  // name serves only for the failure message.
  struct Slot {
    size_t expected;
    size_t actual;
    const char* name;
  };
  // The first three rows are the operations of IUnknown, which come first in every COM interface;
  // the interface's own begin at 3 with Save. Setters mostly stand directly before their getters,
  // but 140 to 142 are getters alone, so a position cannot be worked out from an even or odd
  // number. The expected numbers are written out and not counted by the loop, so that reordering
  // the rows together with the interface cannot make a changed layout pass.
  const Slot slots[] = {
      {0, SlotOf(&IJovPlayerSetting::QueryInterface), "QueryInterface"},
      {1, SlotOf(&IJovPlayerSetting::AddRef), "AddRef"},
      {2, SlotOf(&IJovPlayerSetting::Release), "Release"},
      {3, SlotOf(&IJovPlayerSetting::Save), "Save"},
      {4, SlotOf(&IJovPlayerSetting::SetMainWindowRect), "SetMainWindowRect"},
      {5, SlotOf(&IJovPlayerSetting::GetMainWindowRect), "GetMainWindowRect"},
      {6, SlotOf(&IJovPlayerSetting::SetMaximize), "SetMaximize"},
      {7, SlotOf(&IJovPlayerSetting::GetMaximize), "GetMaximize"},
      {8, SlotOf(&IJovPlayerSetting::SetMaskPresetWindowRect), "SetMaskPresetWindowRect"},
      {9, SlotOf(&IJovPlayerSetting::GetMaskPresetWindowRect), "GetMaskPresetWindowRect"},
      {10, SlotOf(&IJovPlayerSetting::SetMaskEditWindowRect), "SetMaskEditWindowRect"},
      {11, SlotOf(&IJovPlayerSetting::GetMaskEditWindowRect), "GetMaskEditWindowRect"},
      {12, SlotOf(&IJovPlayerSetting::SetOverlaySettingWindowRect), "SetOverlaySettingWindowRect"},
      {13, SlotOf(&IJovPlayerSetting::GetOverlaySettingWindowRect), "GetOverlaySettingWindowRect"},
      {14, SlotOf(&IJovPlayerSetting::SetContentWindowShow), "SetContentWindowShow"},
      {15, SlotOf(&IJovPlayerSetting::GetContentWindowShow), "GetContentWindowShow"},
      {16, SlotOf(&IJovPlayerSetting::SetContentWindowWidth), "SetContentWindowWidth"},
      {17, SlotOf(&IJovPlayerSetting::GetContentWindowWidth), "GetContentWindowWidth"},
      {18, SlotOf(&IJovPlayerSetting::SetUseMovieExportSelectedInOut), "SetUseMovieExportSelectedInOut"},
      {19, SlotOf(&IJovPlayerSetting::GetUseMovieExportSelectedInOut), "GetUseMovieExportSelectedInOut"},
      {20, SlotOf(&IJovPlayerSetting::SetUseMovieListCheckBox), "SetUseMovieListCheckBox"},
      {21, SlotOf(&IJovPlayerSetting::GetUseMovieListCheckBox), "GetUseMovieListCheckBox"},
      {22, SlotOf(&IJovPlayerSetting::SetUseMultiEditingPreset), "SetUseMultiEditingPreset"},
      {23, SlotOf(&IJovPlayerSetting::GetUseMultiEditingPreset), "GetUseMultiEditingPreset"},
      {24, SlotOf(&IJovPlayerSetting::SetStillListViewType), "SetStillListViewType"},
      {25, SlotOf(&IJovPlayerSetting::GetStillListViewType), "GetStillListViewType"},
      {26, SlotOf(&IJovPlayerSetting::SetUseStillListCheckBox), "SetUseStillListCheckBox"},
      {27, SlotOf(&IJovPlayerSetting::GetUseStillListCheckBox), "GetUseStillListCheckBox"},
      {28, SlotOf(&IJovPlayerSetting::SetWorkingFolder), "SetWorkingFolder"},
      {29, SlotOf(&IJovPlayerSetting::GetWorkingFolder), "GetWorkingFolder"},
      {30, SlotOf(&IJovPlayerSetting::SetUseAutoTermination), "SetUseAutoTermination"},
      {31, SlotOf(&IJovPlayerSetting::GetUseAutoTermination), "GetUseAutoTermination"},
      {32, SlotOf(&IJovPlayerSetting::SetAutoTerminationTimeSec), "SetAutoTerminationTimeSec"},
      {33, SlotOf(&IJovPlayerSetting::GetAutoTerminationTimeSec), "GetAutoTerminationTimeSec"},
      {34, SlotOf(&IJovPlayerSetting::SetPauseOnFileOpen), "SetPauseOnFileOpen"},
      {35, SlotOf(&IJovPlayerSetting::GetPauseOnFileOpen), "GetPauseOnFileOpen"},
      {36, SlotOf(&IJovPlayerSetting::SetPauseAfterSeek), "SetPauseAfterSeek"},
      {37, SlotOf(&IJovPlayerSetting::GetPauseAfterSeek), "GetPauseAfterSeek"},
      {38, SlotOf(&IJovPlayerSetting::SetTimelineJumpPeriodSec), "SetTimelineJumpPeriodSec"},
      {39, SlotOf(&IJovPlayerSetting::GetTimelineJumpPeriodSec), "GetTimelineJumpPeriodSec"},
      {40, SlotOf(&IJovPlayerSetting::SetPlayInOutPrerollSec), "SetPlayInOutPrerollSec"},
      {41, SlotOf(&IJovPlayerSetting::GetPlayInOutPrerollSec), "GetPlayInOutPrerollSec"},
      {42, SlotOf(&IJovPlayerSetting::SetAudioVolume), "SetAudioVolume"},
      {43, SlotOf(&IJovPlayerSetting::GetAudioVolume), "GetAudioVolume"},
      {44, SlotOf(&IJovPlayerSetting::SetAudioMute), "SetAudioMute"},
      {45, SlotOf(&IJovPlayerSetting::GetAudioMute), "GetAudioMute"},
      {46, SlotOf(&IJovPlayerSetting::SetUseHigherFrameRateInMixed), "SetUseHigherFrameRateInMixed"},
      {47, SlotOf(&IJovPlayerSetting::GetUseHigherFrameRateInMixed), "GetUseHigherFrameRateInMixed"},
      {48, SlotOf(&IJovPlayerSetting::SetHdxTimeLineApplySection), "SetHdxTimeLineApplySection"},
      {49, SlotOf(&IJovPlayerSetting::GetHdxTimeLineApplySection), "GetHdxTimeLineApplySection"},
      {50, SlotOf(&IJovPlayerSetting::SetDisplayTimecodeMode), "SetDisplayTimecodeMode"},
      {51, SlotOf(&IJovPlayerSetting::GetDisplayTimecodeMode), "GetDisplayTimecodeMode"},
      {52, SlotOf(&IJovPlayerSetting::SetTcDropFrame), "SetTcDropFrame"},
      {53, SlotOf(&IJovPlayerSetting::GetTcDropFrame), "GetTcDropFrame"},
      {54, SlotOf(&IJovPlayerSetting::SetTcRound24H), "SetTcRound24H"},
      {55, SlotOf(&IJovPlayerSetting::GetTcRound24H), "GetTcRound24H"},
      {56, SlotOf(&IJovPlayerSetting::SetRcCounterFrame), "SetRcCounterFrame"},
      {57, SlotOf(&IJovPlayerSetting::GetRcCounterFrame), "GetRcCounterFrame"},
      {58, SlotOf(&IJovPlayerSetting::SetUseProxyMode), "SetUseProxyMode"},
      {59, SlotOf(&IJovPlayerSetting::GetUseProxyMode), "GetUseProxyMode"},
      {60, SlotOf(&IJovPlayerSetting::SetUseProxyFile), "SetUseProxyFile"},
      {61, SlotOf(&IJovPlayerSetting::GetUseProxyFile), "GetUseProxyFile"},
      {62, SlotOf(&IJovPlayerSetting::SetIsAgeAtRecordDate), "SetIsAgeAtRecordDate"},
      {63, SlotOf(&IJovPlayerSetting::GetIsAgeAtRecordDate), "GetIsAgeAtRecordDate"},
      {64, SlotOf(&IJovPlayerSetting::SetFileReaderHWDecodeTrackSel), "SetFileReaderHWDecodeTrackSel"},
      {65, SlotOf(&IJovPlayerSetting::GetFileReaderHWDecodeTrackSel), "GetFileReaderHWDecodeTrackSel"},
      {66, SlotOf(&IJovPlayerSetting::SetRovaFileReaderType), "SetRovaFileReaderType"},
      {67, SlotOf(&IJovPlayerSetting::GetRovaFileReaderType), "GetRovaFileReaderType"},
      {68, SlotOf(&IJovPlayerSetting::SetPlayerBufferType), "SetPlayerBufferType"},
      {69, SlotOf(&IJovPlayerSetting::GetPlayerBufferType), "GetPlayerBufferType"},
      {70, SlotOf(&IJovPlayerSetting::SetFileReaderUseTimeBasedSeek), "SetFileReaderUseTimeBasedSeek"},
      {71, SlotOf(&IJovPlayerSetting::GetFileReaderUseTimeBasedSeek), "GetFileReaderUseTimeBasedSeek"},
      {72, SlotOf(&IJovPlayerSetting::SetFileReaderUseIndexMode), "SetFileReaderUseIndexMode"},
      {73, SlotOf(&IJovPlayerSetting::GetFileReaderUseIndexMode), "GetFileReaderUseIndexMode"},
      {74, SlotOf(&IJovPlayerSetting::SetFileReaderUseComputeFrameRateForVyra1),
       "SetFileReaderUseComputeFrameRateForVyra1"},
      {75, SlotOf(&IJovPlayerSetting::GetFileReaderUseComputeFrameRateForVyra1),
       "GetFileReaderUseComputeFrameRateForVyra1"},
      {76, SlotOf(&IJovPlayerSetting::SetStartupPreviewLayoutMode), "SetStartupPreviewLayoutMode"},
      {77, SlotOf(&IJovPlayerSetting::GetStartupPreviewLayoutMode), "GetStartupPreviewLayoutMode"},
      {78, SlotOf(&IJovPlayerSetting::SetStartupPreviewTrackNo), "SetStartupPreviewTrackNo"},
      {79, SlotOf(&IJovPlayerSetting::GetStartupPreviewTrackNo), "GetStartupPreviewTrackNo"},
      {80, SlotOf(&IJovPlayerSetting::SetActualStartupPreviewLayoutType), "SetActualStartupPreviewLayoutType"},
      {81, SlotOf(&IJovPlayerSetting::GetActualStartupPreviewLayoutType), "GetActualStartupPreviewLayoutType"},
      {82, SlotOf(&IJovPlayerSetting::SetPauseFieldType), "SetPauseFieldType"},
      {83, SlotOf(&IJovPlayerSetting::GetPauseFieldType), "GetPauseFieldType"},
      {84, SlotOf(&IJovPlayerSetting::SetDeinterlaceType), "SetDeinterlaceType"},
      {85, SlotOf(&IJovPlayerSetting::GetDeinterlaceType), "GetDeinterlaceType"},
      {86, SlotOf(&IJovPlayerSetting::SetColorConvertPreview), "SetColorConvertPreview"},
      {87, SlotOf(&IJovPlayerSetting::GetColorConvertPreview), "GetColorConvertPreview"},
      {88, SlotOf(&IJovPlayerSetting::SetVsyncPreview), "SetVsyncPreview"},
      {89, SlotOf(&IJovPlayerSetting::GetVsyncPreview), "GetVsyncPreview"},
      {90, SlotOf(&IJovPlayerSetting::SetTimelineHeightType), "SetTimelineHeightType"},
      {91, SlotOf(&IJovPlayerSetting::GetTimelineHeightType), "GetTimelineHeightType"},
      {92, SlotOf(&IJovPlayerSetting::SetTimelineThumbnailType), "SetTimelineThumbnailType"},
      {93, SlotOf(&IJovPlayerSetting::GetTimelineThumbnailType), "GetTimelineThumbnailType"},
      {94, SlotOf(&IJovPlayerSetting::SetProjectFileDestType), "SetProjectFileDestType"},
      {95, SlotOf(&IJovPlayerSetting::GetProjectFileDestType), "GetProjectFileDestType"},
      {96, SlotOf(&IJovPlayerSetting::SetWaveformFileDestType), "SetWaveformFileDestType"},
      {97, SlotOf(&IJovPlayerSetting::GetWaveformFileDestType), "GetWaveformFileDestType"},
      {98, SlotOf(&IJovPlayerSetting::SetWaveformHeightType), "SetWaveformHeightType"},
      {99, SlotOf(&IJovPlayerSetting::GetWaveformHeightType), "GetWaveformHeightType"},
      {100, SlotOf(&IJovPlayerSetting::SetWaveformShowType), "SetWaveformShowType"},
      {101, SlotOf(&IJovPlayerSetting::GetWaveformShowType), "GetWaveformShowType"},
      {102, SlotOf(&IJovPlayerSetting::SetRecordIndicatePreviewOSD), "SetRecordIndicatePreviewOSD"},
      {103, SlotOf(&IJovPlayerSetting::GetRecordIndicatePreviewOSD), "GetRecordIndicatePreviewOSD"},
      {104, SlotOf(&IJovPlayerSetting::SetRecordIndicateTimeCodeBG), "SetRecordIndicateTimeCodeBG"},
      {105, SlotOf(&IJovPlayerSetting::GetRecordIndicateTimeCodeBG), "GetRecordIndicateTimeCodeBG"},
      {106, SlotOf(&IJovPlayerSetting::SetRecordIndicateTLClipColor), "SetRecordIndicateTLClipColor"},
      {107, SlotOf(&IJovPlayerSetting::GetRecordIndicateTLClipColor), "GetRecordIndicateTLClipColor"},
      {108, SlotOf(&IJovPlayerSetting::SetSeekNearEndAtOpen), "SetSeekNearEndAtOpen"},
      {109, SlotOf(&IJovPlayerSetting::GetSeekNearEndAtOpen), "GetSeekNearEndAtOpen"},
      {110, SlotOf(&IJovPlayerSetting::SetSeekNearEndTimeSecAtOpen), "SetSeekNearEndTimeSecAtOpen"},
      {111, SlotOf(&IJovPlayerSetting::GetSeekNearEndTimeSecAtOpen), "GetSeekNearEndTimeSecAtOpen"},
      {112, SlotOf(&IJovPlayerSetting::SetAutoRefreshAtReachEnd), "SetAutoRefreshAtReachEnd"},
      {113, SlotOf(&IJovPlayerSetting::GetAutoRefreshAtReachEnd), "GetAutoRefreshAtReachEnd"},
      {114, SlotOf(&IJovPlayerSetting::SetChangeTabPageStill), "SetChangeTabPageStill"},
      {115, SlotOf(&IJovPlayerSetting::GetChangeTabPageStill), "GetChangeTabPageStill"},
      {116, SlotOf(&IJovPlayerSetting::SetChangeTabPageInOut), "SetChangeTabPageInOut"},
      {117, SlotOf(&IJovPlayerSetting::GetChangeTabPageInOut), "GetChangeTabPageInOut"},
      {118, SlotOf(&IJovPlayerSetting::SetStillTextType), "SetStillTextType"},
      {119, SlotOf(&IJovPlayerSetting::GetStillTextType), "GetStillTextType"},
      {120, SlotOf(&IJovPlayerSetting::SetStillFileFormatType), "SetStillFileFormatType"},
      {121, SlotOf(&IJovPlayerSetting::GetStillFileFormatType), "GetStillFileFormatType"},
      {122, SlotOf(&IJovPlayerSetting::SetStillInterpolationType), "SetStillInterpolationType"},
      {123, SlotOf(&IJovPlayerSetting::GetStillInterpolationType), "GetStillInterpolationType"},
      {124, SlotOf(&IJovPlayerSetting::SetStillConvertBT2020toBT709), "SetStillConvertBT2020toBT709"},
      {125, SlotOf(&IJovPlayerSetting::GetStillConvertBT2020toBT709), "GetStillConvertBT2020toBT709"},
      {126, SlotOf(&IJovPlayerSetting::SetMultipleStartup), "SetMultipleStartup"},
      {127, SlotOf(&IJovPlayerSetting::GetMultipleStartup), "GetMultipleStartup"},
      {128, SlotOf(&IJovPlayerSetting::SetMultipleStartupCount), "SetMultipleStartupCount"},
      {129, SlotOf(&IJovPlayerSetting::GetMultipleStartupCount), "GetMultipleStartupCount"},
      {130, SlotOf(&IJovPlayerSetting::SetConditionTLButtonList), "SetConditionTLButtonList"},
      {131, SlotOf(&IJovPlayerSetting::GetConditionTLButtonList), "GetConditionTLButtonList"},
      {132, SlotOf(&IJovPlayerSetting::SetServerSaveUserMark), "SetServerSaveUserMark"},
      {133, SlotOf(&IJovPlayerSetting::GetServerSaveUserMark), "GetServerSaveUserMark"},
      {134, SlotOf(&IJovPlayerSetting::SetRecreateUserMarkStillFile), "SetRecreateUserMarkStillFile"},
      {135, SlotOf(&IJovPlayerSetting::GetRecreateUserMarkStillFile), "GetRecreateUserMarkStillFile"},
      {136, SlotOf(&IJovPlayerSetting::SetServerSaveInOut), "SetServerSaveInOut"},
      {137, SlotOf(&IJovPlayerSetting::GetServerSaveInOut), "GetServerSaveInOut"},
      {138, SlotOf(&IJovPlayerSetting::SetTimeLineMaxDurationHour), "SetTimeLineMaxDurationHour"},
      {139, SlotOf(&IJovPlayerSetting::GetTimeLineMaxDurationHour), "GetTimeLineMaxDurationHour"},
      {140, SlotOf(&IJovPlayerSetting::GetIsTempFilePreserved), "GetIsTempFilePreserved"},
      {141, SlotOf(&IJovPlayerSetting::GetOldThumbnailFileDeleteSetting), "GetOldThumbnailFileDeleteSetting"},
      {142, SlotOf(&IJovPlayerSetting::GetOldWaveformCacheFileDeleteSetting), "GetOldWaveformCacheFileDeleteSetting"},
      {143, SlotOf(&IJovPlayerSetting::SetLastStillExporter), "SetLastStillExporter"},
      {144, SlotOf(&IJovPlayerSetting::GetLastStillExporter), "GetLastStillExporter"},
      {145, SlotOf(&IJovPlayerSetting::SetLastMovieExporter), "SetLastMovieExporter"},
      {146, SlotOf(&IJovPlayerSetting::GetLastMovieExporter), "GetLastMovieExporter"},
      {147, SlotOf(&IJovPlayerSetting::SetFixedDestFolderAppName), "SetFixedDestFolderAppName"},
      {148, SlotOf(&IJovPlayerSetting::GetFixedDestFolderAppName), "GetFixedDestFolderAppName"},
      {149, SlotOf(&IJovPlayerSetting::SetStrokeMode), "SetStrokeMode"},
      {150, SlotOf(&IJovPlayerSetting::GetStrokeMode), "GetStrokeMode"},
      {151, SlotOf(&IJovPlayerSetting::SetInkColor), "SetInkColor"},
      {152, SlotOf(&IJovPlayerSetting::GetInkColor), "GetInkColor"},
      {153, SlotOf(&IJovPlayerSetting::SetPenThickness), "SetPenThickness"},
      {154, SlotOf(&IJovPlayerSetting::GetPenThickness), "GetPenThickness"},
      {155, SlotOf(&IJovPlayerSetting::SetIsStrokeAutoClear), "SetIsStrokeAutoClear"},
      {156, SlotOf(&IJovPlayerSetting::GetIsStrokeAutoClear), "GetIsStrokeAutoClear"},
      {157, SlotOf(&IJovPlayerSetting::SetIsHighlight), "SetIsHighlight"},
      {158, SlotOf(&IJovPlayerSetting::GetIsHighlight), "GetIsHighlight"},
      {159, SlotOf(&IJovPlayerSetting::SetIsStrokeTransparent), "SetIsStrokeTransparent"},
      {160, SlotOf(&IJovPlayerSetting::GetIsStrokeTransparent), "GetIsStrokeTransparent"},
      {161, SlotOf(&IJovPlayerSetting::SetStillFrameWindowRect), "SetStillFrameWindowRect"},
      {162, SlotOf(&IJovPlayerSetting::GetStillFrameWindowRect), "GetStillFrameWindowRect"},
      {163, SlotOf(&IJovPlayerSetting::SetInitialStillSizefitToWindow), "SetInitialStillSizefitToWindow"},
      {164, SlotOf(&IJovPlayerSetting::GetInitialStillSizefitToWindow), "GetInitialStillSizefitToWindow"},
      {165, SlotOf(&IJovPlayerSetting::SetUseStillClipping), "SetUseStillClipping"},
      {166, SlotOf(&IJovPlayerSetting::GetUseStillClipping), "GetUseStillClipping"},
      {167, SlotOf(&IJovPlayerSetting::SetChapterMarkOriginalOnly), "SetChapterMarkOriginalOnly"},
      {168, SlotOf(&IJovPlayerSetting::GetChapterMarkOriginalOnly), "GetChapterMarkOriginalOnly"},
  };
  // Checks go on after a failure, and the pattern helps to find the cause. An operation inserted
  // before SetDisplayTimecodeMode would move that one from 50 to 51 and shift all later rows by
  // one, so the first name reported marks the place. Two swapped declarations would report just
  // those two.
  for (const Slot& slot : slots) EXPECT_EQ(slot.actual, slot.expected) << slot.name;
  // The destructor follows in slot 169.
  EXPECT_EQ(std::size(slots), 169u);
}

}  // namespace
