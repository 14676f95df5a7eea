// The in/out and user-marker exchange files: what the browser writes for the
// player, read back as XML, and what it takes from the player's files.

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>

#include "PlayerTestClips.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/player/Sorvand5ClientInOut.h"
#include "YolFileBrowser/player/Sorvand5ClientOverlay.h"
#include "YolFileBrowser/player/Sorvand5ClientUserMarker.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

// One in/out point as a clip stores it. The tables below fill it by position, so changing the
// order of the fields would silently change what their rows mean.
struct Point {
  LONG track;
  LONG in;
  LONG out;
  // The two times in 27 MHz units use -1 for "not set", and the exchange file then has no element
  // for them.
  LONGLONG in27;
  LONGLONG out27;
  // The overlay as JSON text, compared character by character. Key order and spacing therefore
  // matter.
  std::wstring overlay;
  bool operator==(const Point&) const = default;
};

// Reads back one set in stored order. Set 0 corresponds to the file's top-level trackList and sets
// 1 to 5 to its numbered presets.
std::vector<Point> PointsOf(IYolClipInfo* clip, LONG set) {
  auto presets = InOutSetsOf(clip);
  std::vector<Point> points;
  for (LONG i = 0; i < presets->GetPresetInOutCount(set); ++i) {
    Point point{};
    // Buffer and length are renewed for each point because the call overwrites both. The length
    // goes in as capacity and comes out as the text's length without a terminator; otherwise an
    // empty overlay could not equal L"" after the resize.
    std::wstring overlay(8192, L'\0');
    ULONG length = 8192;
    // The null arguments skip the still pictures, so comparing two points says nothing about
    // those.
    EXPECT_EQ(presets->GetPresetInOut(set, static_cast<ULONG>(i), &point.track, &point.in, &point.out, &point.in27,
                                      &point.out27, nullptr, nullptr, nullptr, nullptr, overlay.data(), &length),
              S_OK);
    overlay.resize(length);
    point.overlay = overlay;
    points.push_back(point);
  }
  return points;
}

// The stills are the same for all points added here. A failed ASSERT leaves only this helper, not
// the test that called it, so the test runs on without the point.
void AddPoint(IYolClipInfo* clip, LONG set, const Point& p) {
  ASSERT_EQ(InOutSetsOf(clip)->AddPresetInOut(set, p.track, p.in, p.out, p.in27, p.out27, L"/stills/in.jpg",
                                              L"/stills/out.jpg", p.overlay.c_str()),
            S_OK);
}

// One user marker. An empty still or comment stands for null in both directions, and a time27 of
// -1 means that no such time is set.
struct Marker {
  std::wstring still;
  LONG track;
  LONG ms;
  LONGLONG time27;
  std::wstring comment;
  bool operator==(const Marker&) const = default;
};

std::vector<Marker> MarkersOf(IYolClipInfo* clip) {
  // The second chapter interface supplies the 27 MHz time and the comment, while the count is
  // taken from the first one.
  auto chapters = QueryAs<IYolClipUserMovieChapterInfo2>(QueryAs<IYolClipUserMovieChapterInfo>(clip).Get());
  std::vector<Marker> markers;
  const ULONG count = QueryAs<IYolClipUserMovieChapterInfo>(clip)->GetCount();
  for (ULONG i = 0; i < count; ++i) {
    LPCWSTR still = nullptr;
    LPCWSTR comment = nullptr;
    Marker marker{};
    EXPECT_EQ(chapters->Get(i, &still, &marker.track, &marker.ms, &marker.time27, &comment), S_OK);
    marker.still = still ? still : L"";
    marker.comment = comment ? comment : L"";
    markers.push_back(marker);
  }
  return markers;
}

void AddMarker(IYolClipInfo* clip, const Marker& m) {
  ASSERT_EQ(QueryAs<IYolClipUserMovieChapterInfo2>(QueryAs<IYolClipUserMovieChapterInfo>(clip).Get())
                ->Add(m.still.empty() ? nullptr : m.still.c_str(), m.track, m.ms, m.time27,
                      m.comment.empty() ? nullptr : m.comment.c_str()),
            S_OK);
}

