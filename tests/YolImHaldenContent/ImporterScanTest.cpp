// The content importer plug-in driven by a scripted browser over packages
// written at test time.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>

#include "ContentFixture.h"
#include "YolClipInfo.h"
#include "YolClipInfoHdxWriter.h"
#include "YolImporterPropPage.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/importers/ClipCheckSum.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/FakeWatchFolder.h"
#include "support/ScriptedBrowser.h"

using platform::ComPtr;

namespace {

// The importer's settings file has the same stem: Importer/YolImHaldenContent.xml under the
// browser's data folder.
constexpr wchar_t kPluginFile[] = L"YolImHaldenContent.yoli";

// Gives each test a browser with the importer plug-in and an empty folder tree. A test writes
// packages below Root(), hands folders to the importer, runs a check and then looks at the
// published clips, the notifications and the log. Data, runtime folder and packages all lie under
// Root(), so tests share no files except the movie they copy.
class ImporterScanTest : public ContentFixture {
 protected:
  // XDG_RUNTIME_DIR belongs to the whole process, so it is pointed at this test's folder before
  // the browser is made.
  void SetUp() override {
    std::filesystem::create_directories(Root() / "runtime");
    setenv("XDG_RUNTIME_DIR", (Root() / "runtime").c_str(), 1);
    browser_ = std::make_unique<ScriptedBrowser>(platform::WideFromPath(Root() / "data"), kPluginFile);
    ASSERT_EQ(browser_->Create(), S_OK);
  }
  // The importer writes its settings under Root() when it goes, so the browser is released while
  // that folder still exists.
  void TearDown() override { browser_.reset(); }

  // The password is set before the importer gets the folder. A failed ASSERT in this helper
  // returns from the helper only; the calling test runs on.
  void AddFolder(const std::filesystem::path& path, const std::wstring& password = L"") {
    auto folder = FakeWatchFolder::Create(platform::WideFromPath(path));
    folder->SetUserEncryptionPassword(password.c_str());
    ASSERT_EQ(browser_->Importer()->AddFolder(folder.Get()), S_OK);
  }
  // MoviePackage runs as an argument, so the movies and thumbnails are on disk before the content
  // file that names them.
  void Package(const std::filesystem::path& content, int channels, LONG version) {
    std::filesystem::create_directories(content.parent_path());
    ASSERT_EQ(WritePackage(content, MoviePackage(content, channels, version)), S_OK);
  }
  // A set folds clips with equal paths into one; tests that care about doubles also compare the
  // size of PublishedClips().
  std::set<std::wstring> PublishedPaths() const {
    std::set<std::wstring> paths;
    for (const auto& clip : browser_->PublishedClips()) paths.insert(clip.path);
    return paths;
  }
  // True when the last two notifications are Update and CheckDone and no other CheckDone was sent.
  // Update, Update, CheckDone passes; CheckDone, Update, CheckDone fails on the count, and a lone
  // CheckDone on the size. Tests call this after several checks and still expect one CheckDone, so
  // Kinds() has to cover the latest check alone.
  bool EndedWithDone() const {
    const std::vector<ULONG> kinds = browser_->Kinds();
    return kinds.size() >= 2 && kinds[kinds.size() - 2] == CheckClipInfoNotify_Update &&
           kinds.back() == CheckClipInfoNotify_CheckDone &&
           std::count(kinds.begin(), kinds.end(), CheckClipInfoNotify_CheckDone) == 1;
  }

