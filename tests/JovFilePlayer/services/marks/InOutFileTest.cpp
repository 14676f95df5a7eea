// The in/out file: hand-written files of other writers, what a save writes,
// save-load-save stability and what a damaged or foreign file does.

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "InOutFixture.h"
#include "RovaVideoInfo.h"
#include "platform/text/Path.h"
#include "support/DamagedText.h"

namespace {

// Adds file helpers to the fixture and lets a test choose frame rate and record start. Ranges are
// put into the model directly or through Load, not through edit commands.
class InOutFileTest : public InOutFixture {
 public:
  // A model at the rate with the record start, the fixture's two tracks (IDs 7 and 9).
  void UseRate(INT num, INT den, INT64 recordStart27MHz) {
    // The rate is set before the model is made. The new model replaces the old one, so ranges
    // added before this call are lost.
    player_->videoInfo->SetFrameRate(RovaMakePair(num, den));
    model_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), L"山田 clip", player_.Get(), recordStart27MHz);
  }

  std::wstring Write(const std::string& name, const std::string& text) {
    const auto file = folder_.File(name);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Binary mode keeps the bytes exactly as given.
    std::ofstream(file, std::ios::binary) << text;
    return platform::WideFromPath(file);
  }

  std::wstring PathOf(const std::string& name) { return platform::WideFromPath(folder_.File(name)); }

  // A file that cannot be opened reads as an empty string, so two missing files would compare
  // equal; callers check the result of Save first.
  static std::string Read(const std::wstring& path) {
    std::ifstream in(platform::PathFromWide(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Leaves preset 0 selected, not the one that was current before. Its two SelectPreset calls also
  // post messages, which counts where a test compares the messages afterwards.
  Frames Preset(INT preset, INT track) {
    model_->SelectPreset(preset);
    Frames frames = ListOrder(track);
    model_->SelectPreset(0);
    return frames;
  }
};

// A frame of -1 stands for a missing IN or OUT.
IN_OUT_W_IMAGE_INFO_PTR Range(INT in, INT out) {
  auto range = std::make_shared<_IN_OUT_W_IMAGE_INFO>();
  range->in = in;
  range->out = out;
  return range;
}

// Wraps the given elements in a file for the fixture's first track, whose ranges are then found
// under index 0. The root has no namespace, unlike that of a saved file, so these tests also show
// that Load does without one.
std::string FileWithTrack7(const std::string& inouts) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov5client version=\"1.00\"><trackList><track>"
         "<trackID>7</trackID><inoutList>" +
         inouts + "</inoutList></track></trackList></sov5client>";
}

// One row of the table: a rate, a record start in 27 MHz ticks, the content of a single inout
// element and the ranges that must come out. The name becomes part of the test name, so it has to
// be unique and made of letters, digits or underscores.
struct HandWritten {
  const char* name;
  INT num;
  INT den;
  INT64 recordStart27MHz;
  // Several forms of the same time may appear together, and the tick form counted from the record
  // start beats the plain frame. At 30/1 a frame has 900,000 ticks, so 720,000,000 is frame 800;
  // less the 300 frames of the record start that makes IN 500, and the 100 is ignored.
  const char* inout;
  // Times before the timeline are treated by side. With the record start at frame 300, IN 200
  // gives -100 and is raised to 0, but an OUT of 200 drops the range. IN 400 and OUT 350 give 100
  // and 50 and are swapped to 50-100.
  Frames expected;
};

// At 30/1 a record start of 10 s is frame 300.
const HandWritten kHandWritten[] = {
    {"RecordStartFormWins",
     30,
     1,
     INT64{270000000},
     "<in>100</in><in27MHzFromRecordStart>720000000</in27MHzFromRecordStart><out>600</out>",
     {{500, 600}}},
    {"TicksOverFrame", 30, 1, 0, "<in>1</in><in27MHz>2700000</in27MHz><out>9</out>", {{3, 9}}},
    {"OutOnly", 30, 1, 0, "<out>40</out>", {{-1, 40}}},
    {"NoTimeDropped", 30, 1, 0, "<comment>x</comment>", {}},
    {"InClampedAtRecordStart",
     30,
     1,
     INT64{270000000},
     "<inFromRecordStart>200</inFromRecordStart><outFromRecordStart>500</outFromRecordStart>",
     {{0, 200}}},
    {"InOverOutSwapped",
     30,
     1,
     INT64{270000000},
     "<inFromRecordStart>400</inFromRecordStart><outFromRecordStart>350</outFromRecordStart>",
     {{50, 100}}},
    {"OutBeforeTimelineDropped",
     30,
     1,
     INT64{270000000},
     "<inFromRecordStart>200</inFromRecordStart><outFromRecordStart>200</outFromRecordStart>",
     {}},
    {"UpperCaseNames", 30, 1, 0, "<IN>5</IN><Out>9</Out>", {{5, 9}}},
    {"TicksTruncatedAtNtscRate", 30000, 1001, 0, "<in27MHz>27000000</in27MHz>", {{29, -1}}},
    {"TicksBeyond32BitsDropped", 30000, 1001, 0, "<in27MHz>4611686018427387904</in27MHz><out>5</out>", {}},
    {"Frame64BitDropped", 30, 1, 0, "<in>4294967296</in><out>5</out>", {}},
    {"NonNumericReadsZero", 30, 1, 0, "<in>abc</in><out> 7 </out>", {{0, 7}}},
    {"PlusSignedNumbers", 30, 1, 0, "<in>+4</in><out> +9</out>", {{4, 9}}},
    {"RepeatedElementOverrides", 30, 1, 0, "<in>1</in><in>2</in><out>3</out>", {{2, 3}}},
};

class InOutFileTableTest : public InOutFileTest, public ::testing::WithParamInterface<HandWritten> {};

// Tick times round down on loading: 27,000,000 ticks are one second, or 29.97 frames at
// 30000/1001, and load as 29. A frame of 4294967296, which is 2 to the power of 32, drops the
// range; cut to 32 bits it would pass for frame 0.
TEST_P(InOutFileTableTest, HandWrittenRangeLoadsAsExpected) {
  const HandWritten& row = GetParam();
  UseRate(row.num, row.den, row.recordStart27MHz);
  const auto path = Write("inout.xml", FileWithTrack7(std::string("<inout>") + row.inout + "</inout>"));
  ASSERT_EQ(model_->Load(path.c_str()), S_OK);
  EXPECT_EQ(ListOrder(0), row.expected);
  // With at most one range per row, the user-visible order and the time order must be the same.
  EXPECT_EQ(TimeOrder(0), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, InOutFileTableTest, ::testing::ValuesIn(kHandWritten),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(InOutFileTest, RangesOutsideTheTimelineAreDroppedWithAWarning) {
  UseRate(30, 1, 0);
  const auto path = Write("inout.xml", FileWithTrack7("<inout><in>-5</in><out>5</out></inout><inout><in>1</in>"
                                                      "<out>2</out></inout>"));
  ASSERT_EQ(model_->Load(path.c_str()), S_OK);
  // A plain frame of -5 drops its range, although an IN that falls before the timeline in the
  // record-start form is raised to 0. The good range after it still loads.
  EXPECT_EQ(ListOrder(0), (Frames{{1, 2}}));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"range outside the timeline dropped"), 1);
}

TEST_F(InOutFileTest, SaveWritesEveryFormRoundedUp) {
  // 3600 s at 30000/1001 is frame 107892 (107892.107... rounded down).
  model_->AddInOut(0, Range(30, -1));
  const auto path = PathOf("saved.xml");
  ASSERT_EQ(model_->Save(path.c_str()), S_OK);
  const std::string text = Read(path);
  EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
  EXPECT_NE(text.find("<sov5client xmlns:sov5client=\""), std::string::npos);
  EXPECT_NE(text.find("/sov5client/InOutInfo\" version=\"1.00\">"), std::string::npos);
  EXPECT_NE(text.find("<in>30</in>"), std::string::npos);
  EXPECT_NE(text.find("<out>-1</out>"), std::string::npos);
  // At 30000/1001 a frame lasts 900,900 ticks, and 30 of them make 27,027,000.
  EXPECT_NE(text.find("<in27MHz>27027000</in27MHz>"), std::string::npos);
  // The record start is frame 107892, so frame 30 of the timeline becomes 107922.
  EXPECT_NE(text.find("<inFromRecordStart>107922</inFromRecordStart>"), std::string::npos);
  // This is the whole frame number times the frame length, 107922 * 900900. Adding the ticks of
  // 3600 s to those of frame 30 would give 97,227,027,000 instead, because the record start does
  // not fall on a frame boundary.
  EXPECT_NE(text.find("<in27MHzFromRecordStart>97226929800</in27MHzFromRecordStart>"), std::string::npos);
  EXPECT_EQ(text.find("out27MHz"), std::string::npos);
  // The list of further presets is left out when presets 1 to 5 are empty.
  EXPECT_EQ(text.find("trackPresetList"), std::string::npos);
}

TEST_F(InOutFileTest, PresetsForeignTracksAndOverlaysSurviveSaveLoadSave) {
  product_->playerFeatures.insert(16);
  model_ = MakeModel();
  auto withOverlay = Range(10, 20);
  withOverlay->overlay = std::make_shared<RovaImageOverlayParam>();
  const std::wstring overlayPath = L"/data/Müller/山田 logo.png";
  // Copies the characters without a terminating NUL, so the rest of filePath must already be zero
  // for the path to end in the right place.
  std::copy(overlayPath.begin(), overlayPath.end(), withOverlay->overlay->filePath);
  withOverlay->overlay->x = -4;
  withOverlay->overlay->y = 8;
  withOverlay->overlay->fit = 0;
  withOverlay->overlay->enable = 1;
  model_->AddInOut(0, withOverlay);
  // The OUT is the largest INT. With a record start above zero, its frame count from there no
  // longer fits 32 bits, yet the range has to load back unchanged.
  model_->AddInOut(0, Range(0, 2147483647));
  model_->AddInOut(1, Range(-1, 5));
  model_->AddInOut(3, 1, Range(100, 200));
  model_->AddInOut(5, 0, Range(7, 7));

  // A file of another content: track 42 stays as it is.
  const auto foreign = Write("foreign.xml", FileWithTrack7("<inout><in>1</in><out>2</out></inout>"));
  std::string withForeign = Read(foreign);
  // The 10 characters replaced are the opening tag and the 7; the closing tag stays. Track 42 then
  // matches neither of the fixture's tracks.
  withForeign.replace(withForeign.find("<trackID>7"), 10, "<trackID>42");
  const auto first = PathOf("first.xml");
  const auto second = PathOf("second.xml");
  const auto third = PathOf("third.xml");
  ASSERT_EQ(model_->Save(first.c_str()), S_OK);
  ASSERT_EQ(model_->Load(first.c_str()), S_OK);
  ASSERT_EQ(model_->Save(second.c_str()), S_OK);
  // Byte equality shows that loading lost nothing the writer puts out and that the order of
  // elements is stable.
  EXPECT_EQ(Read(first), Read(second));
  // Has an independent parser confirm that the file is well formed. The test needs xmllint on the
  // machine, since a command that is not found gives a nonzero status as well. The quotes protect
  // the path from the shell.
  EXPECT_EQ(std::system(("xmllint --noout '" + platform::PathFromWide(first).string() + "'").c_str()), 0);

  // The range from frame 0 comes first although it was added second, so the overlay is looked up
  // at index 1 below.
  EXPECT_EQ(ListOrder(0), (Frames{{0, 2147483647}, {10, 20}}));
  EXPECT_EQ(ListOrder(1), (Frames{{-1, 5}}));
  EXPECT_EQ(Preset(3, 1), (Frames{{100, 200}}));
  EXPECT_EQ(Preset(5, 0), (Frames{{7, 7}}));
  EXPECT_EQ(Preset(2, 0), Frames{});
  const auto overlay = ListObjects(0)[1]->overlay;
  ASSERT_TRUE(overlay);
  EXPECT_EQ(std::wstring(overlay->filePath), overlayPath);
  EXPECT_EQ(overlay->x, -4);
  EXPECT_EQ(overlay->y, 8);
  EXPECT_EQ(overlay->fit, 0);
  const std::string text = Read(first);
  // Empty presets are not written, so number 1 is absent while number 3 is present.
  EXPECT_EQ(text.find("<presetNo>1</presetNo>"), std::string::npos);
  EXPECT_NE(text.find("<presetNo>3</presetNo>"), std::string::npos);

  const auto mixed = Write("mixed.xml", withForeign);
  ASSERT_EQ(model_->Load(mixed.c_str()), S_OK);
  // The hand-written file lacks the header of a saved one, so it is not compared itself. Its first
  // save is the reference, and the save after reloading that must match it byte for byte.
  ASSERT_EQ(model_->Save(second.c_str()), S_OK);
  ASSERT_EQ(model_->Load(second.c_str()), S_OK);
  ASSERT_EQ(model_->Save(third.c_str()), S_OK);
  EXPECT_EQ(Read(second), Read(third));
  EXPECT_NE(Read(third).find("<trackID>42</trackID>"), std::string::npos);
  // The foreign track is kept for saving but does not show up among the player's own tracks.
  EXPECT_EQ(ListOrder(0), Frames{});
}

TEST_F(InOutFileTest, PresetNumbersMissingOrOutOfRange) {
  const std::string text =
      "<?xml version=\"1.0\"?><sov5client><trackList><track><trackID>7</trackID><inoutList>"
      "<inout><in>50</in><out>60</out></inout></inoutList></track></trackList><trackPresetList>"
      "<trackPreset><trackList><track><trackID>7</trackID><inoutList><inout><in>3</in><out>4</out></inout>"
      "</inoutList></track></trackList></trackPreset>"
      "<trackPreset><presetNo>9</presetNo><trackList><track><trackID>7</trackID><inoutList><inout><in>8</in>"
      "</inout></inoutList></track></trackList></trackPreset>"
      "<trackPreset><presetNo>-1</presetNo></trackPreset>"
      "<trackPreset><presetNo>4</presetNo><trackList><track><trackID>9</trackID><inoutList><inout><in>8</in>"
      "</inout></inoutList></track></trackList></trackPreset></trackPresetList></sov5client>";
  const auto path = Write("presets.xml", text);
  ASSERT_EQ(model_->Load(path.c_str()), S_OK);
  // A preset without a number counts as preset 0 and joins the ranges of the main track list, so
  // 3-4 and 50-60 end up in one list, ordered by IN.
  EXPECT_EQ(ListOrder(0), (Frames{{3, 4}, {50, 60}}));
  EXPECT_EQ(Preset(4, 1), (Frames{{8, -1}}));
  for (INT preset : {1, 2, 3, 5}) EXPECT_EQ(Preset(preset, 0), Frames{}) << preset;
  // Numbers 9 and -1 lie outside the six presets, and each gives one warning; the missing number
  // gives none.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"presetNo"), 2);
}

TEST_F(InOutFileTest, WithTrackNumbersAsIdsTracksAreStoredByTheirPosition) {
  // With this value a trackID is the track's position counted from 1 instead of its own ID, so 2
  // in the file means index 1.
  product_->playerExtraValue = 1;
  const auto path = Write("numbers.xml",
                          "<?xml version=\"1.0\"?><sov5client><trackList>"
                          "<track><trackID>2</trackID><inoutList><inout><in>5</in><out>6</out></inout>"
                          "</inoutList></track>"
                          "<track><trackID>3</trackID><inoutList><inout><in>7</in><out>8</out></inout>"
                          "</inoutList></track>"
                          "<track><trackID>0</trackID><inoutList><inout><in>9</in></inout>"
                          "</inoutList></track></trackList></sov5client>");
  ASSERT_EQ(model_->Load(path.c_str()), S_OK);
  EXPECT_EQ(ListOrder(0), Frames{});
  EXPECT_EQ(ListOrder(1), (Frames{{5, 6}}));
  // The fixture has two tracks, so IDs 3 and 0 both name none. Their ranges are dropped, each with
  // this same warning.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"is greater than track count"), 2);

  model_->AddInOut(0, Range(1, 2));
  const auto saved = PathOf("saved.xml");
  ASSERT_EQ(model_->Save(saved.c_str()), S_OK);
  const std::string text = Read(saved);
  const auto first = text.find("<trackID>1</trackID>");
  const auto second = text.find("<trackID>2</trackID>");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  // The order of the positions in the text proves which track holds which range: 1-2 stands
  // between the two track IDs and 5-6 after the second one.
  EXPECT_LT(first, text.find("<in>1</in>"));
  EXPECT_LT(text.find("<in>1</in>"), second);
  EXPECT_LT(second, text.find("<in>5</in>"));
  EXPECT_EQ(text.find("<trackID>7</trackID>"), std::string::npos) << "the tracks' own IDs stay out";
}

TEST_F(InOutFileTest, LoadReplacesTheModelAndItsHistory) {
  model_->AddInOut(0, Range(1, 2));
  model_->SelectPreset(2);
  model_->AddInOut(1, Range(3, 4));
  // Holding the old history keeps its address in use, so the comparison after the load cannot be
  // fooled by a new object at the same place.
  const auto history = model_->commandManager;
  TakeInOutMessages();
  // Without a declaration the root element is still the root.
  const auto path = Write("bare.xml", "<sov5client><trackList/></sov5client>");
  ASSERT_EQ(model_->Load(path.c_str()), S_OK);
  EXPECT_EQ(model_->GetCurrentPreset(), 0);
  EXPECT_NE(model_->commandManager, history);
  EXPECT_EQ(ListOrder(0), Frames{});
  EXPECT_EQ(Preset(2, 1), Frames{});
  // One message comes from Load, the other two from the pair of preset switches inside Preset.
  EXPECT_EQ(TakeInOutMessages(), (std::vector<WPARAM>{0, 0, 0}));
}

TEST_F(InOutFileTest, AFileThatDoesNotLoadLeavesTheModelAsItWas) {
  const struct {
    const char* name;
    const char* text;
    const wchar_t* logged;
  } cases[] = {
      {"damaged.xml", "<?xml version=\"1.0\"?><sov5client><trackList><track>", L""},
      {"other.xml", "<?xml version=\"1.0\"?><Sov5Client><trackList/></Sov5Client>",
       L"root name is not match : Sov5Client"},
      {"empty.xml", "", L""},
  };
  model_->AddInOut(0, Range(1, 2));
  // A preset other than 0 is selected and the history remembered, so a load that reset the model
  // before it failed would be noticed.
  model_->SelectPreset(3);
  const auto history = model_->commandManager;
  for (const auto& row : cases) {
    const auto path = Write(row.name, row.text);
    // The second file differs from a good one only in the case of its root name. That name must
    // match exactly, whereas IN and Out inside a range are accepted in any case.
    EXPECT_TRUE(FAILED(model_->Load(path.c_str()))) << row.name;
    EXPECT_TRUE(log_->Mentions(row.logged)) << row.name;
    EXPECT_EQ(model_->GetCurrentPreset(), 3) << row.name;
    EXPECT_EQ(model_->commandManager, history) << row.name;
    EXPECT_EQ(Preset(0, 0), (Frames{{1, 2}})) << row.name;
    // Preset has just switched to 0, so the next row needs its starting point back.
    model_->SelectPreset(3);
  }
  EXPECT_TRUE(FAILED(model_->Load(PathOf("missing.xml").c_str())));
  EXPECT_EQ(Preset(0, 0), (Frames{{1, 2}}));
}

TEST_F(InOutFileTest, AFailedSaveIsReportedAndKeepsTheFile) {
  model_->AddInOut(0, Range(1, 2));
  // A plain file stands where the path needs a folder, so the save cannot succeed whatever rights
  // the test runs with.
  const auto blocker = Write("blocker", "not a folder");
  EXPECT_TRUE(FAILED(model_->Save((blocker + L"/inout.xml").c_str())));
  EXPECT_EQ(Read(blocker), "not a folder");
}

// Damaged copies of a saved file (bytes changed, cut or repeated, fixed seed)
// either load or fail; the sanitizers watch for reads out of bounds.
TEST_F(InOutFileTest, DamagedFilesLoadOrFailCleanly) {
  model_->AddInOut(0, Range(10, 20));
  // A range in another preset makes the save write the preset list too, so damage can hit that
  // part of the format as well.
  model_->AddInOut(3, 1, Range(-1, 99));
  const auto saved = PathOf("saved.xml");
  ASSERT_EQ(model_->Save(saved.c_str()), S_OK);
  const std::string original = Read(saved);
  std::mt19937 random(77);
  const std::string alphabet = "<>/=\"-0123456789 inoutIN&;\x80\xff";
  for (int round = 0; round < 300; ++round) {
    const auto path = Write("fuzz.xml", DamagedText(original, random, alphabet, 32));
    // The model is reused from round to round. A failed load leaves the ranges of the last good
    // one, so the checks below hold in either case.
    const HRESULT hr = model_->Load(path.c_str());
    // Success codes other than S_OK are not accepted.
    EXPECT_TRUE(hr == S_OK || FAILED(hr));
    for (INT track = 0; track < 2; ++track)
      for (const auto& [in, out] : ListOrder(track)) {
        EXPECT_GE(in, -1);
        // Where both ends are set, Load must have swapped or dropped a reversed pair, however the
        // numbers were damaged.
        EXPECT_TRUE(in == -1 || out == -1 || in <= out);
      }
  }
}

}  // namespace
