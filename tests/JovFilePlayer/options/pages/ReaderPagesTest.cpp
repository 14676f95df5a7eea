/*
 * Checks the file reader, growing file, proxy and licence pages, mostly by storing values, working
 * the controls, applying and reading the settings after a Reload. The reader page takes a maker
 * for its decoder checker, through which a test decides what hardware is reported. Dialogs the
 * page opens are answered by a scripted runner held in the fixture. The licence page reads a file
 * that the tests write to the temporary folder.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "JovFilePlayer/dialogs/input/CDlgHWDecodeDetail.h"
#include "JovFilePlayer/options/pages/CPropFileReader.h"
#include "JovFilePlayer/options/pages/CPropGrowing.h"
#include "JovFilePlayer/options/pages/CPropLicense.h"
#include "JovFilePlayer/options/pages/CPropProxy.h"
#include "OptionPagesFixture.h"
#include "RovaReader/hardwaredecoders/CDecoderChecker.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/ScopedEnvironment.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"

namespace {

using namespace std::chrono_literals;

// The real checker over probes that report the vendors' parts of caps.
DecoderCheckerMaker ProbesReporting(INT caps) {
  // Each probe sees its own hex digit of caps: the first the lowest, the second the third, the
  // last the middle one. For 0x60 the first two report 0 and the last 0x60. The tests below tie
  // these digits to NVIDIA, AMD and Intel in that order, which differs from the order of the list.
  // caps is captured by value because the maker outlives this call.
  return [caps](IRovaDecoderChecker** out, IRovaLogger* logger) {
    DecoderProbes probes{[caps] { return std::optional<INT>(caps & 0x7); },
                         [caps] { return std::optional<INT>(caps & 0x700); }, [caps] { return caps & 0x70; }};
    return platform::CreateComObject<CDecoderChecker, IRovaDecoderChecker>(out, platform::NoInit{}, logger,
                                                                           std::move(probes));
  };
}

std::vector<std::string> Items(QComboBox& box) {
  std::vector<std::string> texts;
  for (int i = 0; i < box.count(); ++i) texts.push_back(box.itemText(i).toStdString());
  return texts;
}

class ReaderPagesTest : public OptionPagesFixture {
 protected:
  // The services keep a pointer to the member, so a test that assigns a new script to runner_ does
  // not have to install it again.
  ReaderPagesTest() { services_->modal = &runner_; }

  std::unique_ptr<CPropFileReader> ShownReaderPage(DecoderCheckerMaker maker) {
    auto page = std::make_unique<CPropFileReader>(settings_.Get(), log_.Get(), std::move(maker));
    page->show();
    return page;
  }

  // Binary mode keeps the bytes as given, with no newline translation; a second call replaces the
  // earlier contents.
  void WriteLicense(const std::string& bytes) { std::ofstream(folder_.File("License.txt"), std::ios::binary) << bytes; }
  QString LicenceShown() {
    // A new page for each call, so the text comes from the file as it is now.
    CPropLicense page(settings_.Get(), folder_.Path());
    page.show();
    return ControlOf<QPlainTextEdit>(page, 1070).toPlainText();
  }

  ScriptedModalRunner runner_{30s};
};

// The lowest bit of a vendor's digit is not enough to list its decoder: 0x111 still gives Software
// alone, while 6 in a digit adds that vendor's item.
TEST_F(ReaderPagesTest, ReaderTypesFollowTheDecoderCaps) {
  const std::string soft = "Software", nv = "NVIDIA NVDEC", qsv = "Intel QSV", amd = "AMD VCE";
  const struct {
    INT caps;
    std::vector<std::string> items;
    const wchar_t* logged;
  } cases[] = {
      {0, {soft}, L"decoder caps : 00000000"},         {0x111, {soft}, L"decoder caps : 00000111"},
      {0x6, {soft, nv}, L"QSVDEC is not supported"},   {0x60, {soft, qsv}, L"VCEDEC is not supported"},
      {0x600, {soft, amd}, L"NVDEC is not supported"}, {0x777, {soft, nv, qsv, amd}, L"decoder caps : 00000777"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caps);
    const auto page = ShownReaderPage(ProbesReporting(c.caps));
    EXPECT_EQ(Items(ControlOf<QComboBox>(*page, 1047)), c.items);
    EXPECT_TRUE(log_->Mentions(c.logged));
  }
}

TEST_F(ReaderPagesTest, AStoredDecoderThisMachineLacksShowsSoftwareAndOkStoresIt) {
  // Type 3 is not among the items that caps 0x6 allows, which are Software and NVIDIA, so the page
  // has to fall back.
  ASSERT_EQ(settings_->SetRovaFileReaderType(3), S_OK);
  const auto page = ShownReaderPage(ProbesReporting(0x6));
  auto& readers = ControlOf<QComboBox>(*page, 1047);
  auto& advanced = ControlOf<QPushButton>(*page, 1055);
  EXPECT_EQ(readers.currentText(), QStringLiteral("Software"));
  EXPECT_FALSE(advanced.isEnabled());
  readers.setCurrentIndex(1);
  EXPECT_TRUE(advanced.isEnabled());
  readers.setCurrentIndex(0);
  EXPECT_FALSE(advanced.isEnabled());
  // Showing the fallback and moving through the list have written nothing; the stored 3 gives way
  // to 1, for Software, only at OnApply.
  EXPECT_EQ(settings_->GetRovaFileReaderType(), 3);
  page->OnApply();
  Reload();
  EXPECT_EQ(settings_->GetRovaFileReaderType(), 1);
}

TEST_F(ReaderPagesTest, TheHardwareChannelsAreKeptByThePageUntilOk) {
  ASSERT_EQ(settings_->SetRovaFileReaderType(2), S_OK);
  // A mask with one bit per channel: 15 selects channels 0 to 3.
  ASSERT_EQ(settings_->SetFileReaderHWDecodeTrackSel(15), S_OK);
  const auto page = ShownReaderPage(ProbesReporting(0x6));
  // Cancel in the channel dialog keeps the page's set.
  runner_ = ScriptedModalRunner(30s, [](QDialog& dialog) {
    // The cast to a reference throws if some other dialog was opened.
    dynamic_cast<CDlgHWDecodeDetail&>(dialog).Channel(0).setChecked(false);
    dialog.reject();
  });
  page->OnAdvancedSettings();
  runner_ = ScriptedModalRunner(30s, [](QDialog& dialog) {
    auto& channels = dynamic_cast<CDlgHWDecodeDetail&>(dialog);
    // Still checked, so the change rejected in the first dialog did not reach the page.
    EXPECT_TRUE(channels.Channel(0).isChecked());
    channels.Channel(0).setChecked(false);
    channels.Channel(2).setChecked(false);
    dialog.accept();
  });
  page->OnAdvancedSettings();
  // Accepting the dialog changes the page's set and not the settings, which wait for OnApply.
  EXPECT_EQ(settings_->GetFileReaderHWDecodeTrackSel(), 15);
  page->OnApply();
  Reload();
  // Clearing bits 0 and 2 of 15 (binary 1111) leaves 1010, which is 0xA.
  EXPECT_EQ(settings_->GetFileReaderHWDecodeTrackSel(), 0xA);
  EXPECT_EQ(settings_->GetRovaFileReaderType(), 2);
}

TEST_F(ReaderPagesTest, TheEngineCheckerOffersSoftwareHereAndEveryDecoderOnTheEmulatedGpu) {
  // An empty maker leaves the choice of checker to the page. The temporary page lives until the
  // end of the full expression, long enough for Items to copy the texts.
  EXPECT_EQ(Items(ControlOf<QComboBox>(*ShownReaderPage({}), 1047)), std::vector<std::string>{"Software"});
  ScopedEnvironment environment;
  // Must be set before the second page is made, as the decoders are looked up for each page anew.
  environment.Set(platform::hw::kEmulatedGpuVariable, "1");
  EXPECT_EQ(Items(ControlOf<QComboBox>(*ShownReaderPage({}), 1047)),
            (std::vector<std::string>{"Software", "NVIDIA NVDEC", "Intel QSV", "AMD VCE"}));
}

TEST_F(ReaderPagesTest, GrowingFileShowsWholeMinutesAndStoresSeconds) {
  ASSERT_EQ(settings_->SetSeekNearEndAtOpen(0), S_OK);
  ASSERT_EQ(settings_->SetSeekNearEndTimeSecAtOpen(150), S_OK);
  CPropGrowing page(settings_.Get(), log_.Get());
  page.show();
  auto& minutes = ControlOf<QSpinBox>(page, 1121);
  // 150 seconds are shown as 2 whole minutes. The odd 30 seconds are lost on OK, which stores 2 *
  // 60 = 120 although the number was never edited.
  EXPECT_EQ(minutes.value(), 2);
  EXPECT_FALSE(minutes.isEnabled());
  EXPECT_FALSE(ControlOf<QLabel>(page, 1126).isEnabled());
  ControlOf<QCheckBox>(page, 1120).click();
  EXPECT_TRUE(minutes.isEnabled());
  ControlOf<QCheckBox>(page, 1122).click();
  page.OnApply();
  Reload();
  EXPECT_EQ(settings_->GetSeekNearEndTimeSecAtOpen(), 120);
  EXPECT_EQ(settings_->GetSeekNearEndAtOpen(), 1);
  EXPECT_EQ(settings_->GetRecordIndicateTimeCodeBG(), 0);
  EXPECT_EQ(settings_->GetRecordIndicatePreviewOSD(), 1);
}

TEST_F(ReaderPagesTest, ProxyFilesFollowProxyModeAndAreWrittenEvenWhenGreyed) {
  // The settings offer the proxy keys only to a product with proxy mode.
  product_->playerFeatures.insert(7);
  ASSERT_EQ(settings_->SetUseProxyMode(1), S_OK);
  ASSERT_EQ(settings_->SetUseProxyFile(1), S_OK);
  CPropProxy page(settings_.Get());
  page.show();
  auto& file = ControlOf<QCheckBox>(page, 1063);
  EXPECT_TRUE(file.isEnabled());
  // Turning proxy mode off greys the file box but leaves it checked, and OK still writes its 1.
  ControlOf<QCheckBox>(page, 1062).click();
  EXPECT_FALSE(file.isEnabled());
  page.OnApply();
  Reload();
  EXPECT_EQ(settings_->GetUseProxyMode(), 0);
  EXPECT_EQ(settings_->GetUseProxyFile(), 1);
}

TEST_F(ReaderPagesTest, TheLicenceShowsWhatDecodesOfItsFirstMebibyte) {
  // No licence file has been written yet, and the page shows empty text for it.
  EXPECT_TRUE(LicenceShown().isEmpty());

  // A three-byte character across the 1 MiB cut is left out, the rest shown.
  std::string line(63, 'x');
  line += '\n';
  std::string big;
  while (big.size() + line.size() < 1024 * 1024) big += line;
  // The lines are 64 bytes long and the loop stops at 16383 of them, 1048512 bytes. Padding with
  // 63 more brings the text to one byte short of 1 MiB.
  big.resize(1024 * 1024 - 1, 'z');
  const std::string shown = big;
  // The first byte of this character is the last one inside the cut and the other two fall
  // outside, so none of it may appear.
  big += "\xE2\x82\xAC";
  big.resize(3 * 1024 * 1024, 'y');
  WriteLicense(big);
  EXPECT_EQ(LicenceShown(), QString::fromLatin1(shown));

  // The bytes FF and FE never occur in UTF-8, while C3 A9 is a valid two-byte character, U+00E9.
  WriteLicense("MIT \xFF\xFE licence \xC3\xA9");
  const QString invalid = LicenceShown();
  EXPECT_TRUE(invalid.startsWith(QStringLiteral("MIT ")));
  EXPECT_TRUE(invalid.endsWith(QString::fromUtf8(" licence \xC3\xA9")));
  // Bad bytes may come out as U+FFFD or be dropped; how many replacements appear is left open, but
  // no other character may turn up.
  for (const QChar character : invalid)
    EXPECT_TRUE(character.unicode() < 0x80 || character == QChar(0xE9) || character == QChar(0xFFFD));
}

TEST_F(ReaderPagesTest, Screenshots) {
  WriteLicense("Open source licences\n\nMIT License\n");
  // Caps 0x777 put all three hardware decoders in the list next to Software.
  CPropFileReader reader(settings_.Get(), log_.Get(), ProbesReporting(0x777));
  CPropProxy proxy(settings_.Get());
  CPropGrowing growing(settings_.Get(), log_.Get());
  CPropLicense licence(settings_.Get(), folder_.Path());
  const std::pair<QWidget*, const char*> pages[] = {
      {&reader, "FileReader"}, {&proxy, "Proxy"}, {&growing, "Growing"}, {&licence, "License"}};
  for (const auto& [page, name] : pages) {
    page->resize(480, 384);
    page->show();
    SaveScreenshot(*page, name);
  }
}

}  // namespace
