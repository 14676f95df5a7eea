// The movie importer plug-in driven by a scripted browser over folders of
// media made at test time.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "MovieMedia.h"
#include "YolClipInfo.h"
#include "YolImporterClipServices.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/FakeWatchFolder.h"
#include "support/ScriptedBrowser.h"
#include "support/TemporaryFolder.h"

using platform::ComPtr;

namespace {

// Runs whole checks of the movie importer and compares what it publishes, notifies and logs with
// the files on disk. Each test fills a folder tree, adds it as a watch folder, lets the scripted
// browser run a check and looks clips up by path; many then change a file or a record and check
// again, because much of the behaviour depends on what an earlier check published. Pointer
// equality of two records tells a confirmed clip from one that was parsed anew. Hooks on the
// parsing notification act in the middle of a check, to commit, start or stop it.
constexpr INT kFeatureLimitReaderFormats = 15;

// Answers -1 when the record lacks the interface. No test expects that value, so the comparison
// fails instead of a null pointer being used.
LONG ClipValidOf(IYolClipInfo* clip) {
  ComPtr<IYolClipAdditionalInfo> info;
  if (FAILED(clip->QueryInterface(IID_IYolClipAdditionalInfo, info.ReleaseAndGetVoidAddress()))) return -1;
  return info->GetClipValid();
}

// Answers -1 without the interface, which matches neither of the expected flags, 0 and 1.
LONG HideFlagOf(IYolClipInfo* clip) {
  ComPtr<IYolClipAdditionalInfo> info;
  if (FAILED(clip->QueryInterface(IID_IYolClipAdditionalInfo, info.ReleaseAndGetVoidAddress()))) return -1;
  return info->GetHideFlag();
}

// The returned pointer keeps the interface alive to the end of the caller's expression, so text
// read through it has to be copied there, as the tests do with std::wstring.
ComPtr<IYolClipAdditionalInfo> InfoOf(IYolClipInfo* clip) {
  ComPtr<IYolClipAdditionalInfo> info;
  EXPECT_EQ(clip->QueryInterface(IID_IYolClipAdditionalInfo, info.ReleaseAndGetVoidAddress()), S_OK);
  return info;
}

class MovieImporterScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Root() / "runtime");
    // Set before the browser is created, so that whatever reads the variable from then on finds
    // this test's own folder. The variable belongs to the whole process, and the next SetUp
    // replaces it.
    setenv("XDG_RUNTIME_DIR", (Root() / "runtime").c_str(), 1);
    browser_ = std::make_unique<ScriptedBrowser>(platform::WideFromPath(Root() / "data"), L"YolImMovieFile.yoli");
    ASSERT_EQ(browser_->Create(), S_OK);
  }
  // The browser goes first, while the folder holding its data still exists; the order of the
  // members gives the same order.
  void TearDown() override { browser_.reset(); }

  std::filesystem::path Root() const { return folder_.Path(); }
  // Runtime and data folders lie beside this one, so a check of the scan tree does not meet them.
  std::filesystem::path Scan() const { return Root() / "scan"; }
  std::wstring Path(const std::string& relative) const { return platform::WideFromPath(Scan() / relative); }
  // May be called before or after the files are put in place, since creating an existing folder is
  // no error. With the default argument the tests rely on sub folders being walked.
  void AddScanFolder(INT subFolders = 1) {
    std::filesystem::create_directories(Scan());
    ASSERT_EQ(
        browser_->Importer()->AddFolder(FakeWatchFolder::Create(platform::WideFromPath(Scan()), subFolders).Get()),
        S_OK);
  }
  // True when the notifications end with one update followed by the only CheckDone. The size test
  // comes first because size() - 2 would wrap around on a shorter list. Tests that run two checks
  // expect true as well, so the list covers the latest check alone.
  bool EndedWithDone() const {
    const std::vector<ULONG> kinds = browser_->Kinds();
    return kinds.size() >= 2 && kinds[kinds.size() - 2] == CheckClipInfoNotify_Update &&
           kinds.back() == CheckClipInfoNotify_CheckDone &&
           std::count(kinds.begin(), kinds.end(), CheckClipInfoNotify_CheckDone) == 1;
  }

  TemporaryFolder folder_;
  std::unique_ptr<ScriptedBrowser> browser_;
};

