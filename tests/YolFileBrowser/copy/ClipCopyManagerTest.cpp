// The clip copy on temporary trees behind its real progress dialogs, with
// scripted message boxes and volumes: refusals, the importer questions, the
// free-space check on gigabyte totals (sparse files), the name policies,
// clip folders that must stay inside the destination, a cancel in the middle
// of a file, and the destination preset with its clips read back with sqlite3.

#include <gtest/gtest.h>
#include <linux/magic.h>

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <fstream>
#include <string>

#include "IdleImporter.h"
#include "ScopedVariable.h"
#include "SettingsFixture.h"
#include "YolClipCacheControl.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/copy/CClipCopyManager.h"
#include "YolFileBrowser/dialogs/CDlgProgressWithCancel.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/store/GuidText.h"
#include "YolImporterClipServices.h"
#include "common/clips/CClipInfoEntry.h"
#include "platform/com/ComObject.h"
#include "platform/smb/SmbSessions.h"
#include "support/RunProgram.h"
#include "support/SambaServer.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TestSettings.h"
#include "support/WaitFor.h"
#include "support/WholeFile.h"

namespace fs = std::filesystem;
using platform::ComPtr;
using platform::QueryAs;
using namespace std::chrono_literals;

namespace {

// Clips belong to the first importer unless a test says otherwise. The second serves as the
// foreign one in the questions about mixed clips and as the one that redirects its copies.
constexpr GUID kMovieImporter = platform::MakeGuid("6B0F5A51-1C1D-4C8E-9C55-0A3B1D2E4F60");
constexpr GUID kPackageImporter = platform::MakeGuid("7C1A6B62-2D2E-4D9F-8D66-1B4C2E3F5A71");

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

// Missing parent folders are made and an existing file is replaced, so tests can name deep paths
// without preparing them.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Growing an empty file sets its length without writing data, so gigabyte sources cost almost no
// disk space and read as zeros. The file has to exist before it can be resized, hence the empty
// write.
void MakeSparse(const fs::path& path, std::uintmax_t size) {
  WriteFile(path, "");
  fs::resize_file(path, size);
}

// cmp ends with 0 only for equal contents. A missing file gives another code, so this also fails
// when a copy never arrived.
bool SameBytes(const fs::path& a, const fs::path& b) {
  return RunProgram({"cmp", a.string(), b.string()}).exitCode == 0;
}

// Tests fill this by position, as in title, project path, copy paths, importer, check sum. A new
// field belongs at the end, or the existing braces would fill the wrong members.
struct ClipSpec {
  std::wstring title;
  std::wstring projectPath;
  std::vector<std::wstring> copyPaths;
  GUID importer = kMovieImporter;
  // Tests that copy different clips together give each its own number, so that the clips stay
  // distinguishable.
  LONG checkSum = 1;
};

ComPtr<IYolClipInfo> MakeClip(const ClipSpec& spec) {
  ComPtr<IYolClipInfo> clip;
  EXPECT_EQ(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), S_OK);
  auto setter = QueryAs<IYolClosedClipInfoSetter>(clip.Get());
  EXPECT_EQ(setter->SetImporter(L"Movie", &spec.importer), S_OK);
  EXPECT_EQ(setter->SetTitle(spec.title.c_str()), S_OK);
  EXPECT_EQ(setter->SetProjectPath(spec.projectPath.c_str()), S_OK);
  for (const std::wstring& path : spec.copyPaths) {
    EXPECT_EQ(setter->AddCopyPath(path.c_str()), S_OK);
    EXPECT_EQ(setter->AddChannelMovie(0, path.c_str(), 10), S_OK);
  }
  QueryAs<IYolClipInfoSetter>(clip.Get())->SetCheckSum(spec.checkSum);
  // As an importer hands its clips over.
  QueryAs<IYolClipAdditionalInfo>(clip.Get())->SetClipValid(kClipValid);
  return clip;
}

// An importer that only describes itself and renews check sums of copies
// to the next number above every check sum in use.
class CopyTestImporter final : public IdleImporter<IYolImporterClipCheckSumUpdater> {
 public:
  // The constructor is private, so the object is held by a reference-counted pointer from the
  // start.
  static ComPtr<CopyTestImporter> Create(const GUID& id, INT flags = 0) {
    return ComPtr<CopyTestImporter>(new CopyTestImporter(id, flags));
  }
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = IMPORTER_DESC{L"Movie", id_, 0, flags_, L"Movie files", L""};
    return S_OK;
  }
  // Starts at 1000 and moves past each number in use. With none in use, or only 1 and 2, the
  // result is 1000; with 1000 and 1500 in use it is first 1001 and then 1501. Starting high makes
  // a renewed check sum easy to tell from the small ones the source clips carry.
  HRESULT UpdateCheckSum(IYolClipInfo* copy, ULONG count, const LONG* inUse) noexcept override {
    LONG next = 1000;
    for (ULONG i = 0; i < count; ++i) next = std::max(next, inUse[i] + 1);
    return QueryAs<IYolClipInfoSetter>(copy)->SetCheckSum(next);
  }

 private:
  CopyTestImporter(const GUID& id, INT flags) : id_(id), flags_(flags) {}
  GUID id_;
  INT flags_;
};