// The temporary stream is closed when the statement ends, so the file is complete before an upload
// opens it. Binary mode keeps the line ends as given.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The file parsed, after xmllint has accepted it.
std::unique_ptr<tinyxml2::XMLDocument> Parse(const std::filesystem::path& path) {
  // Run first so that malformed output is reported together with the whole file text.
  EXPECT_EQ(RunProgram({"xmllint", "--noout", path.string()}).exitCode, 0) << ReadWholeFile(path);
  // The document owns its elements, so a caller has to keep it for as long as it uses them.
  // Calling Parse(...)->RootElement() within a single expression works because the temporary lives
  // until that expression ends.
  auto document = std::make_unique<tinyxml2::XMLDocument>();
  EXPECT_EQ(document->LoadFile(path.c_str()), tinyxml2::XML_SUCCESS);
  return document;
}

// The element names below element, in order, with their texts: "name=text;".
std::string Outline(const tinyxml2::XMLElement* element) {
  // Recurses through the children, so order, nesting and repetition all show in the result. A
  // track holding trackID 1 gives "track{trackID=1;};" and an empty element gives just its name.
  // The starting element and all attributes are left out, so tests that care about those check
  // them separately.
  std::string outline;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    outline += child->Name();
    if (child->FirstChildElement())
      outline += "{" + Outline(child) + "}";
    else if (child->GetText())
      outline += std::string("=") + child->GetText();
    outline += ";";
  }
  return outline;
}

// Ends with the root element still open. The upload test appends a case's body and the closing
// tag.
constexpr const char* kInOutHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client xmlns:sov5client=\"http://x/sov5client/InOutInfo\" "
    "version=\"1.00\">";

// gtest builds a new fixture for each test, so folder, log and clip start fresh. The folder is
// declared first and is therefore destroyed last, after the clip and the log.
class ExchangeFileTest : public ::testing::Test {
 protected:
  TemporaryFolder folder_;
  std::wstring File(const char* name) const { return platform::WideFromPath(folder_.File(name)); }
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  // The default clip has no in/out points at all. Tests that want the placeholders of a new clip
  // build their own.
  ComPtr<IYolClipInfo> clip_ = MakePlayerClip(L"/rec/case.hdx");
};

// The trackList is omitted when set 0 is empty, but the presetList is written even with nothing in
// it.
TEST_F(ExchangeFileTest, ClipWithoutPointsGivesOnlyAnEmptyPresetList) {
  ASSERT_EQ(Sorvand5ClientInOut::DownloadInOut(log_.Get(), clip_.Get(), File("io.xml")), S_OK);
  const auto document = Parse(folder_.File("io.xml"));
  const tinyxml2::XMLElement* root = document->RootElement();
  EXPECT_STREQ(root->Name(), "sov5client");
  EXPECT_STREQ(root->Attribute("version"), "1.00");
  // Only the end of the namespace is compared, so its leading part may change without breaking
  // this test.
  EXPECT_TRUE(std::string(root->Attribute("xmlns:sov5client")).ends_with("/sov5client/InOutInfo"));
  EXPECT_EQ(Outline(root), "presetList;");
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"Sorvand5ClientInOut::DownloadInOut("), 1);
}

TEST_F(ExchangeFileTest, PlaceholdersOfANewClipAreWrittenForEverySet) {
  // Passing false leaves the placeholder points in place: one in each of the sets 0 to 5, with
  // track 1 and both in and out at -1.
  const ComPtr<IYolClipInfo> fresh = MakePlayerClip(L"/rec/case.hdx", GUID{}, false);
  ASSERT_EQ(Sorvand5ClientInOut::DownloadInOut(nullptr, fresh.Get(), File("io.xml")), S_OK);
  const auto document = Parse(folder_.File("io.xml"));
  const std::string track = "trackList{track{trackID=1;inoutList{inout{in=-1;out=-1;};};};};";
  std::string presets;
  for (int set = 1; set <= 5; ++set) presets += "preset{presetNo=" + std::to_string(set) + ";" + track + "};";
  EXPECT_EQ(Outline(document->RootElement()), track + "presetList{" + presets + "};");
}