// What a file of the scan tree becomes.
struct Expected {
  const char* file;
  // 0: no clip; else the clip's ClipValid.
  LONG status;
  // Type and duration are not looked at in rows whose status is 0.
  DWORD type;
  LONG duration;
};

// A tree of every kind of file the importer meets, scanned once.
void PutScanTree(const std::filesystem::path& scan) {
  PutMedia(MovieMedia::Long30s, scan / "long.mp4");
  PutMedia(MovieMedia::AudioM4a, scan / "audio.m4a");
  PutMedia(MovieMedia::Mpeg2Ps, scan / "program.mpg");
  PutMedia(MovieMedia::HevcTs, scan / "hevc.ts");
  PutMedia(MovieMedia::Mpeg4Avi, scan / "mpeg4.avi");
  PutMedia(MovieMedia::MjpegAvi, scan / "mjpeg.avi");
  PutMedia(MovieMedia::Jpeg, scan / "still.jpg");
  // The content is a proper movie, so only the name can keep this file out.
  PutMedia(MovieMedia::H264Mp4, scan / "sub" / "VIDEO_TS.IFO");
  // Also a proper movie, kept out by the trash folder it lies in.
  PutMedia(MovieMedia::H264Mp4, scan / ".Trash-1000" / "files" / "trashed.mp4");
  PutBytes(scan / "notes.txt", 5000);
  PutBytes(scan / "empty.mp4", 0);
}

// Looks only at the files named in the table; further clips go unnoticed, so a test that cares
// about them has to count the published list itself.
void ExpectClips(const ScriptedBrowser& browser, const std::filesystem::path& scan,
                 const std::vector<Expected>& table) {
  for (const Expected& row : table) {
    const ComPtr<IYolClipInfo> clip = browser.FindByPath(platform::WideFromPath(scan / row.file));
    if (row.status == 0) {
      EXPECT_FALSE(clip) << row.file;
      continue;
    }
    ASSERT_TRUE(clip) << row.file;
    EXPECT_EQ(ClipValidOf(clip.Get()), row.status) << row.file;
    // Status 2 goes with a hidden clip: audio.m4a must have flag 1, hevc.ts with status 1 must
    // have flag 0.
    EXPECT_EQ(HideFlagOf(clip.Get()), row.status == 2 ? 1 : 0) << row.file;
    EXPECT_EQ(clip->GetClipType(), row.type) << row.file;
    EXPECT_EQ(clip->GetDuration(), row.duration) << row.file;
  }
}

TEST_F(MovieImporterScanTest, EachFileOfTheTreeBecomesWhatItsStreamsAllow) {
  PutScanTree(Scan());
  // The copies have identical bytes and differ in their paths alone, so the distinct keys expected
  // below show that the path enters the checksum.
  for (int i = 0; i < 200; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "copies/copy%03d.mp4", i);
    PutMedia(MovieMedia::H264Mp4, Scan() / name);
  }
  AddScanFolder();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(browser_->RunCheck());
  // The cast drops the fraction, hence the 2 added below: a check of 2.9 seconds counts as 2 and
  // may send 4 updates, for instance at 0, 1 and 2 seconds and at the end.
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(EndedWithDone());
  // Each update makes the browser commit and redraw: at most one a second
  // while the check runs, and the final one.
  const std::vector<ULONG> kinds = browser_->Kinds();
  EXPECT_LE(std::count(kinds.begin(), kinds.end(), CheckClipInfoNotify_Update), seconds + 2);

  // Files without usable video are still published, hidden and with duration 0. No clip at all is
  // made for a name that is not taken, a file in the trash or an empty file.
  ExpectClips(*browser_, Scan(),
              {
                  {"long.mp4", 1, kClipTypeVideo, 30},
                  {"audio.m4a", 2, kClipTypeVideo, 0},
                  {"program.mpg", 1, kClipTypeVideo, 1},
                  {"hevc.ts", 1, kClipTypeVideo, 1},
                  {"mpeg4.avi", 2, kClipTypeVideo, 0},
                  {"mjpeg.avi", 1, kClipTypeVideo, 1},
                  {"still.jpg", 2, kClipTypeVideo, 0},
                  {"sub/VIDEO_TS.IFO", 0, 0, 0},
                  {".Trash-1000/files/trashed.mp4", 0, 0, 0},
                  {"notes.txt", 0, 0, 0},
                  {"empty.mp4", 0, 0, 0},
              });
  std::set<DWORD> keys;
  int copies = 0;
  for (const auto& clip : browser_->Published()) {
    // A key used twice would enter the set once and leave it smaller than the published list.
    keys.insert(static_cast<DWORD>(clip->GetCheckSum()));
    if (std::wstring(clip->GetProjectPath()).find(L"/copies/copy") == std::wstring::npos) continue;
    ++copies;
    EXPECT_EQ(ClipValidOf(clip.Get()), 1);
    EXPECT_EQ(clip->GetDuration(), 2);
  }
  EXPECT_EQ(copies, 200);
  EXPECT_EQ(keys.size(), browser_->Published().size()) << "every clip under a key of its own";

  RecordingLogWriter& log = browser_->Log();
  EXPECT_EQ(log.Count(RecordingLogWriter::Level::Warn, L"file size is zero"), 1);
  EXPECT_EQ(log.Count(RecordingLogWriter::Level::Debug, L"file is not supported file : VIDEO_TS.IFO"), 1);
  // The checksum is calculated from the file's content, so the absence of this entry shows that
  // the name was refused before any reading.
  EXPECT_FALSE(log.Mentions(L"calculate checksum. file : VIDEO_TS.IFO")) << "never read";
  EXPECT_FALSE(log.Mentions(L"trashed.mp4"));
}

