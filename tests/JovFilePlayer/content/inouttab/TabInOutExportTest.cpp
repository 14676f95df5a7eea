// The movie export of the in/out tab with the test exporter: what crosses
// to the exporter (names, ranges of every track or of the selection,
// credentials, markers, reader and time-code settings), the questions and
// their answers, and the annotation picture, which is gone once the export
// is over however it ended.

#include <QComboBox>
#include <QItemSelectionModel>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "InOutTabFixture.h"
#include "JovFilePlayer/lists/inout/InOutListColumns.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/content/ContentParserClient.h"
#include "platform/com/Guid.h"
#include "platform/text/Path.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Reduces the recorded ranges to their in and out frames, so that one comparison covers both
// values and order. A null range pointer also gives an empty list here; rangesNull tells the two
// apart.
Pairs PairsOf(const RecordedChannel& channel) {
  Pairs pairs;
  for (const _JOV_IN_OUT_INFO& range : channel.ranges) pairs.emplace_back(range.in, range.out);
  return pairs;
}

class TabInOutExportTest : public InOutTabFixture {
 protected:
  // The old selection is cleared first and each row is then added to it, so rows that are not
  // neighbours can be selected together.
  void SelectRows(const std::vector<int>& rows) {
    CInOutListCtrl* list = tab_->List();
    list->selectionModel()->clearSelection();
    for (const int row : rows)
      list->selectionModel()->select(list->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

TEST_F(TabInOutExportTest, AllRangesGoToTheirChannelsNamedFromTheFileManager) {
  CContentParserClient parser;
  ASSERT_EQ(parser.Load(), S_OK);
  // The content description has to exist before Open for the exporter to be given a parser; the
  // credentials test leaves it out and expects none.
  ASSERT_EQ(parser.CreateDocument(content_.ReleaseAndGetAddressOf()), S_OK);
  // The later range is added first, so the time order expected below cannot come from the order of
  // adding.
  AddRange(1, 500, 600);
  AddRange(1, 100, 200);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 1, 0, 40, L"", 0, -1), S_OK);
  // The settings get values other than zero, so one that is not passed on cannot hide behind a
  // field left at zero.
  ASSERT_EQ(settings_->SetRovaFileReaderType(2), S_OK);
  ASSERT_EQ(settings_->SetFileReaderUseIndexMode(1), S_OK);
  ASSERT_EQ(settings_->SetFileReaderUseTimeBasedSeek(1), S_OK);
  ASSERT_EQ(settings_->SetDisplayTimecodeMode(1), S_OK);
  ASSERT_EQ(settings_->SetTcDropFrame(1), S_OK);
  ASSERT_EQ(settings_->SetRcCounterFrame(1), S_OK);
  ASSERT_EQ(settings_->SetTcRound24H(1), S_OK);
  Open();
  // "Recorder" has the optional interfaces that take the reader settings, the parser and the time
  // code; "Plain" would receive none of these.
  Choose("Recorder");
  tab_->OnBnClickedButtonExport();

  const RecordedExport& got = Recorded();
  ASSERT_EQ(got.exports, 1);
  EXPECT_EQ(got.title, L"山田 clip") << "the content's base name, not its folder";
  EXPECT_TRUE(got.ownerGiven);
  EXPECT_TRUE(got.playerGiven);
  ASSERT_EQ(got.channelCount, 3);
  ASSERT_EQ(got.channels.size(), 3U);
  EXPECT_EQ(got.channels[0].name, L"A");
  EXPECT_EQ(got.channels[1].name, L"CH 2");
  EXPECT_EQ(got.channels[2].name, L"CH 3");
  // A channel without ranges carries a null pointer, not an empty array.
  EXPECT_TRUE(got.channels[0].rangesNull);
  EXPECT_TRUE(got.channels[2].rangesNull);
  EXPECT_EQ(PairsOf(got.channels[1]), (Pairs{{100, 200}, {500, 600}})) << "time order";
  for (const RecordedChannel& channel : got.channels) EXPECT_TRUE(channel.masksNull) << "no mask preset selected";
  EXPECT_EQ(got.markCount, 1);
  ASSERT_EQ(got.marks.size(), 1U);
  EXPECT_EQ(got.marks[0].markerFrame, 40);
  EXPECT_TRUE(got.parserGiven);
  EXPECT_EQ(got.readerType, 2);
  EXPECT_EQ(got.indexMode, 1);
  EXPECT_EQ(got.timeBasedSeek, 1);
  ASSERT_EQ(got.timeCodeCalls, 1);
  // The rate crosses as a fraction, 30000/1001 or about 29.97 frames per second, and is not
  // rounded to 30.
  EXPECT_EQ(got.timeCode.frameRateNum, 30000);
  EXPECT_EQ(got.timeCode.frameRateDen, 1001);
  EXPECT_EQ(got.timeCode.timeCodeOrigin, 1234);
  EXPECT_EQ(got.timeCode.displayTimecodeMode, 1);
  EXPECT_EQ(got.timeCode.tcDropFrame, 1);
  EXPECT_EQ(got.timeCode.rcCounterFrame, 1);
  EXPECT_EQ(got.timeCode.tcRound24H, 1);
  EXPECT_EQ(settings_->GetLastMovieExporter(), platform::MakeGuid(kRecorderId));
  const std::vector<std::string> calls = player_->Calls();
  // The count covers the whole export, so a second toggle afterwards would fail it.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayPause"), 1);
}

TEST_F(TabInOutExportTest, ListOrderIsKeptWithItsFeature) {
  product_->playerFeatures.insert(kFeatureKeepListOrder);
  AddRange(1, 500, 600);
  AddRange(1, 100, 200);
  Open();
  // The user dragged the later range up: the list order is no longer time order.
  ASSERT_EQ(model_->MoveInOut(1, 1, 0), S_OK);
  // The move took index 1 of track 1 to index 0, so the list began with 100 before it. Checking
  // the order here makes sure the export starts from a list that is out of time order.
  ASSERT_EQ(ListOrder(1), (Frames{{500, 600}, {100, 200}}));
  Choose("Plain");
  tab_->OnBnClickedButtonExport();
  ASSERT_EQ(Recorded().channels.size(), 3U);
  EXPECT_EQ(PairsOf(Recorded().channels[1]), (Pairs{{500, 600}, {100, 200}}));
}

TEST_F(TabInOutExportTest, CredentialsReachOnlyExportedChannelsAndNeverTheLog) {
  Open();
  Choose("Recorder");
  tab_->OnBnClickedButtonExport();
  const RecordedExport& got = Recorded();
  ASSERT_EQ(got.channels.size(), 3U);
  EXPECT_FALSE(got.parserGiven) << "no content description bound";
  EXPECT_EQ(got.channels[0].userName, L"reader");
  // These are the exporter's own copies, taken while Export ran, so they can be compared after the
  // host has finished with its records.
  EXPECT_EQ(got.channels[0].password, L"s3cret-one");
  EXPECT_EQ(got.channels[1].password, L"");
  EXPECT_EQ(got.channels[2].userName, L"other");
  EXPECT_EQ(got.channels[2].password, L"s3cret-three");
  // The last secret appears in none of the channels above, and it too has to stay out of the log.
  for (const wchar_t* secret : {L"s3cret-one", L"s3cret-three", L"s3cret-beyond"}) EXPECT_FALSE(log_->Mentions(secret));
}

TEST_F(TabInOutExportTest, ASelectionOnOneTrackAppliesToEveryChannel) {
  player_->tracks.resize(4);
  player_->tracks[3].tag = 4;
  player_->tracks[3].files.push_back({0, 10000, 0, {}});
  // The model is made again after the track count changes and before ranges are added, so that it
  // covers the fourth track and holds the ranges.
  MakeModel();
  AddRange(0, 10, 20);
  AddRange(0, 30, 40);
  AddRange(0, 50, 60);
  AddRange(2, 70, 80);
  // With this setting on, only chosen ranges are exported. The check box setting then decides how
  // they are chosen: off means the selected rows, on means the checked ranges.
  ASSERT_EQ(settings_->SetUseMovieExportSelectedInOut(1), S_OK);
  ASSERT_EQ(settings_->SetUseMovieListCheckBox(0), S_OK);
  Open();
  Choose("Plain");
  // Rows 0 and 2 of the listed track are 10 to 20 and 50 to 60; the row between them is left out.
  SelectRows({0, 2});
  ASSERT_EQ(tab_->List()->SelectedRows(), (std::vector<int>{0, 2}));
  tab_->OnBnClickedButtonExport();
  const RecordedExport& got = Recorded();
  ASSERT_EQ(got.exports, 1);
  ASSERT_EQ(got.channels.size(), 4U);
  // The selection replaces each channel's own ranges, so 70 to 80 from track 2 appears nowhere.
  for (const RecordedChannel& channel : got.channels) EXPECT_EQ(PairsOf(channel), (Pairs{{10, 20}, {50, 60}}));
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(TabInOutExportTest, CheckedRangesOfTheListedTrackAreExported) {
  // Only the first range is checked, and no row is selected, so the check mark alone has to bring
  // it into the export.
  AddRange(0, 10, 20)->checked = 1;
  AddRange(0, 30, 40);
  ASSERT_EQ(settings_->SetUseMovieExportSelectedInOut(1), S_OK);
  ASSERT_EQ(settings_->SetUseMovieListCheckBox(1), S_OK);
  Open();
  Choose("Plain");
  tab_->OnBnClickedButtonExport();
  ASSERT_EQ(Recorded().exports, 1);
  for (const RecordedChannel& channel : Recorded().channels) EXPECT_EQ(PairsOf(channel), (Pairs{{10, 20}}));
}

TEST_F(TabInOutExportTest, NothingCollectedAsksWhetherToExportAll) {
  AddRange(0, 10, 20)->checked = 1;
  // This range is unchecked. Once track 1 is the player's first selected track, nothing is
  // collected there, although the listed track 0 has a checked range.
  AddRange(1, 30, 40);
  ASSERT_EQ(settings_->SetUseMovieExportSelectedInOut(1), S_OK);
  ASSERT_EQ(settings_->SetUseMovieListCheckBox(1), S_OK);
  Open();
  Choose("Plain");
  // The list shows track 0 while the player's first selected track is 1.
  player_->firstSelectedTrack = 1;

  // The answer is queued before the click, because the question is asked and answered within the
  // call.
  boxes_.Answer(IDNO);
  tab_->OnBnClickedButtonExport();
  ASSERT_EQ(boxes_.Requests().size(), 1U);
  EXPECT_EQ(boxes_.Requests()[0].text, LoadPlayerString(123));
  EXPECT_EQ(Recorded().exports, 0);
  EXPECT_TRUE(log_->Mentions(L"cancelled"));
  // A declined export must not be remembered as the last one used.
  EXPECT_EQ(settings_->GetLastMovieExporter(), GUID{});

  boxes_.Answer(IDYES);
  // Nothing has changed since the refusal, so the question comes again. Accepting it ignores the
  // check marks: the unchecked 30 to 40 is exported too, and each range stays on its own track's
  // channel.
  tab_->OnBnClickedButtonExport();
  ASSERT_EQ(Recorded().exports, 1);
  EXPECT_EQ(PairsOf(Recorded().channels[0]), (Pairs{{10, 20}}));
  EXPECT_EQ(PairsOf(Recorded().channels[1]), (Pairs{{30, 40}}));
}

TEST_F(TabInOutExportTest, AnExporterWithoutTheMovieFaceExportsNothing) {
  // A known exporter is stored first, so the last check can tell that the failed export left it
  // alone.
  ASSERT_EQ(settings_->SetLastMovieExporter(platform::MakeGuid(kPlainId)), S_OK);
  Open();
  Choose("Faceless");
  tab_->OnBnClickedButtonExport();
  EXPECT_EQ(Recorded().exports, 0);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"no IJovMovieExporter interface"), 1);
  EXPECT_EQ(settings_->GetLastMovieExporter(), platform::MakeGuid(kPlainId));
}