// Points are added for tracks 2, 1, 2 and come out as track 1, then track 2 with its two points in
// the order they were added. Each 27 MHz time of -1 is left out, one by one: the first point on
// track 2 has only an in time and the second only an out time.
TEST_F(ExchangeFileTest, PointsAreGroupedByAscendingTrackWithTimesAndOverlaysOnlyWhenSet) {
  AddPoint(clip_.Get(), 0, {2, 10, 20, 270000, -1, L""});
  AddPoint(clip_.Get(), 0, {1, 100, 200, -1, -1, LR"({"enable":0,"fit":2,"path":"/o/logo.png","x":5,"y":-6})"});
  // An overlay whose path is empty counts as no overlay, so this point gets no overlay element.
  AddPoint(clip_.Get(), 0, {2, 30, 40, -1, 810000, LR"({"path":""})"});
  // Tracks 0 and -1 are both written with trackID 1, yet they stay two track elements. Grouping
  // and sorting use the stored number, so -1 comes first and in=3 precedes in=1. The change to 1
  // affects only what is written.
  AddPoint(clip_.Get(), 3, {0, 1, 2, -1, -1, L""});
  AddPoint(clip_.Get(), 3, {-1, 3, 4, -1, -1, L""});
  ASSERT_EQ(Sorvand5ClientInOut::DownloadInOut(nullptr, clip_.Get(), File("io.xml")), S_OK);
  const auto document = Parse(folder_.File("io.xml"));
  EXPECT_EQ(
      Outline(document->RootElement()),
      "trackList{"
      "track{trackID=1;inoutList{inout{in=100;out=200;overlay{filePath=/o/logo.png;x=5;y=-6;fit=2;enable=0;};};};};"
      "track{trackID=2;inoutList{inout{in=10;out=20;in27MHzFromRecordStart=270000;};"
      "inout{in=30;out=40;out27MHzFromRecordStart=810000;};};};};"
      "presetList{preset{presetNo=3;trackList{"
      "track{trackID=1;inoutList{inout{in=3;out=4;};};};"
      "track{trackID=1;inoutList{inout{in=1;out=2;};};};};};};");
}

TEST_F(ExchangeFileTest, AnOverlayThatCannotBeReadIsLeftOutAndLogged) {
  // "fit" does not accept a boolean, which makes the whole overlay unreadable. The point itself is
  // still written with its in and out, and one error is logged.
  AddPoint(clip_.Get(), 0, {1, 1, 2, -1, -1, LR"({"fit":true,"path":"/o/a.png"})"});
  ASSERT_EQ(Sorvand5ClientInOut::DownloadInOut(log_.Get(), clip_.Get(), File("io.xml")), S_OK);
  EXPECT_EQ(Outline(Parse(folder_.File("io.xml"))->RootElement()),
            "trackList{track{trackID=1;inoutList{inout{in=1;out=2;};};};};presetList;");
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"json parse error : "), 1);
}

TEST_F(ExchangeFileTest, AnOverlayLongerThanTheUsualBufferIsWrittenWhole) {
  // 3 + 3000 + 4 = 3007 characters. The limit of 1023 applies to the path, so "/o/" and 1020 of
  // the p's remain.
  const std::string longPath = "/o/" + std::string(3000, 'p') + ".png";
  // The short overlay goes first so that text left over from it would be noticed in the second
  // point.
  AddPoint(clip_.Get(), 0, {1, 1, 2, -1, -1, L"{\"path\":\"/o/short.png\"}"});
  AddPoint(clip_.Get(), 0,
           {1, 3, 4, -1, -1, L"{\"path\":\"" + std::wstring(longPath.begin(), longPath.end()) + L"\"}"});
  ASSERT_EQ(Sorvand5ClientInOut::DownloadInOut(nullptr, clip_.Get(), File("io.xml")), S_OK);
  const auto document = Parse(folder_.File("io.xml"));
  const tinyxml2::XMLElement* second = document->RootElement()
                                           ->FirstChildElement("trackList")
                                           ->FirstChildElement("track")
                                           ->FirstChildElement("inoutList")
                                           ->FirstChildElement("inout")
                                           ->NextSiblingElement("inout");
  // Fatal checks, because the comparison below dereferences both elements.
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->FirstChildElement("overlay"), nullptr);
  // The path is cut to the overlay's 1023 characters, never replaced by the
  // point before it.
  EXPECT_EQ(std::string(second->FirstChildElement("overlay")->FirstChildElement("filePath")->GetText()),
            longPath.substr(0, 1023));
}