TEST_F(MovieImporterScanTest, AFolderOfEmptyFilesLogsOnlyTheSizeWarningOfEachAboveDebug) {
  constexpr int kEmptyFiles = 50;
  for (int i = 0; i < kEmptyFiles; ++i) PutBytes(Scan() / ("empty" + std::to_string(i) + ".mp4"), 0);
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());

  EXPECT_TRUE(browser_->Published().empty());
  int sizeWarnings = 0;
  for (const RecordingLogWriter::Line& line : browser_->Log().Lines()) {
    // Debug entries may name the files freely; the limit applies to the levels above.
    if (line.level == RecordingLogWriter::Level::Debug) continue;
    if (line.level == RecordingLogWriter::Level::Warn && line.text == L"file size is zero") {
      ++sizeWarnings;
      continue;
    }
    // Other entries may mention the scanned folder, but none of the files, whose names all begin
    // with empty.
    EXPECT_EQ(line.text.find(L"/empty"), std::wstring::npos) << platform::WideToUtf8(line.text);
  }
  EXPECT_EQ(sizeWarnings, kEmptyFiles);
}

TEST_F(MovieImporterScanTest, TheProductsFormatLimitLeavesOnlyH264AndHevcInMp4AndTransportStreams) {
  PutScanTree(Scan());
  PutMedia(MovieMedia::H264Mp4, Scan() / "h264.mp4");
  // The feature has to be present before the check starts, as the files are judged during it.
  browser_->Product().browserFeatures.insert(kFeatureLimitReaderFormats);
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());

  // program.mpg and mjpeg.avi have status 1 in the unlimited scan and 2 here. The limit hides them
  // but does not drop them from the list.
  ExpectClips(*browser_, Scan(),
              {
                  {"h264.mp4", 1, kClipTypeVideo, 2},
                  {"long.mp4", 1, kClipTypeVideo, 30},
                  {"hevc.ts", 1, kClipTypeVideo, 1},
                  {"program.mpg", 2, kClipTypeVideo, 0},
                  {"mjpeg.avi", 2, kClipTypeVideo, 0},
                  {"audio.m4a", 2, kClipTypeVideo, 0},
                  {"still.jpg", 2, kClipTypeVideo, 0},
              });
  // The log names each file passed over for its format, and why.
  const RecordingLogWriter& log = browser_->Log();
  // These two are refused by the limit alone; audio.m4a and still.jpg are hidden even without it.
  for (const char* name : {"program.mpg", "mjpeg.avi"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(log.Count(RecordingLogWriter::Level::Warn,
                        L"passed over, this product imports only H.264 and HEVC video in MP4 files and MPEG "
                        L"transport streams : " +
                            Path(name)),
              1);
  }
  EXPECT_FALSE(
      log.Mentions(L"passed over, this product imports only H.264 and HEVC video in MP4 files and MPEG "
                   L"transport streams : " +
                   Path("h264.mp4")));
}

