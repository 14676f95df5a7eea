// The marker manager as the still viewer uses it: still file names, adding,
// reading and deleting markers, positions, order, and clip markers from a
// content description file through the content parser server.

#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>

#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/content/ContentParserClient.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Each test makes its own manager over a fresh temporary folder. No player is handed in, so there
// is no timeline to take a frame rate or files from; the content file test shows which grid then
// applies.
class MarkerManagerTest : public ::testing::Test {
 protected:
  // base names both the folder of the stills and the start of their file names. Without settings,
  // clip and user markers alike appear in the positions.
  ComPtr<IJovMarkerManager> Make(const std::wstring& base = L"Visit 12", IJovPlayerSetting* settings = nullptr) {
    ComPtr<IJovMarkerManager> made;
    EXPECT_EQ(CreateMarkerManager(made.ReleaseAndGetAddressOf(), log_.Get(), settings,
                                  platform::WideFromPath(folder_.Path()), base),
              S_OK);
    return made;
  }

  // The frames of the markers in list order.
  static std::vector<INT> Frames(IJovMarkerManager* markers) {
    std::vector<INT> frames;
    for (INT index = 0; index < markers->GetMarkerCount(); ++index) {
      JOV_UI_STATE_MARKER_INFO_PTR marker;
      EXPECT_EQ(markers->GetMarker(index, marker), S_OK);
      frames.push_back(marker->markerFrame);
    }
    return frames;
  }

  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(MarkerManagerTest, StillFileNamesCarryBaseTrackFrameSequenceAndTheTypesExtension) {
  auto markers = Make(L"山田");
  // A name is made of the base, the track, the frame in eight digits and the sequence in four.
  // Track -1 and sequence 0 leave their part out: sequence 3, track 2, frame 1500 gives
  // _2_00001500-0003, while sequence 0 without a track gives just _00000012. The types -1 and 9
  // get the extension jpg.
  const struct {
    INT sequence, track, frame, type;
    const wchar_t* name;
  } cases[] = {
      {0, -1, 12, 0, L"山田_00000012.bmp"},         {3, 2, 1500, 3, L"山田_2_00001500-0003.png"},
      {0, 1, 7, 4, L"山田_1_00000007.jpg"},         {5, 0, 0, 5, L"山田_0_00000000-0005.tiff"},
      {9999, -1, 3, 2, L"山田_00000003-9999.tiff"}, {0, 0, 1, 6, L"山田_0_00000001.png"},
      {0, 0, 1, 7, L"山田_0_00000001.jxr"},         {0, 0, 1, 8, L"山田_0_00000001.jxr"},
      {0, 0, 1, -1, L"山田_0_00000001.jpg"},        {0, 0, 1, 9, L"山田_0_00000001.jpg"},
  };
  const std::filesystem::path stillFolder = folder_.Path() / platform::PathFromWide(L"山田");
  EXPECT_EQ(markers->GetStillFolder(), platform::WideFromPath(stillFolder));
  for (const auto& c : cases) {
    std::wstring path;
    EXPECT_EQ(markers->MakeStillFilePath(c.sequence, c.track, c.frame, c.type, path), S_OK);
    EXPECT_EQ(path, platform::WideFromPath(stillFolder / platform::PathFromWide(c.name))) << c.name;
  }
}

TEST_F(MarkerManagerTest, MarkersAreKeptInFrameOrderAndOnlyUserMarkersLeave) {
  auto markers = Make();
  ASSERT_EQ(markers->AddMarker(1, 0, 0, 300, L"/s/c.png", 0, -1), S_OK);
  ASSERT_EQ(markers->AddMarker(2, 5, 1, 100, L"/s/a.png", 0x8, 7), S_OK);
  ASSERT_EQ(markers->AddMarker(2, 5, 1, 100, nullptr, 0, -1), S_OK);
  ASSERT_EQ(markers->AddMarker(3, 0, 0, 200, L"/s/b.png", 0, -1), S_OK);
  ASSERT_EQ(markers->GetMarkerCount(), 4);
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  // Four markers have the indexes 0 to 3, so 4 and -1 are the nearest values outside.
  EXPECT_EQ(markers->GetMarker(4, marker), E_INVALIDARG);
  EXPECT_EQ(markers->GetMarker(-1, marker), E_INVALIDARG);
  ASSERT_EQ(markers->GetMarker(3, marker), S_OK);
  EXPECT_EQ(marker->markerFrame, 300);
  EXPECT_EQ(marker->markerType, 1);
  // Three positions for four markers: the two user markers at frame 100 share one entry.
  const std::vector<MarkerPosition> positions{{100, 2}, {200, 3}, {300, 1}};
  EXPECT_EQ(*markers->GetMarkerPositions(), positions);

  // The clip marker stays, the user marker goes.
  EXPECT_EQ(markers->DeleteMarker(3, FALSE), S_OK);
  // S_OK above tells that the index was valid, not that a marker went; a caller has to look at the
  // count to know.
  EXPECT_EQ(markers->GetMarkerCount(), 4);
  EXPECT_EQ(markers->DeleteMarker(0, FALSE), S_OK);
  EXPECT_EQ(markers->GetMarkerCount(), 3);
  EXPECT_EQ(markers->DeleteMarker(9, FALSE), E_INVALIDARG);

  // Key 4 is the frame and 0 means descending, so frame 300 moves from the end to the front.
  markers->SetSortOrder(4, 0);
  ASSERT_EQ(markers->GetMarker(0, marker), S_OK);
  EXPECT_EQ(marker->markerFrame, 300);
  // The direction differs from the one in force. If the key were ignored but the direction taken,
  // frame 100 would stand first.
  markers->SetSortOrder(9, 1);
  ASSERT_EQ(markers->GetMarker(0, marker), S_OK);
  EXPECT_EQ(marker->markerFrame, 300) << "an unknown key keeps the order";
}

TEST_F(MarkerManagerTest, EverySortKeyOrdersByItsFieldBothWays) {
  auto markers = Make();
  // Custom markers are added and cleared through this second interface of the same manager.
  ComPtr<IJovMarkerManager2> custom;
  ASSERT_EQ(markers.As(custom), S_OK);
  // Frames name the markers: 300 a user marker, 100 a clip marker, 200 a
  // custom marker. The comment a user marker shows is its own, the others
  // show their mark comment; the other text of each must not count.
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 7, 2, 300, L"/s/b.jpg", 0, -1), S_OK);
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_CLIP, 7, 0, 100, L"/x/C.jpg", 0, -1), S_OK);
  ASSERT_EQ(custom->AddCustomMarker(JOV_MARKER_TYPE_CUSTOM, L"Result", L"", 7, 1, 200, L"/s\\a.jpg", 0, -1, L"gamma"),
            S_OK);
  const struct {
    INT frame;
    INT checked;
    const wchar_t* comment;
    const wchar_t* markComment;
    // The third member of a SYSTEMTIME is the day of the week, ahead of the day: {2023, 12, 0, 31,
    // ...} is Sunday, 31 December 2023.
    SYSTEMTIME fileTime;
  } fields[] = {
      {300, 0, L"beta", L"aaa", {2024, 1, 2, 2, 0, 0, 0, 0}},
      {100, 1, L"", L"Alpha", {2024, 1, 3, 3, 0, 0, 0, 0}},
      {200, 0, L"aaa", L"gamma", {2023, 12, 0, 31, 23, 59, 59, 999}},
  };
  for (INT index = 0; index < 3; ++index) {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    ASSERT_EQ(markers->GetMarker(index, marker), S_OK);
    for (const auto& f : fields) {
      // Looked up by frame, because the index depends on the sort order in force.
      if (f.frame != marker->markerFrame) continue;
      // GetMarker hands out the manager's own record and not a copy, so what is written here is
      // what the sorts below compare.
      marker->checked = f.checked;
      wcscpy(marker->comment, f.comment);
      wcscpy(marker->markComment, f.markComment);
      marker->fileTime = f.fileTime;
    }
  }
  // Key 1 compares the name after the last slash or backslash. By whole path b.jpg would come
  // before a.jpg, since a slash sorts before the backslash in the custom marker's path.
  const struct {
    INT key;
    std::vector<INT> ascending;
  } keys[] = {
      {1, {200, 300, 100}},  // file names without regard to case: a, b, C
      {2, {100, 200, 300}},  // track 0, 1, 2
      {3, {100, 300, 200}},  // types 1, 2, 3
      {4, {100, 200, 300}},  // frames
      {5, {100, 300, 200}},  // Alpha, beta, gamma
      {6, {200, 300, 100}},  // written 2023-12-31, 2024-01-02, 2024-01-03
  };
  for (const auto& k : keys) {
    ASSERT_EQ(markers->SetSortOrder(k.key, 1), S_OK);
    EXPECT_EQ(Frames(markers.Get()), k.ascending) << "key " << k.key;
    ASSERT_EQ(markers->SetSortOrder(k.key, 0), S_OK);
    // The exact reverse can be expected only because no two of the three markers are equal in any
    // of these fields.
    EXPECT_EQ(Frames(markers.Get()), std::vector<INT>(k.ascending.rbegin(), k.ascending.rend())) << "key " << k.key;
    EXPECT_EQ(markers->GetSortKey(), k.key);
    EXPECT_EQ(markers->IsSortAscending(), 0);
  }
  // Checked markers first, or last when descending.
  markers->SetSortOrder(0, 1);
  // Two of the three markers are unchecked and tie, so just the place of the checked one is
  // tested.
  EXPECT_EQ(Frames(markers.Get()).front(), 100);
  markers->SetSortOrder(0, 0);
  EXPECT_EQ(Frames(markers.Get()).back(), 100);
  const std::vector<INT> before = Frames(markers.Get());
  markers->SetSortOrder(7, 1);
  EXPECT_EQ(Frames(markers.Get()), before) << "a key outside 0-6 keeps the order";
  markers->SetSortOrder(-1, 1);
  EXPECT_EQ(Frames(markers.Get()), before);
}