// An importer that leaves copies of its clips to the importers it names.
class RedirectingImporter final : public IdleImporter<IYolImporterCopyTargetList> {
 public:
  static ComPtr<RedirectingImporter> Create(const GUID& id, std::vector<GUID> targets) {
    return ComPtr<RedirectingImporter>(new RedirectingImporter(id, std::move(targets)));
  }
  // The flag goes together with the target list that GetCount and GetGuid serve.
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = IMPORTER_DESC{L"Package", id_, 0, kImporterFlagCopyTargets, L"Packages", L""};
    return S_OK;
  }
  ULONG GetCount() noexcept override { return static_cast<ULONG>(targets_.size()); }
  // Valid indexes run from 0 to the count less one. Others are refused and leave the output
  // untouched.
  HRESULT GetGuid(ULONG index, GUID* importer) noexcept override {
    if (index >= targets_.size()) return E_INVALIDARG;
    *importer = targets_[index];
    return S_OK;
  }

 private:
  RedirectingImporter(const GUID& id, std::vector<GUID> targets) : id_(id), targets_(std::move(targets)) {}
  GUID id_;
  std::vector<GUID> targets_;
};

// Stands in for the file system calls of the volume probe. The probe is given plain function
// addresses, which cannot carry an object, so the scripted values are static and shared by all
// tests. The ClipCopy constructor resets them, as otherwise a FAT or nearly full volume would leak
// into the next test.
struct Volume {
  static inline std::int64_t type = EXT4_SUPER_MAGIC;
  // One tebibyte, far more than the small test files need, so the free-space check matters only
  // where a test lowers it.
  static inline std::uint64_t freeBytes = std::uint64_t{1} << 40;
  static int StatFs(const char*, struct statfs* result) {
    result->f_type = type;
    return 0;
  }
  // The free bytes are reported as a count of 4096-byte blocks, rounded down. The 8 GiB of the
  // full-disk test are exactly 2097152 blocks, so the check gets back the same number of bytes.
  static int StatVfs(const char*, struct statvfs* result) {
    result->f_bavail = freeBytes / 4096;
    result->f_frsize = 4096;
    return 0;
  }
};

// Gives each test its own source and target folders, scripted boxes and a runner for the real
// dialogs. Copy runs one copy with these parts and leaves the outcome in results_ and in the
// recorded boxes.
class ClipCopy : public SettingsFixture {
 protected:
  ClipCopy() {
    Volume::type = EXT4_SUPER_MAGIC;
    Volume::freeBytes = std::uint64_t{1} << 40;
    // Loading comes first, so the change after it is not replaced by a loaded value. The dated
    // folder is switched off because its name changes with the clock and the tests compare exact
    // paths.
    settings_->Load();
    settings_->SetCopyCreateDateRootFolder(0);
    // The services keep the address of this member. Tests that want a fresh script assign a new
    // value to boxes_, which leaves the address valid.
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
  }

  // Each call uses a new manager, so nothing carries over between copies except the settings and
  // results_. A test that copies again and then reads results_ by index clears the list first. The
  // raw pointers stay valid because the caller's list holds the references during the call.
  HRESULT Copy(const std::vector<ComPtr<IYolClipInfo>>& clips, const GUID& expected = GUID{}) {
    std::vector<IYolClipInfo*> raw;
    for (const auto& clip : clips) raw.push_back(clip.Get());
    CClipCopyManager manager(&owner_, log_.Get(), settings_, VolumeProbe(&Volume::StatFs, &Volume::StatVfs));
    return manager.CopyClips(raw, Wide(destination_), expected, results_);
  }

  std::vector<std::wstring> BoxTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& request : boxes_.Requests()) texts.push_back(request.text);
    return texts;
  }

  // Lists folders as well as files, relative to the given folder. The directory walk has no fixed
  // order, so the names are sorted before comparison. The folder must exist, since the iterator
  // throws otherwise; an empty result therefore also shows that the folder was there.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TemporaryFolder sources_;
  TemporaryFolder target_;
  // Only the path is set here and the folder is not made, so tests can check whether the copy
  // creates it. It is built from target_, which therefore has to be declared earlier.
  fs::path destination_ = target_.Path() / "Copies";
  std::shared_ptr<CBrowserSetting> settings_ =
      std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
  QWidget owner_;
  ScriptedMessageBoxes boxes_;
  // Looked up anew for each dialog, so a test can set it at any time before copying. While it is
  // empty, the dialogs run without interference.
  std::function<void(QDialog&)> onShown_;
  ScriptedModalRunner runner_{60s, [this](QDialog& dialog) {
                                if (onShown_) onShown_(dialog);
                              }};
  // Declared after the boxes and the runner, so it is destroyed before the objects whose addresses
  // the constructor puts into it.
  ScopedServices services_;
  ClipCopyResultList results_;
};

