// The marker manager as the still viewer uses it: still file names, adding,
// reading and deleting markers, positions, order, and clip markers from a
// content description file through the content parser server.

#include <gtest/gtest.h>

#include <fstream>

#include "common/CMarkerManager.h"
#include "common/ContentParserClient.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

class MarkerManagerTest : public ::testing::Test {
 protected:
  // Uses EXPECT because a function that returns a value cannot contain ASSERT. Stills go to a
  // folder named after the base, inside the temporary folder.
  ComPtr<IJovMarkerManager> Make(const std::wstring& base = L"Visit 12") {
    ComPtr<IJovMarkerManager> made;
    EXPECT_EQ(CreateMarkerManager(made.ReleaseAndGetAddressOf(), log_.Get(), nullptr,
                                  platform::WideFromPath(folder_.Path()), base),
              S_OK);
    return made;
  }

  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(MarkerManagerTest, StillFileNamesCarryBaseTrackFrameSequenceAndTheTypesExtension) {
  // A base name outside ASCII also exercises the conversions between wide text and file paths.
  auto markers = Make(L"山田");
  // A negative track and a sequence of 0 are left out of the name. Sequence 3, track 2, frame
  // 1500, type 3 gives "_2_00001500-0003.png": frame padded to eight digits, sequence to four.
  // Types 2 and 5 share tiff, 3 and 6 png, 7 and 8 jxr, and a type outside 0 to 8 falls back to
  // jpg.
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
  // The still folder bears the base name and lies under the output folder.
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
  // Added at frames 300, 100, 100 and 200, so the sorted list holds 100, 100, 200, 300 at indexes
  // 0 to 3. The first argument is the marker's type and the fourth its frame.
  markers->AddMarker(1, 0, 0, 300, L"/s/c.png", 0, -1);
  markers->AddMarker(2, 5, 1, 100, L"/s/a.png", 0x8, 7);
  markers->AddMarker(2, 5, 1, 100, nullptr, 0, -1);
  markers->AddMarker(3, 0, 0, 200, L"/s/b.png", 0, -1);
  ASSERT_EQ(markers->GetMarkerCount(), 4);
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  // The valid indexes are 0 to 3; the count itself is already out of range.
  EXPECT_EQ(markers->GetMarker(4, marker), E_INVALIDARG);
  EXPECT_EQ(markers->GetMarker(-1, marker), E_INVALIDARG);
  ASSERT_EQ(markers->GetMarker(3, marker), S_OK);
  EXPECT_EQ(marker->markerFrame, 300);
  EXPECT_EQ(marker->markerType, 1);
  // Each entry is a frame and a type. The two markers of type 2 at frame 100 give a single
  // position, so four markers give three.
  const std::vector<MarkerPosition> positions{{100, 2}, {200, 3}, {300, 1}};
  EXPECT_EQ(markers->GetMarkerPositions(), positions);

  // The clip marker stays, the user marker goes.
  EXPECT_EQ(markers->DeleteMarker(3, FALSE), S_OK);
  EXPECT_EQ(markers->GetMarkerCount(), 4);
  // Index 0 is one of the two markers at frame 100; the other one keeps its place.
  EXPECT_EQ(markers->DeleteMarker(0, FALSE), S_OK);
  EXPECT_EQ(markers->GetMarkerCount(), 3);
  EXPECT_EQ(markers->DeleteMarker(9, FALSE), E_INVALIDARG);

  // This order puts frame 300 first, where frame order would have 100.
  markers->SetSortOrder(4, 0);
  markers->GetMarker(0, marker);
  EXPECT_EQ(marker->markerFrame, 300);
  markers->SetSortOrder(9, 1);
  markers->GetMarker(0, marker);
  EXPECT_EQ(marker->markerFrame, 300) << "an unknown key keeps the order";
}

TEST_F(MarkerManagerTest, AStillPathLongerThanTheRecordHoldsIsRefusedNotCut) {
  auto markers = Make();
  // The record's path field takes 2048 characters with the terminating zero, so 2047 is the
  // longest text that fits and 2048 is one too many.
  const std::wstring fits(2047, L'a');
  const std::wstring tooLong(2048, L'a');
  EXPECT_EQ(markers->AddMarker(2, 0, 0, 10, tooLong.c_str(), 0, -1), E_INVALIDARG);
  // The refusal happens before anything is stored, so no marker with a shortened path remains.
  EXPECT_EQ(markers->GetMarkerCount(), 0);
  EXPECT_EQ(markers->AddMarker(2, 0, 0, 10, fits.c_str(), 0, -1), S_OK);
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  ASSERT_EQ(markers->GetMarker(0, marker), S_OK);
  EXPECT_EQ(std::wstring(marker->filePath), fits);
}

TEST_F(MarkerManagerTest, ClipMarkersComeFromTheContentFileOnTheNtscGrid) {
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the parser loads it. The four items cover a relative path, an absolute path with a
  // comment, an item without a time and one before the content's start.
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
  // The order matters: the client loads the server, the server makes the document, and the
  // document loads the file before the manager reads it.
  CContentParserClient parser;
  ASSERT_EQ(parser.Load(), S_OK);
  ComPtr<IPaxContentParser> content;
  ASSERT_EQ(parser.CreateDocument(content.ReleaseAndGetAddressOf()), S_OK);
  const std::wstring path = platform::WideFromPath(folder_.File("visit.hdx"));
  ASSERT_EQ(content->Load(path.c_str()), S_OK);

  auto markers = Make();
  // A marker that must be gone after the load; if it stayed, the count would be 4.
  markers->AddMarker(2, 0, 0, 5, L"/user.png", 0, -1);
  // The path is passed along because relative still names are resolved against the folder of the
  // content file.
  EXPECT_EQ(markers->LoadFromContentParser(content.Get(), path.c_str()), S_OK);
  ASSERT_EQ(markers->GetMarkerCount(), 3) << "the clip markers replace preset 0; the item without a time is left out";
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  markers->GetMarker(0, marker);
  // Its time is a minute before the start, which gives -1 and not a negative offset, and so it
  // sorts first. Its track number 1 comes from the second channel, as tracks count from 0.
  EXPECT_EQ(marker->markerFrame, -1) << "before the content's start";
  EXPECT_EQ(marker->trackNo, 1);
  markers->GetMarker(1, marker);
  // Ten seconds at 30000/1001 frames a second are 299.7 frames, cut to 299.
  EXPECT_EQ(marker->markerFrame, 299);
  EXPECT_EQ(std::wstring(marker->filePath), platform::WideFromPath(folder_.File("stills/a.png")));
  EXPECT_EQ(marker->markerType, 1);
  markers->GetMarker(2, marker);
  // Sixty seconds are 1798.2 frames, cut to 1798; at a flat 30 a second it would be 1800.
  EXPECT_EQ(marker->markerFrame, 1798);
  EXPECT_EQ(std::wstring(marker->filePath), L"/abs/b.png");
  EXPECT_EQ(std::wstring(marker->markComment), L"late");
  EXPECT_FALSE(log_->Mentions(L"a.png")) << "still paths stay out of the log";
}

}  // namespace