TEST_F(ExchangeFileTest, ClipWithoutInOutSetsWritesNothing) {
  // Wraps the clip so that a query for the named interface fails, while the clip itself stays as
  // it was.
  const auto bare = HideClipFaces(clip_, {IID_IYolClipUserMovieInOutInfo});
  EXPECT_EQ(Sorvand5ClientInOut::DownloadInOut(log_.Get(), bare.Get(), File("io.xml")), E_NOINTERFACE);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("io.xml")));
  // The file does not exist here, and a missing file alone would give E_FAIL. Getting
  // E_NOINTERFACE shows that the clip is checked before the file is opened. The log count of 2 is
  // one error per direction.
  EXPECT_EQ(Sorvand5ClientInOut::UploadInOut(log_.Get(), bare.Get(), File("io.xml")), E_NOINTERFACE);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"IYolClipUserMovieInOutPresetInfo QueryInterface failed"),
            2);
}

struct UploadCase {
  const char* name;
  // The whole file when it starts with a declaration or the root, else what
  // goes under the root.
  const char* body;
  HRESULT result;
  // What sets 0 and 2 must hold afterwards, whether the upload succeeded or was refused.
  std::vector<Point> set0;
  std::vector<Point> set2;
};

class InOutUploadTest : public ExchangeFileTest, public ::testing::WithParamInterface<UploadCase> {};

// An accepted file replaces set 0 even when it has no trackList, so the cases with only presets
// expect set 0 to end up empty or refilled. A numbered set changes only if the file has a preset
// for it. A refused file changes neither set.
TEST_P(InOutUploadTest, TakesThePlayersPoints) {
  const UploadCase& c = GetParam();
  // Both sets start with a recognisable point on track 9, so a set that was replaced, emptied or
  // left alone can be told apart.
  AddPoint(clip_.Get(), 0, {9, 900, 901, -1, -1, L""});
  AddPoint(clip_.Get(), 2, {9, 902, 903, -1, -1, L""});
  // Fragments in the table begin with "<t" or "<p", so these two prefixes pick out just the bodies
  // that bring their own root.
  const bool whole = std::string_view(c.body).starts_with("<?") || std::string_view(c.body).starts_with("<s");
  Write(folder_.File("up.xml"), whole ? std::string(c.body) : kInOutHead + std::string(c.body) + "</sov5client>");
  EXPECT_EQ(Sorvand5ClientInOut::UploadInOut(nullptr, clip_.Get(), File("up.xml")), c.result);
  EXPECT_EQ(PointsOf(clip_.Get(), 0), c.set0);
  EXPECT_EQ(PointsOf(clip_.Get(), 2), c.set2);
}

// These must match the points that the upload test adds beforehand; they mean "this set was not
// touched".
const std::vector<Point> kKept0{{9, 900, 901, -1, -1, L""}};
const std::vector<Point> kKept2{{9, 902, 903, -1, -1, L""}};

// One time of any kind is enough to make a point, and the times not given become -1; an inout with
// just an overlay, or with nothing, is dropped. Names below the root match in any letter case, but
// the root must be exactly "sov5client" and follow a declaration. In the bad numbers case "x7"
// reads as 0 while the absent trackID becomes -1, and the overlay keys not given take their
// defaults: enable 1, x 0, y 0. Preset 7 is skipped without failing the upload.
INSTANTIATE_TEST_SUITE_P(
    Files, InOutUploadTest,
    ::testing::Values(
        UploadCase{"OnlyIn27MHz",
                   "<trackList><track><trackID>2</trackID><inoutList><inout><in27MHzFromRecordStart>540000"
                   "</in27MHzFromRecordStart></inout></inoutList></track></trackList>",
                   S_OK,
                   {{2, -1, -1, 540000, -1, L""}},
                   kKept2},
        UploadCase{"OverlayOnlyAddsNothing",
                   "<trackList><track><trackID>2</trackID><inoutList><inout><overlay><filePath>/a.png</filePath>"
                   "</overlay></inout><inout/></inoutList></track></trackList>",
                   S_OK,
                   {},
                   kKept2},
        UploadCase{"EmptyTrackListEmptiesSetZero", "<trackList/>", S_OK, {}, kKept2},
        UploadCase{"NamesInOtherCaseAndBadNumbers",
                   "<trackList><track><inoutList><inout><IN>12</IN><Out>x7</Out><out27mhzfromrecordstart>81"
                   "</out27mhzfromrecordstart><overlay><FILEPATH>/b.png</FILEPATH><fit>0</fit></overlay></inout>"
                   "</inoutList></track></trackList>",
                   S_OK,
                   {{-1, 12, 0, -1, 81, LR"({"enable":1,"fit":0,"path":"/b.png","x":0,"y":0})"}},
                   kKept2},
        UploadCase{"PresetWithoutNumberGoesToSetZero",
                   "<presetList><preset><trackList><track><trackID>1</trackID><inoutList><inout><in>5</in>"
                   "<out>6</out></inout></inoutList></track></trackList></preset></presetList>",
                   S_OK,
                   {{1, 5, 6, -1, -1, L""}},
                   kKept2},
        UploadCase{"PresetAboveFiveIsRefused",
                   "<presetList><preset><presetNo>7</presetNo><trackList><track><trackID>1</trackID><inoutList>"
                   "<inout><in>5</in><out>6</out></inout></inoutList></track></trackList></preset></presetList>",
                   S_OK,
                   {},
                   kKept2},
        UploadCase{"PresetReplacesTheSet",
                   "<presetList><preset><presetNo>2</presetNo><trackList><track><trackID>3</trackID><inoutList>"
                   "<inout><in>5</in><out>6</out></inout></inoutList></track></trackList></preset></presetList>",
                   S_OK,
                   {},
                   {{3, 5, 6, -1, -1, L""}}},
        UploadCase{"CapitalisedRootIsRefused",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOV5CLIENT><trackList/></SOV5CLIENT>", E_FAIL, kKept0,
                   kKept2},
        UploadCase{"RootWithoutDeclarationIsRefused", "<sov5client><trackList/></sov5client>", E_FAIL, kKept0, kKept2}),
    [](const auto& test) { return std::string(test.param.name); });