TEST_F(MarkerManagerTest, AnAddSortsMarkersChangedSinceTheLastSort) {
  auto markers = Make();
  markers->SetSortOrder(0, 1);
  for (INT frame : {10, 20, 30}) ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, frame, nullptr, 0, -1), S_OK);
  // The still list checks the last one; the next add puts it first.
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  ASSERT_EQ(markers->GetMarker(2, marker), S_OK);
  // The manager is not told of this change. An add that merely inserted the new marker into a list
  // it took for sorted would leave the checked one where it was.
  marker->checked = 1;
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, 40, nullptr, 0, -1), S_OK);
  // Compared with the record's own frame and not with 30, so the test does not depend on how equal
  // markers were ordered before.
  EXPECT_EQ(Frames(markers.Get()).front(), marker->markerFrame);

  // By frame, markers added in any order stand in order.
  markers->SetSortOrder(4, 0);
  // Added out of order on purpose: with 40, 30, 20 and 10 already there, these belong in the
  // middle and at the end of the descending list.
  for (INT frame : {25, 5, 35, 15})
    ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, frame, nullptr, 0, -1), S_OK);
  EXPECT_EQ(Frames(markers.Get()), (std::vector<INT>{40, 35, 30, 25, 20, 15, 10, 5}));
}

// The positions handed out stay as they were when taken: an add, a deletion
// with its rebuild and a rebuild change the manager's positions, not those
// a caller holds.
TEST_F(MarkerManagerTest, PositionsTakenStayAsTheyWereWhileTheMarkersChange) {
  auto markers = Make();
  using Positions = std::vector<MarkerPosition>;
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, 20, nullptr, 0, -1), S_OK);
  const MarkerPositions one = markers->GetMarkerPositions();
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, 10, nullptr, 0, -1), S_OK);
  const MarkerPositions two = markers->GetMarkerPositions();
  // Index 1 is frame 20, as the list stands in frame order, so only frame 10 remains for the third
  // set of positions.
  ASSERT_EQ(markers->DeleteMarker(1, FALSE), S_OK);
  ASSERT_EQ(markers->Refresh(), S_OK);
  const MarkerPositions three = markers->GetMarkerPositions();
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, 30, nullptr, 0, -1), S_OK);
  // Compared only after the last change. Had the manager updated one shared list in place, the
  // first set would by now hold frames 10 and 30.
  EXPECT_EQ(*one, (Positions{{20, 2}}));
  EXPECT_EQ(*two, (Positions{{10, 2}, {20, 2}}));
  EXPECT_EQ(*three, (Positions{{10, 2}}));
  EXPECT_EQ(*markers->GetMarkerPositions(), (Positions{{10, 2}, {30, 2}}));
}