TEST_F(ClipCopy, EveryFileArrivesInItsClipFolderAndTheUserIsTold) {
  WriteFile(sources_.File("case1/a.mp4"), std::string(300000, 'a'));
  WriteFile(sources_.File("case1/a.hdx"), "<x/>");
  WriteFile(sources_.File("case2/b.mp4"), std::string(5000, 'b'));
  fs::create_directories(destination_);
  // The movie is listed twice in the same clip. It must be copied once, and the second mention
  // must not produce a numbered a-0001.mp4.
  const auto one = MakeClip(
      {L"Knee",
       Wide(sources_.File("case1/a.hdx")),
       {Wide(sources_.File("case1/a.mp4")), Wide(sources_.File("case1/a.hdx")), Wide(sources_.File("case1/a.mp4"))}});
  // Without a title the folder takes the project file's name without its extension, here b. The
  // project file does not exist and is not among the copy paths, so no b.hdx is expected.
  const auto two =
      MakeClip({L"", Wide(sources_.File("case2/b.hdx")), {Wide(sources_.File("case2/b.mp4"))}, kMovieImporter, 2});
  EXPECT_EQ(Copy({one, two}), S_OK);
  EXPECT_EQ(Names(destination_), (std::vector<std::string>{"Knee", "Knee/a.hdx", "Knee/a.mp4", "b", "b/b.mp4"}));
  EXPECT_TRUE(SameBytes(sources_.File("case1/a.mp4"), destination_ / "Knee/a.mp4"));
  EXPECT_TRUE(SameBytes(sources_.File("case1/a.hdx"), destination_ / "Knee/a.hdx"));
  EXPECT_TRUE(SameBytes(sources_.File("case2/b.mp4"), destination_ / "b/b.mp4"));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Copying finished");
  EXPECT_EQ(boxes_.Requests()[0].style & MB_ICONMASK, MB_ICONINFORMATION);
  ASSERT_EQ(results_.size(), 2u);
  EXPECT_EQ(results_[0]->clipFolder, Wide(destination_ / "Knee"));
  // The map leads from the source path as the clip gave it to the place where the copy really
  // lies. Registering the clips later depends on this.
  EXPECT_EQ(results_[0]->copiedFiles.at(Wide(sources_.File("case1/a.mp4"))), Wide(destination_ / "Knee/a.mp4"));
}

TEST_F(ClipCopy, TheDatedRootFolderHoldsTheCopy) {
  settings_->SetCopyCreateDateRootFolder(1);
  // Without clip folders the file lies directly in the dated folder, so exactly two entries are
  // expected.
  settings_->SetCopyCreateClipFolder(0);
  WriteFile(sources_.File("a.mp4"), "data");
  EXPECT_EQ(Copy({MakeClip({L"Knee", Wide(sources_.File("a.hdx")), {Wide(sources_.File("a.mp4"))}})}), S_OK);
  const std::vector<std::string> names = Names(destination_);
  ASSERT_EQ(names.size(), 2u);
  // The name depends on the clock, so only its shape is checked: eight characters, a hyphen and
  // six more, 15 in all.
  EXPECT_EQ(names[0].size(), 15u) << names[0];
  EXPECT_EQ(names[0][8], '-');
  EXPECT_EQ(names[1], names[0] + "/a.mp4");
}

TEST_F(ClipCopy, AFatDestinationIsRefusedBeforeAnythingIsMade) {
  Volume::type = MSDOS_SUPER_MAGIC;
  // With the dated folder switched on, making folders too early would show up as an existing
  // destination.
  settings_->SetCopyCreateDateRootFolder(1);
  WriteFile(sources_.File("a.mp4"), "data");
  EXPECT_EQ(Copy({MakeClip({L"Knee", L"", {Wide(sources_.File("a.mp4"))}})}), E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"The disk format specified as the output destination is not supported (FAT32)");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_FALSE(fs::exists(destination_));
}

TEST_F(ClipCopy, ExfatIsAccepted) {
  Volume::type = 0x2011BAB0;
  WriteFile(sources_.File("a.mp4"), "data");
  EXPECT_EQ(Copy({MakeClip({L"Knee", L"", {Wide(sources_.File("a.mp4"))}})}), S_OK);
  // Shows that the number was recognised as exFAT and not merely let through as an unknown type.
  EXPECT_TRUE(log_->Mentions(L"disk format : exFAT"));
}

TEST_F(ClipCopy, ThreeClipsSharingAFileNeedItThreeTimesAndAFullDiskStopsTheCopy) {
  // Each clip gets its own folder and so its own copy: 3 times 3 GiB is 9663676416 bytes, more
  // than the 8589934592 that are free. If the shared file were counted once, 3 GiB would seem
  // enough and the copy would start.
  MakeSparse(sources_.File("shared.mp4"), std::uintmax_t{3} << 30);
  Volume::freeBytes = std::uint64_t{8} << 30;
  std::vector<ComPtr<IYolClipInfo>> clips;
  for (LONG n = 1; n <= 3; ++n)
    clips.push_back(
        MakeClip({L"Clip " + std::to_wstring(n), L"", {Wide(sources_.File("shared.mp4"))}, kMovieImporter, n}));
  EXPECT_EQ(Copy(clips), E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text,
            L"Insufficient free space on the destination disk\n9.0 GB required (current free space: 8.0 GB)");
  EXPECT_TRUE(log_->Mentions(L"check disk free space : need 9663676416 byte, free 8589934592 byte"));
  // The destination folder itself exists by now, but the check comes before any clip folder is
  // made in it.
  EXPECT_TRUE(Names(destination_).empty());
}