// Unlike an accepted file without a trackList, which empties set 0, a file that cannot be loaded
// changes nothing.
TEST_F(ExchangeFileTest, AMissingFileLeavesThePointsAlone) {
  AddPoint(clip_.Get(), 0, {1, 1, 2, -1, -1, L""});
  EXPECT_EQ(Sorvand5ClientInOut::UploadInOut(nullptr, clip_.Get(), File("missing.xml")), E_FAIL);
  EXPECT_EQ(PointsOf(clip_.Get(), 0).size(), 1u);
}

// Two sessions are run because an upload that added to a set instead of replacing it would double
// the points each time: set 0 would grow from 2 to 4 and then 8.
TEST_F(ExchangeFileTest, RoundTripsAndRepeatedSessionsKeepOneCopyOfEachSet) {
  // The JSON is given compactly and with its keys in name order, the form the writer produces, so
  // it can come back identical. The points are also added in ascending track order, since a
  // download groups them that way.
  AddPoint(clip_.Get(), 0, {1, 100, 200, 2700000, 5400000, LR"({"enable":1,"fit":3,"path":"/o/a b.png","x":1,"y":2})"});
  AddPoint(clip_.Get(), 0, {2, 300, 400, -1, -1, L""});
  AddPoint(clip_.Get(), 1, {1, 10, 20, -1, -1, L""});
  AddPoint(clip_.Get(), 5, {4, 30, 40, -1, 99, L""});
  const std::vector<Point> set0 = PointsOf(clip_.Get(), 0);
  for (int session = 0; session < 2; ++session) {
    ASSERT_EQ(Sorvand5ClientInOut::DownloadInOut(nullptr, clip_.Get(), File("io.xml")), S_OK);
    ASSERT_EQ(Sorvand5ClientInOut::UploadInOut(nullptr, clip_.Get(), File("io.xml")), S_OK);
  }
  EXPECT_EQ(PointsOf(clip_.Get(), 0), set0);
  EXPECT_EQ(PointsOf(clip_.Get(), 1), (std::vector<Point>{{1, 10, 20, -1, -1, L""}}));
  EXPECT_EQ(PointsOf(clip_.Get(), 5), (std::vector<Point>{{4, 30, 40, -1, 99, L""}}));
}

// Fields not set here show their defaults: enable 1, fit 1 and y 0. Quotes in the path are
// escaped, while the accented letter is kept as it is.
TEST(OverlayJsonTest, WritesCompactlyInNameOrder) {
  OverlayParam param;
  param.path = L"/o/\u00e9 \"q\".png";
  param.x = -3;
  EXPECT_EQ(OverlayParamToJson(nullptr, param),
            L"{\"enable\":1,\"fit\":1,\"path\":\"/o/\u00e9 \\\"q\\\".png\",\"x\":-3,\"y\":0}");
}