  // Held by pointer so that a test can replace it and so restart the browser on the same data
  // folder.
  std::unique_ptr<ScriptedBrowser> browser_;
};

TEST_F(ImporterScanTest, DescribesItself) {
  IMPORTER_DESC desc{};
  ASSERT_EQ(browser_->Importer()->GetImporterDesc(&desc), S_OK);
  EXPECT_EQ(std::wstring(desc.name), L"Halden Content");
  EXPECT_EQ(desc.id, platform::MakeGuid("A6748FA3-EA03-4543-ADA4-EB25BFE3951E"));
  EXPECT_EQ(desc.flags, kImporterFlagEncryptionPassword);
  ComPtr<IYolImporterPropPage> pages;
  ASSERT_EQ(browser_->Importer()->QueryInterface(IID_IYolImporterPropPage, pages.ReleaseAndGetVoidAddress()), S_OK);
  // With no pages, index 0 is already out of range, hence E_INVALIDARG from CreatePage below.
  EXPECT_EQ(pages->GetPageCount(), 0);
  QWidget* page = nullptr;
  EXPECT_EQ(pages->CreatePage(0, &page), E_INVALIDARG);
  EXPECT_EQ(pages->DestroyPage(nullptr), 1);
  EXPECT_EQ(pages->GetIcon(0, 0, nullptr), E_NOTIMPL);
}

// The name alone decides: none of these files is written. Case is ignored and the extension has to
// be the last one, so case.hdx.txt is refused.
TEST_F(ImporterScanTest, ItTakesTheNamesOfContentFilesAndNoOthers) {
  const auto names = platform::QueryAs<IYolImporterFileNames>(browser_->Importer());
  ASSERT_TRUE(names);
  for (const wchar_t* name : {L"case.hdx", L"CASE.HDX"}) EXPECT_TRUE(names->TakesFileName(name)) << name;
  for (const wchar_t* name : {L"case-1.mp4", L"case.hdx.txt"}) EXPECT_FALSE(names->TakesFileName(name)) << name;
}

TEST_F(ImporterScanTest, FindsEveryPackageOfTheTreeOnce) {
  const auto top = Root() / "top";
  Package(top / "one.hdx", 1, 1);
  Package(top / "two.hdx", 2, 2);
  Package(top / "sub" / "three.hdx", 3, 3);
  Package(top / "UPPER.HDX", 1, 2);
  // A complete package under the wrong extension: only its name keeps it out, and the debug log
  // has to say so.
  Package(top / "x.hdx.bak", 1, 2);
  Package(top / ".Trash-0" / "files" / "gone.hdx", 1, 2);
  Package(top / ".Trash" / "gone.hdx", 1, 2);
  // A link back up the tree is entered once, not for ever.
  std::filesystem::create_directory_symlink("..", top / "sub" / "loop");
  AddFolder(top);
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_TRUE(EndedWithDone());
  const std::set<std::wstring> expected{
      platform::WideFromPath(top / "one.hdx"), platform::WideFromPath(top / "two.hdx"),
      platform::WideFromPath(top / "sub" / "three.hdx"), platform::WideFromPath(top / "UPPER.HDX")};
  EXPECT_EQ(PublishedPaths(), expected);
  // The set above would hide a package published twice under one path; the count would not.
  EXPECT_EQ(browser_->PublishedClips().size(), 4u);
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Debug,
                                  L"not halden content file - skip " + platform::WideFromPath(top / "x.hdx.bak")),
            1);
  // Packages in the trash folders do not appear in the log even as skipped, unlike x.hdx.bak.
  EXPECT_FALSE(browser_->Log().Mentions(L"gone.hdx"));
  auto three = browser_->FindByPath(platform::WideFromPath(top / "sub" / "three.hdx"));
  ASSERT_TRUE(three);
  ComPtr<IYolClipMultiChannelMovieInfo> channels;
  ASSERT_EQ(three->QueryInterface(IID_IYolClipMultiChannelMovieInfo, channels.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_EQ(channels->GetChannelCount(), 3u);

  // A second check confirms every package and changes nothing.
  const auto before = browser_->PublishedClips();
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(PublishedPaths(), expected);
  EXPECT_EQ(browser_->PublishedClips().size(), before.size());
}

TEST_F(ImporterScanTest, PackagesAndMoviesNamedOutsideAsciiAreImportedAndNamesThatAreNotUtf8EndNoCheck) {
  const auto top = Root() / "top";
  const auto examination = top / "\u5c71\u7530" / "\u691c\u67fb.hdx";
  const auto mueller = top / "M\u00fcller.hdx";
  Package(examination, 2, 2);
  Package(mueller, 1, 1);
  // One file name and one folder name that are not valid UTF-8. Whether their packages are listed
  // is left open; the check has to reach its end and still find the two well-formed ones.
  Package(top / "\xff\xfe.hdx", 1, 1);
  Package(top / "bad\xe9" / "inside.hdx", 1, 1);
  AddFolder(top);
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_TRUE(EndedWithDone());
  for (const auto& package : {examination, mueller}) {
    const auto clip = browser_->FindByPath(platform::WideFromPath(package));
    ASSERT_TRUE(clip) << package;
    // Guards the access to movie 0 in the next statement.
    ASSERT_GE(clip->GetMovieFileCount(), 1) << package;
    const std::wstring stem = platform::WideFromPath(package.stem());
    EXPECT_EQ(std::wstring(clip->GetMovieFilePath(0)),
              platform::WideFromPath(package.parent_path()) + L"/" + stem + L"-1.mp4")
        << package;
  }
  const auto examinationClip = browser_->FindByPath(platform::WideFromPath(examination));
  ComPtr<IYolClipMultiChannelMovieInfo> channels;
  ASSERT_EQ(examinationClip->QueryInterface(IID_IYolClipMultiChannelMovieInfo, channels.ReleaseAndGetVoidAddress()),
            S_OK);
  EXPECT_EQ(channels->GetChannelCount(), 2u);
}

TEST_F(ImporterScanTest, ProtectedPackagesNeedTheFoldersPassword) {
  const auto right = Root() / "right";
  const auto wrong = Root() / "wrong";
  // Both folders get the same protected package, so the password given with the folder is the only
  // difference between them.
  for (const auto& folder : {right, wrong}) {
    const auto content = folder / "secret.hdx";
    std::filesystem::create_directories(folder);
    PackageSpec spec = MoviePackage(content, 1, 2);
    spec.password = L"open sesame";
    spec.patientId = L"P-7";
    ASSERT_EQ(WritePackage(content, spec), S_OK);
  }
  AddFolder(right, L"open sesame");
  AddFolder(wrong, L"guess");
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(PublishedPaths(), std::set<std::wstring>{platform::WideFromPath(right / "secret.hdx")});
  // One warning, for the folder with the wrong password; that package is left out and the check
  // carries on with the rest.
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Warn, L"content parser read failed"), 1);
  // Neither the right password nor the wrong one may reach the log.
  EXPECT_FALSE(browser_->Log().Mentions(L"open sesame"));
  EXPECT_FALSE(browser_->Log().Mentions(L"guess"));
}

