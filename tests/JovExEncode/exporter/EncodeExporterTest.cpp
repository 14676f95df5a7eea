/*
 * Exercises the exporter as its host sees it: creation, self-description, interface queries and
 * movie export, first on an object built in the test program and finally on one from the loaded
 * plug-in. Create starts an exporter over a fake product whose data folder lasts for the whole
 * test, so a second call acts as the next start. Export hands over the annotation image and then
 * runs the movie export through two queried interfaces. Dialogs are rejected automatically and
 * message boxes recorded, so a test reads the outcome from counters, the log and the files left
 * behind.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>

#include "JovExEncode/exporter/CJovExEncode.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "platform/ui/Handle.h"
#include "platform/win/Module.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogWriter::Level;
using namespace std::chrono_literals;

class EncodeExporterTest : public testing::Test {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    // The content is no picture. The tests look at whether the file exists, since an export
    // deletes the annotation it was given.
    std::ofstream(Annotation()) << "png";
  }

  // Passes Init along as the creation callback. Names that are left out keep the defaults of
  // EncodeEngineNames, and the missing-library test passes its own.
  ComPtr<IJovExporter> Create(EncodeEngineNames names = {}) {
    ComPtr<IJovExporter> exporter;
    const auto init = [](CJovExEncode& object) { return object.Init(); };
    EXPECT_EQ((platform::CreateComObject<CJovExEncode, IJovExporter>(exporter.ReleaseAndGetAddressOf(), init,
                                                                     product_.Get(), log_.Get(), names)),
              S_OK);
    return exporter;
  }

  // Sets the annotation before each export, with an empty string for none, so a path from an
  // earlier export on the same object is replaced.
  HRESULT Export(IJovExporter& exporter, const std::filesystem::path& annotation) {
    ComPtr<IJovMovieAnnotationExporter> annotated;
    EXPECT_EQ(ComPtr<IJovExporter>(&exporter).As(annotated), S_OK);
    // The converted path is a temporary that lives until the end of this statement, so the pointer
    // is valid during the call but not after it.
    annotated->SetAnnotationImage(annotation.empty() ? L"" : platform::WideFromPath(annotation).c_str());
    ComPtr<IJovMovieExporter> movie;
    EXPECT_EQ(ComPtr<IJovExporter>(&exporter).As(movie), S_OK);
    return movie->Export(platform::ui::HandleOf(&owner_), L"Clip", nullptr, 0, nullptr, 0, nullptr);
  }

  std::filesystem::path Annotation() const { return files_.File("annotation.png"); }

  QWidget owner_;
  TemporaryFolder data_;
  TemporaryFolder files_;
  ScriptedMessageBoxes boxes_;
  int dialogsShown_ = 0;
  // Counts the dialog and rejects it, as if the user had cancelled. An export that ends this way
  // still returns S_OK.
  ScriptedModalRunner runner_{5s, [this](QDialog& dialog) {
                                ++dialogsShown_;
                                dialog.reject();
                              }};
  ScopedServices services_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
};

TEST_F(EncodeExporterTest, DescribesItselfAndAnswersTheMovieExporterFaces) {
  ComPtr<IJovExporter> exporter = Create();
  _JOV_EXPORTER_DESC desc{};
  ASSERT_EQ(exporter->GetExporterDesc(&desc), S_OK);
  EXPECT_EQ(desc.id, platform::MakeGuid("5972BC0C-4F61-4F2C-973B-A4713B158C0F"));
  EXPECT_STREQ(desc.name, L"EncodeExporter");
  EXPECT_STREQ(desc.localizedName, L"Encode videos");
  EXPECT_STREQ(desc.description, L"Encode videos to any file format");
  EXPECT_EQ(desc.kindFlags, 0x8u);

  ComPtr<IJovExporteHdxInfo> hdx;
  ASSERT_EQ(exporter.As(hdx), S_OK);
  // The interface is answered although its method is not implemented, so a successful query
  // promises nothing about the calls behind it.
  EXPECT_EQ(hdx->Reserved(), E_NOTIMPL);
  ComPtr<IJovExporterEncodeNotify> notify;
  EXPECT_EQ(exporter.As(notify), S_OK);
  ComPtr<IJovExporterFixedDestFolder> fixed;
  EXPECT_EQ(exporter.As(fixed), S_OK);
  ComPtr<IJovMovieExporter4> fourth;
  EXPECT_EQ(exporter.As(fourth), S_OK);
  ComPtr<IJovStillExporter> still;
  // The query for still images must fail, as this exporter offers itself for movies.
  EXPECT_NE(exporter.As(still), S_OK);
}

TEST_F(EncodeExporterTest, AFreshProfileGetsTheShippedPresetsAndKeepsItsOwnOnTheNextStart) {
  const std::filesystem::path presets = data_.File("EncodePreset");
  // The returned object is released at once. What matters is what its creation leaves in the data
  // folder.
  Create();
  ASSERT_TRUE(std::filesystem::exists(presets / "H264_AAC_MP4_1080p.xml"));
  EXPECT_EQ(log_->Count(Level::Info, L"default encode presets placed : " + platform::WideFromPath(presets)), 1);

  // Just one file goes and the folder stays, so the next Create meets a profile that has already
  // been set up.
  std::filesystem::remove(presets / "H264_AAC_MP4_1080p.xml");
  Create();
  EXPECT_FALSE(std::filesystem::exists(presets / "H264_AAC_MP4_1080p.xml")) << "a removed preset stays removed";
}

TEST_F(EncodeExporterTest, ASecondServerInformationReplacesTheKeptTexts) {
  ComPtr<IJovExporter> exporter = Create();
  ComPtr<IJovExporterSorvandInfo> info;
  ASSERT_EQ(exporter.As(info), S_OK);
  // The kept texts are read from the class itself. The cast is valid because Create builds a
  // CJovExEncode.
  auto& object = static_cast<CJovExEncode&>(*exporter.Get());
  // Of the four texts, the first, second and fourth are read back below. The second Set must
  // replace all three of them, not just fill gaps.
  ASSERT_EQ(info->Set(L"server", L"user", L"dropped", L"ticket"), S_OK);
  ASSERT_EQ(info->Set(L"server2", L"user2", L"dropped2", L"ticket2"), S_OK);
  ASSERT_TRUE(object.ServerInfo());
  EXPECT_EQ(object.ServerInfo()->server, L"server2");
  EXPECT_EQ(object.ServerInfo()->userCode, L"user2");
  EXPECT_EQ(object.ServerInfo()->ticket, L"ticket2");
}

// Each of the three libraries missing in turn: one box naming it, an error
// line, no dialog, and the annotation image deleted all the same.
TEST_F(EncodeExporterTest, AMissingEngineLibraryIsReportedAndNothingIsExported) {
  const EncodeEngineNames cases[] = {
      {L"NoSuchEngine.dll", L"TeskRemuxer.dll", L"TeskDBJobRegister.dll"},
      {L"TeskEncEngine.dll", L"NoSuchEngine.dll", L"TeskDBJobRegister.dll"},
      {L"TeskEncEngine.dll", L"TeskRemuxer.dll", L"NoSuchEngine.dll"},
  };
  for (const EncodeEngineNames& names : cases) {
    SCOPED_TRACE(testing::Message() << names.encoder << " " << names.remuxer << " " << names.jobRegister);
    // The round before deleted the file, so each round needs a new one.
    std::ofstream(Annotation()) << "png";
    // Requests pile up over the rounds, so each round compares against the count it started with.
    const size_t boxesBefore = boxes_.Requests().size();
    // Creation succeeds even with a missing library. The failure surfaces when an export is tried.
    ComPtr<IJovExporter> exporter = Create(names);
    EXPECT_EQ(Export(*exporter, Annotation()), E_FAIL);
    ASSERT_EQ(boxes_.Requests().size(), boxesBefore + 1);
    const auto& box = boxes_.Requests().back();
    EXPECT_EQ(box.text, L"Failed to load NoSuchEngine.dll");
    EXPECT_EQ(box.caption, L"Error");
    // Masks the style, so button flags beside the error icon don't matter.
    EXPECT_EQ(box.style & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(box.owner, platform::ui::HandleOf(&owner_));
    EXPECT_FALSE(std::filesystem::exists(Annotation()));
  }
  EXPECT_EQ(log_->Count(Level::Error, L"NoSuchEngine.dll load failed"), 3);
  EXPECT_EQ(dialogsShown_, 0);
}

TEST_F(EncodeExporterTest, AnExportOpensTheDialogAndDeletesOnlyAGivenAnnotation) {
  ComPtr<IJovExporter> exporter = Create();
  // No annotation is named here, so the file in the folder must survive although it exists.
  EXPECT_EQ(Export(*exporter, {}), S_OK);
  EXPECT_EQ(dialogsShown_, 1);
  EXPECT_TRUE(std::filesystem::exists(Annotation()));
  EXPECT_EQ(log_->Count(Level::Info, L"### Local encode exporter - movie export"), 1);

  // The same exporter runs again, which also shows that an export leaves it usable.
  EXPECT_EQ(Export(*exporter, Annotation()), S_OK);
  EXPECT_EQ(dialogsShown_, 2);
  EXPECT_FALSE(std::filesystem::exists(Annotation()));
  EXPECT_TRUE(boxes_.Requests().empty());
}

// The plug-in as the player's exporter host loads it: by absolute path,
// through its one entry, unloaded and loaded again.
TEST_F(EncodeExporterTest, ThePlugInExportsAgainAfterBeingLoadedAnew) {
  using CreateExporter = HRESULT (*)(IJovExporter**, IJovProductPlayerSetting*, IJovLogWriter*);
  // The second round starts from a newly loaded module and must behave like the first.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    platform::Module plugin;
    ASSERT_EQ(plugin.LoadPath(platform::ProgramFolder() / "JovExEncode.jovex"), S_OK);
    const auto create = plugin.Export<CreateExporter>("CreateJovExporter");
    ASSERT_NE(create, nullptr);
    {
      // The exporter's code lives in the plug-in, so the last reference has to go before the
      // module does. The inner scope ends first and ensures that.
      ComPtr<IJovExporter> exporter;
      ASSERT_EQ(create(exporter.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
      _JOV_EXPORTER_DESC desc{};
      ASSERT_EQ(exporter->GetExporterDesc(&desc), S_OK);
      EXPECT_STREQ(desc.name, L"EncodeExporter");
      std::ofstream(Annotation()) << "png";
      EXPECT_EQ(Export(*exporter, Annotation()), S_OK);
      EXPECT_FALSE(std::filesystem::exists(Annotation()));
    }
  }
  // One dialog per round: the runner installed by the fixture also serves the code inside the
  // plug-in.
  EXPECT_EQ(dialogsShown_, 2);
  EXPECT_TRUE(boxes_.Requests().empty());
}

}  // namespace
