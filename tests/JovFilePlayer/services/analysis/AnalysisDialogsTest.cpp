// The analysis dialogs run as the frame runs them, through the scripted
// modal runner and message boxes, over real result files, the real marker
// manager and in/out model, and the plug-in program of the tests.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "AnalysisFixture.h"
#include "JovFilePlayer/dialogs/input/DialogButtons.h"
#include "JovFilePlayer/services/analysis/CDlgDeleteAnalysisResult.h"
#include "JovFilePlayer/services/analysis/CDlgExecAnalysisPlugin.h"
#include "JovFilePlayer/services/analysis/CDlgOpenAnalysisMarkFile.h"
#include "JovFilePlayer/services/analysis/CDlgSelectAnalysisPlugin.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/Handle.h"
#include "platform/win/Registry.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Level = RecordingLogWriter::Level;

namespace {

const std::string kPlugin = ANALYSIS_PLUGIN_DOUBLE;

// Of the four findings, the one at 10 gives a marker, the one at 20 a marker and a range up to 45,
// and those at -1 and 5000 lie outside the movie. They still count as entries when the analysis is
// deleted.
constexpr char kMotion[] = R"({"displayName":"Bewegung","description":"Motion in the field","results":[
  {"eventFrame":10,"comment":"Läsion"},{"eventFrame":20,"durationFrame":25},{"eventFrame":-1,"durationFrame":5},
  {"eventFrame":5000}]})";

// Reads in binary mode so that the comparison sees the bytes as written. A file that cannot be
// opened gives an empty text.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A marker manager that holds the first custom marker back until the test
// lets it go, so that a stop can come while the loading is inside a movie.
class GatedMarkers final : public platform::ComObject<IJovMarkerManager, IJovMarkerManager2> {
 public:
  // Both interfaces come from the same real manager, so markers added through custom_ are seen by
  // the calls that go through real_.
  explicit GatedMarkers(IJovMarkerManager* real) : real_(real), custom_(platform::QueryAs<IJovMarkerManager2>(real)) {}

  // Returns once the loading has reached its first custom marker, or at once if it already has.
  // There is no time limit here.
  void WaitUntilHeld() {
    std::unique_lock<std::mutex> held(lock_);
    changed_.wait(held, [this] { return holding_; });
  }
  // The release is permanent: released_ stays true, so later markers pass without waiting.
  void LetGo() {
    std::lock_guard<std::mutex> held(lock_);
    released_ = true;
    changed_.notify_all();
  }

  // Announces that a marker has arrived, waits for the release, then adds the marker to the real
  // manager. It has to run on another thread than WaitUntilHeld and LetGo, as it blocks its
  // caller.
  HRESULT AddCustomMarker(INT type, LPCWSTR name, LPCWSTR description, INT trackID, INT track, INT frame, LPCWSTR path,
                          INT detail, INT layout, LPCWSTR comment) noexcept override {
    {
      std::unique_lock<std::mutex> held(lock_);
      holding_ = true;
      // One condition variable serves both directions, so each side waits on its own flag and all
      // waiters are woken.
      changed_.notify_all();
      // Waiting gives up the lock, which is what lets LetGo take it and set the flag.
      changed_.wait(held, [this] { return released_; });
    }
    // The lock's block has ended, so the real manager is not called with the lock held.
    return custom_->AddCustomMarker(type, name, description, trackID, track, frame, path, detail, layout, comment);
  }
  HRESULT MakeStillFilePathWithBase(LPCWSTR base, INT sequence, INT track, INT frame, INT type,
                                    std::wstring& path) noexcept override {
    return custom_->MakeStillFilePathWithBase(base, sequence, track, frame, type, path);
  }
  HRESULT ClearCustomMarker() noexcept override { return custom_->ClearCustomMarker(); }
  HRESULT LoadFromContentParser(IPaxContentParser* content, LPCWSTR path) noexcept override {
    return real_->LoadFromContentParser(content, path);
  }
  HRESULT LoadUserMarkerFile(LPCWSTR path) noexcept override { return real_->LoadUserMarkerFile(path); }
  HRESULT SaveUserMarkerFile(LPCWSTR path) noexcept override { return real_->SaveUserMarkerFile(path); }
  HRESULT LoadUserMarkerXml(const std::shared_ptr<tinyxml2::XMLDocument>& document,
                            tinyxml2::XMLElement* element) noexcept override {
    return real_->LoadUserMarkerXml(document, element);
  }
  HRESULT SaveUserMarkerXml(const std::shared_ptr<tinyxml2::XMLDocument>& document,
                            tinyxml2::XMLElement* element) noexcept override {
    return real_->SaveUserMarkerXml(document, element);
  }
  HRESULT AddMarker(INT type, INT trackID, INT track, INT frame, LPCWSTR path, INT detail,
                    INT layout) noexcept override {
    return real_->AddMarker(type, trackID, track, frame, path, detail, layout);
  }
  HRESULT Refresh() noexcept override { return real_->Refresh(); }
  INT GetMarkerCount() noexcept override { return real_->GetMarkerCount(); }
  HRESULT GetMarker(INT index, JOV_UI_STATE_MARKER_INFO_PTR& marker) noexcept override {
    return real_->GetMarker(index, marker);
  }
  HRESULT DeleteMarker(INT index, BOOL deleteFile) noexcept override { return real_->DeleteMarker(index, deleteFile); }
  HRESULT SetSortOrder(INT key, INT ascending) noexcept override { return real_->SetSortOrder(key, ascending); }
  INT GetSortKey() noexcept override { return real_->GetSortKey(); }
  INT IsSortAscending() noexcept override { return real_->IsSortAscending(); }
  MarkerPositions GetMarkerPositions() noexcept override { return real_->GetMarkerPositions(); }
  HRESULT MakeStillFilePath(INT sequence, INT track, INT frame, INT type, std::wstring& path) noexcept override {
    return real_->MakeStillFilePath(sequence, track, frame, type, path);
  }
  std::wstring GetStillFolder() noexcept override { return real_->GetStillFolder(); }