TEST_F(MovieImporterScanTest, FilesOfAFolderAreHandledInNameOrderWithoutRegardToCaseAfterItsSubFolders) {
  // Written in reverse order, and with a capital B that plain byte order would put before a.
  // Neither the order of creation nor a case-sensitive sort gives the expected result.
  PutBytes(Scan() / "c.mp4", 100, 3);
  PutBytes(Scan() / "B.mp4", 100, 2);
  PutBytes(Scan() / "a.mp4", 100, 1);
  PutBytes(Scan() / "inner" / "z.mp4", 100, 4);
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());

  std::vector<std::wstring> files;
  // Keeps the movie paths among the texts and merges neighbouring repeats. A file taken up again
  // after another one would still appear twice and fail the comparison.
  for (const std::wstring& text : browser_->ParsingTexts())
    if (text.ends_with(L".mp4") && (files.empty() || files.back() != text)) files.push_back(text);
  EXPECT_EQ(files, (std::vector<std::wstring>{Path("inner/z.mp4"), Path("a.mp4"), Path("B.mp4"), Path("c.mp4")}));
}

TEST_F(MovieImporterScanTest, AKnownFileIsConfirmedWithoutBeingOpenedAndGainsTheFoldersPreset) {
  PutMedia(MovieMedia::H264Mp4, Scan() / "known.mp4");
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());
  const ComPtr<IYolClipInfo> first = browser_->FindByPath(Path("known.mp4"));
  ASSERT_TRUE(first);

  // A second watch folder for the same path, differing in its preset name and id.
  auto other = FakeWatchFolder::Create(platform::WideFromPath(Scan()));
  const GUID otherPreset = platform::MakeGuid("99999999-8888-4777-8666-555555555555");
  other->SetCatalogName(L"Other preset");
  other->SetCatalogGuid(&otherPreset);
  // Without this the first folder would be walked again too, and the entry for an already
  // registered file could appear more than once.
  ASSERT_EQ(browser_->Importer()->ClearFolders(), S_OK);
  ASSERT_EQ(browser_->Importer()->AddFolder(other.Get()), S_OK);
  // The log is not emptied between checks, so the first check's entries have to be subtracted.
  const int opensBefore = browser_->Log().Count(RecordingLogWriter::Level::Info, L"file reader open succeeded");
  ASSERT_TRUE(browser_->RunCheck());

  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Info, L"file reader open succeeded"), opensBefore);
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Debug, L"file already registered : known.mp4"), 1);
  const ComPtr<IYolClipInfo> second = browser_->FindByPath(Path("known.mp4"));
  EXPECT_EQ(second.Get(), first.Get());
  // The new preset is added behind the one from the first check, so the clip now belongs to both.
  ASSERT_EQ(first->GetPresetCount(), 2u);
  EXPECT_EQ(std::wstring(first->GetPresetName(1)), L"Other preset");
}

TEST_F(MovieImporterScanTest, AGrownFileIsParsedAgainAndKeepsTheUserValuesAndTitle) {
  PutMedia(MovieMedia::H264Mp4, Scan() / "grown.mp4");
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());
  const ComPtr<IYolClipInfo> old = browser_->FindByPath(Path("grown.mp4"));
  ASSERT_TRUE(old);
  ASSERT_EQ(InfoOf(old.Get())->SetComment(L"left knee"), S_OK);
  ComPtr<IYolClipInfoSetter> setter;
  ASSERT_EQ(old->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(setter->SetTitle(L"Named by the user"), S_OK);
  {
    // The inner block closes the stream before the check. Appending leaves the beginning of the
    // file alone and changes its size by 1000 bytes.
    std::ofstream grow(Scan() / "grown.mp4", std::ios::binary | std::ios::app);
    grow << std::string(1000, '\0');
  }
  ASSERT_TRUE(browser_->RunCheck());

  const ComPtr<IYolClipInfo> now = browser_->FindByPath(Path("grown.mp4"));
  ASSERT_TRUE(now);
  // A new record replaces the old one under the same key. The old one can still be read for
  // comparison because this test holds a reference to it.
  EXPECT_NE(now.Get(), old.Get());
  EXPECT_EQ(now->GetCheckSum(), old->GetCheckSum());
  EXPECT_EQ(now->GetFileSize(), old->GetFileSize() + 1000);
  // Title and comment were set on the old record only, so they must have been carried over to the
  // newly parsed one.
  EXPECT_EQ(std::wstring(now->GetTitle()), L"Named by the user");
  EXPECT_EQ(std::wstring(InfoOf(now.Get())->GetComment()), L"left knee");
  EXPECT_EQ(ClipValidOf(now.Get()), 1);
  EXPECT_EQ(browser_->Published().size(), 1u);
}