TEST_F(ImporterScanTest, ACopyWithTheSameChecksumIsListedUnderARaisedKey) {
  // Movie files too short to receive the path: the copy sums the same.
  const auto first = Root() / "first";
  const auto second = Root() / "second";
  for (const auto& folder : {first, second}) {
    // Same size and same seed give the same bytes in both folders, and the two specs are equal as
    // well.
    PutFile(folder / "tiny.mp4", 100, 5);
    PackageSpec spec;
    spec.version = 1;
    ChannelSpec channel;
    channel.movies = {{Movie(L"tiny.mp4")}};
    spec.channels = {channel};
    ASSERT_EQ(WritePackage(folder / "rec.hdx", spec), S_OK);
  }
  AddFolder(first);
  AddFolder(second);
  ASSERT_TRUE(browser_->RunCheck());
  auto original = browser_->FindByPath(platform::WideFromPath(first / "rec.hdx"));
  auto copy = browser_->FindByPath(platform::WideFromPath(second / "rec.hdx"));
  ASSERT_TRUE(original && copy);
  const DWORD key = static_cast<DWORD>(original->GetCheckSum());
  // The first folder's clip keeps the plain sum and the copy moves up by 4096: a key of 0x12345678
  // gives the copy 0x12346678. DWORD arithmetic lets a key near the top wrap round instead of
  // overflowing a signed LONG.
  EXPECT_EQ(static_cast<DWORD>(copy->GetCheckSum()), key + 4096);
  std::set<DWORD> published;
  for (const auto& clip : browser_->PublishedClips()) published.insert(clip.checkSum);
  EXPECT_EQ(published, (std::set<DWORD>{key, key + 4096}));

  // Removing the copy removes the copy alone.
  ASSERT_EQ(browser_->Importer()->RemoveClip(copy.Get()), S_OK);
  EXPECT_EQ(PublishedPaths(), std::set<std::wstring>{platform::WideFromPath(first / "rec.hdx")});
}

// One file reached through two folders is the same clip, not a copy of it, so it stays under its
// one path.
TEST_F(ImporterScanTest, OverlappingFoldersKeepTheClip) {
  const auto outer = Root() / "outer";
  Package(outer / "inner" / "rec.hdx", 1, 2);
  AddFolder(outer);
  AddFolder(outer / "inner");
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(PublishedPaths(), std::set<std::wstring>{platform::WideFromPath(outer / "inner" / "rec.hdx")});
  // Now the clip is known beforehand and is met through both folders; confirming it twice must not
  // drop it.
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(PublishedPaths(), std::set<std::wstring>{platform::WideFromPath(outer / "inner" / "rec.hdx")});
}

