// The user marker file and the project file's marker element: every time
// form, presets, comments, still paths relative to the still root, and what
// a damaged file does.

#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>
#include <random>
#include <sstream>

#include "RovaVideoInfo.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "support/DamagedText.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Saves and loads user markers as XML and compares what comes back, with a fake player of two
// tracks supplying the frame rate that turns times into frames. A test fills one manager or writes
// a file by hand, then usually loads it into a fresh manager from Make, so that only the file can
// carry the data across. All managers in a test share the still root, the player and the log. The
// player has to be set up before the first manager is made from it.
class UserMarkerFileTest : public ::testing::Test {
 protected:
  UserMarkerFileTest() {
    player_->tracks.resize(2);
    player_->tracks[0].tag = 7;
    player_->tracks[1].tag = 9;
    EXPECT_EQ(CreateRovaVideoInfo(player_->videoInfo.ReleaseAndGetAddressOf(), nullptr), S_OK);
    // At 30000/1001 frames a second one frame lasts 900900 ticks of 27 MHz, which the expected
    // values below build on.
    player_->videoInfo->SetFrameRate(RovaMakePair(30000, 1001));
    markers_ = Make(0);
  }

  // Makes an empty manager on the shared root, so stills saved relative to it resolve to the same
  // paths after loading. The record start is in 27 MHz ticks and is taken off times counted from
  // the record start.
  ComPtr<IJovMarkerManager> Make(INT64 recordStart27MHz) {
    ComPtr<IJovMarkerManager> made;
    EXPECT_EQ(CreateMarkerManager(made.ReleaseAndGetAddressOf(), log_.Get(), nullptr, Root(), L"Müller_0a1b2c3d",
                                  player_.Get(), recordStart27MHz),
              S_OK);
    return made;
  }