TEST_F(MovieImporterScanTest, AChangedHeadAndSizeReplacesTheClipFoundByItsPath) {
  PutMedia(MovieMedia::H264Mp4, Scan() / "rewritten.mp4");
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());
  const ComPtr<IYolClipInfo> old = browser_->FindByPath(Path("rewritten.mp4"));
  ASSERT_TRUE(old);
  ASSERT_EQ(InfoOf(old.Get())->SetComment(L"kept"), S_OK);
  // Another movie under the same path: both content and size differ, which leaves the path as the
  // link to the published clip.
  PutMedia(MovieMedia::Long30s, Scan() / "rewritten.mp4");
  ASSERT_TRUE(browser_->RunCheck());

  const auto published = browser_->Published();
  ASSERT_EQ(published.size(), 1u);
  const ComPtr<IYolClipInfo> now = published.front();
  EXPECT_NE(now.Get(), old.Get()) << "the stale record is replaced";
  // The length of the new movie, where the old one gave 2, so the file really was parsed again.
  EXPECT_EQ(now->GetDuration(), 30);
  EXPECT_EQ(std::wstring(InfoOf(now.Get())->GetComment()), L"kept");
  // The old key stays although the content is different. The list finds a clip by its key, so a
  // record answering another one could not be looked up or removed.
  EXPECT_EQ(now->GetCheckSum(), old->GetCheckSum()) << "the record answers the key it is listed under";
}

TEST_F(MovieImporterScanTest, AClipPublishedAsNotValidIsParsedAgainAndReplacedAtTheNextCommit) {
  // The known file is confirmed after the walk of its folder; the new file
  // of a second folder comes after that.
  PutMedia(MovieMedia::H264Mp4, Scan() / "a.mp4");
  // Named by the hook below as the moment at which a.mp4 has been dealt with.
  PutBytes(Root() / "second" / "z.mp4", 100);
  AddScanFolder();
  ASSERT_EQ(browser_->Importer()->AddFolder(FakeWatchFolder::Create(platform::WideFromPath(Root() / "second")).Get()),
            S_OK);
  ASSERT_TRUE(browser_->RunCheck());
  const ComPtr<IYolClipInfo> old = browser_->FindByPath(Path("a.mp4"));
  ASSERT_TRUE(old);
  // Done on the published record, so the next check finds the file known but its clip not valid.
  InfoOf(old.Get())->SetClipValid(0);

  ComPtr<IYolClipInfo> duringCheck;
  // Commits while the check is still running and takes the clip published at that moment. The hook
  // ignores every other text, since an earlier commit would still find the old record.
  browser_->onParsing = [&](const wchar_t* text) {
    if (std::wstring(text) != platform::WideFromPath(Root() / "second" / "z.mp4")) return;
    EXPECT_EQ(browser_->Importer()->CommitCheck(), S_OK);
    duringCheck = browser_->FindByPath(Path("a.mp4"));
  };
  ASSERT_TRUE(browser_->RunCheck());
  ASSERT_TRUE(duringCheck);
  EXPECT_NE(duringCheck.Get(), old.Get());
  EXPECT_EQ(ClipValidOf(duringCheck.Get()), 1);
  // The final commit keeps the record published during the check and does not replace it a second
  // time.
  EXPECT_EQ(browser_->FindByPath(Path("a.mp4")).Get(), duringCheck.Get());
}

TEST_F(MovieImporterScanTest, StartCheckWhileACheckRunsAnswersSFalseAndLeavesItRunning) {
  PutBytes(Scan() / "a.mp4", 100);
  AddScanFolder();
  // Empty until the hook has run, so the test can tell an attempt never made from one that was
  // answered. The hook tries once only.
  std::optional<HRESULT> again;
  browser_->onParsing = [&](const wchar_t*) {
    if (!again) again = browser_->Importer()->StartCheck(nullptr, nullptr);
  };
  ASSERT_TRUE(browser_->RunCheck());
  ASSERT_TRUE(again);
  // S_FALSE counts as success for the SUCCEEDED macro, so a caller has to compare the value itself
  // to learn that no new check was started.
  EXPECT_EQ(*again, S_FALSE);
  EXPECT_TRUE(EndedWithDone());
}