// User data has to move from the old record to the one made for the changed file. Label, title and
// chapter are carried over; the hide flag is not.
TEST_F(ImporterScanTest, AChangedPackageKeepsItsLabelsAndTitle) {
  const auto folder = Root() / "changing";
  const auto content = folder / "rec.hdx";
  Package(content, 1, 2);
  AddFolder(folder);
  ASSERT_TRUE(browser_->RunCheck());
  auto old = browser_->FindByPath(platform::WideFromPath(content));
  ASSERT_TRUE(old);
  const LONG oldSum = old->GetCheckSum();
  ComPtr<IYolClipAdditionalInfo> oldInfo;
  ASSERT_EQ(old->QueryInterface(IID_IYolClipAdditionalInfo, oldInfo.ReleaseAndGetVoidAddress()), S_OK);
  // These values go straight into the published record, as a browser would set them between two
  // checks.
  oldInfo->SetLabel(kClipLabel2);
  oldInfo->SetHideFlag(1);
  ComPtr<IYolClipUserMovieChapterInfo> oldChapters;
  ASSERT_EQ(old->QueryInterface(IID_IYolClipUserMovieChapterInfo, oldChapters.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(oldChapters->Add(nullptr, 0, 1234), S_OK);
  ComPtr<IYolClipInfoSetter> setter;
  ASSERT_EQ(old->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(setter->SetTitle(L"Given by the user"), S_OK);

  PackageSpec changed = MoviePackage(content, 1, 2);
  // Another name changes the bytes of the content file and with them the checksum, while path and
  // movie stay the same.
  changed.name = L"A new name that changes the file";
  ASSERT_EQ(WritePackage(content, changed), S_OK);
  ASSERT_TRUE(browser_->RunCheck());
  const auto clips = browser_->PublishedClips();
  ASSERT_EQ(clips.size(), 1u);
  // A different sum shows that the changed file was really read again; without this the title
  // below could simply be the old record's.
  EXPECT_NE(static_cast<LONG>(clips[0].checkSum), oldSum);
  // Looked up afresh, since the pointer in old may belong to a record that is no longer published.
  auto renewed = browser_->FindByPath(platform::WideFromPath(content));
  ASSERT_TRUE(renewed);
  EXPECT_EQ(std::wstring(renewed->GetTitle()), L"Given by the user");
  ComPtr<IYolClipAdditionalInfo> info;
  ASSERT_EQ(renewed->QueryInterface(IID_IYolClipAdditionalInfo, info.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_EQ(info->GetLabel(), kClipLabel2);
  // The flag was set to 1 above, so 0 shows that a renewed clip is visible again.
  EXPECT_EQ(info->GetHideFlag(), 0);
  ComPtr<IYolClipUserMovieChapterInfo> chapters;
  ASSERT_EQ(renewed->QueryInterface(IID_IYolClipUserMovieChapterInfo, chapters.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(chapters->GetCount(), 1u);
  LONG channel = -1;
  LONG time = 0;
  ASSERT_EQ(chapters->Get(0, nullptr, &channel, &time), S_OK);
  EXPECT_EQ(time, 1234);
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Info, L"but hdx is updated"), 1);
}

// A watched folder that is missing as a whole says nothing about its packages, so its clips stay.
// This differs from a package missing in a folder that is there, whose clip leaves at the final
// commit.
TEST_F(ImporterScanTest, AnOfflineFolderKeepsItsClips) {
  const auto share = Root() / "share";
  Package(share / "rec.hdx", 1, 2);
  Package(Root() / "local" / "here.hdx", 1, 2);
  AddFolder(share);
  AddFolder(Root() / "local");
  ASSERT_TRUE(browser_->RunCheck());
  ASSERT_EQ(PublishedPaths().size(), 2u);
  // Only the share goes away. The local folder stays readable, so the second check has real work
  // and still must not clear the share's clip.
  std::filesystem::rename(share, Root() / "share-away");
  ASSERT_TRUE(browser_->RunCheck());
  EXPECT_EQ(PublishedPaths(), (std::set<std::wstring>{platform::WideFromPath(share / "rec.hdx"),
                                                      platform::WideFromPath(Root() / "local" / "here.hdx")}));
}

// A package that cannot be read for a moment (rewritten, an I/O error)
// keeps its clip with the user's title; when it is back it is the same clip.
TEST_F(ImporterScanTest, AKnownPackageThatCannotBeReadForAMomentKeepsItsClip) {
  const auto folder = Root() / "recorder";
  const auto content = folder / "rec.hdx";
  Package(content, 1, 2);
  Package(folder / "other.hdx", 1, 2);
  AddFolder(folder);
  ASSERT_TRUE(browser_->RunCheck());
  const auto clip = browser_->FindByPath(platform::WideFromPath(content));
  ASSERT_TRUE(clip);
  ComPtr<IYolClipInfoSetter> setter;
  ASSERT_EQ(clip->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(setter->SetTitle(L"Given by the user"), S_OK);
  // The exact bytes are kept so that the file can later come back with an unchanged checksum.
  std::ifstream original(content, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(original)), {});
  original.close();

  // Two kinds of damage: an empty file, and 15 bytes that are no package.
  for (const std::string& damaged : {std::string(), std::string("\x89 not a package")}) {
    // The stream is a temporary, closed at the end of this statement, so the check sees the
    // complete damaged file.
    std::ofstream(content, std::ios::binary | std::ios::trunc) << damaged;
    ASSERT_TRUE(browser_->RunCheck());
    EXPECT_TRUE(EndedWithDone());
    // Compares the objects, not just the paths: the record the user edited must itself stay
    // published, not be replaced by an equal one.
    EXPECT_EQ(browser_->FindByPath(platform::WideFromPath(content)).Get(), clip.Get()) << damaged.size();
    EXPECT_EQ(PublishedPaths().size(), 2u) << damaged.size();
  }
  // One warning for each damaged round; the untouched other.hdx adds none.
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Warn, L"file cannot be read, its published clip is kept"),
            2);

  std::ofstream(content, std::ios::binary | std::ios::trunc) << bytes;
  ASSERT_TRUE(browser_->RunCheck());
  const auto back = browser_->FindByPath(platform::WideFromPath(content));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::wstring(back->GetTitle()), L"Given by the user");
  // The two are rec.hdx and other.hdx in the first check. A third would mean that the restored
  // file was taken for a new clip.
  EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Info, L"new clip found"), 2) << "only the first check";
}

TEST_F(ImporterScanTest, KnownPackagesAreConfirmedNewestFirstAfterTheNewOnes) {
  const auto folder = Root() / "dated";
  // The names are neither in age order nor in alphabetical order, so the expected order cannot
  // come about by chance from the way the files were listed.
  const char* names[] = {"old.hdx", "newest.hdx", "middle.hdx"};
  const int ages[] = {300, 10, 100};
  for (const char* name : names) Package(folder / name, 1, 2);
  AddFolder(folder);
  ASSERT_TRUE(browser_->RunCheck());
  // The times are set after the first check, when all three packages are known. By age the order
  // becomes newest (10 s), middle (100 s), old (300 s).
  for (int i = 0; i < 3; ++i)
    std::filesystem::last_write_time(folder / names[i],
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ages[i]));
  Package(folder / "fresh.hdx", 1, 2);
  ASSERT_TRUE(browser_->RunCheck());
  std::vector<std::wstring> order;
  // The log runs over both checks: three ParseClip lines from the first, then four from the
  // second. Only the file name behind the mark is kept.
  for (const auto& line : browser_->Log().Lines()) {
    const std::wstring mark = L"file check thread - ParseClip ";
    const auto at = line.text.find(mark);
    if (at != std::wstring::npos)
      order.push_back(platform::WideFromPath(platform::PathFromWide(line.text.substr(at + mark.size())).filename()));
  }
  // Needed before end() - 4, which would be invalid on a shorter list.
  ASSERT_GE(order.size(), 4u);
  const std::vector<std::wstring> secondCheck(order.end() - 4, order.end());
  EXPECT_EQ(secondCheck, (std::vector<std::wstring>{L"fresh.hdx", L"newest.hdx", L"middle.hdx", L"old.hdx"}));
}

