// The still tab's export over the real marker manager and an in-process
// still exporter: checks against selection, the question when nothing is
// chosen, credentials by channel gone once the call is over, marker types
// copied back by marker identity; and the paths a drop hands on.

#include <filesystem>
#include <fstream>

#include "../../lists/still/StillListFixture.h"
#include "JovFilePlayer/content/stilltab/StillExport.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"

namespace {

// The exporter hands this id out in its description, and the tests look for it in the settings
// afterwards, where an export run stores the exporter it was given.
constexpr GUID kStillExporterId = {0x1a2b3c4d, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// An in-process exporter that records what it is handed. It answers the still file type through
// one interface and the export through another, so a run reaches both on the same object.
class RecordingStillExporter final : public platform::ComObject<IJovExporter, IJovStillExporter, IJovStillExporter2> {
 public:
  // One exported marker, with its strings copied out of the record. The tests read them after the
  // run has returned, when the credentials in the host's records are already wiped.
  struct Seen {
    std::int64_t markerId;
    INT frame;
    std::wstring user;
    std::wstring password;
  };

  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    *out = {kStillExporterId, L"stills", L"Stills", L"", 0x4};
    return S_OK;
  }
  HRESULT SetStillFileType(int type) noexcept override {
    stillFileType = type;
    return S_OK;
  }
  HRESULT Export(HWND, IUnknown*, IUnknown*, int markCount, _JOV_UI_STATE_MARKER_INFO* marks) noexcept override {
    ++calls;
    lastMarks = marks;
    lastCount = markCount;
    for (int i = 0; i < markCount; ++i) {
      seen.push_back({marks[i].markerId, marks[i].markerFrame, marks[i].accessUserName, marks[i].accessPassword});
      // Writes into the host's own array, which is how an exporter reports a new type; the run
      // then has to carry it back to the marker.
      if (marks[i].markerFrame == retypeFrame) marks[i].markerType = JOV_MARKER_TYPE_CUSTOM;
    }
    return S_OK;
  }

  int calls = 0;
  int stillFileType = -1;
  // No marker of the fixture has frame -2, so nothing is retyped until a test sets a real frame.
  INT retypeFrame = -2;
  std::vector<Seen> seen;
  _JOV_UI_STATE_MARKER_INFO* lastMarks = nullptr;
  int lastCount = 0;
};

// Prepares a request with five markers whose frame is ten times their position plus ten: Marker(0)
// has frame 10 and Marker(4) has frame 50. Tests change only the part of the request they are
// about.
class StillExportTest : public StillListFixture {
 protected:
  StillExportTest() {
    SetPlayerLanguage(false);
    // The tracks are not in step with the positions: the marker on track -1 sits in the middle, so
    // position 3 is track 2. Credentials looked up by position instead of track would come out
    // wrong.
    const std::pair<INT, INT> markers[] = {{0, 10}, {1, 20}, {-1, 30}, {2, 40}, {3, 50}};
    for (const auto& [track, frame] : markers) AddUserMarker(track, frame, false);
    // Starts in selection mode; a test that wants the check boxes turns them on itself.
    EXPECT_EQ(settings_->SetUseStillListCheckBox(0), S_OK);
    request_.log = log_.Get();
    request_.settings = settings_.Get();
    request_.markers = markers_.Get();
    request_.exporter = exporter_.Get();
    // The index is the channel number. Channel 1 has no entry and channel 2 has one without a user
    // name, which are two different ways to end up with empty credentials.
    access_ = {std::make_shared<CHANNEL_ACCESS_INFO>(L"first", L"pw-first"), nullptr,
               std::make_shared<CHANNEL_ACCESS_INFO>(L"", L"pw-unnamed"),
               std::make_shared<CHANNEL_ACCESS_INFO>(L"fourth", L"pw-fourth")};
    request_.access = &access_;
  }
  // Undoes the language set in the constructor, so that it does not carry over into later tests of
  // the same process.
  ~StillExportTest() override { ResetPlayerLanguage(); }

  // Keeps the order in which the markers reached the exporter, because the tests compare order as
  // well as choice.
  std::vector<INT> ExportedFrames() {
    std::vector<INT> frames;
    for (const auto& seen : exporter_->seen) frames.push_back(seen.frame);
    return frames;
  }