TEST_F(MovieImporterScanTest, StoppingWhileAFileIsOpenedEndsWithoutAClipAndWithoutKinds2And3) {
  PutMedia(MovieMedia::H264Mp4, Scan() / "opening.mp4");
  AddScanFolder();
  std::atomic<bool> stopping{false};
  std::atomic<bool> stopperMade{false};
  std::atomic<bool> stopAsked{false};
  std::thread stopper;
  browser_->onParsing = [&](const wchar_t* text) {
    // The exchange comes second, so texts other than the movie's do not use up the one chance to
    // stop. A repeated notification for the movie returns here and starts no second thread.
    if (std::wstring(text) != Path("opening.mp4") || stopping.exchange(true)) return;
    // StopCheck waits for the check thread, so it runs elsewhere; the test
    // joins it only once it has been stored.
    stopper = std::thread([&] {
      // Must come before StopCheck: that call waits for the check thread, which is itself held in
      // the hook until this flag is set. In the other order both would wait for ever.
      stopAsked = true;
      stopAsked.notify_all();
      browser_->Importer()->StopCheck();
    });
    // Set after the thread has been stored, so the test's own thread sees a complete object once
    // it reads true.
    stopperMade = true;
    // The file is opened only once the stop is on its way, not after the
    // stopping thread took its time to start.
    stopAsked.wait(false);
  };
  // Started without waiting for its end, because this thread has to join the stopper while the
  // check is on.
  ASSERT_EQ(browser_->StartCheck(), S_OK);
  while (!stopperMade) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // After the join StopCheck has returned, so the check thread sends nothing more while the
  // results are read.
  stopper.join();
  // Neither an update nor CheckDone was sent: a stopped check does not report itself as finished.
  EXPECT_TRUE(browser_->Kinds().empty());
  EXPECT_EQ(browser_->Importer()->GetClipCount(), 0u);
  ASSERT_EQ(browser_->Importer()->CommitCheck(), S_OK);
  EXPECT_EQ(browser_->Importer()->GetClipCount(), 0u) << "a stopped check publishes nothing at its end";
}

TEST_F(MovieImporterScanTest, TwoFilesWhoseChecksumsCollideAreBothPublishedTheSecondUnderTheRaisedKey) {
  // Files shorter than the id and path overlay are summed as they are: the
  // same bytes at two paths collide.
  PutBytes(Scan() / "one.mp4", 100, 7);
  PutBytes(Scan() / "two.mp4", 100, 7);
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());
  const ComPtr<IYolClipInfo> one = browser_->FindByPath(Path("one.mp4"));
  const ComPtr<IYolClipInfo> two = browser_->FindByPath(Path("two.mp4"));
  ASSERT_TRUE(one && two);
  // In name order one.mp4 comes first and keeps the plain sum; two.mp4 finds the key taken and
  // gets it raised by 4096. The unsigned casts let a sum near the upper limit wrap around.
  EXPECT_EQ(static_cast<DWORD>(two->GetCheckSum()), static_cast<DWORD>(one->GetCheckSum()) + 4096);

  // Removing the second takes it alone out of the lists.
  ASSERT_EQ(browser_->Importer()->RemoveClip(two.Get()), S_OK);
  EXPECT_TRUE(browser_->FindByPath(Path("one.mp4")));
  EXPECT_FALSE(browser_->FindByPath(Path("two.mp4")));

  // Known by key and path, both are confirmed by the next check.
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(browser_->Published().size(), 2u);
  // Two entries from the first check and one more for two.mp4, which had been removed and counts
  // as new in the second; one.mp4 is only confirmed.
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Info, L"new file found"), 3);
}

TEST_F(MovieImporterScanTest, AFolderThatCannotBeReadKeepsItsClipsThroughTheFinalCommit) {
  PutMedia(MovieMedia::H264Mp4, Scan() / "share" / "kept.mp4");
  // The share itself is the watched folder, so renaming it below makes the root of the walk
  // disappear and not just a sub folder.
  ASSERT_EQ(browser_->Importer()->AddFolder(FakeWatchFolder::Create(platform::WideFromPath(Scan() / "share")).Get()),
            S_OK);
  ASSERT_TRUE(browser_->RunCheck());
  ASSERT_EQ(browser_->Published().size(), 1u);

  std::filesystem::rename(Scan() / "share", Scan() / "offline");
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_TRUE(EndedWithDone());
  // A folder that cannot be read says nothing about its files, so the commit must not take their
  // absence from the walk for deletion.
  EXPECT_TRUE(browser_->FindByPath(Path("share/kept.mp4")));
}

