/*
 * Checks that a picture is loaded by id from a folder only if its content really is PNG, and that
 * a failure clears the caller's pointer.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <fstream>

#include "YolFileBrowser/dialogs/PngResources.h"
#include "support/TemporaryFolder.h"

TEST(PngResources, OnlyAPngUnderTheIdLoads) {
  TemporaryFolder folder;
  const QString module = QString::fromStdString(folder.Path().string());
  QImage picture(40, 30, QImage::Format_ARGB32);
  picture.fill(QColor(10, 200, 30));
  ASSERT_TRUE(picture.save(module + "/700.png", "PNG"));
  // The name says PNG but the content is BMP, so judging by the extension alone would accept it.
  ASSERT_TRUE(picture.save(module + "/701.png", "BMP"));
  std::ofstream(folder.Path() / "702.png") << "not a picture";

  std::shared_ptr<QImage> loaded = std::make_shared<QImage>();
  ASSERT_EQ(LoadPngResource(module, 700, loaded), S_OK);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->size(), QSize(40, 30));
  EXPECT_EQ(loaded->pixelColor(5, 5), QColor(10, 200, 30));

  for (UINT id : {701u, 702u, 703u}) {
    SCOPED_TRACE(id);
    // The pointer holds a picture before each call, so an empty one afterwards shows that the
    // failed call cleared it. No file was written for 703.
    loaded = std::make_shared<QImage>(picture);
    EXPECT_EQ(LoadPngResource(module, id, loaded), E_FAIL);
    EXPECT_FALSE(loaded) << "a failure leaves no picture behind";
  }
  EXPECT_EQ(LoadPngResource(QString(), 0xFFFF, loaded), E_FAIL) << "an id the browser's resources lack";
  EXPECT_FALSE(loaded);
}
