// The browser's server interface as the player sees it: which interfaces it
// gives, the fixed answers, the roles, still folder, masks and comment, and
// the exchange files with the folders they go into.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "ClipDoubles.h"
#include "PlayerTestClips.h"
#include "SettingsFixture.h"
#include "YolCatalogInfoManager.h"
#include "YolFileBrowser/player/CSovBrwApi.h"
#include "platform/text/Path.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

// A store that answers only its still folder.
class StillFolderOwner final : public platform::ComObject<IYolSaveStillSetting> {
 public:
  explicit StillFolderOwner(std::wstring folder) : folder_(std::move(folder)) {}
  // The length goes in as the buffer's size and must cover the terminator: "/data/Still" has 11
  // characters, so 12 are needed. A shorter buffer is left untouched, and the needed size is put
  // into length before E_FAIL, so that a caller can allocate and ask again.
  HRESULT GetStillFolder(LPWSTR buffer, ULONG* length) noexcept override {
    if (*length < folder_.size() + 1) {
      *length = static_cast<ULONG>(folder_.size() + 1);
      return E_FAIL;
    }
    std::wcscpy(buffer, folder_.c_str());
    return S_OK;
  }
  HRESULT GetThumbnailFolder(LPWSTR, ULONG*) noexcept override { return E_NOTIMPL; }

 private:
  std::wstring folder_;
};

// Joins loaded browser settings, a fresh clip and scripted message boxes for the server interface
// under test. Members are destroyed in reverse order, so services_ goes before boxes_, whose
// address SetUp stores in it; keep that order when adding members.
class ServerApiTest : public SettingsFixture {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    settings_->Load();
  }

  // The same settings_, log_ and product_ go into every interface made here, so a test can change
  // them after the call and watch the answers follow. A failed Init is recorded by EXPECT_EQ, as
  // the fatal ASSERT macros cannot be used in a function that returns a value.
  ComPtr<IServerApi> Make(IYolClipInfo* clip) {
    ComPtr<IServerApi> api;
    EXPECT_EQ(CSovBrwApi::Init(api.ReleaseAndGetAddressOf(), settings_, log_.Get(), product_.Get(), clip), S_OK);
    return api;
  }

  std::shared_ptr<CBrowserSetting> settings_ =
      std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
  ComPtr<IYolClipInfo> clip_ = MakePlayerClip(L"/rec/case.hdx");
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
};

TEST_F(ServerApiTest, TheCommentFaceIsGivenOnlyWithItsFeatureAndSharesTheCount) {
  ComPtr<IServerApi> api = Make(clip_.Get());
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"CSovBrwApi::Init()"), 1);
  // A non-null start value proves that a refused query writes null to out, and does not just leave
  // it alone.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(api->QueryInterface(IID_IServerApiClipComment, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(api->QueryInterface(IID_IYolClipInfo, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(QueryAs<IServerApiMedicalInfoMask>(api.Get()));
  EXPECT_EQ(QueryAs<IUnknown>(api.Get()).Get(), static_cast<IUnknown*>(api.Get()));

  // The feature is switched on after the interface was made, and the same object now gives the
  // comment face. The test for it therefore happens at each query, not once in Init.
  product_->playerFeatures.insert(48);
  IServerApiClipComment* comment = nullptr;
  ASSERT_EQ(api->QueryInterface(IID_IServerApiClipComment, reinterpret_cast<void**>(&comment)), S_OK);
  // One count: the comment face's references add to the main face's.
  EXPECT_EQ(comment->AddRef(), 3u);
  // The api pointer holds one reference and the query added a second, so AddRef made three. These
  // two releases undo AddRef and the query, which leaves the one that api gives back itself.
  EXPECT_EQ(comment->Release(), 2u);
  EXPECT_EQ(comment->Release(), 1u);
}