 private:
  platform::ComPtr<IJovMarkerManager> real_;
  platform::ComPtr<IJovMarkerManager2> custom_;
  std::mutex lock_;
  std::condition_variable changed_;
  // Both flags are read and written under lock_.
  bool holding_ = false;
  bool released_ = false;
};

class AnalysisDialogs : public AnalysisFixture {
 protected:
  // Message boxes and modal dialogs go to the scripted versions before a test can open a dialog.
  // Plug-in entries live in a temporary folder, so a test sees only what it registered itself.
  AnalysisDialogs() {
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
    environment_.Set("VYRA_REGISTRY_FOLDER", registry_.Path().string());
  }

  // Writes one plug-in as a subkey with the given string values. An ASSERT here leaves this helper
  // only; the test itself goes on with the failure recorded.
  void RegisterPlugin(const std::wstring& key, const std::map<std::wstring, std::wstring>& values) {
    platform::RegistryKey plugin;
    ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine,
                                            L"SOFTWARE\\Halden\\Quillon\\Plugins\\" + key, plugin),
              S_OK);
    for (const auto& [name, value] : values) ASSERT_EQ(plugin.SetString(name.c_str(), value), S_OK);
  }
  void RegisterTestPlugin() {
    RegisterPlugin(L"Motion", {{L"PluginName", L"motion"},
                               {L"DisplayName", L"Motion analysis"},
                               {L"Description", L"Finds motion in the picture"},
                               {L"InstallPath", platform::Utf8ToWide(kPlugin)},
                               {L"Type", L"tbtag"}});
  }
  // The steps go into a file beside the movie, named after it with .plan added. Writing replaces
  // an earlier plan for the same movie, so it has to be complete and in place before the run.
  void Plan(const std::string& movie, const std::string& steps) {
    std::ofstream(Movie(movie).string() + ".plan") << steps;
  }
  // The movies the plug-in ran on, by file name, in order.
  std::vector<std::string> Runs() {
    std::vector<std::string> runs;
    // When the plug-in never ran there is no such file, and the list stays empty.
    std::ifstream in(runs_);
    for (std::string line; std::getline(in, line);) runs.push_back(fs::path(line).filename().string());
    return runs;
  }
  // The plan step that makes the plug-in record its run in runs_. It ends its own line, so further
  // steps can be appended directly.
  std::string AppendRun() const { return "append " + runs_.string() + "\n"; }

  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  // What each dialog does once it shows, by its resource id.
  std::map<QString, std::function<void(QDialog&)>> scripts_;
  // The script is looked up when a dialog shows, not when the runner is made, so a test can add or
  // replace scripts between dialogs. A dialog without a script is left to run by itself.
  ScriptedModalRunner runner_{20s, [this](QDialog& dialog) {
                                if (const auto script = scripts_.find(dialog.objectName()); script != scripts_.end())
                                  script->second(dialog);
                              }};
  TemporaryFolder registry_;
  ScopedEnvironment environment_;
  // folder_ belongs to the base class and therefore exists before this member is initialised.
  fs::path runs_ = folder_.File("runs");
};

}  // namespace