TEST_F(ImporterScanTest, AStoppedCheckSendsNoUpdateAndRemovesNothing) {
  const auto folder = Root() / "many";
  Package(folder / "known.hdx", 1, 2);
  AddFolder(folder);
  ASSERT_TRUE(browser_->RunCheck());
  // Forty new packages leave the check plenty to do when the stop arrives.
  for (int i = 0; i < 40; ++i) Package(folder / ("new" + std::to_string(i) + ".hdx"), 1, 2);

  // The check waits at its first package until the stop is under way.
  std::mutex gate;
  // The check thread sets reached and the test sets release, both under gate; the one condition
  // variable wakes either side, and each waits on its own flag.
  std::condition_variable opened;
  bool reached = false;
  bool release = false;
  // Runs on the check thread and refers to locals of this test, so no check may still be running
  // when the test body ends.
  browser_->onParsing = [&](const wchar_t* text) {
    if (!std::wstring_view(text).ends_with(L".hdx")) return;
    std::unique_lock<std::mutex> held(gate);
    // Only the first package waits; later ones pass straight through. While it waits, the
    // condition variable gives up the mutex, so the test can take it.
    if (reached) return;
    reached = true;
    opened.notify_all();
    opened.wait(held, [&] { return release; });
  };
  // StartCheck returns while the check is still going, which the stop needs; RunCheck would see it
  // through to the end.
  ASSERT_TRUE(SUCCEEDED(browser_->StartCheck()));
  {
    std::unique_lock<std::mutex> held(gate);
    opened.wait(held, [&] { return reached; });
    // The gate is opened before StopCheck, because a check thread still held in the callback could
    // not react to the stop.
    release = true;
    opened.notify_all();
  }
  browser_->Importer()->StopCheck();
  // Not even CheckDone is sent, so the browser cannot take a stopped check for a complete one.
  EXPECT_TRUE(browser_->Kinds().empty());
  // The known clip stays although this check may not have reached it, and none of the new packages
  // shows up.
  EXPECT_EQ(PublishedPaths(), std::set<std::wstring>{platform::WideFromPath(folder / "known.hdx")});
}