// A boolean is taken as 1 or 0 for x, y and enable, but fit must be a number. 2.0 passes as 2,
// whereas 1e12 is refused because it exceeds the 2147483647 an INT can hold. Strings for numbers,
// a number for the path, an array and cut-off text are refused as well.
TEST(OverlayJsonTest, ReadsNumbersAndTheBooleansItAllows) {
  struct Case {
    const wchar_t* json;
    bool read;
    // The values expected after the call. For a refused text these are the defaults 0, 0, 1, 1.
    INT x, y, fit, enable;
  };
  const Case cases[] = {
      {LR"({"x":true,"y":false,"enable":false})", true, 1, 0, 1, 0},
      {LR"({"fit":4,"x":2.0})", true, 2, 0, 4, 1},
      {LR"({"fit":true})", false, 0, 0, 1, 1},
      {LR"({"x":"1"})", false, 0, 0, 1, 1},
      {LR"({"path":3})", false, 0, 0, 1, 1},
      {LR"([1,2])", false, 0, 0, 1, 1},
      {LR"({"x":1e12})", false, 0, 0, 1, 1},
      {LR"({"x":)", false, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    // A new log and new parameters for each case, so the error count and the defaults belong to
    // that case alone.
    const ComPtr<RecordingLogWriter> log = RecordingLogWriter::Create();
    OverlayParam param;
    EXPECT_EQ(OverlayParamFromJson(log.Get(), c.json, param), c.read) << c.json;
    EXPECT_EQ((std::vector<INT>{param.x, param.y, param.fit, param.enable}),
              (std::vector<INT>{c.x, c.y, c.fit, c.enable}))
        << c.json;
    EXPECT_EQ(log->Count(RecordingLogWriter::Level::Error, L"json parse error : "), c.read ? 0 : 1) << c.json;
  }
}

// A path that is too long is shortened and the read still succeeds: of 2000 characters, 1023
// remain.
TEST(OverlayJsonTest, PathIsCutTo1023Characters) {
  OverlayParam param;
  ASSERT_TRUE(OverlayParamFromJson(nullptr, L"{\"path\":\"" + std::wstring(2000, L'a') + L"\"}", param));
  EXPECT_EQ(param.path.size(), 1023u);
}

// Adds nothing to the fixture; it gives the marker tests a suite name of their own.
class UserMarkerTest : public ExchangeFileTest {};

// Tracks 3, 1, 3 come out as 1, 3, 3. Within track 3 the marker at 100 ms stays ahead of the one
// at 50 ms, since insertion order counts and not time.
TEST_F(UserMarkerTest, MarkersAreGroupedByTrackInClipOrder) {
  // The two times agree: 100 ms at 27 MHz is 2,700,000 ticks. The CR LF in the comment reads as a
  // single line feed once the XML is parsed, and the upload turns it back into CR LF.
  AddMarker(clip_.Get(), {L"/s/1.jpg", 3, 100, 2700000, L"first\r\nline"});
  AddMarker(clip_.Get(), {L"", 1, 200, -1, L""});
  AddMarker(clip_.Get(), {L"", 3, 50, -1, L"third"});
  ASSERT_EQ(Sorvand5ClientUserMarker::DownloadUserMarker(log_.Get(), clip_.Get(), File("m.xml")), S_OK);
  const auto document = Parse(folder_.File("m.xml"));
  EXPECT_TRUE(std::string(document->RootElement()->Attribute("xmlns:sov5client")).ends_with("/sov5client/MarkerInfo"));
  EXPECT_EQ(Outline(document->RootElement()),
            "markerList{"
            "marker{trackNo=1;markerMilliSec=200;markerType=2;};"
            "marker{filePath=/s/1.jpg;comment=first\nline;trackNo=3;markerMilliSec=100;"
            "marker27MHzFromRecordStart=2700000;markerType=2;};"
            "marker{comment=third;trackNo=3;markerMilliSec=50;markerType=2;};};");
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"Sorvand5ClientUserMarker::DownloadUserMarker("), 1);

  // Uploading into a second, empty clip shows that the file alone carries the markers. They arrive
  // in file order, grouped by track, not in the order of the first clip.
  const ComPtr<IYolClipInfo> other = MakePlayerClip(L"/rec/other.hdx");
  ASSERT_EQ(Sorvand5ClientUserMarker::UploadUserMarker(nullptr, other.Get(), File("m.xml")), S_OK);
  EXPECT_EQ(MarkersOf(other.Get()),
            (std::vector<Marker>{
                {L"", 1, 200, -1, L""}, {L"/s/1.jpg", 3, 100, 2700000, L"first\r\nline"}, {L"", 3, 50, -1, L"third"}}));
}

