#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakePreset.h"
#include "JovExEncode/exporter/DialogExport.h"
#include "JovExEncode/progressdialog/CDlgProgress.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "TestTimeline.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;

class RecordingNotify final : public platform::ComObject<IJovEncodeNotifyCallback> {
 public:
  std::vector<std::int32_t> started;
  std::vector<std::int32_t> endResults;
  // A non-null token for the caller to carry from the start call to the end call. It borrows the
  // address of a member and is never read through here.
  RECORD_LOG_ID* record = reinterpret_cast<RECORD_LOG_ID*>(&started);

  HRESULT WriteEncodeStartLog(std::int32_t count, const std::int32_t* indexes, RECORD_LOG_ID** out) noexcept override {
    started.assign(indexes, indexes + count);
    *out = record;
    return S_OK;
  }
  HRESULT WriteEncodeEndLog(RECORD_LOG_ID*, std::int32_t result) noexcept override {
    endResults.push_back(result);
    return S_OK;
  }
};

// The dialog's Export over a page of two channels, with the real job
// description library and the real progress dialog.
class DialogExportTest : public testing::Test {
 protected:
  void SetUp() override {
    SetExEncodeLanguage(false);
    context_.log = CJovLog(writer_.Get());
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    ASSERT_EQ(LoadExportEngines({}, context_.log, context_.libraries, failure_), S_OK);
    player_ = MakeTimeline({{{0, 100, ScriptedFileReader::Create(L"/media/a.mp4")}},
                            {{0, 100, ScriptedFileReader::Create(L"/media/b.mp4")}}});
    EXPECT_EQ(settings_->SetDestFolder(Folder()), S_OK);
    context_.product = platform::ComPtr<IJovProductPlayerSetting>(product_.Get());
    context_.player = platform::ComPtr<IRovaTimeLineFilePlayer>(player_.Get());
    context_.inOuts = {{{10, 20}}, {{30, 40}}};
    context_.settings = settings_;
    context_.channels = {{0, L"A", {}}, {1, L"B", {}}};
    context_.encodeNotify = platform::ComPtr<IJovEncodeNotifyCallback>(notify_.Get());

    ExportPageParams params;
    params.product = context_.product;
    params.log = platform::ComPtr<IJovLogWriter>(writer_.Get());
    params.settings = settings_;
    params.player = context_.player;
    params.title = L"clip";
    params.inOuts = context_.inOuts;
    ExportPageEnvironment environment;
    environment.enumeratePresets = [](IJovProductPlayerSetting*, IJovLogWriter*) {
      return PresetList{platform::ComPtr<ITeskDBEncoderSetting>(new FakePreset())};
    };
    environment.probeHardware = [] { return HardwareEncoders{}; };
    environment.detectSmartRenderer = [](IJovLogWriter*) { return std::wstring(); };
    environment.findContentInstaller = [](IJovLogWriter*) { return false; };
    page_ = std::make_unique<CDlgExportMain>(std::move(params), nullptr, environment);
    page_->SetCheckedChannels({1});
    page_->OnInitDialog();
    page_->findChild<QLineEdit*>("6005")->setText("clip.mp4");
  }
  void TearDown() override { ResetExEncodeLanguage(); }

  std::wstring Folder() const { return platform::WideFromPath(output_.Path()); }
  // Asks the page for the name at the time of the call, so it follows the field and needs page_ to
  // exist.
  std::filesystem::path Output() const { return output_.Path() / platform::PathFromWide(page_->FileName()); }

  TemporaryFolder data_;
  TemporaryFolder output_;
  std::wstring failure_;
  ScriptedMessageBoxes boxes_;
  std::vector<std::string> shown_;
  // Notes the kind of each modal dialog, so an unexpected one appears in shown_ as "other" and
  // fails the comparison.
  ScriptedModalRunner runner_{
      20s, [this](QDialog& dialog) { shown_.push_back(dynamic_cast<CDlgProgress*>(&dialog) ? "progress" : "other"); }};
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  // Uses writer_ and data_, which must therefore be declared above it.
  std::shared_ptr<CExSetting> settings_ =
      CreateExSetting(writer_.Get(), platform::WideFromPath(data_.File("JovExEncode.xml")), kEncodeExSetting);
  platform::ComPtr<FakeTimeLinePlayer> player_;
  platform::ComPtr<RecordingNotify> notify_{new RecordingNotify()};
  DialogExportContext context_;
  std::unique_ptr<CDlgExportMain> page_;
};

TEST_F(DialogExportTest, TheCheckedChannelRunsThroughTheProgressDialog) {
  // The call succeeds although the job fails: the job's own result arrives through the end report.
  EXPECT_EQ(ExportFromDialog(context_, *page_, {1}), S_OK);
  EXPECT_EQ(shown_, std::vector<std::string>{"progress"});
  // The reported index is the channel number 1, not the job's position, which would be 0.
  EXPECT_EQ(notify_->started, std::vector<std::int32_t>{1});
  ASSERT_EQ(notify_->endResults.size(), 1u);
  EXPECT_LT(notify_->endResults[0], 0) << "the sources do not exist, so the job fails";
  EXPECT_TRUE(writer_->Mentions(L"job name - b")) << "the job is the checked channel's";
  EXPECT_FALSE(writer_->Mentions(L"job name - a"));
  EXPECT_TRUE(writer_->Mentions(L"OnStatusUpdate() : 200"))
      << "the process was made with the page's preset and reported its own failed start";
}

TEST_F(DialogExportTest, KeepingAnExistingOutputRunsNothing) {
  // The unnamed stream closes at the end of the statement, so the old content is on disk before
  // the export looks for the file.
  std::ofstream(Output()) << "old";
  // The answer has to be queued first, because the question is asked and answered inside
  // ExportFromDialog.
  boxes_.Answer(IDNO);
  EXPECT_EQ(ExportFromDialog(context_, *page_, {1}), E_FAIL);
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(notify_->started.empty());
  std::ifstream kept(Output());
  // The unchanged content shows that the refusal takes effect before the output is opened for
  // writing.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
}

}  // namespace