TEST_F(AnalysisDialogs, LoadingTurnsFindingsIntoMarkersAndEachRangeIntoOneUndoableStep) {
  // The expected frames follow from the timeline: clip01 starts at 0 on track 0 and at 200 on
  // track 1, clip02 at 1000 on track 0 and clip03 at 1200 on track 1. Frame 10 of clip01 thus
  // appears at 10 and at 210.
  WriteResult("clip01.mp4", "motion", kMotion);
  // The range would run from 1007 to 2007 but clip02 ends at 1500. Without a display name the tag,
  // face, names the marker.
  WriteResult("clip02.mp4", "face", R"({"results":[{"eventFrame":7,"durationFrame":1000,"comment":"Gesicht"}]})");
  // This name merely begins with a movie's name. The file must be rejected and logged, or a marker
  // would appear at 1008.
  WriteResult("clip02.mp4.more", "face", R"({"results":[{"eventFrame":8}]})");
  WriteResult("clip01.mp4", "broken", R"({"results":[)");
  // Results with this tag produce no marker: none is expected at frame 1 or 201.
  WriteResult("clip01.mp4", "browsercomment", R"({"results":[{"eventFrame":1}]})");
  // The display name would lead out of the still folder if it were used in a path. The marker
  // keeps it as its name, while the file name uses the tag.
  WriteResult("clip03.mp4", "escape", R"({"displayName":"../../x","results":[{"eventFrame":2}]})");
  scripts_[QStringLiteral("524")] = [](QDialog& dialog) {
    auto& loading = static_cast<CDlgOpenAnalysisMarkFile&>(dialog);
    EXPECT_EQ(loading.windowTitle(), QStringLiteral("Loading analysis files"));
    // Movies are counted once each, so clip01 adds one although it lies on two tracks.
    EXPECT_EQ(loading.Progress().maximum(), 3);
    EXPECT_EQ(loading.Progress().objectName(), QStringLiteral("1003"));
    EXPECT_EQ(loading.Count().objectName(), QStringLiteral("1004"));
    EXPECT_EQ(CutControls(loading), std::vector<std::string>{});
    SaveScreenshot(loading);
    QTest::keyClick(&loading, Qt::Key_Return);
  };
  // Taken before loading so that the steps can be counted afterwards. Three ranges are added, and
  // each must be undoable by itself.
  const std::size_t undoBefore = inOuts_->commandManager->GetUndoCount();
  CDlgOpenAnalysisMarkFile loading(nullptr, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
  EXPECT_EQ(loading.DoModal(), IDOK) << "Return is swallowed; the dialog ends when all movies are read";

  EXPECT_EQ(CustomMarkers(), (std::vector<MarkSeen>{{0, 10, L"Bewegung", L"Läsion"},
                                                    {0, 20, L"Bewegung", L""},
                                                    {1, 210, L"Bewegung", L"Läsion"},
                                                    {1, 220, L"Bewegung", L""},
                                                    {0, 1007, L"face", L"Gesicht"},
                                                    {1, 1202, L"../../x", L""}}))
      << "on both tracks of clip01; nothing before the movie or past it; the face file named by its tag";
  EXPECT_EQ(Ranges(), (std::vector<RangeSeen>{{0, 20, 45}, {0, 1007, 1500}, {1, 220, 245}}))
      << "the long range held to clip02's end";
  EXPECT_EQ(inOuts_->commandManager->GetUndoCount(), undoBefore + 3);
  JOV_UI_STATE_MARKER_INFO_PTR first;
  ASSERT_EQ(markers_->GetMarker(0, first), S_OK);
  // The still's name joins the display name and the timeline frame, padded to eight digits. For
  // clip03 below, the movie's frame 2 therefore becomes 00001202.
  EXPECT_EQ(platform::PathFromWide(first->filePath),
            folder_.File("stills") / "clip_0a1b2c3d" / "Bewegung_00000010.tiff");
  EXPECT_EQ(first->trackID, 7);
  EXPECT_EQ(first->markerDescription, L"Motion in the field");
  JOV_UI_STATE_MARKER_INFO_PTR escaping;
  ASSERT_EQ(markers_->GetMarker(markers_->GetMarkerCount() - 1, escaping), S_OK);
  EXPECT_EQ(platform::PathFromWide(escaping->filePath),
            folder_.File("stills") / "clip_0a1b2c3d" / "escape_00001202.tiff")
      << "a display name that is no plain name part gives way to the tag";
  // The comments in result files must not reach the log at any level, so all recorded lines are
  // searched for both texts.
  for (const auto& line : log_->Lines())
    for (const wchar_t* comment : {L"Läsion", L"Gesicht"})
      EXPECT_EQ(line.text.find(comment), std::wstring::npos) << platform::WideToUtf8(line.text);
  EXPECT_EQ(loading.Count().text(), QStringLiteral("2 / 3"));
  EXPECT_EQ(log_->Count(Level::Error, L"failed to parse analysis mark file : "), 1) << "each file is read once";
  EXPECT_EQ(log_->Count(Level::Info, L"tbtag file rejected (partial match): clip02.mp4.more.face.tbtag -> clip02.mp4"),
            1);
  EXPECT_EQ(log_->Count(Level::Warn, L"analysis results outside the movie left out. "), 2);
}

TEST_F(AnalysisDialogs, AStoppedLoadingAsksFirstAndKeepsTheMovieItWasReading) {
  WriteResult("clip01.mp4", "motion", R"({"results":[{"eventFrame":1}]})");
  WriteResult("clip02.mp4", "motion", R"({"results":[{"eventFrame":2}]})");
  WriteResult("clip03.mp4", "motion", R"({"results":[{"eventFrame":3}]})");
  const platform::ComPtr<GatedMarkers> gated(new GatedMarkers(markers_.Get()));
  HWND shownAs = nullptr;
  scripts_[QStringLiteral("524")] = [&](QDialog& dialog) {
    // The handle is kept while the dialog is shown, because the question's owner is compared after
    // the dialog has ended.
    shownAs = platform::ui::HandleOf(&dialog);
    // Only now is the loading certain to be inside clip01. Rejecting earlier could stop it before
    // it had read anything.
    gated->WaitUntilHeld();
    // The question waits for the movie being read, which goes on meanwhile.
    std::thread release([&] {
      // The pause makes it likely that the question has been asked before the marker goes on.
      std::this_thread::sleep_for(100ms);
      gated->LetGo();
    });
    // The answer is queued first, since reject() asks and evaluates the question before it
    // returns.
    boxes_.Answer(IDYES);
    dialog.reject();
    // The thread has to be joined before its object is destroyed, as a joinable thread would end
    // the program. It also uses gated by reference.
    release.join();
  };
  CDlgOpenAnalysisMarkFile stopped(nullptr, log_.Get(), settings_.Get(), gated.Get(), inOuts_, player_.Get());
  EXPECT_EQ(stopped.DoModal(), IDCANCEL);
  // The stop takes effect between movies: both tracks of clip01 have their marker although the
  // first was still held when the stop was asked for.
  EXPECT_EQ(CustomMarkers(), (std::vector<MarkSeen>{{0, 1, L"motion", L""}, {1, 201, L"motion", L""}}))
      << "clip01 was read whole; clip02 and clip03 not at all";
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  const platform::ui::MessageBoxRequest& question = boxes_.Requests()[0];
  EXPECT_EQ(question.text, L"Do you want to stop reading the file?");
  EXPECT_EQ(question.caption, L"Confirm");
  // The second button, No, is the default, so a stray Return does not end the reading.
  EXPECT_EQ(question.style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(question.owner, shownAs);
  EXPECT_TRUE(question.centred);
  for (const wchar_t* line : {L"confirm cancel", L"do cancel", L"cancelled by user"})
    EXPECT_EQ(log_->Count(Level::Info, line), 1) << platform::WideToUtf8(line);

  // Removes the markers of the stopped run, so that the four counted below come from the second
  // run alone: two for clip01 and one each for clip02 and clip03.
  platform::QueryAs<IJovMarkerManager2>(markers_.Get())->ClearCustomMarker();
  scripts_[QStringLiteral("524")] = [&](QDialog& dialog) {
    boxes_.Answer(IDNO);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible()) << "No goes on reading";
  };
  CDlgOpenAnalysisMarkFile goingOn(nullptr, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
  EXPECT_EQ(goingOn.DoModal(), IDOK);
  EXPECT_EQ(CustomMarkers().size(), 4u) << "every movie was read";
  EXPECT_EQ(log_->Count(Level::Info, L"cancel aborted"), 1);
}

TEST_F(AnalysisDialogs, DeletingAnAnalysisEmptiesItsFilesAndReloadsOnlyTheOthersMarkers) {
  WriteResult("clip01.mp4", "motion", kMotion);
  // The tag differs from clip01's only in case and must count as the same analysis, both in the
  // list and when deleting.
  WriteResult("clip02.mp4", "Motion", R"({"displayName":"Other name","results":[{"eventFrame":3}]})");
  WriteResult("clip02.mp4", "face", R"({"displayName":"Gesichter","description":"Faces","results":[
    {"eventFrame":5,"durationFrame":10}]})");
  WriteResult("clip03.mp4", "empty", R"({"results":[]})");
  {
    // No script is set for this dialog yet, so it reads everything and ends by itself. The block
    // ends it before the deletion dialog is made.
    CDlgOpenAnalysisMarkFile loading(nullptr, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
    ASSERT_EQ(loading.DoModal(), IDOK);
  }
  const std::vector<RangeSeen> rangesBefore = Ranges();
  // The three are 20 to 45 and 220 to 245 from clip01 on its two tracks, and 1005 to 1015 from
  // clip02.
  ASSERT_EQ(rangesBefore.size(), 3u);
  // Drops what the loading sent, so that the message counted at the end belongs to the deletion.
  messages_.clear();

  CDlgDeleteAnalysisResult dialog(nullptr, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
  scripts_[QStringLiteral("528")] = [&](QDialog&) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Deleting analysis results from analysis plugins"));
    ASSERT_EQ(dialog.Results().count(), 2) << "one entry per tag; the empty file is not offered";
    EXPECT_EQ(dialog.Results().itemText(0), QStringLiteral("Bewegung")) << "named by its first file";
    EXPECT_EQ(dialog.Results().itemText(1), QStringLiteral("Gesichter"));
    EXPECT_EQ(dialog.Description().text(), QStringLiteral("Motion in the field"));
    EXPECT_EQ(DialogButtonOf(dialog, IDOK), nullptr);
    EXPECT_EQ(CutControls(dialog), std::vector<std::string>{});
    SaveScreenshot(dialog);

    // The refusal comes first to show that it changes nothing; the same entry is then deleted with
    // Yes.
    boxes_.Answer(IDNO);
    dialog.DeleteButton().click();
    EXPECT_FALSE(dialog.IsDeleted());
    boxes_.Answer(IDYES);
    dialog.DeleteButton().click();
    EXPECT_TRUE(dialog.IsDeleted());
    // The list is rebuilt after the deletion and the next analysis becomes current, together with
    // its description.
    ASSERT_EQ(dialog.Results().count(), 1);
    EXPECT_EQ(dialog.Results().currentText(), QStringLiteral("Gesichter"));
    EXPECT_EQ(dialog.Description().text(), QStringLiteral("Faces"));
    dialog.reject();
  };
  // Closing gives IDCANCEL even though results were deleted. Whether something was deleted is told
  // by IsDeleted(), not by this value.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Runs the event loop so that a message posted by the deletion is recorded before it is checked.
  QTest::qWait(10);

  ASSERT_EQ(boxes_.Requests().size(), 2u);
  // The number comes from the files and not from the markers: the findings at -1 and 5000 count,
  // and clip01 counts once despite its two tracks.
  EXPECT_EQ(boxes_.Requests()[0].text,
            L"Are you sure you want to delete the analysis results containing 5 mark entries?")
      << "4 of clip01 and 1 of clip02";
  EXPECT_EQ(boxes_.Requests()[0].owner, platform::ui::HandleOf(&dialog));
  // The file stays, keeping its description and display name, and only its results are emptied.
  // The names are written in alphabetical order, unlike in the file that was read.
  EXPECT_EQ(ReadText(Movie("clip01.mp4").string() + ".motion.tbtag"),
            R"({"description":"Motion in the field","displayName":"Bewegung","results":[]})");
  EXPECT_EQ(ReadText(Movie("clip02.mp4").string() + ".Motion.tbtag"), R"({"displayName":"Other name","results":[]})");
  EXPECT_EQ(CustomMarkers(), (std::vector<MarkSeen>{{0, 1005, L"Gesichter", L""}}))
      << "only the other analysis' markers came back";
  EXPECT_EQ(Ranges(), rangesBefore) << "the ranges of the remaining results were not added a second time";
  EXPECT_EQ(MarkerMessages(), (std::vector<WPARAM>{0}));
  EXPECT_EQ(log_->Count(Level::Debug, L"analysis mark file deletion cancelled"), 1);
  EXPECT_EQ(log_->Count(Level::Debug, L"no result found in analysis mark file : "), 1 + 3)
      << "clip03's empty file when the list was filled first, then the two emptied files too";
}

TEST_F(AnalysisDialogs, WithoutResultsTheDeletionListSaysSoAndNothingCanBeDeleted) {
  // The list is filled by the constructor, so the dialog need not be shown.
  CDlgDeleteAnalysisResult dialog(nullptr, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
  EXPECT_EQ(dialog.Results().count(), 1);
  // The notice takes up an entry in the list, which is why the count is 1. List and button are
  // disabled so that it cannot be picked for deletion.
  EXPECT_EQ(dialog.Results().currentText(), QStringLiteral("There are no analysis result file."));
  EXPECT_FALSE(dialog.Results().isEnabled());
  EXPECT_FALSE(dialog.DeleteButton().isEnabled());
  EXPECT_EQ(dialog.Description().text(), QString());
}

TEST_F(AnalysisDialogs, OnlyNamedPluginsWithAnAbsoluteExecutableAreOffered) {
  RegisterTestPlugin();
  const fs::path notExecutable = folder_.File("plain-file");
  // A file created this way has no execute permission, so it exists at an absolute path and still
  // must not be offered.
  std::ofstream(notExecutable) << "x";
  RegisterPlugin(L"NoName", {{L"DisplayName", L"Unnamed"}, {L"InstallPath", platform::Utf8ToWide(kPlugin)}});
  RegisterPlugin(L"Relative", {{L"PluginName", L"relative"}, {L"InstallPath", L"bin/plugin"}});
  RegisterPlugin(L"Missing", {{L"PluginName", L"missing"}, {L"InstallPath", L"/nonexistent/plugin"}});
  RegisterPlugin(L"Plain", {{L"PluginName", L"plain"}, {L"InstallPath", platform::WideFromPath(notExecutable)}});
  // A folder carries execute permission too, so a check of that permission alone would let it
  // through.
  RegisterPlugin(L"Folder", {{L"PluginName", L"folder"}, {L"InstallPath", platform::WideFromPath(folder_.Path())}});
  RegisterPlugin(L"Shown", {{L"PluginName", L"bare name"}, {L"InstallPath", platform::Utf8ToWide(kPlugin)}});
  CDlgSelectAnalysisPlugin dialog(nullptr, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Analysis plugin"));
  ASSERT_EQ(dialog.Plugins().count(), 2);
  EXPECT_EQ(dialog.Plugins().itemText(0), QStringLiteral("Motion analysis"));
  EXPECT_EQ(dialog.Plugins().itemText(1), QStringLiteral("bare name")) << "the plug-in name without a display name";
  EXPECT_EQ(dialog.Description().text(), QStringLiteral("Finds motion in the picture"));
  dialog.Plugins().setCurrentIndex(1);
  EXPECT_EQ(dialog.Description().text(), QString());
  // The four are the relative path, the missing file, the plain file and the folder. The entry
  // without a plug-in name is left out without this warning.
  EXPECT_EQ(log_->Count(Level::Warn, L"analysis plugin not offered"), 4);
  scripts_[QStringLiteral("525")] = [](QDialog& shown) {
    static_cast<CDlgSelectAnalysisPlugin&>(shown).Plugins().setCurrentIndex(0);
    EXPECT_EQ(CutControls(shown), std::vector<std::string>{});
    SaveScreenshot(shown);
    shown.reject();
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);

  TemporaryFolder empty;
  // The dialog reads the plug-ins when it is constructed, so pointing the registry to an empty
  // folder here affects only the next one.
  environment_.Set("VYRA_REGISTRY_FOLDER", empty.Path().string());
  CDlgSelectAnalysisPlugin none(nullptr, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
  EXPECT_EQ(none.Plugins().currentText(), QStringLiteral("There are no plugins available"));
  EXPECT_FALSE(none.Plugins().isEnabled());
  // With nothing to run, OK is disabled while Cancel still lets the user leave.
  EXPECT_FALSE(DialogButtonOf(none, IDOK)->isEnabled());
  EXPECT_TRUE(DialogButtonOf(none, IDCANCEL)->isEnabled());
}

TEST_F(AnalysisDialogs, ARunAnalysesEachMovieOnceThenReplacesRangesAndMarkersByItsResults) {
  RegisterTestPlugin();
  // The plan covers the forms of a progress line: a whole number, one that is no number, a
  // fraction, one with a space before the number, and a last piece without a line end.
  Plan("clip01.mp4", AppendRun() +
                         "print analysing\nprint !SOVProg:50\nerror !SOVProg:abc\nprint !SOVProg:33.39\n"
                         "print !SOVProg: 100\nresult motion {\"results\":[{\"eventFrame\":4,\"durationFrame\":6}]}\n"
                         "tail !SOVProg:70");
  // An exit code other than zero must not end the run: clip03 still has to be analysed after this.
  Plan("clip02.mp4", AppendRun() + "exit 3\n");
  Plan("clip03.mp4", AppendRun() + "result motion {\"results\":[{\"eventFrame\":9}]}\n");
  // Two ranges on track 0 and one on track 1 show that clearing takes one undoable step per track
  // and not one per range.
  AddUserRange(0, 100, 200);
  AddUserRange(0, 300, 400);
  AddUserRange(1, 500, 600);
  // A marker from before the run, which must be gone once the results are loaded.
  ASSERT_EQ(platform::QueryAs<IJovMarkerManager2>(markers_.Get())
                ->AddCustomMarker(JOV_MARKER_TYPE_CUSTOM, L"old", L"", 7, 0, 50, L"", 0, -1, L""),
            S_OK);
  const std::size_t undoBefore = inOuts_->commandManager->GetUndoCount();

  std::vector<int> positions;
  // Pressing OK opens the running dialog from within the selection dialog, so the next script runs
  // while this click is still being handled.
  scripts_[QStringLiteral("525")] = [](QDialog& dialog) { DialogButtonOf(dialog, IDOK)->click(); };
  scripts_[QStringLiteral("526")] = [&](QDialog& dialog) {
    auto& run = static_cast<CDlgExecAnalysisPlugin&>(dialog);
    EXPECT_EQ(run.windowTitle(), QStringLiteral("Running analysis plugin"));
    // Each of the three movies has 1000 steps, a tenth of a percent each.
    EXPECT_EQ(run.Progress().maximum(), 3000);
    EXPECT_FALSE(run.Count().isVisible()) << "the count stays hidden";
    // Connected once the dialog shows, so the list holds changes from then on. valueChanged is not
    // sent when the value stays the same.
    QObject::connect(&run.Progress(), &QProgressBar::valueChanged, [&](int value) { positions.push_back(value); });
    EXPECT_EQ(CutControls(run), std::vector<std::string>{});
    SaveScreenshot(run);
  };
  CDlgSelectAnalysisPlugin dialog(nullptr, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
  EXPECT_EQ(dialog.DoModal(), IDOK);

  EXPECT_EQ(Runs(), (std::vector<std::string>{"clip01.mp4", "clip02.mp4", "clip03.mp4"}))
      << "clip01 once although on two tracks, then folder by folder";
  // 33.39 percent becomes 333, cut off and not rounded, and the bar may go back from 500. The line
  // with abc moves nothing. After clip01's 1000 the next change is 2000, the two movies before
  // clip03.
  EXPECT_EQ(positions, (std::vector<int>{500, 333, 1000, 2000})) << "the unfinished tail is never read";
  EXPECT_EQ(Ranges(), (std::vector<RangeSeen>{{0, 4, 10}, {1, 204, 210}}));
  EXPECT_EQ(inOuts_->commandManager->GetUndoCount(), undoBefore + 2 + 2)
      << "one clearing step per track with ranges, one step per new range";
  // Frame 9 of clip03 lies at 1200 + 9, and the marker named old is gone. clip02 left no result,
  // so it adds nothing.
  EXPECT_EQ(CustomMarkers(),
            (std::vector<MarkSeen>{{0, 4, L"motion", L""}, {1, 204, L"motion", L""}, {1, 1209, L"motion", L""}}));
  EXPECT_EQ(log_->Count(Level::Warn, L"Unexpected progress string. !SOVProg:abc"), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"Process completed normally. Exit code: 3"), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"ExecuteProcessWithStopControl - exe: "), 3);
}

TEST_F(AnalysisDialogs, APluginThatCannotStartChangesNothing) {
  // The file starts like a program but is none, so it passes the checks for the list and fails
  // only when it is started.
  const fs::path broken = folder_.File("broken-plugin");
  std::ofstream(broken) << "\x7f"
                        << "ELF but not really";
  // Gives the execute permission, without which the plug-in would not be offered and OK could not
  // be pressed.
  fs::permissions(broken, fs::perms::owner_all);
  RegisterPlugin(L"Broken", {{L"PluginName", L"broken"}, {L"InstallPath", platform::WideFromPath(broken)}});
  // A result that a load would turn into a marker at frame 1, so its absence at the end shows that
  // no loading took place.
  WriteResult("clip01.mp4", "old", R"({"results":[{"eventFrame":1}]})");
  AddUserRange(0, 100, 200);
  ASSERT_EQ(platform::QueryAs<IJovMarkerManager2>(markers_.Get())
                ->AddCustomMarker(JOV_MARKER_TYPE_CUSTOM, L"kept", L"", 7, 0, 50, L"", 0, -1, L""),
            S_OK);

  boxes_.Answer(IDOK);
  HWND shownAs = nullptr;
  scripts_[QStringLiteral("525")] = [&](QDialog& dialog) {
    shownAs = platform::ui::HandleOf(&dialog);
    // The click returns after the failed run and its message box. The selection dialog must still
    // be open then, and reject() ends it.
    DialogButtonOf(dialog, IDOK)->click();
    EXPECT_TRUE(dialog.isVisible()) << "the user may choose again";
    dialog.reject();
  };
  CDlgSelectAnalysisPlugin dialog(nullptr, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"The analysis plugin could not be started.");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONERROR);
  EXPECT_EQ(boxes_.Requests()[0].owner, shownAs);
  EXPECT_EQ(Ranges(), (std::vector<RangeSeen>{{0, 100, 200}}));
  EXPECT_EQ(CustomMarkers(), (std::vector<MarkSeen>{{0, 50, L"kept", L""}})) << "the old results were not loaded";
  // The start is tried for each of the three movies, yet the user sees one message box.
  EXPECT_EQ(log_->Count(Level::Error, L"CreateProcess failed. Error: "), 3);
}

TEST_F(AnalysisDialogs, StoppingARunAsksEndsThePluginSkipsTheRestAndStillLoadsWhatExists) {
  RegisterTestPlugin();
  const fs::path pid = folder_.File("plugin.pid");
  // The process id is written before the long sleep, so the test knows the plug-in is running. The
  // sleep lasts 10 seconds, more than the limit of 8 checked below.
  Plan("clip01.mp4", AppendRun() + "print !SOVProg:10\npid " + pid.string() + "\nsleep 10000\n");
  Plan("clip02.mp4", AppendRun());
  // This result exists before the run. clip03 is never reached, so its marker shows that loading
  // takes existing files and not just new ones.
  WriteResult("clip03.mp4", "motion", R"({"results":[{"eventFrame":9}]})");
  AddUserRange(1, 500, 600);

  std::chrono::steady_clock::duration stopping{};
  scripts_[QStringLiteral("525")] = [](QDialog& dialog) { DialogButtonOf(dialog, IDOK)->click(); };
  scripts_[QStringLiteral("526")] = [&](QDialog& run) {
    // The file can exist before the number is in it, so its size is checked as well; reading an
    // empty file would make std::stoi throw.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(pid) && fs::file_size(pid) > 0; }, kWaitCapMs));
    boxes_.Answer(IDNO);
    run.reject();
    EXPECT_TRUE(run.isVisible());
    const pid_t plugin = std::stoi(ReadText(pid));
    // Signal 0 is not delivered; the call only reports whether the process exists.
    EXPECT_EQ(::kill(plugin, 0), 0) << "No leaves the plug-in running";
    boxes_.Answer(IDYES);
    const auto start = std::chrono::steady_clock::now();
    // reject() asks, ends the plug-in and returns, so the time measured around it covers the whole
    // stop.
    run.reject();
    stopping = std::chrono::steady_clock::now() - start;
    EXPECT_LT(stopping, 5s);
  };
  CDlgSelectAnalysisPlugin dialog(nullptr, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s) << "long before the plug-in's own sleep ends";

  EXPECT_EQ(Runs(), (std::vector<std::string>{"clip01.mp4"})) << "the rest was skipped";
  EXPECT_EQ(boxes_.Requests().size(), 2u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Do you want to stop running analysis plugin?");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  // The user's range at 500 to 600 is cleared although no new range takes its place.
  EXPECT_TRUE(Ranges().empty()) << "a stopped run clears as a finished one does";
  EXPECT_EQ(CustomMarkers(), (std::vector<MarkSeen>{{1, 1209, L"motion", L""}})) << "what exists is loaded";
  EXPECT_EQ(log_->Count(Level::Info, L"Stop event signaled. Terminating process..."), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"cancelled by user"), 1);
}