TEST_F(ClipCopy, ExistingNamesFollowThePolicyAndAnUnknownPolicyNumbers) {
  // Action 0 numbers the new file, 1 keeps the old one and copies nothing, and 2 overwrites it.
  // The value 7 is no known policy and must behave like 0, the choice that loses no data.
  const struct {
    INT action;
    std::vector<std::string> names;
    const char* aContent;
  } cases[] = {
      {0, {"Knee", "Knee/a-0001.mp4", "Knee/a-0002.mp4", "Knee/a.mp4"}, "old"},
      {1, {"Knee", "Knee/a-0001.mp4", "Knee/a.mp4"}, "old"},
      {2, {"Knee", "Knee/a-0001.mp4", "Knee/a.mp4"}, "new data"},
      {7, {"Knee", "Knee/a-0001.mp4", "Knee/a-0002.mp4", "Knee/a.mp4"}, "old"},
  };
  WriteFile(sources_.File("a.mp4"), "new data");
  for (const auto& each : cases) {
    fs::remove_all(destination_);
    WriteFile(destination_ / "Knee/a.mp4", "old");
    // The first number is already taken, so numbering has to look for a free name and go on to
    // a-0002.mp4.
    WriteFile(destination_ / "Knee/a-0001.mp4", "old");
    settings_->SetCopyAlreadyExistsAction(each.action);
    // The list is read at index 0 below, so results of the previous policy must not remain in it.
    results_.clear();
    EXPECT_EQ(Copy({MakeClip({L"Knee", L"", {Wide(sources_.File("a.mp4"))}})}), S_OK) << each.action;
    EXPECT_EQ(Names(destination_), each.names) << each.action;
    EXPECT_EQ(ReadWholeFile(destination_ / "Knee/a.mp4"), each.aContent) << each.action;
    // Four names appear only in the two numbering cases. The result must then point at the
    // numbered file and not at the older a.mp4.
    if (each.names.size() == 4) {
      EXPECT_TRUE(SameBytes(sources_.File("a.mp4"), destination_ / "Knee/a-0002.mp4"));
      EXPECT_EQ(results_[0]->copiedFiles.at(Wide(sources_.File("a.mp4"))), Wide(destination_ / "Knee/a-0002.mp4"));
    }
  }
}

TEST_F(ClipCopy, TitlesBecomeOneFolderInsideTheDestination) {
  WriteFile(sources_.File("a.mp4"), "data");
  TemporaryFolder outside;
  fs::create_directories(destination_);
  // The link lies inside the destination under the name that the last title turns into, but it
  // leads to another folder.
  fs::create_symlink(outside.Path(), destination_ / "Elsewhere");
  // Slashes and colons become underscores, so "../../etc" turns into the single name ".._.._etc".
  // A title that is just ".." becomes one underscore, and an empty title falls back to the project
  // file's name.
  const struct {
    std::wstring title;
    std::string folder;
  } cases[] = {{L"A/B:C", "A_B_C"}, {L"..", "_"}, {L"../../etc", ".._.._etc"}, {L"", "project"}};
  for (const auto& each : cases) {
    boxes_ = ScriptedMessageBoxes();
    EXPECT_EQ(Copy({MakeClip({each.title, Wide(sources_.File("project.hdx")), {Wide(sources_.File("a.mp4"))}})}), S_OK);
    EXPECT_TRUE(SameBytes(sources_.File("a.mp4"), destination_ / each.folder / "a.mp4")) << each.folder;
  }
  // A folder that is a link out of the destination is never written through.
  EXPECT_EQ(Copy({MakeClip({L"Elsewhere", L"", {Wide(sources_.File("a.mp4"))}})}), E_FAIL);
  // A look into the linked folder itself is what proves that nothing was written there; the error
  // code alone would not.
  EXPECT_TRUE(fs::is_empty(outside.Path()));
  EXPECT_EQ(boxes_.Requests().back().text, L"An error occurred while copying files");
}

TEST_F(ClipCopy, MissingSourcesAreNamedAtTheEnd) {
  WriteFile(sources_.File("a.mp4"), "data");
  const auto clip = MakeClip({L"Knee", L"", {Wide(sources_.File("a.mp4")), Wide(sources_.File("gone.mp4"))}});
  // A missing source does not fail the copy. Callers learn of it from missingFiles in the result,
  // so they must look there before treating a clip as complete.
  EXPECT_EQ(Copy({clip}), S_OK);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text,
            L"Copying finished\n\nThese source files were not found and their clips were "
            L"not copied completely:\n" +
                Wide(sources_.File("gone.mp4")));
  // The same finishing box carries a warning icon here instead of the information icon of a
  // complete copy.
  EXPECT_EQ(boxes_.Requests()[0].style & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_EQ(results_[0]->missingFiles, std::vector<std::wstring>{Wide(sources_.File("gone.mp4"))});
}

TEST_F(ClipCopy, MixedImportersAreAskedAboutOnceAndNoCopiesNothing) {
  WriteFile(sources_.File("a.mp4"), "data");
  const auto movie = MakeClip({L"A", L"", {Wide(sources_.File("a.mp4"))}});
  const auto package = MakeClip({L"B", L"", {Wide(sources_.File("a.mp4"))}, kPackageImporter, 2});
  boxes_.Answer(IDNO);
  // The importers alternate, so a check that asked at each change would ask twice. One question is
  // expected for the whole selection.
  EXPECT_EQ(Copy({movie, package, movie}), E_ABORT);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text,
            L"Clips for multiple products have been selected. Are you sure you want to continue copying?");
  // The second button, No, is the default, so pressing Enter by accident does not start the copy.
  EXPECT_EQ(boxes_.Requests()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
  EXPECT_TRUE(Names(destination_).empty());
}