// A check thread that cannot be made is reported, so that the browser does
// not wait for a check that never runs. A child process gives up root and
// may make no more threads.
TEST_F(ImporterScanTest, StartCheckReportsAThreadThatCannotBeMade) {
  // An exit code of its own, apart from 0 and 1, tells "could not be tried here" from pass and
  // fail.
  constexpr int kSkipped = 77;
  // The limits are changed in a child because the test program could not take back its root
  // rights. Failures recorded by gtest there would stay there, so the child answers by exit code
  // alone.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    const rlimit none{0, 0};
    // The group goes first: once the user ID is given up, the process may no longer change its
    // group. The user has to change too, since root is not held to RLIMIT_NPROC.
    if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0 ||
        setrlimit(RLIMIT_NPROC, &none) != 0)
      _exit(kSkipped);
    const HRESULT hr = browser_->Importer()->StartCheck(nullptr, nullptr);
    // _exit skips destructors and exit handlers, which in the child would clean up folders the
    // parent still uses. A reported failure counts as success, so it becomes 0.
    _exit(FAILED(hr) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code; this catches it before WEXITSTATUS is read.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "no other user to run as";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Two names in folder whose full paths share the path index's key: a
// birthday search over random letters, whose differences span more than
// the 32 bits a CRC always tells apart.
std::pair<std::wstring, std::wstring> CollidingNames(const std::filesystem::path& folder) {
  std::wstring prefix = platform::WideFromPath(folder) + L"/";
  // The search works on lowercase text. The random names are lowercase already, so only the folder
  // part needs folding; the caller confirms the match with PathKey on the real paths.
  for (wchar_t& c : prefix) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  // Worked out once and carried on for every candidate, so each try sums only the 16 characters of
  // the name and not the whole path.
  const DWORD prefixCrc = clipsum::Crc32OfText(prefix);
  // The fixed seed draws the same names in every run.
  std::mt19937 random(12345);
  std::unordered_map<DWORD, std::wstring> seen;
  // Two million names form about 2 * 10^12 pairs against 2^32 keys, which makes some 465 matches
  // likely. The first is expected after roughly 80,000 names, so the loop normally ends long
  // before its limit.
  for (int i = 0; i < 2000000; ++i) {
    std::wstring name(12, L'a');
    for (wchar_t& c : name) c = static_cast<wchar_t>(L'a' + random() % 26);
    name += L".hdx";
    const std::vector<std::uint8_t> bytes = platform::WideToUtf16LeBytes(name);
    // When the key is taken, emplace stores nothing and returns the earlier entry, which is the
    // other half of the pair.
    const auto [entry, added] = seen.emplace(clipsum::Crc32(bytes, prefixCrc), name);
    // The same name drawn twice has the same key too, but is no collision.
    if (!added && entry->second != name) return {entry->second, name};
  }
  // An empty pair means no match was found; the caller has to test for it.
  return {};
}

TEST_F(ImporterScanTest, PathsThatShareAKeyAreToldApartWhenAPackageChanges) {
  const auto folder = Root() / "colliding";
  std::filesystem::create_directories(folder);
  const auto [firstName, secondName] = CollidingNames(folder);
  ASSERT_FALSE(firstName.empty());
  const auto first = folder / platform::PathFromWide(firstName);
  const auto second = folder / platform::PathFromWide(secondName);
  // Checks the collision with the importer's own key function; without it the test could pass on
  // two ordinary paths.
  ASSERT_EQ(clipsum::PathKey(platform::WideFromPath(first)), clipsum::PathKey(platform::WideFromPath(second)));
  Package(first, 1, 2);
  Package(second, 1, 2);
  AddFolder(folder);
  ASSERT_TRUE(browser_->RunCheck());
  ASSERT_EQ(PublishedPaths().size(), 2u);

  // Whichever of the two the index lists first, a change to either reaches its own clip.
  int round = 0;
  // Both files are changed in turn, as a lookup that stops at the first entry for the key would
  // get one of them right by luck.
  for (const auto& changed : {second, first}) {
    SCOPED_TRACE(changed.filename().string());
    const auto other = changed == first ? second : first;
    auto otherClip = browser_->FindByPath(platform::WideFromPath(other));
    ASSERT_TRUE(otherClip);
    // Read anew in each round: in the second, the other clip is the one that the first round
    // renewed.
    const LONG otherSum = otherClip->GetCheckSum();
    ComPtr<IYolClipInfoSetter> setter;
    ASSERT_EQ(browser_->FindByPath(platform::WideFromPath(changed))
                  ->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress()),
              S_OK);
    // The title marks the old record. It is found again on the renewed clip only if the change was
    // matched to the right path.
    ASSERT_EQ(setter->SetTitle(L"changed clip"), S_OK);
    PackageSpec spec = MoviePackage(changed, 1, 2);
    // The counter gives "changed 1" and "changed 2", so each round writes a file that differs from
    // what the importer knows.
    spec.name = L"changed " + std::to_wstring(++round);
    ASSERT_EQ(WritePackage(changed, spec), S_OK);
    ASSERT_TRUE(browser_->RunCheck());
    EXPECT_EQ(PublishedPaths(),
              (std::set<std::wstring>{platform::WideFromPath(first), platform::WideFromPath(second)}));
    auto kept = browser_->FindByPath(platform::WideFromPath(other));
    ASSERT_TRUE(kept);
    // The clip that shares the key must keep its own checksum.
    EXPECT_EQ(kept->GetCheckSum(), otherSum);
    EXPECT_EQ(std::wstring(browser_->FindByPath(platform::WideFromPath(changed))->GetTitle()), L"changed clip");
  }
}

