#include <gtest/gtest.h>
#include <linux/magic.h>

#include <memory>

#include "JovExEncode/destination/ExportDestFolder.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "platform/com/ComObject.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/SambaServer.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedPickers.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"

namespace {

using Level = RecordingLogWriter::Level;

// Has the signature of statfs and reports ext4 for whatever path it is given, so the result of the
// volume check does not depend on the disk of the machine running the tests.
int Ext4(const char*, struct statfs* result) {
  *result = {};
  result->f_type = EXT4_SUPER_MAGIC;
  return 0;
}

// The host's fixed destinations: one scripted choice, or a cancel.
class ScriptedFixedDestinations final : public platform::ComObject<IJovFixedDestFolderCallback> {
 public:
  struct Choice {
    std::wstring presetName, path, userName, password;
  };
  // Empty means that the host cancels. The pointers handed out by SelectDestFolder point into
  // these strings, so they hold only until the choice is replaced or reset.
  std::optional<Choice> choice;
  std::wstring lastPresetName;
  int selections = 0;

  HRESULT SetLastPresetName(const wchar_t* name) noexcept override {
    lastPresetName = name;
    return S_OK;
  }
  HRESULT SelectDestFolder(HWND, const wchar_t** presetName, const wchar_t** path, const wchar_t** userName,
                           const wchar_t** password) noexcept override {
    // Counted before the cancel check, so a cancelled choice counts too.
    ++selections;
    // A cancel leaves all four out parameters unwritten.
    if (!choice) return E_ABORT;
    *presetName = choice->presetName.c_str();
    *path = choice->path.c_str();
    *userName = choice->userName.c_str();
    *password = choice->password.c_str();
    return S_OK;
  }
};

// Member order matters here: settings_ is built from writer_ and folder_, and services_ holds
// pointers to boxes_ and pickers_, so each is declared after what it uses and destroyed before it.
class ExportDestFolder : public testing::Test {
 protected:
  void SetUp() override {
    environment_.Set("VYRA_DATA_FOLDER", folder_.Path().string());
    environment_.Set("HOME", folder_.Path().string());
    services_->messageBoxes = &boxes_;
    services_->files = &pickers_;
    // The expected titles and messages are the English ones; TearDown resets the language, which
    // does not belong to the fixture.
    SetExEncodeLanguage(false);
    destination_.log = CJovLog(writer_.Get());
    destination_.settings = settings_.get();
    destination_.fixedDestinations = host_.Get();
    // Two mountinfo lines: an ext4 root, and a cifs mount that ties /mnt/records to
    // //fileserver/Records. The mapped path test relies on the second.
    destination_.mounts = MountTable::Parse(
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 22 0:50 / /mnt/records rw,relatime shared:30 - cifs //fileserver/Records rw,vers=3.1.1\n");
    destination_.volume = VolumeProbe(&Ext4);
  }
  void TearDown() override { ResetExEncodeLanguage(); }

  // Starts from a typed folder that no preset uses, so a result equal to the preset's path or the
  // picked one must have been written by the call. What the caller had in folder is overwritten.
  HRESULT Choose(const ScriptedFixedDestinations::Choice& choice, std::wstring& folder) {
    host_->choice = choice;
    folder = L"/typed";
    return GetExportDestFolder(destination_, folder, session_);
  }
  std::wstring StoredPresetName() { return settings_->GetLastFixedDestFolderPresetName(); }

  TemporaryFolder folder_;
  ScopedEnvironment environment_;
  ScriptedMessageBoxes boxes_;
  ScriptedPickers pickers_;
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  std::shared_ptr<CExSetting> settings_ =
      CreateExSetting(writer_.Get(), platform::WideFromPath(folder_.File("JovExEncode.xml")));
  platform::ComPtr<ScriptedFixedDestinations> host_{new ScriptedFixedDestinations()};
  ExportDestination destination_;
  ExportShareSession session_;
};

TEST_F(ExportDestFolder, WithoutFixedDestinationsTheTypedFolderIsCheckedAsItStands) {
  destination_.fixedDestinations = nullptr;
  std::wstring folder = L"/srv/exports";
  EXPECT_EQ(GetExportDestFolder(destination_, folder, session_), S_OK);
  EXPECT_EQ(folder, L"/srv/exports");
  // The host object still exists but is no longer attached, so a count of 0 shows that nothing
  // reached it.
  EXPECT_EQ(host_->selections, 0);
  EXPECT_EQ(writer_->Count(Level::Info, L"dest folder is fixed"), 0);
}

TEST_F(ExportDestFolder, APresetThatAsksToBrowseShowsTheFolderPickerAtOnce) {
  EXPECT_EQ(settings_->SetDestFolder(L"/home/last"), S_OK);
  // A leading asterisk asks to browse whatever follows it, and so does the word "empty" in
  // different letter cases.
  for (const wchar_t* path : {L"*", L"*anything", L"EMPTY", L"Empty"}) {
    pickers_.AnswerPath(L"/picked");
    std::wstring folder;
    EXPECT_EQ(Choose({L"Browse", path, L"", L""}, folder), S_OK) << path;
    EXPECT_EQ(folder, L"/picked") << path;
  }
  ASSERT_EQ(pickers_.Requests().size(), 4u);
  EXPECT_EQ(pickers_.Requests()[0].title, L"Please specify the output destination folder");
  EXPECT_EQ(pickers_.Requests()[0].start, L"/home/last");
  // The first request starts at the stored /home/last; its answer becomes the stored folder and so
  // the start of the second request.
  EXPECT_EQ(pickers_.Requests()[1].start, L"/picked") << "the picked folder is stored";
  EXPECT_EQ(StoredPresetName(), L"Browse");
  EXPECT_EQ(host_->lastPresetName, L"Browse");
  EXPECT_EQ(writer_->Count(Level::Info, L"IsAsterisk1 : 0, IsAsterisk2 : 1, IsAsterisk3 : 0, IsTextEmpty : 0"), 1);

  // No path stands for a closed picker. That gives E_FAIL without a message box, whereas a cancel
  // in the host's own choice gives E_ABORT.
  pickers_.AnswerPath(std::nullopt);
  std::wstring folder;
  EXPECT_EQ(Choose({L"Browse", L"*", L"", L""}, folder), E_FAIL) << "a cancelled picker";
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(ExportDestFolder, ALocalOrMappedPresetPathIsTheFolderAndAnEmptyOneIsRefused) {
  std::wstring folder;
  // The path begins with "empty" but is more than that word, so it is taken as a folder and no
  // picker opens. The account is given to show that a local path ignores it.
  EXPECT_EQ(Choose({L"Local", L"empty/x", L"someone", L"secret"}, folder), S_OK);
  EXPECT_EQ(folder, L"empty/x");
  EXPECT_EQ(writer_->Count(Level::Info, L"path is local folder"), 1) << "no connection for a local path";

  EXPECT_EQ(Choose({L"Mapped", L"/mnt/records/ward 3", L"", L""}, folder), S_OK);
  // The mount point is replaced by the mount's source and the rest is kept: /mnt/records + /ward 3
  // becomes //fileserver/Records/ward 3.
  EXPECT_EQ(folder, L"//fileserver/Records/ward 3");
  EXPECT_EQ(writer_->Count(Level::Info, L"path convert to UNC : //fileserver/Records/ward 3"), 1);
  EXPECT_EQ(writer_->Count(Level::Info, L"no username."), 1);

  EXPECT_EQ(Choose({L"Nothing", L"", L"", L""}, folder), E_FAIL);
  EXPECT_TRUE(pickers_.Requests().empty());
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"The output destination folder has not been specified");
  // The preset name is stored even though its empty path was refused.
  EXPECT_EQ(StoredPresetName(), L"Nothing");

  host_->choice.reset();
  folder = L"/typed";
  EXPECT_EQ(GetExportDestFolder(destination_, folder, session_), E_ABORT);
  EXPECT_EQ(StoredPresetName(), L"Nothing") << "a cancelled choice stores nothing";
  EXPECT_EQ(boxes_.Requests().size(), 1u);
}

TEST_F(ExportDestFolder, AShareIsReachedWithThePresetsAccountForTheExportOnlyAndRefusedWithAWrongPassword) {
  if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
  SambaServer server;
  if (!server.Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server.Failure();
  ScopedEnvironment port;
  port.Set("VYRA_TEST_SMB_PORT", std::to_string(server.Port()));
  // Starts with no sessions, so one left by an earlier test cannot let the wrong password through
  // or be counted below.
  smb_sessions::CloseAll();

  std::wstring folder;
  EXPECT_EQ(Choose({L"Ward", L"//127.0.0.1/writable", L"nobody", L"wrong password"}, folder), E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Unable to access the output destination folder");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(writer_->Count(Level::Error, L"Unable to access the output destination folder"), 1);

  EXPECT_FALSE(session_.IsHeld());

  const std::wstring password = platform::Utf8ToWide(SambaServer::Password());
  const SmbCredentials account = SmbCredentialsOf(L"//127.0.0.1/writable", L"nobody", password);
  // Asks again at each call, so the same expression shows the shares before and after a session is
  // let go.
  const auto sharesOfAccount = [&] { return smb_sessions::SharesOnServer("127.0.0.1", account); };
  EXPECT_EQ(Choose({L"Ward", L"\\\\127.0.0.1\\writable", L"nobody", password}, folder), S_OK);
  // The folder keeps the backslashes of the preset, while the session list names the same share
  // with forward slashes.
  EXPECT_EQ(folder, L"\\\\127.0.0.1\\writable");
  EXPECT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_TRUE(session_.IsHeld()) << "the export writes through the session it opened";
  EXPECT_EQ(sharesOfAccount(), (std::vector<std::string>{"//127.0.0.1/writable"}));
  // Assigning an empty session drops the held one, which is how an export ends its use of the
  // share.
  session_ = ExportShareSession();
  EXPECT_TRUE(sharesOfAccount().empty()) << "the account is let go with the export";
  // A still export's choice hands its session to the export the same way.
  host_->choice = {L"Ward", L"\\\\127.0.0.1\\writable", L"nobody", password};
  folder.clear();
  EXPECT_EQ(ChooseStillDestFolder(destination_, L"Folder", folder, session_), S_OK);
  EXPECT_EQ(folder, L"\\\\127.0.0.1\\writable");
  EXPECT_TRUE(session_.IsHeld());
  EXPECT_EQ(sharesOfAccount().size(), 1u);
  session_ = ExportShareSession();
  EXPECT_FALSE(writer_->Mentions(password));
  EXPECT_FALSE(writer_->Mentions(L"wrong password"));

  // This connection exists before the choice, so the export finds the share already reachable and
  // must not take ownership of it; otherwise ending the export would cut the user off.
  ASSERT_EQ(SambaServer::ConnectWritable(), 0) << "the user's own session, made before";
  EXPECT_EQ(Choose({L"Ward", L"//127.0.0.1/writable", L"nobody", password}, folder), S_OK);
  EXPECT_FALSE(session_.IsHeld());
  EXPECT_EQ(sharesOfAccount().size(), 1u) << "a session the export did not open stays";
  smb_sessions::CloseAll();
}

}  // namespace