// A recorder rewrites a file it is still writing: for a moment it is empty.
// The clip must not leave the list (the browser would save the shorter list
// and the clip cache would drop its title, labels and chapters), and the
// file that is back is the same clip, not a new one.
TEST_F(MovieImporterScanTest, AKnownRecordingThatCannotBeReadForAMomentKeepsItsClip) {
  const std::filesystem::path movie = Scan() / "recorder" / "rec.mp4";
  PutMedia(MovieMedia::H264Mp4, movie);
  // A second movie that stays readable throughout, so the check has something to confirm besides
  // the kept clip.
  PutMedia(MovieMedia::Long30s, Scan() / "other.mp4");
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());
  const ComPtr<IYolClipInfo> clip = browser_->FindByPath(platform::WideFromPath(movie));
  ASSERT_TRUE(clip);
  std::ifstream original(movie, std::ios::binary);
  // The whole file is kept in memory, so that exactly the same bytes can be put back later.
  const std::string bytes((std::istreambuf_iterator<char>(original)), {});
  original.close();

  std::filesystem::resize_file(movie, 0);
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_TRUE(EndedWithDone());
  // The same record object, so its title, labels and chapters are still there without any copying.
  EXPECT_EQ(browser_->FindByPath(platform::WideFromPath(movie)).Get(), clip.Get());
  EXPECT_EQ(browser_->Published().size(), 2u);
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Warn, L"file cannot be read, its published clip is kept"),
            1);

  // Restores the same content and size; the stream closes with the statement, before the next
  // check begins.
  std::ofstream(movie, std::ios::binary) << bytes;
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(browser_->FindByPath(platform::WideFromPath(movie)).Get(), clip.Get());
  // One entry each for rec.mp4 and other.mp4, so the file was not taken for a new one after its
  // empty moment.
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Info, L"new file found"), 2) << "only the first check";
}

TEST_F(MovieImporterScanTest, NamesOutsideAsciiAreImportedAndNamesThatAreNotUtf8EndNoCheck) {
  PutMedia(MovieMedia::H264Mp4, Scan() / "M\u00fcller.mp4");
  PutMedia(MovieMedia::H264Mp4, Scan() / "\u5c71\u7530" / "\u691c\u67fb.MP4");
  // The single byte e9 begins a longer UTF-8 sequence that never follows, here in a folder name
  // and below, with other bytes, in a file name.
  PutMedia(MovieMedia::H264Mp4, Scan() / "bad\xe9" / "inside.mp4");
  PutMedia(MovieMedia::H264Mp4, Scan() / "\xff\xfe.mp4");
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());
  // The names that are not UTF-8 lie in the same tree as the others, so a conversion error that
  // ended the walk would show here.
  EXPECT_TRUE(EndedWithDone());
  for (const char* name : {"M\u00fcller.mp4", "\u5c71\u7530/\u691c\u67fb.MP4"}) {
    const ComPtr<IYolClipInfo> clip = browser_->FindByPath(Path(name));
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(ClipValidOf(clip.Get()), 1) << name;
    EXPECT_EQ(clip->GetDuration(), 2) << name;
  }
  // A second check of the same tree finds the same clips.
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_TRUE(browser_->FindByPath(Path("M\u00fcller.mp4")));
}

// A Latin-1 recorder's or an old USB stick's names are no UTF-8: their
// recordings are catalogued under their own bytes, and the wide path the
// browser keeps names the file again.
TEST_F(MovieImporterScanTest, RecordingsWhoseNamesAreNotUtf8AreImportedUnderTheirOwnBytes) {
  // One name has the odd byte in the file, the other in the folder above it, so both parts of a
  // path are covered.
  const std::filesystem::path files[] = {Scan() / "bad\xfcname.mp4", Scan() / "Befund \xe9" / "inside.mp4"};
  for (const auto& file : files) PutMedia(MovieMedia::H264Mp4, file);
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_TRUE(EndedWithDone());
  for (const auto& file : files) {
    SCOPED_TRACE(file.native());
    const ComPtr<IYolClipInfo> clip = browser_->FindByPath(platform::WideFromPath(file));
    ASSERT_TRUE(clip);
    EXPECT_EQ(ClipValidOf(clip.Get()), 1);
    EXPECT_EQ(clip->GetDuration(), 2);
    // The wide path has to turn back into the very same bytes; a replacement character would name
    // a file that does not exist.
    EXPECT_EQ(platform::PathFromWide(clip->GetProjectPath()), file);
  }
  EXPECT_FALSE(browser_->Log().Mentions(L"file open failed"));
}