TEST_F(MarkerManagerTest, WithChapterMarksOnlyThePositionsHoldTheClipMarkers) {
  const auto product = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  ComPtr<IJovPlayerSetting> settings;
  ASSERT_EQ(
      CreatePlayerSetting(settings.ReleaseAndGetAddressOf(), log_.Get(), product.Get(), [] { return MonitorList{}; }),
      S_OK);
  // 0 lets clip and user markers into the positions, 1 only the clip markers. The manager keeps
  // the settings object, so the later switches reach it without a new manager.
  ASSERT_EQ(settings->SetChapterMarkOriginalOnly(0), S_OK);
  auto markers = Make(L"Visit", settings.Get());
  ComPtr<IJovMarkerManager2> custom;
  ASSERT_EQ(markers.As(custom), S_OK);
  using Positions = std::vector<MarkerPosition>;

  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, 100, nullptr, 0, -1), S_OK);
  EXPECT_EQ(*markers->GetMarkerPositions(), (Positions{{100, 2}}));
  // The setting is read at each use: the next rebuild leaves the user marker out.
  ASSERT_EQ(settings->SetChapterMarkOriginalOnly(1), S_OK);
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_CLIP, 7, 0, 50, nullptr, 0, -1), S_OK);
  EXPECT_EQ(*markers->GetMarkerPositions(), (Positions{{50, 1}}));
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, 60, nullptr, 0, -1), S_OK);
  ASSERT_EQ(custom->AddCustomMarker(JOV_MARKER_TYPE_CUSTOM, L"Result", L"", 7, 0, 70, nullptr, 0, -1, L""), S_OK);
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_CLIP, 7, 0, 80, nullptr, 0, -1), S_OK);
  // The list itself still holds all five markers; the setting filters the positions and not the
  // markers.
  EXPECT_EQ(*markers->GetMarkerPositions(), (Positions{{50, 1}, {80, 1}}));
  ASSERT_EQ(markers->Refresh(), S_OK);
  EXPECT_EQ(*markers->GetMarkerPositions(), (Positions{{50, 1}, {80, 1}}));

  // Only user markers leave; a custom or clip marker stays. The positions
  // are not rebuilt after a deletion while only clip markers show.
  EXPECT_EQ(Frames(markers.Get()), (std::vector<INT>{50, 60, 70, 80, 100}));
  // The indexes run over a list that shrinks. Index 0 is clip 50 and stays; index 1 is user 60 and
  // goes, leaving 50, 70, 80, 100; index 2 is now clip 80 and stays; index 3 is user 100 and goes.
  // All four calls answer S_OK.
  for (INT index = 0; index < 4; ++index) ASSERT_EQ(markers->DeleteMarker(index, FALSE), S_OK);
  EXPECT_EQ(Frames(markers.Get()), (std::vector<INT>{50, 70, 80}));
  // Takes out custom marker 70, which DeleteMarker left alone.
  ASSERT_EQ(custom->ClearCustomMarker(), S_OK);
  EXPECT_EQ(Frames(markers.Get()), (std::vector<INT>{50, 80}));
  EXPECT_EQ(*markers->GetMarkerPositions(), (Positions{{50, 1}, {80, 1}}));

  ASSERT_EQ(settings->SetChapterMarkOriginalOnly(0), S_OK);
  // This add rebuilds the positions under the changed setting. Clip and user markers show together
  // again, each with its type.
  ASSERT_EQ(markers->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, 90, nullptr, 0, -1), S_OK);
  EXPECT_EQ(*markers->GetMarkerPositions(), (Positions{{50, 1}, {80, 1}, {90, 2}}));
}