TEST_F(ServerApiTest, DataTheBrowserDoesNotKeepGetsFixedAnswers) {
  ComPtr<IServerApi> api = Make(clip_.Get());
  const std::filesystem::path file = data_.Path() / "mask.xml";
  // S_FALSE tells the player that nothing was downloaded, yet it is still a success code, so
  // FAILED would not catch it. The check below that no file appeared is what proves nothing was
  // written.
  EXPECT_EQ(api->DownloadMaskPreset(platform::WideFromPath(file).c_str()), S_FALSE);
  EXPECT_EQ(api->DownloadExporterSetting(platform::WideFromPath(file).c_str(), L"exporter"), S_FALSE);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(api->IsMaskPresetUploadUsed());
  EXPECT_FALSE(api->IsExporterSettingUploadUsed());
  EXPECT_EQ(api->UploadMaskPreset(platform::WideFromPath(file).c_str()), E_NOTIMPL);
  EXPECT_EQ(api->UploadExporterSetting(platform::WideFromPath(file).c_str(), L"exporter"), E_NOTIMPL);
  EXPECT_EQ(api->SetFrameWindow(nullptr), S_OK);
  EXPECT_EQ(api->Reserved1(nullptr), S_OK);
  EXPECT_EQ(api->Reserved2(nullptr, nullptr, 2), S_OK);
  EXPECT_EQ(api->NotifyStartupOpenDone(), S_OK);
  const std::int32_t channels[] = {0, 1};
  RECORD_LOG_ID record;
  // These calls do no more here than succeed and leave one Info line apiece, which the loop after
  // this one counts.
  for (HRESULT hr : {api->SetContentParser(nullptr), api->WritePlayStartLog(), api->WritePlayEndLog(),
                     api->WriteEncodeStartLog(2, channels, &record), api->WriteEncodeEndLog(&record, 0)})
    EXPECT_EQ(hr, S_OK);
  for (const wchar_t* line :
       {L"CSovBrwApi::SetContentParser()", L"CSovBrwApi::WritePlayStartLog()", L"CSovBrwApi::WritePlayEndLog()",
        L"CSovBrwApi::WriteEncodeStartLog()", L"CSovBrwApi::WriteEncodeEndLog()"})
    EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, line), 1) << line;
}

TEST_F(ServerApiTest, TheFirstRoleFollowsTheProductsSwitch) {
  ComPtr<IServerApi> api = Make(clip_.Get());
  // Starting from -1, a role that GetUserRoles did not write would show up in the comparison.
  INT roles[3] = {-1, -1, -1};
  ASSERT_EQ(api->GetUserRoles(&roles[0], &roles[1], &roles[2]), S_OK);
  EXPECT_EQ((std::vector<INT>{roles[0], roles[1], roles[2]}), (std::vector<INT>{0, 1, 0}));
  // Feature 27 turns the first role from 0 to 1, while the second stays 1 and the third 0. The
  // same api object is asked again, so the switch must be read on each call.
  product_->playerFeatures.insert(27);
  ASSERT_EQ(api->GetUserRoles(&roles[0], &roles[1], &roles[2]), S_OK);
  EXPECT_EQ((std::vector<INT>{roles[0], roles[1], roles[2]}), (std::vector<INT>{1, 1, 0}));
}

TEST_F(ServerApiTest, TheStoresStillFolderWinsOverTheDefault) {
  ComPtr<StillFolderOwner> store(new StillFolderOwner(L"/data/Still"));
  std::wstring folder;
  // Nothing is hidden here; the wrapper serves to make GetOwner return the store. The temporary
  // clip and interface live until the end of the full expression, long enough for the call.
  ASSERT_EQ(Make(HideClipFaces(clip_, {}, store.Get()).Get())->GetStillFolderPath(L"/player/stills", &folder), S_OK);
  EXPECT_EQ(folder, L"/data/Still");
  ASSERT_EQ(Make(clip_.Get())->GetStillFolderPath(L"/player/stills", &folder), S_OK);
  EXPECT_EQ(folder, L"/player/stills");
}

TEST_F(ServerApiTest, MasksFollowTheBrowserSettings) {
  ComPtr<IServerApi> api = Make(clip_.Get());
  const auto masks = QueryAs<IServerApiMedicalInfoMask>(api.Get());
  EXPECT_FALSE(masks->IsMedicalInfoMaskUsed());
  // The masks face was fetched before this change, so it has to look at the shared settings on
  // each call and not at a copy taken earlier.
  settings_->SetUseMedicalInfoMask(1);
  EXPECT_TRUE(masks->IsMedicalInfoMaskUsed());
  settings_->SetMedicalInfoMask(12, 1);
  settings_->SetMedicalInfoMask(13, 0);
  EXPECT_TRUE(masks->IsMedicalInfoMasked(12));
  EXPECT_FALSE(masks->IsMedicalInfoMasked(13));
  // Number 14 was never set, which must count as not masked, the same as the explicit 0 of number
  // 13.
  EXPECT_FALSE(masks->IsMedicalInfoMasked(14));
}