TEST_F(ClipCopy, ClipsOfAnotherImporterThanTheDestinationsAreConfirmed) {
  WriteFile(sources_.File("a.mp4"), "data");
  const auto package = MakeClip({L"B", L"", {Wide(sources_.File("a.mp4"))}, kPackageImporter, 2});
  boxes_.Answer(IDYES);
  EXPECT_EQ(Copy({package}, kMovieImporter), S_OK);
  // One box is the question and the other the finishing message.
  ASSERT_EQ(boxes_.Requests().size(), 2u);
  // A reverse search limited to position 0 matches only at the start, so this checks the beginning
  // of the text and leaves the rest open.
  EXPECT_EQ(boxes_.Requests()[0].text.rfind(L"The selected clips contain clips that are different", 0), 0u);
  // A fresh script holds no answers. The second clip matches the destination's importer, so the
  // finishing message must be the only box.
  boxes_ = ScriptedMessageBoxes();
  EXPECT_EQ(Copy({MakeClip({L"C", L"", {Wide(sources_.File("a.mp4"))}})}, kMovieImporter), S_OK);
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"Copying finished"});
}

TEST_F(ClipCopy, ACancelInTheMiddleOfAFileLeavesNoPartOfIt) {
  // At 8 Mbit/s this file takes 40 seconds, so the cancel lands inside it.
  MakeSparse(sources_.File("big.mp4"), 40000000);
  WriteFile(sources_.File("a-small.mp4"), "small");
  settings_->SetCopyLimitBandWidthMbps(8);
  QTimer poll;
  onShown_ = [&](QDialog& dialog) {
    // Other dialogs may pass through the same handler, so only the copy dialog is watched.
    if (dialog.windowTitle() != QStringLiteral("Copy clips")) return;
    // The dialog is the context of the connection, so Qt drops it together with the dialog and the
    // timer cannot call into a destroyed one.
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&dialog, &poll] {
      const int current = dialog.findChild<QProgressBar*>(QStringLiteral("1212"))->value();
      const bool big = dialog.findChild<QLabel*>(QStringLiteral("1280"))->text().contains(QStringLiteral("big"));
      // The label must already name the big file and the bar must be strictly between empty and
      // full. A full bar could be left over from the small file, and an empty one would mean that
      // nothing of the big file has been written.
      if (!big || current == 0 || current == kProgressRange) return;
      // Stopped before the cancel, because the question that follows may run events and the timer
      // would then cancel a second time.
      poll.stop();
      dialog.reject();
    });
    poll.start(5);
  };
  // The question comes up inside Copy, so its answer has to be prepared before the call.
  boxes_.Answer(IDYES);
  const auto clip = MakeClip({L"Knee", L"", {Wide(sources_.File("a-small.mp4")), Wide(sources_.File("big.mp4"))}});
  EXPECT_EQ(Copy({clip}), E_ABORT);
  EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"Do you want to stop copying?", L"Copying was canceled"}));
  // The file before it stays; nothing of the big one, under any name.
  EXPECT_EQ(Names(destination_), (std::vector<std::string>{"Knee", "Knee/a-small.mp4"}));
}

// Adds a real preset store in its own folder and a source preset named Ward. The tests follow the
// path after a copy: the destination is registered as a preset, then the copied clips are added to
// it.
class CopyPreset : public ClipCopy {
 protected:
  CopyPreset() {
    const CatalogInfoManagerArguments arguments{CLSID_YolLocalCatalogInfoManager, Wide(storeFolder_.Path()), L"Library",
                                                L"Favorites", L"/thumbs"};
    EXPECT_EQ(CreateCatalogInfoManager(store_.ReleaseAndGetAddressOf(), arguments, log_.Get()), S_OK);
    source_ = AddPreset(L"Ward", Wide(sources_.Path()), kMovieImporter);
  }

  // Builds a preset with its folder setting and saves it in the store. Sub-folder search is
  // switched off here on purpose: the destination preset must have it on, and a value simply taken
  // over from the source would then be noticed.
  ComPtr<IYolCatalogInfo> AddPreset(const std::wstring& name, const std::wstring& folder, const GUID& importer) {
    ComPtr<IYolCatalogInfo> preset;
    EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name.c_str(), kCatalogTypeUser, nullptr, store_.Get()),
              S_OK);
    ComPtr<IYolWatchFolderSetting> setting;
    EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(setting->SetFolderPath(folder.c_str()), S_OK);
    EXPECT_EQ(setting->SetImporterName(L"Movie"), S_OK);
    EXPECT_EQ(setting->SetImporterGuid(&importer), S_OK);
    setting->SetSearchSubFolder(0);
    EXPECT_EQ(setting->SetUserEncryptionPassword(L"file-key"), S_OK);
    EXPECT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
    EXPECT_EQ(store_->AddCatalogInfo(preset.Get()), S_OK);
    return preset;
  }

  // Runs the sqlite3 program on the store's clip cache file, so tests see what was really
  // committed and not what the store holds in memory. The program separates columns with a bar and
  // ends each row with a line break, which the expected texts rely on. It also serves to install a
  // trigger.
  std::string Sql(const std::string& sql) const {
    const ProgramResult result =
        RunProgram({"sqlite3", (storeFolder_.Path() / "ClipCache" / "ClipCache.sqlite3").string(), sql});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
  }

  // A new manager is enough for each step, because the copy results and the preset name are passed
  // in by the caller.
  CClipCopyManager Manager() {
    return CClipCopyManager(&owner_, log_.Get(), settings_, VolumeProbe(&Volume::StatFs, &Volume::StatVfs));
  }

  // Declared before the store, so the store's reference is released before the folder goes away.
  TemporaryFolder storeFolder_;
  ComPtr<IYolCatalogInfoManager> store_;
  ComPtr<IYolCatalogInfo> source_;
  // The importers the browser would know. Tests pass another list to see what happens when the
  // preset's importer is not among them.
  ImporterList importers_{ComPtr<IYolImporter>(CopyTestImporter::Create(kMovieImporter).Get())};
};