TEST_F(MarkerManagerTest, AStillPathLongerThanTheRecordHoldsIsRefusedNotCut) {
  auto markers = Make();
  // 2047 characters and the terminating null make 2048, the most the record's path field takes.
  // One character more is refused as a whole, because a cut path would name another file.
  const std::wstring fits(2047, L'a');
  const std::wstring tooLong(2048, L'a');
  EXPECT_EQ(markers->AddMarker(2, 0, 0, 10, tooLong.c_str(), 0, -1), E_INVALIDARG);
  // The refused add must leave nothing behind, not even a marker without a path.
  EXPECT_EQ(markers->GetMarkerCount(), 0);
  EXPECT_EQ(markers->AddMarker(2, 0, 0, 10, fits.c_str(), 0, -1), S_OK);
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  ASSERT_EQ(markers->GetMarker(0, marker), S_OK);
  EXPECT_EQ(std::wstring(marker->filePath), fits);
}

TEST_F(MarkerManagerTest, ClipMarkersComeFromTheContentFileOnTheNtscGrid) {
  // The stream is a temporary and closes at the end of this long statement, so the parser finds a
  // complete file. Of the four items three have a time; c.png has none.
  std::ofstream(folder_.File("visit.hdx"))
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<haldenContent version=\"7\">"
         "<content startTime=\"2024/01/02-10:00:00\"/><channelList>"
         "<channel><markList><mark><markItemList>"
         "<markItem><markFile time=\"2024/01/02-10:00:10\">stills/a.png</markFile></markItem>"
         "<markItem markComment=\"late\"><markFile time=\"2024/01/02-10:01:00\">/abs/b.png</markFile></markItem>"
         "<markItem><markFile>c.png</markFile></markItem>"
         "</markItemList></mark></markList></channel>"
         "<channel><markList><mark><markItemList>"
         "<markItem><markFile time=\"2024/01/02-09:59:00\">d.png</markFile></markItem>"
         "</markItemList></mark></markList></channel>"
         "</channelList></haldenContent>\n";
  CContentParserClient parser;
  ASSERT_EQ(parser.Load(), S_OK);
  ComPtr<IPaxContentParser> content;
  ASSERT_EQ(parser.CreateDocument(content.ReleaseAndGetAddressOf()), S_OK);
  const std::wstring path = platform::WideFromPath(folder_.File("visit.hdx"));
  ASSERT_EQ(content->Load(path.c_str()), S_OK);

  auto markers = Make();
  // The second argument is the preset. Being 0, it puts this user marker among those the load
  // replaces; otherwise the count below would be 4.
  ASSERT_EQ(markers->AddMarker(2, 0, 0, 5, L"/user.png", 0, -1), S_OK);
  EXPECT_EQ(markers->LoadFromContentParser(content.Get(), path.c_str()), S_OK);
  ASSERT_EQ(markers->GetMarkerCount(), 3) << "the clip markers replace preset 0; the item without a time is left out";
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  // Frame -1 sorts ahead of all real frames, so the mark of the second channel comes first.
  ASSERT_EQ(markers->GetMarker(0, marker), S_OK);
  EXPECT_EQ(marker->markerFrame, -1) << "before the content's start";
  EXPECT_EQ(marker->trackNo, 1);
  ASSERT_EQ(markers->GetMarker(1, marker), S_OK);
  // Ten seconds at 30000/1001 frames a second are 299.7 frames, and the fraction is dropped;
  // rounding, or a plain rate of 30, would give 300.
  EXPECT_EQ(marker->markerFrame, 299);
  // The relative path is joined to the content file's folder, while the absolute /abs/b.png below
  // is kept as written.
  EXPECT_EQ(std::wstring(marker->filePath), platform::WideFromPath(folder_.File("stills/a.png")));
  EXPECT_EQ(marker->markerType, 1);
  ASSERT_EQ(markers->GetMarker(2, marker), S_OK);
  // Sixty seconds are 1798.2 frames on this grid, cut to 1798. A rate of 30 would give 1800, so
  // the longer time shows the drift clearly.
  EXPECT_EQ(marker->markerFrame, 1798);
  EXPECT_EQ(std::wstring(marker->filePath), L"/abs/b.png");
  EXPECT_EQ(std::wstring(marker->markComment), L"late");
  EXPECT_FALSE(log_->Mentions(L"a.png")) << "still paths stay out of the log";
}

}  // namespace
