// The marker manager's presets, custom markers of analysis results, still
// names with a base of their own.

#include <gtest/gtest.h>

#include <fstream>

#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Drives one marker manager through its three interfaces, which each test opens on the same
// object, so a change made through one shows through the others. Markers go in through the first
// or second interface, the preset selected through the third decides which list they join, and the
// tests read back that list or the sorted positions. The still tests compare built paths and look
// at the disk, because deleting a marker can delete its picture. The log writer is handed to the
// manager, so tests can also check what was logged.
class MarkerPresetsTest : public ::testing::Test {
 protected:
  // Uses EXPECT because Google Test's ASSERT macros return from the function in a way a
  // constructor doesn't allow.
  MarkerPresetsTest() {
    EXPECT_EQ(CreateMarkerManager(markers_.ReleaseAndGetAddressOf(), log_.Get(), nullptr,
                                  platform::WideFromPath(folder_.Path()), L"Müller_0a1b2c3d"),
              S_OK);
    EXPECT_EQ(markers_.As(custom_), S_OK);
    EXPECT_EQ(markers_.As(presets_), S_OK);
  }

  // Lists the selected preset only, in the manager's own order, so a comparison checks sorting as
  // well as content.
  std::vector<std::pair<INT, INT>> FramesAndTypes() {
    std::vector<std::pair<INT, INT>> listed;
    for (INT index = 0; index < markers_->GetMarkerCount(); ++index) {
      JOV_UI_STATE_MARKER_INFO_PTR marker;
      EXPECT_EQ(markers_->GetMarker(index, marker), S_OK);
      listed.emplace_back(marker->markerFrame, marker->markerType);
    }
    return listed;
  }

  // Members are destroyed in reverse order, so the interface pointers are released before the log
  // writer and the folder.
  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<IJovMarkerManager> markers_;
  ComPtr<IJovMarkerManager2> custom_;
  ComPtr<IJovMarkerManager3> presets_;
};

TEST_F(MarkerPresetsTest, TheThreeInterfacesAreOneObject) {
  ComPtr<IUnknown> fromFirst;
  ComPtr<IUnknown> fromThird;
  ASSERT_EQ(markers_.As(fromFirst), S_OK);
  ASSERT_EQ(presets_.As(fromThird), S_OK);
  // COM gives an object a single IUnknown pointer, so equality here proves one object.
  EXPECT_EQ(fromFirst.Get(), fromThird.Get());
  ComPtr<IJovMarkerManager> back;
  ASSERT_EQ(custom_.As(back), S_OK);
  // This asks more than COM identity does, since COM lets other interfaces of one object have
  // differing pointers.
  EXPECT_EQ(back.Get(), markers_.Get());
}

TEST_F(MarkerPresetsTest, CustomMarkersCarryTheResultAndClearAloneKeepingTheOthersOrder) {
  markers_->SetSortOrder(9, 1);  // no sort: the order of adding stays
  ASSERT_EQ(markers_->AddMarker(2, 7, 0, 50, nullptr, 0x1, -1), S_OK);
  ASSERT_EQ(custom_->AddCustomMarker(3, L"Polyp", L"found by the detector", 7, 0, 40, L"/s/p.jpg", 0, -1,
                                     L"Patient Müller, bleeding"),
            S_OK);
  ASSERT_EQ(markers_->AddMarker(1, 7, 0, 10, nullptr, 0, -1), S_OK);
  // A null description and path are accepted. This marker shares frame 40 and type 3 with the
  // first custom one.
  ASSERT_EQ(custom_->AddCustomMarker(3, L"", nullptr, 7, 0, 40, nullptr, 0, -1, L""), S_OK);
  ASSERT_EQ(markers_->AddMarker(2, 7, 0, 5, nullptr, 0, -1), S_OK);

  JOV_UI_STATE_MARKER_INFO_PTR marker;
  ASSERT_EQ(markers_->GetMarker(1, marker), S_OK);
  EXPECT_EQ(marker->markerName, L"Polyp");
  EXPECT_EQ(marker->markerDescription, L"found by the detector");
  EXPECT_EQ(std::wstring(marker->markComment), L"Patient Müller, bleeding");
  EXPECT_EQ(std::wstring(marker->filePath), L"/s/p.jpg");
  EXPECT_FALSE(log_->Mentions(L"bleeding"));
  // Positions are sorted by frame even when the list isn't, and equal pairs merge: five markers
  // give four entries, as both custom ones become {40, 3}.
  EXPECT_EQ(*markers_->GetMarkerPositions(), (std::vector<MarkerPosition>{{5, 2}, {10, 1}, {40, 3}, {50, 2}}));

  ASSERT_EQ(custom_->ClearCustomMarker(), S_OK);
  // Both markers at 40 are gone, while 50, 10 and 5 keep the order they were added in.
  EXPECT_EQ(FramesAndTypes(), (std::vector<std::pair<INT, INT>>{{50, 2}, {10, 1}, {5, 2}}));
  EXPECT_EQ(*markers_->GetMarkerPositions(), (std::vector<MarkerPosition>{{5, 2}, {10, 1}, {50, 2}}));
}