  std::wstring Root() { return platform::WideFromPath(folder_.File("stills 山田")); }
  std::wstring PathOf(const std::string& name) { return platform::WideFromPath(folder_.File(name)); }
  // Binary mode keeps the bytes as given, without line end translation, and writing to the same
  // name replaces the earlier file.
  std::wstring Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_.File(name), std::ios::binary) << text;
    return PathOf(name);
  }
  // Reads in binary so that CR LF stays visible and two files can be compared byte for byte.
  static std::string Read(const std::wstring& path) {
    std::ifstream in(platform::PathFromWide(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Covers only the selected preset, in the manager's order.
  std::vector<INT> Frames(IJovMarkerManager* markers) {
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
  ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  ComPtr<IJovMarkerManager> markers_;
};

// Wraps the children of one marker in a whole file, with the root and list elements the loader
// looks for.
std::string MarkerFile(const std::string& marker) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client><markerList><marker>" + marker +
         "</marker></markerList></sov5client>";
}

TEST_F(UserMarkerFileTest, EachTimeFormReadsBackTheFrame) {
  // Record start 150 frames at 30000/1001: 150 * 27000000 * 1001 / 30000.
  auto markers = Make(INT64{135135000});
  // Absolute forms convert directly: 270270000 / 900900 = 300, and 10010 ms is 300 frames too.
  // Forms counted from the record start lose 150 frames: 250 gives 100, and 15015 ms or 405405000
  // ticks are 450 frames and give 300. A marker without a time lands on frame 0.
  const struct {
    const char* marker;
    INT frame;
  } cases[] = {
      {"<marker27MHz>270270000</marker27MHz>", 300},
      {"<markerFrame>300</markerFrame>", 300},
      {"<markerMilliSec>10010</markerMilliSec>", 300},
      {"<MARKERFRAME>90</MARKERFRAME><markerFrameFromRecordStart>250</markerFrameFromRecordStart>", 100},
      {"<markerMilliSecFromRecordStart>15015</markerMilliSecFromRecordStart>", 300},
      {"<marker27MHzFromRecordStart>405405000</marker27MHzFromRecordStart>", 300},
      {"<trackNo>1</trackNo>", 0},
  };
  for (const auto& c : cases) {
    const auto path = Write("one.xml", MarkerFile(c.marker));
    // A new manager for each case, as loading into a used one would leave the earlier markers in
    // the list.
    ComPtr<IJovMarkerManager> fresh = Make(INT64{135135000});
    ASSERT_EQ(fresh->LoadUserMarkerFile(path.c_str()), S_OK) << c.marker;
    EXPECT_EQ(Frames(fresh.Get()), std::vector<INT>{c.frame}) << c.marker;
  }
  // This tick count is about 5.1 million million frames, far past what an INT frame can hold. The
  // marker is dropped with a log entry, while the load itself still succeeds.
  const auto beyond = Write("beyond.xml", MarkerFile("<marker27MHz>4611686018427387904</marker27MHz>"));
  ASSERT_EQ(markers->LoadUserMarkerFile(beyond.c_str()), S_OK);
  EXPECT_EQ(markers->GetMarkerCount(), 0);
  EXPECT_TRUE(log_->Mentions(L"position outside the timeline"));
}

TEST_F(UserMarkerFileTest, UserMarkersOfEveryPresetRoundTripByteForByte) {
  ComPtr<IJovMarkerManager3> presets;
  ASSERT_EQ(markers_.As(presets), S_OK);
  // Lies under the still root, so the file holds only the part after the root, and loading puts
  // the root back in front.
  const std::wstring inRoot = Root() + L"/Müller_0a1b2c3d/Müller_0a1b2c3d_1_00000300.jpg";
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 9, 1, 300, inRoot.c_str(), 0x2, 3), S_OK);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, -1, L"/elsewhere/山田.png", 0x10, -1), S_OK);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_CLIP, 7, 0, 40, nullptr, 0, -1), S_OK);
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  // The list is sorted by frame, -1, 40, 300, so index 2 is the marker with the still in the root.
  ASSERT_EQ(markers_->GetMarker(2, marker), S_OK);
  ASSERT_EQ(marker->markerFrame, 300);
  // Writes straight into the manager's marker: GetMarker hands out the stored one, and the save
  // below picks up this text.
  wcscpy(marker->comment, L"Polyp, Müller\r\nsecond line");
  // Preset 3 stays selected during the save, which must write preset 0 as well.
  ASSERT_EQ(presets->SelectPreset(3), S_OK);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, 12, nullptr, 0x1, -1), S_OK);

  const auto first = PathOf("first.xml");
  ASSERT_EQ(markers_->SaveUserMarkerFile(first.c_str()), S_OK);
  const std::string text = Read(first);
  EXPECT_NE(text.find("<filePath>Müller_0a1b2c3d/Müller_0a1b2c3d_1_00000300.jpg</filePath>"), std::string::npos);
  // One line break, which the shared saver ends in CR LF like every line.
  EXPECT_NE(text.find("<comment>Polyp, Müller\r\nsecond line</comment>"), std::string::npos);
  // 300 frames * 900900 ticks, and in the next check 300 * 1001 / 30 = 10010 ms.
  EXPECT_NE(text.find("<marker27MHz>270270000</marker27MHz>"), std::string::npos);
  EXPECT_NE(text.find("<markerMilliSec>10010</markerMilliSec>"), std::string::npos);
  EXPECT_NE(text.find("<presetNo>3</presetNo>"), std::string::npos);
  // The clip marker at frame 40 isn't a user marker and stays out of the file.
  EXPECT_EQ(text.find("<markerFrame>40</markerFrame>"), std::string::npos);
  EXPECT_FALSE(log_->Mentions(L"Polyp"));
  // Has an independent parser confirm that the file is well formed; xmllint must be on the path,
  // or the check fails.
  EXPECT_EQ(std::system(("xmllint --noout '" + platform::PathFromWide(first).string() + "'").c_str()), 0);

  ComPtr<IJovMarkerManager> loaded = Make(0);
  ASSERT_EQ(loaded->LoadUserMarkerFile(first.c_str()), S_OK);
  // Only preset 0's two user markers are counted here, because preset 3's marker goes back to its
  // own list.
  ASSERT_EQ(loaded->GetMarkerCount(), 2);
  ASSERT_EQ(loaded->GetMarker(1, marker), S_OK);
  // The path and comment are fixed character arrays, so they are wrapped in strings to compare
  // text instead of addresses.
  EXPECT_EQ(std::wstring(marker->filePath), inRoot);
  EXPECT_EQ(std::wstring(marker->comment), L"Polyp, Müller\r\nsecond line");
  EXPECT_EQ(marker->trackNo, 1);
  EXPECT_EQ(marker->userMarkerDetailType, 0x2);
  EXPECT_EQ(marker->previewLayoutType, 3);
  const auto second = PathOf("second.xml");
  ASSERT_EQ(loaded->SaveUserMarkerFile(second.c_str()), S_OK);
  // The first save ran with preset 3 selected and the second without selecting it, so equal bytes
  // also show that the selection doesn't affect the file. This is the check that covers preset 3's
  // marker after loading.
  EXPECT_EQ(Read(first), Read(second));
}