// A check that takes its time publishes what it found at most once a
// second; the browser sees the new clips before the check ends.
TEST_F(ImporterScanTest, NewClipsArePublishedWhileTheCheckRuns) {
  const auto folder = Root() / "slow";
  for (int i = 0; i < 3; ++i) Package(folder / ("rec" + std::to_string(i) + ".hdx"), 1, 2);
  AddFolder(folder);
  std::set<std::wstring> slowed;
  std::vector<ULONG> publishedAtParse;
  browser_->onParsing = [&](const wchar_t* text) {
    // The callback may be given the same path more than once; the set lets each package count and
    // sleep only the first time.
    if (!std::wstring_view(text).ends_with(L".hdx") || !slowed.insert(text).second) return;
    // Asked from within the running check: this is what a browser would see at that moment.
    publishedAtParse.push_back(browser_->Importer()->GetClipCount());
    // Longer than the second between two updates.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  };
  ASSERT_TRUE(browser_->RunCheck());
  // One update for each slow package and the closing one of the check.
  EXPECT_EQ(browser_->UpdateCount(), 3 + 1);
  // No clip is out when the first package is parsed, one at the second, two at the third: each
  // clip is published before the next package is parsed.
  EXPECT_EQ(publishedAtParse, (std::vector<ULONG>{0, 1, 2}));
}

// A clip the browser writes out as a content package through its content
// writer comes back through the importer with its movies and chapters.
TEST_F(ImporterScanTest, PackagesOfTheBrowsersContentWriterComeBack) {
  for (const BOOL versionOne : {TRUE, FALSE}) {
    SCOPED_TRACE(versionOne ? "version 1" : "version 2");
    const auto folder = Root() / (versionOne ? "written1" : "written2");
    PutMovie(folder / "take1.mp4");
    PutMovie(folder / "take2.mp4");
    PutFile(folder / "still.jpg", 3000);
    ComPtr<IYolClipInfo> clip;
    ASSERT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IYolClosedClipInfoSetter> setter;
    ASSERT_EQ(clip->QueryInterface(IID_IYolClosedClipInfoSetter, setter.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(setter->SetTitle(L"Round trip"), S_OK);
    // Both takes go to channel 0, so they have to come back as two movies of one clip, in this
    // order.
    ASSERT_EQ(setter->AddChannelMovie(0, platform::WideFromPath(folder / "take1.mp4").c_str(), 2), S_OK);
    ASSERT_EQ(setter->AddChannelMovie(0, platform::WideFromPath(folder / "take2.mp4").c_str(), 2), S_OK);
    ASSERT_EQ(setter->AddChapter(1500, platform::WideFromPath(folder / "still.jpg").c_str()), S_OK);
    ComPtr<IYolClipInfoHdxWriter> writer;
    ASSERT_EQ(CreateClipInfoHdxWriter(writer.ReleaseAndGetAddressOf()), S_OK);
    writer->SetClipInfo(clip.Get());
    // Full paths are switched off for the written file, yet the importer has to report whole
    // paths, as the comparisons below expect.
    writer->SetFullPath(FALSE);
    ASSERT_EQ(writer->WriteContentFile(platform::WideFromPath(folder / "take1.hdx").c_str(), versionOne), S_OK);

    // Drops the folder of the round before, so that the second round scans written2 alone.
    ASSERT_EQ(browser_->Importer()->ClearFolders(), S_OK);
    AddFolder(folder);
    ASSERT_TRUE(browser_->RunCheck());
    auto imported = browser_->FindByPath(platform::WideFromPath(folder / "take1.hdx"));
    ASSERT_TRUE(imported);
    EXPECT_EQ(std::wstring(imported->GetTitle()), L"Round trip");
    ASSERT_EQ(imported->GetMovieFileCount(), 2);
    EXPECT_EQ(std::wstring(imported->GetMovieFilePath(1)), platform::WideFromPath(folder / "take2.mp4"));
    ASSERT_EQ(imported->GetChapterCount(), 1u);
    // Stays null if no still is returned. A wstring must not be made from null, so the comparison
    // falls back to empty text and fails cleanly.
    LPCWSTR still = nullptr;
    EXPECT_EQ(imported->GetChapter(0, &still), 1500);
    EXPECT_EQ(std::wstring(still ? still : L""), platform::WideFromPath(folder / "still.jpg"));
  }
}

// The settings file decides where durations come from, and the importer
// writes it back when it goes.
TEST_F(ImporterScanTest, TheSettingsFileChoosesTheDurationSource) {
  const auto settings = Root() / "data" / "Importer" / "YolImHaldenContent.xml";
  const auto folder = Root() / "timed";
  Package(folder / "rec.hdx", 1, 2);
  AddFolder(folder);
  ASSERT_TRUE(browser_->RunCheck());
  // The recording time the content file states.
  EXPECT_EQ(browser_->FindByPath(platform::WideFromPath(folder / "rec.hdx"))->GetDuration(), 90);
  // Releasing the browser lets the importer go, and that writes the settings file; no setting was
  // changed, so the file appears even with the defaults.
  browser_.reset();
  ASSERT_TRUE(std::filesystem::exists(settings));

  // Written only after the old importer has gone, whose own write would replace it otherwise. The
  // temporary stream closes at the end of the statement, before the new browser starts.
  std::ofstream(settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov6browser><setting><general>"
                             "<isUseRecordingTotalDuration>0</isUseRecordingTotalDuration></general></setting>"
                             "</sov6browser>\n";
  // The same data folder as before, so the new importer finds the edited settings.
  browser_ = std::make_unique<ScriptedBrowser>(platform::WideFromPath(Root() / "data"), kPluginFile);
  ASSERT_EQ(browser_->Create(), S_OK);
  AddFolder(folder);
  ASSERT_TRUE(browser_->RunCheck());
  // The movie files' own two seconds.
  EXPECT_EQ(browser_->FindByPath(platform::WideFromPath(folder / "rec.hdx"))->GetDuration(), 2);
}

// Clips the browser's cache already knows are confirmed as they are (the
// browser's own records stay published and gain the preset they were found
// through); a known clip whose package is gone leaves at the final commit.
TEST_F(ImporterScanTest, KnownClipsAreConfirmedAndGoneOnesLeave) {
  const auto folder = Root() / "cached";
  Package(folder / "kept.hdx", 1, 2);
  Package(folder / "gone.hdx", 1, 2);
  AddFolder(folder);
  ASSERT_TRUE(browser_->RunCheck());
  // Kept by value: paths and checksums are needed below, after the browser they came from is gone.
  const auto found = browser_->PublishedClips();
  ASSERT_EQ(found.size(), 2u);

  // The browser starts again with its cache's records of both clips.
  browser_ = std::make_unique<ScriptedBrowser>(platform::WideFromPath(Root() / "data"), kPluginFile);
  // The assignment above has released the old browser by now, so its importer has finished before
  // the new one is created.
  ASSERT_EQ(browser_->Create(), S_OK);
  std::vector<ComPtr<IYolClipInfo>> cached;
  for (const auto& clip : found) {
    ComPtr<IYolClipInfo> entry;
    ASSERT_EQ(CreateClipInfoEntry(entry.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IYolClosedClipInfoSetter> setter;
    ASSERT_EQ(entry->QueryInterface(IID_IYolClosedClipInfoSetter, setter.ReleaseAndGetVoidAddress()), S_OK);
    // Path and checksum are what tie a cached record to its package; the checksum is set further
    // down through the other interface.
    ASSERT_EQ(setter->SetProjectPath(clip.path.c_str()), S_OK);
    // Differs from anything in the package, so finding it later proves that the cached record
    // itself was kept and not built anew.
    ASSERT_EQ(setter->SetTitle(L"from the cache"), S_OK);
    ComPtr<IYolClipInfoSetter> values;
    ASSERT_EQ(entry->QueryInterface(IID_IYolClipInfoSetter, values.ReleaseAndGetVoidAddress()), S_OK);
    values->SetCheckSum(static_cast<LONG>(clip.checkSum));
    cached.push_back(entry);
  }
  // Plain pointers for the call only; cached goes on holding the references. The two fixed indexes
  // rely on the size asserted above.
  std::vector<IYolClipInfo*> raw{cached[0].Get(), cached[1].Get()};
  ASSERT_EQ(browser_->Importer()->RegisterClips(2, raw.data()), S_OK);
  // The file goes after its clip is registered and before the check, so the importer knows a clip
  // whose package is missing from a readable folder.
  std::filesystem::remove(folder / "gone.hdx");
  auto second = FakeWatchFolder::Create(platform::WideFromPath(folder));
  // A preset ID of its own, so that the kept clip can be traced to this folder.
  const GUID secondPreset = platform::MakeGuid("ABCDEF01-2345-6789-ABCD-EF0123456789");
  second->SetCatalogName(L"Second");
  second->SetCatalogGuid(&secondPreset);
  ASSERT_EQ(browser_->Importer()->AddFolder(second.Get()), S_OK);
  ASSERT_TRUE(browser_->RunCheck());

  // Only kept.hdx is left; the assertion also makes the access to clip 0 valid.
  ASSERT_EQ(browser_->Importer()->GetClipCount(), 1u);
  ComPtr<IYolClipInfo> kept;
  ASSERT_EQ(browser_->Importer()->GetClip(0, kept.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(std::wstring(kept->GetProjectPath()), platform::WideFromPath(folder / "kept.hdx"));
  EXPECT_EQ(std::wstring(kept->GetTitle()), L"from the cache");
  // The cached record was registered without a preset, so the single one here was added by the
  // check.
  ASSERT_EQ(kept->GetPresetCount(), 1u);
  EXPECT_EQ(*kept->GetPresetGuid(0), secondPreset);
}

// With movie durations, the browser's reader choice reaches the reader, and
// the product's format limit keeps movies other than H.264 and HEVC out.
TEST_F(ImporterScanTest, MovieDurationsFollowTheReaderChoiceAndTheFormatLimit) {
  // The importer writes its settings when it goes.
  browser_.reset();
  const auto settings = Root() / "data" / "Importer" / "YolImHaldenContent.xml";
  std::filesystem::create_directories(settings.parent_path());
  // No importer is alive at this point, so nothing overwrites the file before the first round
  // reads it. Value 0 makes the importer take durations from the movies, which makes it open them.
  std::ofstream(settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov6browser><setting><general>"
                             "<isUseRecordingTotalDuration>0</isUseRecordingTotalDuration></general></setting>"
                             "</sov6browser>\n";
  const auto folder = Root() / "limited";
  Package(folder / "rec.hdx", 1, 2);
  // Each round starts a new browser on the same settings; only the product feature differs.
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited ? "limited" : "any format");
    browser_ = std::make_unique<ScriptedBrowser>(platform::WideFromPath(Root() / "data"), kPluginFile);
    // Put in before Create, so the limit already holds when the importer is set up.
    if (limited) browser_->Product().browserFeatures.insert(15);
    ASSERT_EQ(browser_->Create(), S_OK);
    ComPtr<IYolImporter3> reader;
    ASSERT_EQ(browser_->Importer()->QueryInterface(IID_IYolImporter3, reader.ReleaseAndGetVoidAddress()), S_OK);
    // Chosen before the check, which is when the movies are read.
    reader->SetFileReaderType(4);
    AddFolder(folder);
    ASSERT_TRUE(browser_->RunCheck());
    auto clip = browser_->FindByPath(platform::WideFromPath(folder / "rec.hdx"));
    // The limit leaves out the movie, not the clip: the package is still published, with no movie
    // files.
    ASSERT_TRUE(clip);
    // The test movie is MPEG-4 Part 2 video.
    EXPECT_EQ(clip->GetMovieFileCount(), limited ? 0 : 1);
    // The log starts afresh with each browser, so one line is expected in both rounds, whether or
    // not the format limit applies.
    EXPECT_EQ(browser_->Log().Count(RecordingLogWriter::Level::Info, L"use MainConcept native file reader"), 1);
  }
}

}  // namespace
