#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <optional>
#include <string>

#include "PropPagesFixture.h"
#include "support/Screenshot.h"

namespace {

// An empty optional means the element is not written at all, which differs from a saved 0.
struct Saved {
  std::optional<INT> naming;
  std::optional<INT> sameForOne;
};

// The saved choice is shown (an unknown one as the first entry); OK
// writes the edited one into the file.
TEST(NamingPageTest, ShowsTheSavedNamingAndApplyWritesTheChoice) {
  const struct {
    Saved saved;
    int shownIndex;
    bool shownChecked;
  } cases[] = {
      {{}, 0, false},
      {{2, 1}, 1, true},
      {{7, 0}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shownIndex);
    PropPagesFixture fixture;
    fixture.product->playerFeatures.insert(6);
    const Saved saved = c.saved;
    fixture.WriteSettings([&saved](CExSetting& settings) {
      if (saved.naming) {
        EXPECT_EQ(settings.SetInt(settings.GetGeneral(), "multiTrackFileNaming", *saved.naming), S_OK);
      }
      if (saved.sameForOne) {
        EXPECT_EQ(settings.SetInt(settings.GetGeneral(), "isSameSingleTrackFileNaming", *saved.sameForOne), S_OK);
      }
    });
    QWidget* page = fixture.ShowPage(2);
    ASSERT_NE(page, nullptr);
    auto* naming = page->findChild<QComboBox*>(QStringLiteral("6044"));
    auto* sameForOne = page->findChild<QCheckBox*>(QStringLiteral("6040"));
    ASSERT_TRUE(naming && sameForOne);
    ASSERT_EQ(naming->count(), 2);
    EXPECT_EQ(naming->itemText(0), QStringLiteral("Append channel name to the end of the file name"));
    EXPECT_EQ(naming->itemText(1), QStringLiteral("Append channel number to the end of the file name"));
    EXPECT_EQ(naming->currentIndex(), c.shownIndex);
    EXPECT_EQ(sameForOne->isChecked(), c.shownChecked);
    if (c.shownIndex == 1) SaveScreenshot(*page);

    naming->setCurrentIndex(1 - c.shownIndex);
    sameForOne->setChecked(!c.shownChecked);
    PropPagesFixture::Apply(*page);
    fixture.ReleaseExporter();
    EXPECT_EQ(fixture.XPath("string(" + AnyNamespace("general/multiTrackFileNaming") + ")"),
              std::to_string(2 - c.shownIndex));
    EXPECT_EQ(fixture.XPath("string(" + AnyNamespace("general/isSameSingleTrackFileNaming") + ")"),
              c.shownChecked ? "0" : "1");
  }
}

}  // namespace
