/*
 * Drives the copy exporter through its COM interfaces, with scripted pickers and message boxes in
 * place of the user and temporary folders in place of the disk. Most tests write stills, turn
 * their paths into marker records, choose a destination by picker or host callback and call
 * Export; they then compare the copied files, the boxes shown and the log. The fixture prepares
 * the home folder and the services before it creates the exporter. The last two tests call the
 * naming helpers directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "JovExCopy/exporter/CJovExCopy.h"
#include "JovExCopy/exporter/UniqueFileName.h"
#include "SmallFileSystem.h"
#include "common/files/NumberedFileName.h"
#include "platform/com/ComObject.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/Handle.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/SambaServer.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedPickers.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogWriter::Level;

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Still-like content: every byte value, so a copy that drops or changes
// one is seen.
std::string StillBytes(size_t size, int seed) {
  // The factor 131 is odd, so any 256 bytes in a row hold each value once. The seed moves the
  // starting point: seed 1 begins with 7, 138 and seed 2 with 14, 145, which keeps the contents of
  // two stills apart.
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7) & 0xFF);
  return bytes;
}

// Directory order is unspecified, so the names are sorted before they are compared with a fixed
// list.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The host's fixed destinations: one scripted choice, or a cancel.
class ScriptedFixedDestinations final : public platform::ComObject<IJovFixedDestFolderCallback> {
 public:
  struct Choice {
    std::wstring presetName, path, userName, password;
  };
  // Empty stands for a user who cancels, which the callback reports as E_ABORT without touching
  // the output pointers.
  std::optional<Choice> choice;

  HRESULT SetLastPresetName(const wchar_t*) noexcept override { return S_OK; }
  // The pointers handed out lead into choice, so they hold until the test assigns or resets it.
  // The exporter has to be done with them, or have copied them, by the time Export returns.
  HRESULT SelectDestFolder(HWND, const wchar_t** presetName, const wchar_t** path, const wchar_t** userName,
                           const wchar_t** password) noexcept override {
    if (!choice) return E_ABORT;
    *presetName = choice->presetName.c_str();
    *path = choice->path.c_str();
    *userName = choice->userName.c_str();
    *password = choice->password.c_str();
    return S_OK;
  }
};

class CopyExporterTest : public testing::Test {
 protected:
  // The environment and the user-dirs file come first, so that whatever the exporter looks up
  // finds the test's home and not the real one. The file names Bilder as the pictures folder,
  // which is where the first picker is expected to start.
  void SetUp() override {
    environment_.Set("HOME", home_.Path().string());
    environment_.Set("XDG_CONFIG_HOME", home_.File(".config").string());
    environment_.Set("XDG_RUNTIME_DIR", home_.Path().string());
    std::filesystem::create_directories(home_.File(".config"));
    WriteBytes(home_.File(".config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    services_->messageBoxes = &boxes_;
    services_->files = &pickers_;
    const auto init = [](CJovExCopy& exporter) { return exporter.Init(); };
    // The exporter is made with the fake product and the recording log, and Init runs as part of
    // the creation; a failing Init would show in the result.
    const HRESULT created = platform::CreateComObject<CJovExCopy, IJovExporter>(exporter_.ReleaseAndGetAddressOf(),
                                                                                init, product_.Get(), log_.Get());
    ASSERT_EQ(created, S_OK);
    // A second pointer to the same object, so the exporter lives until both this one and exporter_
    // are released.
    ASSERT_EQ(exporter_.As(still_), S_OK);
  }

  // A marker record for each still file.
  std::vector<_JOV_UI_STATE_MARKER_INFO> Markers(const std::vector<std::filesystem::path>& stills) {
    // The records start zeroed, and the copy below depends on it: wstring::copy writes no
    // terminator, so the zero after the path is the one already there. A path must therefore be
    // shorter than the filePath array.
    std::vector<_JOV_UI_STATE_MARKER_INFO> markers(stills.size());
    for (size_t i = 0; i < stills.size(); ++i) {
      const std::wstring path = platform::WideFromPath(stills[i]);
      path.copy(markers[i].filePath, path.size());
    }
    return markers;
  }
  // An empty list is passed as a count of 0, with a data pointer that may be null.
  HRESULT Export(std::vector<_JOV_UI_STATE_MARKER_INFO>& markers) {
    return still_->Export(platform::ui::HandleOf(&owner_), nullptr, nullptr, static_cast<int>(markers.size()),
                          markers.data());
  }
  std::filesystem::path SettingsFile() const { return data_.File("Exporter/JovExCopy.xml"); }

  QWidget owner_;
  TemporaryFolder home_;
  // Declared before product_, whose initializer takes this folder's path.
  TemporaryFolder data_;
  TemporaryFolder stills_;
  TemporaryFolder out_;
  ScopedEnvironment environment_;
  ScriptedMessageBoxes boxes_;
  ScriptedPickers pickers_;
  ScopedServices services_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  // Members are destroyed in reverse order, so the exporter goes first, while the log, the
  // services, the scripted boxes and the temporary folders it may still use exist. Keep these two
  // pointers last.
  ComPtr<IJovExporter> exporter_;
  ComPtr<IJovStillExporter> still_;
};

TEST_F(CopyExporterTest, DescribesItselfAsTheStillExporterSaveToDisk) {
  _JOV_EXPORTER_DESC desc{};
  ASSERT_EQ(exporter_->GetExporterDesc(&desc), S_OK);
  EXPECT_EQ(desc.id, platform::MakeGuid("F9C72B87-B807-4095-A7C4-482CD551D12A"));
  EXPECT_STREQ(desc.name, L"CopyExporter");
  EXPECT_STREQ(desc.localizedName, L"Save to disk");
  EXPECT_STREQ(desc.description, L"Save the file to the specified folder");
  EXPECT_EQ(desc.kindFlags, JOV_EXPORTER_KIND_STILL);

  ComPtr<IJovStillExporter2> second;
  // Asking for the second still interface must fail, since offering it would tell the host
  // something else about the format of the stills.
  EXPECT_NE(exporter_.As(second), S_OK) << "the copy keeps the still's own format";
  ComPtr<IJovExporterFixedDestFolder> fixed;
  EXPECT_EQ(exporter_.As(fixed), S_OK);

  ComPtr<IJovExporterResource> resource;
  ASSERT_EQ(exporter_.As(resource), S_OK);
  for (const auto& [size, side] : {std::pair{JOV_EXPORTER_ICON_SMALL, 16}, std::pair{JOV_EXPORTER_ICON_LARGE, 32}}) {
    QIcon icon;
    ASSERT_EQ(resource->GetIcon(size, &icon), S_OK);
    ASSERT_FALSE(icon.availableSizes().isEmpty()) << size;
    EXPECT_EQ(icon.availableSizes().first(), QSize(side, side));
  }
  QIcon untouched;
  // An unknown size is no error: the call succeeds and leaves the icon null.
  EXPECT_EQ(resource->GetIcon(7, &untouched), S_OK);
  EXPECT_TRUE(untouched.isNull());
}

TEST_F(CopyExporterTest, StillsAreCopiedWhole_TakenNamesNumbered_ThePickedFolderStored) {
  const std::filesystem::path still = stills_.File("ward 3 山田.jpg");
  const std::filesystem::path other = stills_.File("other");
  WriteBytes(still, StillBytes(3 << 20, 1));
  WriteBytes(other, StillBytes(1000, 2));
  const std::filesystem::path folder = out_.File("new/level");
  std::filesystem::create_directories(folder);
  // Takes the first still's name in advance, so even its first copy has to be numbered.
  WriteBytes(folder / "ward 3 山田.jpg", "the user's own file");

  pickers_.AnswerPath(platform::WideFromPath(folder));
  // Both stills appear twice. The first still finds its name taken and becomes -0001, then -0002
  // on its second turn; the other one keeps its name at first and becomes other-0001, with no
  // extension to put the number before.
  std::vector<_JOV_UI_STATE_MARKER_INFO> markers = Markers({still, other, still, other});
  EXPECT_EQ(Export(markers), S_OK);

  // In sorted order the numbered names come before the plain one, because '-' sorts before '.'.
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"other", "other-0001", "ward 3 山田-0001.jpg",
                                                       "ward 3 山田-0002.jpg", "ward 3 山田.jpg"}));
  EXPECT_EQ(ReadWholeFile(folder / "ward 3 山田.jpg"), "the user's own file") << "never overwritten";
  EXPECT_EQ(ReadWholeFile(folder / "ward 3 山田-0001.jpg"), ReadWholeFile(still));
  EXPECT_EQ(ReadWholeFile(folder / "ward 3 山田-0002.jpg"), ReadWholeFile(still));
  EXPECT_EQ(ReadWholeFile(folder / "other-0001"), ReadWholeFile(other));

  ASSERT_EQ(pickers_.Requests().size(), 1u);
  EXPECT_EQ(pickers_.Requests()[0].title, L"Please specify the output destination folder");
  EXPECT_EQ(pickers_.Requests()[0].start, platform::WideFromPath(home_.File("Bilder")));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"File copy completed");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(boxes_.Requests()[0].owner, platform::ui::HandleOf(&owner_));
  EXPECT_TRUE(boxes_.Requests()[0].centred);
  EXPECT_EQ(log_->Count(Level::Info, L"### Copy exporter - still image export"), 1);
  // Two, because the same still is listed twice and each marker is logged on its own.
  EXPECT_EQ(log_->Count(Level::Info, L"copy source file : " + platform::WideFromPath(still)), 2);
  EXPECT_EQ(log_->Count(Level::Info, L"file copy succeeded : " + platform::WideFromPath(folder / "other-0001")), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"export finished"), 1);

  // The next export starts in the folder picked, which the settings file
  // keeps once the exporter is gone.
  pickers_.AnswerPath(std::nullopt);
  std::vector<_JOV_UI_STATE_MARKER_INFO> none;
  EXPECT_EQ(Export(none), kExCopyPickerCancelled);
  ASSERT_EQ(pickers_.Requests().size(), 2u);
  EXPECT_EQ(pickers_.Requests()[1].start, platform::WideFromPath(folder));
  EXPECT_EQ(boxes_.Requests().size(), 1u) << "a cancelled picker shows nothing";
  // Both pointers must be cleared to end the exporter; the settings file is read after that, when
  // the picked folder has to be in it.
  still_ = nullptr;
  exporter_ = nullptr;
  EXPECT_NE(ReadWholeFile(SettingsFile()).find("<destFolder>" + folder.string() + "</destFolder>"), std::string::npos);
}

TEST_F(CopyExporterTest, NoMarkersCreateTheFolderAndConfirm) {
  // None of the three levels exists yet, so the export has to create the parents as well. With
  // nothing to copy it still counts as a success and shows the closing box.
  const std::filesystem::path folder = out_.File("a/b/c");
  pickers_.AnswerPath(platform::WideFromPath(folder));
  std::vector<_JOV_UI_STATE_MARKER_INFO> none;
  EXPECT_EQ(Export(none), S_OK);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"File copy completed");
}

TEST_F(CopyExporterTest, TheFirstFailureStopsTheExportWithOneMessage) {
  const std::filesystem::path first = stills_.File("first.png");
  const std::filesystem::path last = stills_.File("last.png");
  WriteBytes(first, StillBytes(5000, 3));
  WriteBytes(last, StillBytes(5000, 4));
  const std::filesystem::path folder = out_.Path();
  pickers_.AnswerPath(platform::WideFromPath(folder));
  // The middle still was never written. The first is copied before the failure, and the last would
  // succeed if the export went on, so its absence proves the stop.
  std::vector<_JOV_UI_STATE_MARKER_INFO> markers = Markers({first, stills_.File("gone.png"), last});
  EXPECT_EQ(Export(markers), E_FAIL);

  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"first.png"}) << "the stills before it stay, none after";
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Failed to copy file");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONERROR);
  const std::wstring wideFolder = platform::WideFromPath(folder);
  // The message names the destination path, not the source. Error 2 is the Windows code for a file
  // not found, although the test runs on another platform's paths.
  EXPECT_EQ(log_->Count(Level::Error, L"file copy failed : " + wideFolder + L"/gone.png, last error : 2"), 1);
  // Attributes of 16 mark a directory, so the log shows that the destination folder itself was
  // there when the copy failed.
  EXPECT_EQ(log_->Count(Level::Error, L"GetFileAttributes : 16 (" + wideFolder + L")"), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"export finished"), 0);
}

TEST_F(CopyExporterTest, AFullDiskStopsTheExportAndLeavesNoPartialFile) {
  const std::filesystem::path small = stills_.File("small.jpg");
  const std::filesystem::path large = stills_.File("large.jpg");
  WriteBytes(small, StillBytes(100 << 10, 5));
  // The small still of 100 KiB has to fit on the file system and the large one of 2 MiB must not,
  // so a change of its size has to keep both true.
  WriteBytes(large, StillBytes(2 << 20, 6));
  const std::filesystem::path folder = out_.File("tiny");
  std::filesystem::create_directories(folder);
  pickers_.AnswerPath(platform::WideFromPath(folder));

  // The checks run inside the callback, while the small file system is in place, and report by
  // number: 2 means wrong names in the folder, 3 a damaged first copy, 5 a missing log line.
  const int result = RunOnSmallFileSystem(folder, [&] {
    // The small still is listed again after the large one. Had the export gone on, a
    // small-0001.jpg could appear, and the comparison of names would catch it.
    std::vector<_JOV_UI_STATE_MARKER_INFO> markers = Markers({small, large, small});
    if (Export(markers) != E_FAIL) return 1;
    if (NamesIn(folder) != std::vector<std::string>{"small.jpg"}) return 2;
    if (ReadWholeFile(folder / "small.jpg") != ReadWholeFile(small)) return 3;
    if (boxes_.Requests().size() != 1 || boxes_.Requests()[0].text != L"Failed to copy file") return 4;
    // Count accepts a part of a message, here its end. Error 112 is the Windows code for a full
    // disk.
    if (log_->Count(Level::Error, L"/large.jpg, last error : 112") != 1) return 5;
    return 0;
  });
  if (result == kNoPrivateMountNamespace) GTEST_SKIP() << "no private mount namespace for a small file system";
  EXPECT_EQ(result, 0);
}

TEST_F(CopyExporterTest, FixedDestinationsChooseTheFolderOrEndTheExport) {
  const ComPtr<ScriptedFixedDestinations> host(new ScriptedFixedDestinations());
  ComPtr<IJovExporterFixedDestFolder> fixed;
  ASSERT_EQ(exporter_.As(fixed), S_OK);
  ASSERT_EQ(fixed->SetCallback(host.Get()), S_OK);
  const std::filesystem::path still = stills_.File("s.bmp");
  WriteBytes(still, StillBytes(777, 7));
  std::vector<_JOV_UI_STATE_MARKER_INFO> markers = Markers({still});

  // The folder does not exist yet and is created by the export. The host's choice replaces the
  // picker, which must not be asked.
  host->choice = {L"Ward", platform::WideFromPath(out_.File("fixed")), L"", L""};
  EXPECT_EQ(Export(markers), S_OK);
  EXPECT_EQ(ReadWholeFile(out_.File("fixed/s.bmp")), ReadWholeFile(still));
  EXPECT_TRUE(pickers_.Requests().empty());

  // A path of "*" hands the choice back to the user, so the picker is asked after all and its
  // answer is the destination.
  host->choice = {L"Browse", L"*", L"", L""};
  pickers_.AnswerPath(platform::WideFromPath(out_.File("browsed")));
  EXPECT_EQ(Export(markers), S_OK);
  EXPECT_EQ(ReadWholeFile(out_.File("browsed/s.bmp")), ReadWholeFile(still));

  host->choice.reset();
  EXPECT_EQ(Export(markers), E_ABORT) << "a cancelled choice ends the export as it is";
  // The two boxes belong to the two successful exports; the cancelled one adds none.
  EXPECT_EQ(boxes_.Requests().size(), 2u);
}

TEST_F(CopyExporterTest, AShareThatCannotBeReachedStopsTheExportBeforeAnyCopy) {
  if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
  SambaServer server;
  if (!server.Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server.Failure();
  ScopedEnvironment port;
  // Must be set before the export connects, so that the share's address leads to the test's own
  // server and not to the usual port.
  port.Set("VYRA_TEST_SMB_PORT", std::to_string(server.Port()));
  // Sessions outlive an exporter, so open ones are closed first; one left from earlier could let
  // the wrong password go unnoticed. The call at the end does the same for later tests.
  smb_sessions::CloseAll();

  const ComPtr<ScriptedFixedDestinations> host(new ScriptedFixedDestinations());
  ComPtr<IJovExporterFixedDestFolder> fixed;
  ASSERT_EQ(exporter_.As(fixed), S_OK);
  ASSERT_EQ(fixed->SetCallback(host.Get()), S_OK);
  const std::filesystem::path still = stills_.File("s.jpg");
  WriteBytes(still, StillBytes(777, 8));
  std::vector<_JOV_UI_STATE_MARKER_INFO> markers = Markers({still});

  host->choice = {L"Ward", L"//127.0.0.1/writable", L"nobody", L"wrong password"};
  EXPECT_EQ(Export(markers), E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Unable to access the output destination folder");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  // No still may be started before the share is reached, so not even the line that announces a
  // source is logged.
  EXPECT_EQ(log_->Count(Level::Info, L"copy source file"), 0);
  // The password given by the host must stay out of the log, even when the connection fails.
  EXPECT_FALSE(log_->Mentions(L"wrong password"));
  smb_sessions::CloseAll();
}

TEST(MakeUniqueFileNameTest, WhenEveryNumberIsTakenTheNameFailsWithItsMessage) {
  TemporaryFolder folder;
  ScriptedMessageBoxes boxes;
  ScopedServices services;
  services->messageBoxes = &boxes;
  const ComPtr<RecordingLogWriter> log = RecordingLogWriter::Create();
  const CJovLog jovLog(log.Get());
  const std::wstring wideFolder = platform::WideFromPath(folder.Path());
  WriteBytes(folder.File("m.jpg"), "");
  const auto numbered = [](int n) {
    char name[16];
    std::snprintf(name, sizeof name, "m-%04d.jpg", n);
    return std::string(name);
  };
  // Together with m.jpg itself this takes all names up to m-9998.jpg and leaves a single number
  // free.
  for (int n = 1; n <= 9998; ++n) WriteBytes(folder.File(numbered(n)), "");
  std::wstring name;
  ASSERT_EQ(MakeUniqueFileName(nullptr, jovLog, L"/stills/m.jpg", wideFolder, name), S_OK);
  EXPECT_EQ(name, wideFolder + L"/m-9999.jpg") << "the last number is still offered";
  EXPECT_TRUE(boxes.Requests().empty());

  // Takes the last number too. Four digits allow no further name, so the next call has to fail
  // with its box and log line instead of going on to 10000.
  WriteBytes(folder.File(numbered(9999)), "");
  EXPECT_EQ(MakeUniqueFileName(nullptr, jovLog, L"/stills/m.jpg", wideFolder, name), E_FAIL);
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].text,
            L"The file name could not be generated because the sequential number of the file names reached the "
            L"maximum value");
  EXPECT_EQ(boxes.Requests()[0].caption, L"Error");
  EXPECT_EQ(log->Count(Level::Error, L"file copy failed - file name sequence overflow"), 1);
}

TEST(SplitFileNameTest, TheNameOfThePathSplitsAtItsLastDot) {
  struct Case {
    const wchar_t* path;
    const wchar_t* stem;
    const wchar_t* extension;
  };
  // The third path has its dot in the folder, which must not count as the start of an extension.
  // The extension keeps its dot and is empty without one, so stem, number and extension can be
  // joined as they are: "a.b" and ".tiff" give a.b-0001.tiff.
  const Case cases[] = {
      {L"/stills/ward 3.jpg", L"ward 3", L".jpg"},
      {L"/stills/a.b.tiff", L"a.b", L".tiff"},
      {L"/stills.d/none", L"none", L""},
      {L"plain", L"plain", L""},
  };
  for (const Case& c : cases) {
    const FileNameParts parts = SplitFileName(c.path);
    EXPECT_EQ(parts.stem, c.stem) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

}  // namespace