  platform::ComPtr<RecordingStillExporter> exporter_{new RecordingStillExporter()};
  CHANNEL_ACCESS_LIST access_;
  StillExportRequest request_;
};

// Each half leaves the other mode's choice in place: row 0 is selected while the checks count, and
// markers 1 and 3 stay checked while the selection counts.
TEST_F(StillExportTest, ChecksOrSelectionChooseTheMarkers) {
  ASSERT_EQ(settings_->SetUseStillListCheckBox(1), S_OK);
  Marker(1)->checked = 1;
  Marker(3)->checked = 1;
  request_.selectedRows = {0};
  EXPECT_EQ(RunStillExport(request_), StillExportOutcome::Exported);
  EXPECT_EQ(ExportedFrames(), (std::vector<INT>{20, 40})) << "checked ones in manager order; the selection is ignored";

  // The exporter appends across runs, so the frames of the first run have to go before the second
  // is compared.
  exporter_->seen.clear();
  ASSERT_EQ(settings_->SetUseStillListCheckBox(0), S_OK);
  // Row 4 comes before row 0 on purpose: the frames must arrive as 50, 10 and not sorted into 10,
  // 50.
  request_.selectedRows = {4, 0};
  EXPECT_EQ(RunStillExport(request_), StillExportOutcome::Exported);
  EXPECT_EQ(ExportedFrames(), (std::vector<INT>{50, 10})) << "selected rows in row order";
  EXPECT_TRUE(boxes_.Requests().empty());
  ASSERT_EQ(settings_->SetStillFileFormatType(3), S_OK);
  RunStillExport(request_);
  EXPECT_EQ(exporter_->stillFileType, 3);
  EXPECT_EQ(settings_->GetLastStillExporter(), kStillExporterId);
}

TEST_F(StillExportTest, NothingChosenAsksBeforeExportingAll) {
  const struct {
    const char* name;
    INT checkBoxes;
    int answer;
    const wchar_t* question;
    int exported;
  } cases[] = {
      {"no selection, no", 0, IDNO, L"No still images are selected. Do you want to output all still images?", 0},
      {"no selection, yes", 0, IDYES, L"No still images are selected. Do you want to output all still images?", 5},
      {"nothing checked, yes", 1, IDYES, L"There are no checked still images. Do you want to output all still images?",
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exporter_->seen.clear();
    ASSERT_EQ(settings_->SetUseStillListCheckBox(c.checkBoxes), S_OK);
    // Clears the stored exporter for each case, so the check at the end proves that this run wrote
    // it.
    ASSERT_EQ(settings_->SetLastStillExporter(GUID{}), S_OK);
    // The answer must be set up before the run, since the question is asked and answered inside
    // RunStillExport.
    boxes_.Answer(c.answer);
    const StillExportOutcome outcome = RunStillExport(request_);
    EXPECT_EQ(outcome, c.exported ? StillExportOutcome::Exported : StillExportOutcome::Cancelled);
    EXPECT_EQ(static_cast<int>(exporter_->seen.size()), c.exported);
    ASSERT_FALSE(boxes_.Requests().empty());
    // The requests pile up over the cases, so the newest one belongs to this case.
    EXPECT_EQ(boxes_.Requests().back().text, c.question);
    // The second button is the default, so pressing Enter at once means No and does not export
    // everything.
    EXPECT_EQ(boxes_.Requests().back().style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(settings_->GetLastStillExporter(), kStillExporterId) << "stored also after No";
  }
}

TEST_F(StillExportTest, CredentialsFollowTheChannelAndAreGoneAfterTheCall) {
  request_.selectedRows = {0, 1, 2, 3, 4};
  RunStillExport(request_);
  // Stops here on a wrong count, because the loop below indexes five entries.
  ASSERT_EQ(exporter_->seen.size(), 5U);
  const std::pair<const wchar_t*, const wchar_t*> expected[] = {
      {L"first", L"pw-first"},    // channel 0
      {L"", L""},                 // channel 1 has no entry
      {L"first", L"pw-first"},    // track -1 takes the first entry
      {L"", L""},                 // channel 2's entry has no user name
      {L"fourth", L"pw-fourth"},  // channel 3
  };
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(exporter_->seen[i].user, expected[i].first) << i;
    EXPECT_EQ(exporter_->seen[i].password, expected[i].second) << i;
  }
  // Every password in the access list starts with "pw-", so one search covers them all.
  EXPECT_FALSE(log_->Mentions(L"pw-")) << "passwords never reach the log";
  EXPECT_FALSE(log_->Mentions(L"fourth"));
  for (INT i = 0; i < 5; ++i) EXPECT_EQ(Marker(i)->accessPassword[0], L'\0') << "the markers never hold them";

  // Drives the records directly, without an exporter. Record 1 is built from Marker(4), whose
  // track is 3, so it gets the fourth entry of the list.
  CStillExportRecords records({Marker(0), Marker(4)});
  records.FillCredentials(log_.Get(), access_);
  EXPECT_STREQ(records.Data()[1].accessPassword, L"pw-fourth");
  records.WipeCredentials();
  // Compares all 256 characters of each field. A string compare would stop at the first null and
  // miss a password of which only the first character was cleared.
  for (const _JOV_UI_STATE_MARKER_INFO& record : records.Records()) {
    EXPECT_EQ(std::wstring(record.accessUserName, 256), std::wstring(256, L'\0'));
    EXPECT_EQ(std::wstring(record.accessPassword, 256), std::wstring(256, L'\0'));
  }
  _JOV_UI_STATE_MARKER_INFO record;
  record.trackNo = 9;
  FillStillCredentials(record, access_);
  EXPECT_STREQ(record.accessUserName, L"first") << "a track beyond the list takes the first entry";
  // A name of 300 characters does not fit a field of 256, which leaves room for 255 and the
  // terminating null.
  CHANNEL_ACCESS_LIST longName = {std::make_shared<CHANNEL_ACCESS_INFO>(std::wstring(300, L'u'), L"p")};
  FillStillCredentials(record, longName);
  // wcsnlen would return 256 if no null were found, so 255 proves both the cut and the terminator.
  EXPECT_EQ(wcsnlen(record.accessUserName, 256), 255U) << "cut to the field";
}

// Rows 1 and 2 are exported, so the marker with frame 30 is record 1 in the array but marker 2 in
// the manager. Copying types back by array position would change the marker with frame 20 instead.
TEST_F(StillExportTest, ChangedTypesAreCopiedBackByIdentity) {
  request_.selectedRows = {1, 2};
  RunStillExport(request_);
  EXPECT_TRUE(MainMessages(WM_MARKER_LIST_CHANGED).empty()) << "nothing changed, nothing told";
  exporter_->retypeFrame = 30;
  EXPECT_EQ(RunStillExport(request_), StillExportOutcome::ExportedWithChanges);
  JOV_UI_STATE_MARKER_INFO_PTR retyped;
  for (INT i = 0; i < markers_->GetMarkerCount(); ++i)
    if (Marker(i)->markerFrame == 30) retyped = Marker(i);
  ASSERT_TRUE(retyped);
  EXPECT_EQ(retyped->markerType, JOV_MARKER_TYPE_CUSTOM);
  for (INT i = 0; i < markers_->GetMarkerCount(); ++i)
    if (Marker(i) != retyped) {
      EXPECT_EQ(Marker(i)->markerType, JOV_MARKER_TYPE_USER);
    }
  // The first run posted nothing, so this one message comes from the run that changed a type.
  const std::vector<RecordedMessage> posted = MainMessages(WM_MARKER_LIST_CHANGED);
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].wParam, 0U);
}