TEST_F(MovieImporterScanTest, ALinkToAMovieIsPublishedUnderItsTarget) {
  // Outside the watched folder, so the movie can be reached through the link alone.
  PutMedia(MovieMedia::H264Mp4, Root() / "elsewhere" / "target.mp4");
  std::filesystem::create_directories(Scan());
  std::filesystem::create_symlink(Root() / "elsewhere" / "target.mp4", Scan() / "link.mp4");
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());
  const auto published = browser_->Published();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(std::wstring(published.front()->GetProjectPath()),
            platform::WideFromPath(Root() / "elsewhere" / "target.mp4"));
  EXPECT_EQ(ClipValidOf(published.front().Get()), 1);
}

TEST_F(MovieImporterScanTest, AFolderLinkBackUpTheTreeIsWalkedOnce) {
  PutBytes(Scan() / "a.mp4", 100);
  // The link leads back to its own parent, so following it without remembering visited folders
  // would find a.mp4 again at loop/a.mp4, loop/loop/a.mp4 and so on.
  std::filesystem::create_directory_symlink(Scan(), Scan() / "loop");
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(browser_->Published().size(), 1u);
}

TEST_F(MovieImporterScanTest, APathLongerThanTheOldFixedBuffersIsKeptWhole) {
  const std::string part(100, 'p');
  // Three folders of 100 characters, three separators and a name of 204 give 507 characters, while
  // each part stays below the usual limit of 255 bytes for one name.
  const std::string relative = part + "/" + part + "/" + part + "/" + std::string(200, 'n') + ".mp4";
  PutMedia(MovieMedia::H264Mp4, Scan() / relative);
  // Makes sure that the path really has the length this test is about.
  ASSERT_GT(Path(relative).size(), 500u);
  AddScanFolder();
  ASSERT_TRUE(browser_->RunCheck());
  const ComPtr<IYolClipInfo> clip = browser_->FindByPath(Path(relative));
  ASSERT_TRUE(clip);
  EXPECT_EQ(ClipValidOf(clip.Get()), 1);
  // The title is the file name without folder and extension, and it too is kept in full.
  EXPECT_EQ(std::wstring(clip->GetTitle()), std::wstring(200, L'n'));
}

TEST_F(MovieImporterScanTest, TheDescriptionNamesTheMovieImporter) {
  IMPORTER_DESC desc{};
  ASSERT_EQ(browser_->Importer()->GetImporterDesc(&desc), S_OK);
  // The same name and id enter the checksums of the importer's clips, so a change to either would
  // give known files new keys.
  EXPECT_EQ(std::wstring(desc.name), L"Movie File");
  EXPECT_EQ(desc.id, platform::MakeGuid("49645F4A-CC8F-4207-971A-355E29926B3A"));
  EXPECT_EQ(desc.flags, 0);
  EXPECT_EQ(std::wstring(desc.localizedName), L"Video file importer");
}

// The names a preset dialog is told the importer takes are those its check
// parses.
TEST_F(MovieImporterScanTest, ItTakesTheNamesOfRecordingsAndNoOthers) {
  const auto names = platform::QueryAs<IYolImporterFileNames>(browser_->Importer());
  ASSERT_TRUE(names);
  // Upper and lower case count alike in the extension, as B.MP4 shows.
  for (const wchar_t* name : {L"a.mp4", L"B.MP4", L"c.mov", L"d.mts"}) EXPECT_TRUE(names->TakesFileName(name)) << name;
  // VIDEO_TS.IFO and notes.txt are also the names that get no clip in the scan of the whole tree.
  for (const wchar_t* name : {L"VIDEO_TS.IFO", L"notes.txt", L"case.hdx"})
    EXPECT_FALSE(names->TakesFileName(name)) << name;
}

}  // namespace
