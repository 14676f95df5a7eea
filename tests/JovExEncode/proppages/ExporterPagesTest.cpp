/*
 * Walks through the option pages the exporter offers, with and without feature 6, and checks their
 * number, captions, object names, icons and the way they are handed back.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QWidget>
#include <string>

#include "PropPagesFixture.h"

namespace {

TEST(ExporterPagesTest, TheNamingPageIsOfferedOnlyWithItsFeatureAndEachPageIsHandedBackOnce) {
  // Captions and dialogs run in parallel, and the position in both is the page index. Captions are
  // compared letter for letter.
  const struct {
    bool namingFeature;
    std::vector<std::string> captions;
    std::vector<std::string> dialogs;
  } cases[] = {
      {false, {"Exporter::Enocde video", "Exporter::Enocde video::Hardware acceleration"}, {"6006", "106"}},
      {true,
       {"Exporter::Enocde video", "Exporter::Enocde video::Hardware acceleration",
        "Exporter::Enocde video::Naming convention"},
       {"6006", "106", "6008"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.namingFeature);
    PropPagesFixture fixture;
    // Set before Pages makes the exporter, so the exporter has the feature from the start.
    if (c.namingFeature) fixture.product->playerFeatures.insert(6);
    const auto pages = fixture.Pages();
    const int count = static_cast<int>(c.captions.size());
    ASSERT_EQ(pages->GetPageCount(), count);
    QWidget* page = nullptr;
    // The indexes just outside the range, -1 and count, must fail and leave the pointer null.
    EXPECT_EQ(pages->CreatePage(-1, &page), E_INVALIDARG);
    EXPECT_EQ(pages->CreatePage(count, &page), E_INVALIDARG);
    EXPECT_EQ(page, nullptr);
    for (int index = 0; index < count; ++index) {
      ASSERT_EQ(pages->CreatePage(index, &page), S_OK);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->windowTitle().toStdString(), c.captions[static_cast<size_t>(index)]);
      EXPECT_EQ(page->objectName().toStdString(), c.dialogs[static_cast<size_t>(index)]);
      QIcon icon;
      EXPECT_EQ(pages->GetIcon(index, JOV_EXPORTER_ICON_SMALL, &icon), S_OK);
      EXPECT_FALSE(icon.isNull());
      EXPECT_EQ(pages->DestroyIcon(&icon), S_OK);
      EXPECT_EQ(pages->DestroyPage(page), S_OK);
      // The page has already been handed back, so the same pointer is no longer accepted as one of
      // the exporter's pages.
      EXPECT_EQ(pages->DestroyPage(page), S_FALSE);
    }
    // A widget the exporter did not create is refused in the same way; it lives on the stack and
    // must not be deleted.
    QWidget foreign;
    EXPECT_EQ(pages->DestroyPage(&foreign), S_FALSE);
  }
}

}  // namespace