TEST_F(UserMarkerFileTest, AFileThatDoesNotLoadAddsNothing) {
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, 5, nullptr, 0, -1), S_OK);
  // One file breaks off inside open elements, the other is well formed but has a different root
  // element. Both must fail and leave the marker at frame 5 alone.
  const std::pair<const char*, const char*> cases[] = {
      {"damaged.xml", "<?xml version=\"1.0\"?><sov5client><markerList><marker>"},
      {"other.xml",
       "<?xml version=\"1.0\"?><markers><markerList><marker><markerFrame>1</markerFrame></marker>"
       "</markerList></markers>"},
  };
  for (const auto& [name, text] : cases) {
    const auto path = Write(name, text);
    EXPECT_TRUE(FAILED(markers_->LoadUserMarkerFile(path.c_str()))) << name;
    EXPECT_EQ(Frames(markers_.Get()), std::vector<INT>{5}) << name;
  }
  // A preset number out of range is no load error: the call returns S_OK, and the marker isn't put
  // into the current preset instead.
  const auto presets = Write("presets.xml",
                             "<sov5client><markerPresetList><markerPreset><presetNo>6</presetNo><markerList><marker>"
                             "<markerFrame>1</markerFrame></marker></markerList></markerPreset></markerPresetList>"
                             "</sov5client>");
  EXPECT_EQ(markers_->LoadUserMarkerFile(presets.c_str()), S_OK);
  EXPECT_EQ(Frames(markers_.Get()), std::vector<INT>{5});
}

// Damaged copies of a saved file (bytes changed, cut or repeated, fixed seed)
// either load or fail; the sanitizers watch for reads out of bounds.
TEST_F(UserMarkerFileTest, DamagedFilesLoadOrFailCleanly) {
  ComPtr<IJovMarkerManager3> presets;
  ASSERT_EQ(markers_.As(presets), S_OK);
  const std::wstring still = Root() + L"/Müller_0a1b2c3d/Müller_0a1b2c3d_1_00000300.jpg";
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 9, 1, 300, still.c_str(), 0x2, 3), S_OK);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, -1, L"/elsewhere/山田.png", 0x10, -1), S_OK);
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  // Index 0 is the marker at frame -1, which sorts before 300.
  ASSERT_EQ(markers_->GetMarker(0, marker), S_OK);
  wcscpy(marker->comment, L"Polyp\r\nsecond line");
  ASSERT_EQ(presets->SelectPreset(4), S_OK);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 7, 0, 12, nullptr, 0x1, -1), S_OK);
  const auto saved = PathOf("saved.xml");
  ASSERT_EQ(markers_->SaveUserMarkerFile(saved.c_str()), S_OK);
  // The undamaged text holds a still inside the root, one outside it, a two-line comment and a
  // second preset, so damage can hit each of these.
  const std::string original = Read(saved);

  std::mt19937 random(105);
  // Mixes XML syntax, digits and letters from tag names with two bytes that aren't valid UTF-8 on
  // their own.
  const std::string alphabet = "<>/=\"-0123456789 markerFilePathINs&;\x80\xff";
  for (int round = 0; round < 300; ++round) {
    const auto path = Write("fuzz.xml", DamagedText(original, random, alphabet, 64));
    ComPtr<IJovMarkerManager> loaded = Make(0);
    const HRESULT hr = loaded->LoadUserMarkerFile(path.c_str());
    // Rules out success codes other than S_OK, such as S_FALSE.
    EXPECT_TRUE(hr == S_OK || FAILED(hr));
    for (INT index = 0; index < loaded->GetMarkerCount(); ++index) {
      ASSERT_EQ(loaded->GetMarker(index, marker), S_OK);
      // -1 is the lowest frame a saved marker had, so damage must not bring in anything below it.
      EXPECT_GE(marker->markerFrame, -1);
      // A length below the array size means the terminator is inside the array, even if the damage
      // made the text too long.
      EXPECT_LT(std::wcslen(marker->filePath), std::size(marker->filePath));
      EXPECT_LT(std::wcslen(marker->comment), std::size(marker->comment));
    }
  }
}

TEST_F(UserMarkerFileTest, TheProjectElementHoldsTheSameChildren) {
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 9, 1, 77, nullptr, 0, -1), S_OK);
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  tinyxml2::XMLElement* element = document->NewElement("userMarker");
  // The document owns the element, so it has to outlive both calls that use the raw pointer.
  document->InsertEndChild(element);
  ASSERT_EQ(markers_->SaveUserMarkerXml(document, element), S_OK);
  ComPtr<IJovMarkerManager> loaded = Make(0);
  // Reads from the same element in memory, without a file or its root element around it.
  ASSERT_EQ(loaded->LoadUserMarkerXml(document, element), S_OK);
  EXPECT_EQ(Frames(loaded.Get()), std::vector<INT>{77});
}

}  // namespace