TEST_F(MarkerPresetsTest, EachPresetKeepsItsOwnMarkersAndPositions) {
  ASSERT_EQ(markers_->AddMarker(2, 7, 0, 100, nullptr, 0, -1), S_OK);
  ASSERT_EQ(presets_->SelectPreset(4), S_OK);
  EXPECT_EQ(presets_->GetCurrentPreset(), 4);
  EXPECT_TRUE(markers_->GetMarkerPositions()->empty());
  ASSERT_EQ(markers_->AddMarker(2, 7, 0, 300, nullptr, 0, -1), S_OK);
  ASSERT_EQ(markers_->AddMarker(2, 7, 0, 200, nullptr, 0, -1), S_OK);
  // A refused number must leave the selection alone, or later calls would act on another preset's
  // markers.
  for (INT outside : {6, -1}) {
    EXPECT_EQ(presets_->SelectPreset(outside), E_INVALIDARG);
    EXPECT_EQ(presets_->GetCurrentPreset(), 4);
  }
  // Added as 300 then 200 but listed as 200 then 300, because the sort order wasn't changed in
  // this test.
  EXPECT_EQ(FramesAndTypes(), (std::vector<std::pair<INT, INT>>{{200, 2}, {300, 2}}));
  ASSERT_EQ(presets_->SelectPreset(0), S_OK);
  EXPECT_EQ(FramesAndTypes(), (std::vector<std::pair<INT, INT>>{{100, 2}}));
  EXPECT_EQ(*markers_->GetMarkerPositions(), (std::vector<MarkerPosition>{{100, 2}}));
}

TEST_F(MarkerPresetsTest, StillNamesWithABaseOfTheirOwnStayInTheStillFolder) {
  const std::filesystem::path stillFolder = folder_.Path() / platform::PathFromWide(L"Müller_0a1b2c3d");
  // The name is the base, the track unless it is -1, the frame in eight digits, and the sequence
  // in four digits unless it is 0. So sequence 3, track 2, frame 1500 gives _2_00001500-0003.
  // Slashes and backslashes in the base turn into underscores, which keeps "../../etc/x" a single
  // file name.
  const struct {
    const wchar_t* base;
    INT sequence, track, frame, type;
    const wchar_t* name;
  } cases[] = {
      {L"base", 3, 2, 1500, 3, L"base_2_00001500-0003.png"},
      {L"山田", 0, -1, 12, 4, L"山田_00000012.jpg"},
      {L"../../etc/x", 0, -1, 1, 0, L".._.._etc_x_00000001.bmp"},
      {L"a\\b", 1, 0, 2, 1, L"a_b_0_00000002-0001.jpg"},
  };
  for (const auto& c : cases) {
    std::wstring path;
    EXPECT_EQ(custom_->MakeStillFilePathWithBase(c.base, c.sequence, c.track, c.frame, c.type, path), S_OK);
    EXPECT_EQ(path, platform::WideFromPath(stillFolder / platform::PathFromWide(c.name))) << c.name;
  }
}

TEST_F(MarkerPresetsTest, OnlyStillsInsideTheStillFolderAreDeleted) {
  const std::filesystem::path stillFolder = folder_.Path() / platform::PathFromWide(L"Müller_0a1b2c3d");
  // The folder must exist before the files are written, also for the path that steps through it
  // with "..".
  std::filesystem::create_directories(stillFolder);
  const std::filesystem::path own = stillFolder / "own.jpg";
  const std::filesystem::path outside = folder_.File("山田 outside.jpg");
  // Begins with the still folder's path but resolves to its parent, so a plain prefix comparison
  // would take it for an own still.
  const std::filesystem::path escaping = stillFolder / ".." / "escape.jpg";
  for (const auto& file : {own, outside, escaping}) std::ofstream(file) << "jpeg";
  for (const auto& file : {own, outside, escaping})
    ASSERT_EQ(markers_->AddMarker(2, 7, 0, 1, platform::WideFromPath(file).c_str(), 0, -1), S_OK);
  while (markers_->GetMarkerCount() > 0) ASSERT_EQ(markers_->DeleteMarker(0, TRUE), S_OK);
  EXPECT_FALSE(std::filesystem::exists(own));
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(folder_.File("escape.jpg")));
  // One warning each for the outside and the escaping file; their markers are still removed and
  // DeleteMarker returns S_OK.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"outside the still folder"), 2);
}

}  // namespace
