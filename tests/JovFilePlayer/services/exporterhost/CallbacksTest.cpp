#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialog>

#include <chrono>
#include <string>

#include "JovFilePlayer/services/exporterhost/CEncodeNotifyCallback.h"
#include "JovFilePlayer/services/exporterhost/CFixedDestFolderCallback.h"
#include "RecordingServerApi.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedModalRunner.h"

using namespace std::chrono_literals;
using platform::ComPtr;
using Level = RecordingLogWriter::Level;

namespace {

std::shared_ptr<FIXED_DEST_FOLDER> Destination(const wchar_t* preset, const wchar_t* destination) {
  return std::make_shared<FIXED_DEST_FOLDER>(
      FIXED_DEST_FOLDER{preset, destination, L"", L"山田", std::wstring(L"Geheim-") + preset});
}

}  // namespace

TEST(CEncodeNotifyCallback, EachExportsEntryGoesFromStartToEndThroughTheServer) {
  const auto server = RecordingServerApi::Create();
  ComPtr<IJovEncodeNotifyCallback> callback;
  ASSERT_EQ(CEncodeNotifyCallback::Init(callback.ReleaseAndGetAddressOf(), nullptr, server.Get()), S_OK);
  const std::int32_t channels[] = {0, 2};
  RECORD_LOG_ID* first = nullptr;
  RECORD_LOG_ID* second = nullptr;
  ASSERT_EQ(callback->WriteEncodeStartLog(2, channels, &first), S_OK);
  ASSERT_EQ(callback->WriteEncodeStartLog(1, channels + 1, &second), S_OK);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first, second);
  EXPECT_EQ(callback->WriteEncodeEndLog(second, 0), S_OK);
  EXPECT_EQ(callback->WriteEncodeEndLog(first, -1), S_OK);
  EXPECT_EQ(callback->WriteEncodeEndLog(nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(server->calls, (std::vector<std::wstring>{L"WriteEncodeStartLog(0,2)", L"WriteEncodeStartLog(2)",
                                                      L"WriteEncodeEndLog(2,0)", L"WriteEncodeEndLog(1,-1)"}));
}

TEST(CEncodeNotifyCallback, AFailedStartGivesNoEntryAndTheServersResult) {
  const auto server = RecordingServerApi::Create();
  server->results[L"WriteEncodeStartLog"] = E_ACCESSDENIED;
  ComPtr<IJovEncodeNotifyCallback> callback;
  ASSERT_EQ(CEncodeNotifyCallback::Init(callback.ReleaseAndGetAddressOf(), nullptr, server.Get()), S_OK);
  RECORD_LOG_ID* record = reinterpret_cast<RECORD_LOG_ID*>(&callback);
  EXPECT_EQ(callback->WriteEncodeStartLog(0, nullptr, &record), E_ACCESSDENIED);
  EXPECT_EQ(record, nullptr);
}

TEST(CEncodeNotifyCallback, AnswersOnlyItsOwnInterface) {
  ComPtr<IJovEncodeNotifyCallback> callback;
  ASSERT_EQ(CEncodeNotifyCallback::Init(callback.ReleaseAndGetAddressOf(), nullptr, nullptr), S_OK);
  EXPECT_TRUE(platform::QueryAs<IUnknown>(callback.Get()));
  EXPECT_TRUE(platform::QueryAs<IJovEncodeNotifyCallback>(callback.Get()));
  EXPECT_FALSE(platform::QueryAs<IJovFixedDestFolderCallback>(callback.Get()));
}

class FixedDestFolderCallbackTest : public testing::Test {
 protected:
  // Chooses the row, or cancels for -1; remembers the row shown first.
  void Choose(int row) {
    runner_ = std::make_unique<ScriptedModalRunner>(10s, [this, row](QDialog& dialog) {
      auto* list = dialog.findChild<QComboBox*>("1083");
      shownRow_ = list->currentIndex();
      if (row < 0) {
        dialog.reject();
        return;
      }
      list->setCurrentIndex(row);
      dialog.accept();
    });
    services_->modal = runner_.get();
  }

  ComPtr<IJovFixedDestFolderCallback> Make() {
    ComPtr<IJovFixedDestFolderCallback> callback;
    EXPECT_EQ(CFixedDestFolderCallback::Init(callback.ReleaseAndGetAddressOf(), log_.Get(), server_.Get(), list_),
              S_OK);
    return callback;
  }

  ScopedServices services_;
  std::unique_ptr<ScriptedModalRunner> runner_;
  int shownRow_ = -2;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<RecordingServerApi> server_ = RecordingServerApi::Create();
  FixedDestFolderList list_{Destination(L"Archive", L"archive"), Destination(L"Müller", L"//nas/share")};
  const wchar_t* preset_ = nullptr;
  const wchar_t* path_ = nullptr;
  const wchar_t* user_ = nullptr;
  const wchar_t* password_ = nullptr;
};

TEST_F(FixedDestFolderCallbackTest, TheChosenDestinationIsResolvedByTheServerAndItsPasswordNeverLogged) {
  server_->offersFixedDestFolder = true;
  const auto callback = Make();
  ASSERT_EQ(callback->SetLastPresetName(L"Müller"), S_OK);
  Choose(0);
  ASSERT_EQ(callback->SelectDestFolder(nullptr, &preset_, &path_, &user_, &password_), S_OK);
  EXPECT_EQ(shownRow_, 1) << "the last preset starts selected";
  EXPECT_EQ(std::wstring(preset_), L"Archive");
  EXPECT_EQ(std::wstring(path_), L"/resolved/archive");
  EXPECT_EQ(std::wstring(user_), L"山田");
  EXPECT_EQ(std::wstring(password_), L"Geheim-Archive");
  EXPECT_EQ(
      log_->Count(Level::Info, L"PresetName : Archive, Path : /resolved/archive, UserName : 山田, Password : ********"),
      1);
  for (const auto& line : log_->Lines()) EXPECT_EQ(line.text.find(L"Geheim"), std::wstring::npos) << line.text;
}

TEST_F(FixedDestFolderCallbackTest, WithoutTheServersResolverTheDestinationIsThePath) {
  const auto callback = Make();
  Choose(1);
  ASSERT_EQ(callback->SelectDestFolder(nullptr, &preset_, &path_, &user_, &password_), S_OK);
  EXPECT_EQ(shownRow_, 0);
  EXPECT_EQ(std::wstring(path_), L"//nas/share");
  EXPECT_EQ(log_->Count(Level::Warn, L"IServerApiFixedDestFolder interface couldn't be found"), 1);
}

TEST_F(FixedDestFolderCallbackTest, ADestinationTheServerCannotResolveFailsTheChoiceWithTheServersResult) {
  server_->offersFixedDestFolder = true;
  server_->results[L"ResolveDestFolder"] = E_ACCESSDENIED;
  const auto callback = Make();
  Choose(1);
  EXPECT_EQ(callback->SelectDestFolder(nullptr, &preset_, &path_, &user_, &password_), E_ACCESSDENIED);
  EXPECT_EQ(path_, nullptr) << "no path is handed out for the exporter to write into";
  EXPECT_EQ(log_->Count(Level::Error, L"destination not resolved : //nas/share"), 1);
}

TEST_F(FixedDestFolderCallbackTest, CancelAborts) {
  const auto callback = Make();
  Choose(-1);
  EXPECT_EQ(callback->SelectDestFolder(nullptr, &preset_, &path_, &user_, &password_), E_ABORT);
  EXPECT_EQ(preset_, nullptr);
  EXPECT_EQ(log_->Count(Level::Info, L"cancel abort"), 1);
}