TEST_F(CopyPreset, TheDestinationBecomesAFreelyNamedPresetOfTheSourceImporter) {
  fs::create_directories(destination_);
  // Differs from the destination folder's name only in case. Preset names must be free regardless
  // of case, so Copies is taken and the next choice is Copies(1).
  AddPreset(L"copies", L"/elsewhere", kMovieImporter);
  // An empty name asks for one made from the destination folder; the chosen name comes back
  // through the same variable.
  std::wstring name;
  EXPECT_EQ(Manager().RegisterDestinationPreset(Wide(destination_), source_.Get(), name, store_.Get(), importers_),
            S_OK);
  EXPECT_EQ(name, L"Copies(1)");
  ComPtr<IYolCatalogInfo> preset;
  ASSERT_EQ(store_->GetCatalogInfo(L"Copies(1)", preset.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IYolWatchFolderSetting> setting;
  ASSERT_EQ(preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(setting->GetFolderPath(), Wide(destination_));
  EXPECT_EQ(*setting->GetImporterGuid(), kMovieImporter);
  EXPECT_STREQ(setting->GetUserEncryptionPassword(), L"file-key");
  EXPECT_EQ(setting->GetSearchSubFolder(), 1) << "the copies lie in clip folders";
  EXPECT_EQ(preset->GetCatalogType(), kCatalogTypeUser);
}

TEST_F(CopyPreset, AnImporterThatNamesCopyTargetsHandsThePresetToTheFirstThatReadsThem) {
  constexpr GUID kUnknownTarget = platform::MakeGuid("0F0F0F0F-1111-2222-3333-444444444444");
  const auto packages = AddPreset(L"Packages", Wide(sources_.Path()), kPackageImporter);
  // The targets are tried in order. The first is the redirecting importer itself, which does not
  // read the copies, the second is not in the list, and so the third, the movie importer, gets the
  // preset.
  const ImporterList importers{
      ComPtr<IYolImporter>(
          RedirectingImporter::Create(kPackageImporter, {kPackageImporter, kUnknownTarget, kMovieImporter}).Get()),
      ComPtr<IYolImporter>(CopyTestImporter::Create(kMovieImporter).Get())};
  std::wstring name;
  ASSERT_EQ(Manager().RegisterDestinationPreset(Wide(destination_), packages.Get(), name, store_.Get(), importers),
            S_OK);
  ComPtr<IYolCatalogInfo> preset;
  ASSERT_EQ(store_->GetCatalogInfo(name.c_str(), preset.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IYolWatchFolderSetting> setting;
  ASSERT_EQ(preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(*setting->GetImporterGuid(), kMovieImporter);
  // Without a target that reads them there is no preset.
  const ImporterList alone{importers.front()};
  // The variable still holds the name chosen above, so it is emptied to ask for a new one.
  name.clear();
  EXPECT_EQ(Manager().RegisterDestinationPreset(Wide(destination_), packages.Get(), name, store_.Get(), alone), E_FAIL);
}

TEST_F(CopyPreset, AnImporterOutsideTheListMakesNoPreset) {
  std::wstring name;
  const ImporterList others{ComPtr<IYolImporter>(CopyTestImporter::Create(kPackageImporter).Get())};
  // The source preset belongs to the movie importer, which this list lacks. The call fails and
  // must leave the name empty.
  EXPECT_EQ(Manager().RegisterDestinationPreset(Wide(destination_), source_.Get(), name, store_.Get(), others), E_FAIL);
  EXPECT_TRUE(name.empty());
}

TEST_F(CopyPreset, CopiedClipsAreRegisteredWithTheirNewPathsAndCheckSums) {
  WriteFile(sources_.File("Case/a.mp4"), "a");
  WriteFile(sources_.File("Case/still.jpg"), "s");
  fs::create_directories(destination_ / "Knee");
  // This file forces the new copy to be called a-0001.mp4. Registration must take that name from
  // the copy results, since a path guessed from the source name would point at the older file.
  WriteFile(destination_ / "Knee" / "a.mp4", "older file of the same name");
  const auto complete = MakeClip({L"Knee",
                                  Wide(sources_.File("Case/a.hdx")),
                                  {Wide(sources_.File("Case/a.mp4")), Wide(sources_.File("Case/still.jpg"))}});
  // The chapter names the still with a lower-case folder, unlike the copy path, so an exact
  // comparison of paths would not find it.
  ASSERT_EQ(
      QueryAs<IYolClosedClipInfoSetter>(complete.Get())->AddChapter(5, Wide(sources_.File("case/still.jpg")).c_str()),
      S_OK);
  // One of its two files does not exist, so the copy succeeds but the clip is incomplete and must
  // not be registered.
  const auto incomplete = MakeClip({L"Hip",
                                    Wide(sources_.File("Case/b.hdx")),
                                    {Wide(sources_.File("Case/a.mp4")), Wide(sources_.File("gone.mp4"))},
                                    kMovieImporter,
                                    2});
  ASSERT_EQ(Copy({complete, incomplete}), S_OK);

  std::wstring name = L"Target";
  CClipCopyManager manager = Manager();
  ASSERT_EQ(manager.RegisterDestinationPreset(Wide(destination_), source_.Get(), name, store_.Get(), importers_), S_OK);
  // A name that is given and still free is kept as it is.
  EXPECT_EQ(name, L"Target");
  ASSERT_EQ(manager.AddCopiedClipsToPreset(store_.Get(), name, results_, importers_), S_OK);

  ComPtr<IYolCatalogInfo> preset;
  ASSERT_EQ(store_->GetCatalogInfo(L"Target", preset.ReleaseAndGetAddressOf()), S_OK);
  const std::string guid = platform::WideToUtf8(FormatGuidText(*preset->GetCatalogGuid()));
  // Joins a clip through its cache link to the preset's id, so the queries below find only clips
  // registered under the Target preset. The GUID has to be in the store's own text form to match.
  const std::string linked =
      "FROM t_clip c JOIN t_clip_cache l ON l.ClipId = c.ClipId JOIN t_catalog_id i ON i.CatalogId = l.CatalogId "
      "WHERE i.CatalogGuid = '" +
      guid + "'";
  const std::string knee = (destination_ / "Knee").string();
  // The project file was not among the copy paths, yet its path must point into the new clip
  // folder. The check sum 1000 is the first number the test importer hands out, where the source
  // clip had 1.
  EXPECT_EQ(Sql("SELECT c.Title, c.CheckSum, c.ProjectPath " + linked + ";"), "Knee|1000|" + knee + "/a.hdx\n")
      << "the clip with a missing file is left out";
  EXPECT_EQ(Sql("SELECT m.MoviePath FROM t_channel_movie m WHERE m.ClipId IN (SELECT c.ClipId " + linked +
                ") ORDER BY m.MovieIndex;"),
            knee + "/a-0001.mp4\n" + knee + "/still.jpg\n")
      << "the renamed copy is the one pointed at";
  // Copy paths are kept in a table of their own, so they are checked apart from the movies; both
  // must name the numbered file.
  EXPECT_EQ(Sql("SELECT p.CopyPath FROM t_clipcopy p WHERE p.ClipId IN (SELECT c.ClipId " + linked + ") ORDER BY 1;"),
            knee + "/a-0001.mp4\n" + knee + "/still.jpg\n");
  EXPECT_EQ(Sql("SELECT s.StillPath FROM t_chapter s WHERE s.ClipId IN (SELECT c.ClipId " + linked + ");"),
            knee + "/still.jpg\n")
      << "a path whose folder differs only in case is moved, keeping the case of its own part";
}

TEST_F(CopyPreset, CopiedClipsTheClipCacheRefusesAreAFailure) {
  WriteFile(sources_.File("Case/a.mp4"), "a");
  const auto clip = MakeClip({L"Knee", Wide(sources_.File("Case/a.hdx")), {Wide(sources_.File("Case/a.mp4"))}});
  ASSERT_EQ(Copy({clip}), S_OK);
  std::wstring name = L"Target";
  CClipCopyManager manager = Manager();
  ASSERT_EQ(manager.RegisterDestinationPreset(Wide(destination_), source_.Get(), name, store_.Get(), importers_), S_OK);
  // Installed only after the preset is registered, so that step succeeds and the refusal hits the
  // inserting of the clip alone.
  Sql("CREATE TRIGGER refusing BEFORE INSERT ON t_clip BEGIN SELECT RAISE(ABORT, 'refused'); END;");

  EXPECT_TRUE(FAILED(manager.AddCopiedClipsToPreset(store_.Get(), name, results_, importers_)));
  // The failure must leave no clip behind, and the count is read from the file itself.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM t_clip;"), "0\n");
}

TEST_F(CopyPreset, APresetWithoutAKnownImporterTakesNoClips) {
  std::wstring name = L"Ward";
  const ImporterList none;
  // Ward exists, but its importer is not in the empty list. The next call turns this round: the
  // importers are known and the preset is not.
  EXPECT_EQ(Manager().AddCopiedClipsToPreset(store_.Get(), name, results_, none), E_FAIL);
  EXPECT_EQ(Manager().AddCopiedClipsToPreset(store_.Get(), L"No such preset", results_, importers_), E_FAIL);
}

// A destination on a share that is not mounted, reached through the session
// the browser holds for it, and clips whose files are there too.
class ClipCopyToShare : public ClipCopy {
 protected:
  // Skips where the test port cannot be set or no server started. Sessions left from earlier tests
  // are closed first, so the connection is made anew to this test's server.
  void SetUp() override {
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    if (!server_.Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_.Failure();
    smb_sessions::CloseAll();
    ASSERT_EQ(SambaServer::ConnectWritable(), 0);
    // Replaces the local destination with a share path. The name mixes scripts, so non-ASCII
    // characters have to survive the way to the server.
    destination_ = "//127.0.0.1/writable/Kopien 複製";
  }
  void TearDown() override { smb_sessions::CloseAll(); }

  // The server's folder on the local disk, through which tests inspect the result without going
  // over the share.
  fs::path Shared() const { return server_.WritableFolder(); }

  SambaServer server_;
  // Declared after the server because it needs the port the server has chosen.
  ScopedVariable port_{"VYRA_TEST_SMB_PORT", std::to_string(server_.Port())};
};

TEST_F(ClipCopyToShare, EveryFileArrivesOnTheShareAndComesBack) {
  WriteFile(sources_.File("case1/a.mp4"), std::string(3000000, 'a'));
  WriteFile(sources_.File("case1/a.hdx"), "<x/>");
  const auto one = MakeClip({L"Knie",
                             Wide(sources_.File("case1/a.hdx")),
                             {Wide(sources_.File("case1/a.mp4")), Wide(sources_.File("case1/a.hdx"))}});
  EXPECT_EQ(Copy({one}), S_OK);
  const fs::path copies = Shared() / "Kopien 複製";
  EXPECT_EQ(Names(copies), (std::vector<std::string>{"Knie", "Knie/a.hdx", "Knie/a.mp4"}));
  EXPECT_TRUE(SameBytes(sources_.File("case1/a.mp4"), copies / "Knie/a.mp4"));
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0]->copiedFiles.at(Wide(sources_.File("case1/a.mp4"))),
            L"//127.0.0.1/writable/Kopien 複製/Knie/a.mp4");

  // The same clip again: the existing names are numbered on the share too.
  results_.clear();
  // The default policy numbers existing names, so each file of the second copy takes a-0001 beside
  // the first one.
  EXPECT_EQ(Copy({one}), S_OK);
  EXPECT_EQ(Names(copies),
            (std::vector<std::string>{"Knie", "Knie/a-0001.hdx", "Knie/a-0001.mp4", "Knie/a.hdx", "Knie/a.mp4"}));

  // From the share back to this machine.
  const auto shared = MakeClip(
      {L"Zurück", L"//127.0.0.1/writable/Kopien 複製/Knie/a.hdx", {L"//127.0.0.1/writable/Kopien 複製/Knie/a.mp4"}});
  destination_ = target_.Path() / "Back";
  results_.clear();
  EXPECT_EQ(Copy({shared}), S_OK);
  // Compares the original with a file that went to the share and back, so a change in either
  // direction would show.
  EXPECT_TRUE(SameBytes(sources_.File("case1/a.mp4"), destination_ / "Zurück/a.mp4"));
}

TEST_F(ClipCopyToShare, ACancelEndsACopyWhoseServerHangsAtOnceAndLeavesNoPartOfIt) {
  // At 8 Mbit/s this file takes 40 seconds, so the server halts inside it.
  MakeSparse(sources_.File("big.mp4"), 40000000);
  WriteFile(sources_.File("a-small.mp4"), "small");
  settings_->SetCopyLimitBandWidthMbps(8);
  // Lets the server run again even when the test is left early, so that a paused server is not
  // left behind for the clean-up. On the normal path Resume is simply called a second time.
  struct Resumed {
    SambaServer& server;
    ~Resumed() { server.Resume(); }
  } resumed{server_};
  std::chrono::steady_clock::time_point cancelled;
  QTimer poll;
  onShown_ = [&](QDialog& dialog) {
    if (dialog.windowTitle() != QStringLiteral("Copy clips")) return;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
      const int current = dialog.findChild<QProgressBar*>(QStringLiteral("1212"))->value();
      const bool big = dialog.findChild<QLabel*>(QStringLiteral("1280"))->text().contains(QStringLiteral("big"));
      if (!big || current == 0 || current == kProgressRange) return;
      poll.stop();
      // The server answers nothing for the library's whole time-out (15 s).
      server_.Pause();
      // The cancel must come while a request is waiting at the halted server. Between two requests
      // the copy could stop by itself, and the test would show nothing about a hanging one.
      EXPECT_TRUE(server_.AwaitUnreadRequest()) << "the copy never reached the server";
      // Taken just before the cancel, so the measured time covers the question and the closing of
      // the copy. The limit of 5 seconds lies well below the 15-second time-out, so waiting that
      // out would fail the test.
      cancelled = std::chrono::steady_clock::now();
      dialog.reject();
    });
    poll.start(5);
  };
  boxes_.Answer(IDYES);
  const auto clip = MakeClip({L"Knie", L"", {Wide(sources_.File("a-small.mp4")), Wide(sources_.File("big.mp4"))}});
  EXPECT_EQ(Copy({clip}), E_ABORT);
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 5s);
  EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"Do you want to stop copying?", L"Copying was canceled"}));
  // Deleting what was written needs a server that answers, so it has to run again before the
  // folder can become tidy.
  server_.Resume();
  // The final name must be missing at once, while a part under another name may remain until the
  // deletion gets through. The next check therefore waits.
  EXPECT_FALSE(fs::exists(Shared() / "Kopien 複製/Knie/big.mp4"));
  // What was written of it goes too, once the server answers again.
  EXPECT_TRUE(WaitFor([&] {
    return Names(Shared() / "Kopien 複製") == std::vector<std::string>{"Knie", "Knie/a-small.mp4"};
  })) << "no part of the cancelled file stays";
}

}  // namespace
