// The dormant options page over the importer's settings.

#include <gtest/gtest.h>

#include <QComboBox>

#include "YolImHaldenContent/CPropRecDuration.h"
#include "platform/text/Path.h"
#include "support/TemporaryFolder.h"

namespace {

// The list order is the reverse of the stored values: item 0 stands for 1 and item 1 for 0. A
// stored 7 matches neither and falls back to item 0.
TEST(PropRecDuration, ShowsTheValueAndWritesTheChoice) {
  TemporaryFolder folder;
  setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
  auto settings =
      std::make_shared<CImSetting>(nullptr, platform::WideFromPath(folder.Path() / "YolImHaldenContent.xml"));
  settings->Load();
  struct Case {
    INT stored;
    int shownIndex;
  };
  // A value no item has shows the first item.
  for (const Case c : {Case{1, 0}, Case{0, 1}, Case{7, 0}}) {
    settings->SetUseRecordingTotalDuration(c.stored);
    CPropRecDuration page(settings, nullptr);
    page.OnInitDialog();
    EXPECT_EQ(page.SourceBox()->currentIndex(), c.shownIndex) << c.stored;
  }
  // The loop leaves 7 stored, so the page opens on item 0. Applying item 1 stores 0 and applying
  // item 0 then stores 1, so both writes are seen to change the setting.
  CPropRecDuration page(settings, nullptr);
  page.OnInitDialog();
  page.SourceBox()->setCurrentIndex(1);
  page.OnApply();
  EXPECT_EQ(settings->IsUseRecordingTotalDuration(), 0);
  page.SourceBox()->setCurrentIndex(0);
  page.OnApply();
  EXPECT_EQ(settings->IsUseRecordingTotalDuration(), 1);
}

}  // namespace