// With no exporter in the request the run ends with its own outcome and one error line, and the
// exporter of the fixture is not called.
TEST_F(StillExportTest, ExportersWithoutTheStillFaceAreRefused) {
  request_.exporter = nullptr;
  EXPECT_EQ(RunStillExport(request_), StillExportOutcome::NoExporter);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"m_ComboExporter.GetCurSel() return -1"), 1);
  EXPECT_EQ(exporter_->calls, 0);
}

using StillDropPathsTest = StillListFixture;

TEST_F(StillDropPathsTest, FoldersAreIgnoredAndAHundredFilesTaken) {
  // The list holds the folder at 0, a path that does not exist at 1 and the 101 files at 2 to 102.
  std::vector<std::wstring> dropped;
  std::filesystem::create_directories(folder_.File("drop/folder"));
  dropped.push_back(platform::WideFromPath(folder_.File("drop/folder")));
  dropped.push_back(platform::WideFromPath(folder_.File("drop/missing.jpg")));
  for (int i = 0; i < 101; ++i) {
    const std::filesystem::path file = folder_.File("drop/" + std::to_string(i) + ".jpg");
    std::ofstream(file) << "x";
    dropped.push_back(platform::WideFromPath(file));
  }
  const std::vector<std::wstring> taken = StillDropPaths(log_.Get(), dropped);
  ASSERT_EQ(taken.size(), kStillDropLimit);
  // The hundred taken are entries 2 to 101, and entry 102 is the one over the limit. Neither the
  // folder nor the missing file uses up a place, and the log counts 101, not 103.
  EXPECT_EQ(taken.front(), dropped[2]);
  EXPECT_EQ(taken.back(), dropped[101]);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"too many files dropped (101). limit 100"), 1);
  EXPECT_TRUE(StillDropPaths(log_.Get(), {dropped[0]}).empty()) << "only folders: nothing";
}

}  // namespace