TEST_F(TabInOutExportTest, AHiddenAnnotationLayerSendsAnEmptyPicture) {
  Open();
  Choose("Recorder");
  tab_->OnBnClickedButtonExport();
  EXPECT_EQ(Recorded().annotationCalls, 1);
  // The call is made even without a picture. An exporter that keeps the path between exports, as
  // "Recorder" does, would otherwise still hold an older one.
  EXPECT_EQ(Recorded().annotationPath, L"");
  EXPECT_TRUE(annotation_->written.empty());
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(TabInOutExportTest, TheAnnotationPictureLivesExactlyAsLongAsTheExport) {
  player_->tracks.resize(1);
  // The model has to follow the reduced track count before the tab opens on it.
  MakeModel();
  annotation_->shown = true;
  player_->layout = 0;  // one track: no question whatever the layout
  Open();
  Choose("Recorder");
  tab_->OnBnClickedButtonExport();
  const RecordedExport& got = Recorded();
  ASSERT_EQ(got.exports, 1);
  EXPECT_TRUE(boxes_.Requests().empty());
  ASSERT_EQ(annotation_->written.size(), 1U);
  EXPECT_EQ(got.annotationPath, annotation_->written[0]);
  // The exporter tested the file while Export was running; the empty folder at the end shows that
  // it was removed only afterwards.
  EXPECT_TRUE(got.annotationFileThere);
  EXPECT_EQ(got.annotationSignature, "PNG");
  const std::filesystem::path picture = platform::PathFromWide(got.annotationPath);
  EXPECT_EQ(picture.parent_path().filename().string().size(), 8U) << "yyyymmdd";
  EXPECT_EQ(picture.filename().string().size(), 10U) << "hhmmss.png";
  const std::filesystem::path folder = picture.parent_path().parent_path();
  // The picture lies three levels below the temporary folder: one folder, then the date, then the
  // file. Six digits and ".png" make the ten characters of its name.
  EXPECT_EQ(folder.parent_path(), platform::PathFromWide(product_->tempFolder));
  EXPECT_TRUE(TempEntries().empty()) << "the picture and its folder are gone after the export";
}

TEST_F(TabInOutExportTest, NoPictureIsLeftWhenTheExportEndsEarly) {
  // kUnanswered stands for a case in which no question may appear. The picture count includes an
  // attempt that fails, because the fake notes the path in that case too.
  struct Case {
    const char* name;
    INT layout;
    int answer;
    HRESULT timeCodeResult;
    HRESULT writeResult;
    int pictures;
  };
  // The cases follow the order of the steps. The layout question comes before anything is written.
  // The picture is already there when the time-code settings are refused, so that exit has to
  // remove it as well.
  const Case cases[] = {
      {"layout question declined", 0, IDNO, S_OK, S_OK, 0},
      {"time-code settings refused", 33, ScriptedMessageBoxes::kUnanswered, E_FAIL, S_OK, 1},
      {"picture not written", 33, ScriptedMessageBoxes::kUnanswered, S_OK, E_FAIL, 1},
  };
  annotation_->shown = true;
  Open();
  Choose("Recorder");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player_->layout = c.layout;
    if (c.answer != ScriptedMessageBoxes::kUnanswered) boxes_.Answer(c.answer);
    // Both results are set again on each pass, so that a failure from one case does not carry over
    // into the next.
    SetTimeCodeResult(c.timeCodeResult);
    annotation_->result = c.writeResult;
    annotation_->written.clear();
    // The requests add up over the cases, so only the difference belongs to this one.
    const std::size_t questions = boxes_.Requests().size();
    tab_->OnBnClickedButtonExport();
    EXPECT_EQ(Recorded().exports, 0);
    EXPECT_EQ(annotation_->written.size(), static_cast<std::size_t>(c.pictures));
    EXPECT_EQ(boxes_.Requests().size() - questions, c.answer == IDNO ? 1U : 0U);
    EXPECT_TRUE(TempEntries().empty());
  }
  // Only the declined case asked anything, so the first request is the layout question.
  EXPECT_EQ(boxes_.Requests()[0].text, LoadPlayerString(326));
}

TEST_F(TabInOutExportTest, TheLayoutQuestionAcceptedExportsTheComposite) {
  annotation_->shown = true;
  // With several tracks this layout raises the question, unlike the single track above.
  player_->layout = 0;
  Open();
  Choose("Recorder");
  boxes_.Answer(IDYES);
  tab_->OnBnClickedButtonExport();
  EXPECT_EQ(boxes_.Requests().size(), 1U);
  ASSERT_EQ(Recorded().exports, 1);
  EXPECT_TRUE(Recorded().annotationFileThere);
  EXPECT_TRUE(TempEntries().empty());
}

}  // namespace
