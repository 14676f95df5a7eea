#include "JovFilePlayer/services/exporterhost/ConnectExporterCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeExporter.h"
#include "RecordingServerApi.h"
#include "support/RecordingLogWriter.h"

using platform::ComPtr;
using Level = RecordingLogWriter::Level;
using Calls = std::vector<std::wstring>;

namespace {

constexpr FakeExporter::Faces kAllFaces{true, true, true, true, true, false};

class ConnectExporterCallbacksTest : public testing::Test {
 protected:
  void Connect(std::array<INT, 3> roles = {1, 1, 7}) {
    ConnectExporterCallbacks(log_.Get(), server_.Get(), roles, exporters_, callbacks_);
  }
  void UseFixedDestinations(std::vector<const wchar_t*> destinations) {
    server_->offersFixedDestFolder = true;
    for (const wchar_t* destination : destinations)
      server_->fixedDestFolders.push_back(
          std::make_shared<FIXED_DEST_FOLDER>(FIXED_DEST_FOLDER{L"preset", destination, L"", L"user", L"secret"}));
  }

  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<RecordingServerApi> server_ = RecordingServerApi::Create();
  ComPtr<FakeExporter> plain_ = FakeExporter::Create(L"plain", GUID_NULL, {});
  ComPtr<FakeExporter> valued_ = FakeExporter::Create(L"valued", kHostValueExporterId, kAllFaces);
  ComPtr<FakeExporter> optioned_ = FakeExporter::Create(L"optioned", kHostOptionExporterId, kAllFaces);
  JovExporterList exporters_{ComPtr<IJovExporter>(plain_.Get()), ComPtr<IJovExporter>(valued_.Get()),
                             ComPtr<IJovExporter>(optioned_.Get())};
  ExporterCallbacks callbacks_;
};

}  // namespace

TEST_F(ConnectExporterCallbacksTest, WithoutAServerNothingIsHandedOut) {
  ConnectExporterCallbacks(log_.Get(), nullptr, {1, 1, 7}, exporters_, callbacks_);
  EXPECT_FALSE(callbacks_.encodeNotify);
  EXPECT_TRUE(valued_->calls.empty());
}

TEST_F(ConnectExporterCallbacksTest, ABrowserLikeServerGivesOnlyTheEncodeCallback) {
  Connect();
  ASSERT_TRUE(callbacks_.encodeNotify);
  EXPECT_FALSE(callbacks_.fixedDestFolder);
  EXPECT_EQ(valued_->encodeNotify.Get(), callbacks_.encodeNotify.Get());
  EXPECT_EQ(valued_->calls, Calls{L"SetEncodeNotifyCallback()"});
  EXPECT_TRUE(plain_->calls.empty());
}

TEST_F(ConnectExporterCallbacksTest, ServerTextsAndHostValuesReachTheExportersThatAskForThem) {
  server_->offersSorvandInfo = true;
  server_->offersExporterOption = true;
  Connect();
  EXPECT_EQ(valued_->calls,
            (Calls{L"SetEncodeNotifyCallback()", L"SetSorvandInfo(one,two,three,four)", L"SetHostValue(7)"}));
  EXPECT_EQ(optioned_->calls, (Calls{L"SetEncodeNotifyCallback()", L"SetSorvandInfo(one,two,three,four)",
                                     L"SetHostValue(7)", L"SetHostText(option)"}));
}

TEST_F(ConnectExporterCallbacksTest, TheOptionExporterWaitsForTheSecondRoleAndTheServersSwitch) {
  server_->offersSorvandInfo = true;
  server_->offersExporterOption = true;
  Connect({1, 0, 7});
  EXPECT_EQ(optioned_->calls, (Calls{L"SetEncodeNotifyCallback()", L"SetSorvandInfo(one,two,three,four)"}));
  optioned_->calls.clear();
  server_->exporterOptionEnabled = FALSE;
  Connect();
  EXPECT_EQ(optioned_->calls, (Calls{L"SetEncodeNotifyCallback()", L"SetSorvandInfo(one,two,three,four)"}));
  optioned_->calls.clear();
  server_->offersSorvandInfo = false;
  server_->exporterOptionEnabled = TRUE;
  Connect();
  EXPECT_EQ(optioned_->calls, Calls{L"SetEncodeNotifyCallback()"}) << "both server faces are needed";
}

TEST_F(ConnectExporterCallbacksTest, FixedDestinations) {
  const struct {
    const char* name;
    std::vector<const wchar_t*> destinations;
    BOOL used;
    bool callback;
    const wchar_t* line;
  } cases[] = {
      {"not in use", {L"//nas/a"}, FALSE, false, L"FixedDestination not use"},
      {"a star alone", {L"*"}, TRUE, false, L"only FixedDestination preset and dest is '*'. FixedDestination not use."},
      {"a star among others", {L"*", L"//nas/a"}, TRUE, true, nullptr},
      {"one destination", {L"//nas/a"}, TRUE, true, nullptr},
      {"an empty list", {}, TRUE, true, L"FixedDestination list is empty!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_ = RecordingLogWriter::Create();
    server_ = RecordingServerApi::Create();
    callbacks_ = {};
    valued_->fixedDestFolder = nullptr;
    UseFixedDestinations(c.destinations);
    server_->fixedDestFolderUsed = c.used;
    Connect();
    EXPECT_EQ(static_cast<bool>(callbacks_.fixedDestFolder), c.callback);
    EXPECT_EQ(valued_->fixedDestFolder.Get(), callbacks_.fixedDestFolder.Get());
    if (c.line) {
      EXPECT_EQ(log_->Count(Level::Info, c.line), 1);
    }
  }
}