// The clip does hold a 27 MHz time and a comment, but only the hidden interface can deliver them.
// The download still succeeds with the track and the milliseconds.
TEST_F(UserMarkerTest, WithoutTheSecondChapterFaceNoTimesOrCommentsAreWritten) {
  AddMarker(clip_.Get(), {L"", 2, 100, 2700000, L"said"});
  const auto plain = HideClipFaces(clip_, {IID_IYolClipUserMovieChapterInfo2});
  ASSERT_EQ(Sorvand5ClientUserMarker::DownloadUserMarker(nullptr, plain.Get(), File("m.xml")), S_OK);
  EXPECT_EQ(Outline(Parse(folder_.File("m.xml"))->RootElement()),
            "markerList{marker{trackNo=2;markerMilliSec=100;markerType=2;};};");
}

// The interface is needed before anything is written, so a failed download leaves no empty file
// behind.
TEST_F(UserMarkerTest, ClipWithoutChaptersGetsNoFile) {
  const auto bare = HideClipFaces(clip_, {IID_IYolClipUserMovieChapterInfo});
  EXPECT_EQ(Sorvand5ClientUserMarker::DownloadUserMarker(nullptr, bare.Get(), File("m.xml")), E_NOINTERFACE);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("m.xml")));
}

// Absent values become track 0, milliseconds -1 and time -1, while the unreadable number "x"
// becomes 0. An empty marker element still adds a marker, unlike an empty inout in the other file.
// Only the first markerList is read. A file with the right root but no markerList succeeds and
// leaves the clip without markers.
TEST_F(UserMarkerTest, UploadTakesWhatTheFileHolds) {
  struct Case {
    const char* body;
    HRESULT result;
    std::vector<Marker> markers;
  };
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client xmlns:sov5client=\"http://x/sov5client/MarkerInfo\" "
      "version=\"1.00\">";
  // Added to the clip before each upload. It appears in none of the expected lists, because an
  // accepted file replaces the markers.
  const std::vector<Marker> kept{{L"", 7, 7, -1, L""}};
  const Case cases[] = {
      {"<markerList><marker><TRACKNO>4</TRACKNO><markerType>2</markerType></marker><marker/></markerList>",
       S_OK,
       {{L"", 4, -1, -1, L""}, {L"", 0, -1, -1, L""}}},
      {"<markerList><marker><markerMilliSec>x</markerMilliSec><Marker27MHzFromRecordStart>9"
       "</Marker27MHzFromRecordStart></marker></markerList><markerList><marker/></markerList>",
       S_OK,
       {{L"", 0, 0, 9, L""}}},
      {"<markerList/>", S_OK, {}},
      {"<other/>", S_OK, {}},
  };
  for (const Case& c : cases) {
    // A new clip for each case, so markers from one upload cannot carry over to the next.
    const ComPtr<IYolClipInfo> clip = MakePlayerClip(L"/rec/case.hdx");
    AddMarker(clip.Get(), kept[0]);
    Write(folder_.File("m.xml"), head + c.body + "</sov5client>");
    EXPECT_EQ(Sorvand5ClientUserMarker::UploadUserMarker(nullptr, clip.Get(), File("m.xml")), c.result) << c.body;
    EXPECT_EQ(MarkersOf(clip.Get()), c.markers) << c.body;
  }
}

// The root name must match in letter case, as for the in/out file. Both refusals come before the
// existing markers are touched, so the one added here remains.
TEST_F(UserMarkerTest, AWrongRootOrAMissingFileLeavesTheMarkers) {
  AddMarker(clip_.Get(), {L"", 7, 7, -1, L""});
  Write(folder_.File("m.xml"), "<?xml version=\"1.0\"?>\n<Sov5client><markerList/></Sov5client>");
  EXPECT_EQ(Sorvand5ClientUserMarker::UploadUserMarker(nullptr, clip_.Get(), File("m.xml")), E_FAIL);
  EXPECT_EQ(Sorvand5ClientUserMarker::UploadUserMarker(nullptr, clip_.Get(), File("none.xml")), E_FAIL);
  EXPECT_EQ(MarkersOf(clip_.Get()).size(), 1u);
}

}  // namespace
