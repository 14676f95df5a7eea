#include <gtest/gtest.h>

#include <QComboBox>
#include <set>
#include <string>
#include <vector>

#include "JovExEncode/proppages/CPropEncoder.h"
#include "PropPagesFixture.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/Screenshot.h"

namespace {

struct Offered {
  // The entries' device numbers and the selected one's.
  std::vector<int> devices;
  int selected;
  bool enabled;
  bool operator==(const Offered&) const = default;
};

// GoogleTest finds this by its name and prints a failed comparison with it, for example "0 2
// selected 2".
void PrintTo(const Offered& list, std::ostream* out) {
  for (int device : list.devices) *out << device << " ";
  *out << "selected " << list.selected << (list.enabled ? "" : " disabled");
}

Offered OfferedBy(const QComboBox& box) {
  // toInt gives 0 for an entry without a device number, so the lone entry of an empty HEVC list
  // reads as device 0, like the software entry of the H.264 list. The enabled flag tells the two
  // apart.
  Offered offered{{}, box.currentData().toInt(), box.isEnabled()};
  for (int i = 0; i < box.count(); ++i) offered.devices.push_back(box.itemData(i).toInt());
  return offered;
}

std::vector<std::string> Texts(const QComboBox& box) {
  std::vector<std::string> texts;
  for (int i = 0; i < box.count(); ++i) texts.push_back(box.itemText(i).toStdString());
  return texts;
}

// The first three flags are H.264 on devices 1, 2 and 3, the last three HEVC on the same devices,
// as the cases below show.
constexpr HardwareEncoders kEverything{true, true, true, true, true, true};

// Entries come from what the probe answers and the product allows; the
// saved device is selected when offered, else the first entry.
TEST(EncoderPageTest, OffersTheProbedDevicesTheProductAllowsAndApplyStoresTheSelection) {
  const struct {
    const char* name;
    HardwareEncoders probed;
    std::set<INT> features;
    INT savedH264, savedHevc;
    Offered h264, hevc;
  } cases[] = {
      {"everything", kEverything, {29, 30, 31}, 0, 0, {{0, 1, 2, 3}, 0, true}, {{1, 2, 3}, 1, true}},
      {"no features", kEverything, {}, 0, 0, {{0}, 0, true}, {{0}, 0, false}},
      {"NVENC only", {false, true, false, false, true, false}, {29, 30, 31}, 2, 2, {{0, 2}, 2, true}, {{2}, 2, true}},
      {"saved NVENC without it",
       {true, false, false, true, false, false},
       {29, 30, 31},
       2,
       3,
       {{0, 1}, 0, true},
       {{1}, 1, true}},
      {"AMD for H.264 alone",
       {false, false, true, false, false, false},
       {31},
       3,
       3,
       {{0, 3}, 3, true},
       {{0}, 0, false}},
      {"only feature 30", kEverything, {30}, 2, 0, {{0, 2}, 2, true}, {{2}, 2, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PropPagesFixture fixture;
    fixture.product->playerFeatures = c.features;
    const auto settings = CreateExSetting(nullptr, platform::WideFromPath(fixture.SettingsFile()));
    EXPECT_EQ(settings->SetInt(settings->GetGeneral(), "h264Encoder", c.savedH264), S_OK);
    EXPECT_EQ(settings->SetInt(settings->GetGeneral(), "hevcEncoder", c.savedHevc), S_OK);
    CPropEncoder page(settings, fixture.product.Get(), c.probed);
    page.show();
    auto* h264 = page.findChild<QComboBox*>(QStringLiteral("6028"));
    auto* hevc = page.findChild<QComboBox*>(QStringLiteral("6029"));
    ASSERT_TRUE(h264 && hevc);
    EXPECT_EQ(OfferedBy(*h264), c.h264);
    EXPECT_EQ(OfferedBy(*hevc), c.hevc);

    h264->setCurrentIndex(h264->count() - 1);
    PropPagesFixture::Apply(page);
    EXPECT_EQ(settings->GetInt(settings->GetGeneral(), kExH264Encoder), c.h264.devices.back());
    EXPECT_EQ(settings->GetInt(settings->GetGeneral(), kExHevcEncoder), c.hevc.selected);
  }
}

TEST(EncoderPageTest, NamesEveryDeviceAndSaysWhenHevcHasNone) {
  PropPagesFixture fixture;
  // With these features granted, the empty HEVC list of the second page comes from the probe
  // answer alone.
  fixture.product->playerFeatures = {29, 30, 31};
  const auto settings = CreateExSetting(nullptr, platform::WideFromPath(fixture.SettingsFile()));
  CPropEncoder everything(settings, fixture.product.Get(), kEverything);
  everything.resize(520, 240);
  everything.show();
  EXPECT_EQ(Texts(*everything.findChild<QComboBox*>(QStringLiteral("6028"))),
            (std::vector<std::string>{"Software", "Intel Quick Sync Video", "NVIDIA NVENC", "AMD VCE"}));
  SaveScreenshot(everything, "everything");

  CPropEncoder none(settings, fixture.product.Get(), HardwareEncoders{});
  none.resize(520, 240);
  none.show();
  EXPECT_EQ(Texts(*none.findChild<QComboBox*>(QStringLiteral("6029"))),
            (std::vector<std::string>{"No encoders available"}));
  SaveScreenshot(none, "none");
}

// The page the exporter hands out asks the probe library itself (here the
// emulated hardware, which has every encoder) and offers what the product
// allows; the library keeps its answers for the process, so each set runs
// in a process of its own.
TEST(EncoderPageTest, TheExportersPageOffersWhatTheProbeLibraryAnswers) {
  const struct {
    std::vector<std::string> features;
    std::string printed;
  } cases[] = {
      {{"29", "30", "31"}, "h264 0 1 2 3 / hevc 1 2 3 / enabled\n"},
      {{"30"}, "h264 0 2 / hevc 2 / enabled\n"},
      {{}, "h264 0 / hevc 0 / disabled\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    PropPagesFixture fixture;
    ScopedEnvironment environment;
    environment.Set("VYRA_TEST_EMULATED_GPU", std::string("1"));
    // The program takes the data folder as its first argument and reads what follows as feature
    // numbers, hence the order here.
    std::vector<std::string> arguments{VYRA_TEST_ENCODER_PAGE_PROGRAM, fixture.folder.DataFolder().string()};
    arguments.insert(arguments.end(), c.features.begin(), c.features.end());
    const ProgramResult result = RunProgram(arguments);
    // The program returns 1 when the page or one of its boxes is missing, so a failure there shows
    // up apart from a wrong device list.
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, c.printed);
  }
}

}  // namespace