TEST_F(ServerApiTest, TheCommentIsReadAndStoredAtOnce) {
  product_->playerFeatures.insert(48);
  const ComPtr<RecordingClipOwner> cache = RecordingClipOwner::Create();
  ASSERT_EQ(QueryAs<IYolClipAdditionalInfo>(clip_.Get())->SetComment(L"before"), S_OK);
  const ComPtr<IYolClipInfo> clip = HideClipFaces(clip_, {}, cache.Get());
  // The interface returned by Make is a temporary that is released at the end of this line. The
  // comment face shares its reference count, so comments alone keeps the object alive.
  const auto comments = QueryAs<IServerApiClipComment>(Make(clip.Get()).Get());
  std::wstring text = L"stale";
  ASSERT_EQ(comments->GetClipComment(&text), S_OK);
  EXPECT_EQ(text, L"before");
  // An empty text is a real value to store: it must replace "before" and still be reported to the
  // owner as one "comment" call.
  ASSERT_EQ(comments->SetClipComment(L""), S_OK);
  EXPECT_EQ(std::wstring(QueryAs<IYolClipAdditionalInfo>(clip_.Get())->GetComment()), L"");
  ASSERT_EQ(cache->calls.size(), 1u);
  EXPECT_EQ(cache->calls[0].operation, "comment");

  // A comment the cache did not keep is not shown as kept.
  cache->result = E_FAIL;
  EXPECT_EQ(comments->SetClipComment(L"lost"), E_FAIL);
  EXPECT_EQ(std::wstring(QueryAs<IYolClipAdditionalInfo>(clip_.Get())->GetComment()), L"");
  cache->result = S_OK;

  // Without IYolClipAdditionalInfo there is nowhere to keep a comment. Reading then succeeds and
  // empties the text, while writing fails with E_NOINTERFACE.
  const auto bare =
      QueryAs<IServerApiClipComment>(Make(HideClipFaces(clip_, {IID_IYolClipAdditionalInfo}, cache.Get()).Get()).Get());
  text = L"stale";
  EXPECT_EQ(bare->GetClipComment(&text), S_OK);
  EXPECT_EQ(text, L"");
  EXPECT_EQ(bare->SetClipComment(L"new"), E_NOINTERFACE);
  // The two calls are those for the empty text and for "lost"; the write on the bare clip must
  // fail before it reaches the cache.
  EXPECT_EQ(cache->calls.size(), 2u);
}

TEST_F(ServerApiTest, DownloadsMakeTheirPrivateFolderAndUploadsReadBack) {
  ComPtr<IServerApi> api = Make(clip_.Get());
  ASSERT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(clip_.Get())->Add(nullptr, 2, 500), S_OK);
  // Neither of the two folder levels exists yet, so the download has to create both.
  const std::filesystem::path day = data_.Path() / "Plon6_UserMarker" / "20261218";
  const std::wstring markers = platform::WideFromPath(day / "20261218-010203.xml");
  ASSERT_EQ(api->DownloadUserMarker(markers.c_str()), S_OK);
  struct stat status {};
  ASSERT_EQ(::stat(day.c_str(), &status), 0);
  // The mask keeps just the permission bits; 0700 shuts out group and others whatever the umask
  // is.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  const std::wstring inOut = platform::WideFromPath(data_.Path() / "Plon6_InOut" / "20261218" / "a.xml");
  ASSERT_EQ(api->DownloadInout(inOut.c_str()), S_OK);

  // Emptying the chapters first means that the count of one after the upload can come from nowhere
  // but the downloaded file.
  ASSERT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(clip_.Get())->Clear(), S_OK);
  ASSERT_EQ(api->UploadUserMarker(markers.c_str()), S_OK);
  EXPECT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(clip_.Get())->GetCount(), 1u);
  EXPECT_EQ(api->UploadInout(inOut.c_str()), S_OK);
  for (const std::wstring& line :
       {L"CSovBrwApi::DownloadUserMarker(" + markers + L")", L"CSovBrwApi::DownloadInout(" + inOut + L")",
        L"CSovBrwApi::UploadUserMarker(" + markers + L")", L"CSovBrwApi::UploadInout(" + inOut + L")"})
    EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, line), 1) << line;
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(ServerApiTest, AFolderThatCannotBeMadeFailsTheDownloadWithABox) {
  ComPtr<IServerApi> api = Make(clip_.Get());
  // A regular file stands where a parent folder is needed, so no folder can be created below it,
  // whatever rights the test runs with.
  std::ofstream((data_.Path() / "blocked").string()) << "a file";
  const std::wstring path = platform::WideFromPath(data_.Path() / "blocked" / "day" / "x.xml");
  EXPECT_EQ(api->DownloadInout(path.c_str()), E_FAIL);
  EXPECT_EQ(api->DownloadUserMarker(path.c_str()), E_FAIL);
  EXPECT_EQ(boxes_.Requests().size(), 2u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Failed to create temporary folder");
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"web api tmp folder is not directory"), 2);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"SHCreateDirectoryEx failed : "), 2);
  // An upload reads what is there and makes no folder.
  EXPECT_TRUE(FAILED(api->UploadInout(platform::WideFromPath(data_.Path() / "none" / "x.xml").c_str())));
  EXPECT_FALSE(std::filesystem::exists(data_.Path() / "none"));
}

}  // namespace
