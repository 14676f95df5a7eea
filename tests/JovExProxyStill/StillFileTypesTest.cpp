/*
 * Pins down the table behind StillFileTypeOf, which maps the player's still type number to
 * extension, image type, encoder parameters and decoding format, and its empty answer for numbers
 * without an entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "JovExProxyStill/stilltypes/StillFileTypes.h"

namespace {

TEST(StillFileTypesTest, EachPlayerFormatHasItsExtensionImageTypeParametersAndPixelFormat) {
  struct Case {
    int type;
    const wchar_t* extension;
    RovaImageType imageType;
    std::optional<RovaImageEncodeParam> parameters;
    VideoFourCC readAs;
  };
  // Types 5 and 6 are read as P216, which carries 16 bits per component, while the others use the
  // 8-bit YUY2. Types that share an extension therefore still differ in their parameters or their
  // source format.
  const Case cases[] = {
      {0, L".bmp", RovaImage_Bmp, std::nullopt, VideoFourCC_YUY2},
      {1, L".jpg", RovaImage_Jpeg, std::nullopt, VideoFourCC_YUY2},
      {2, L".tiff", RovaImage_Tiff, std::nullopt, VideoFourCC_YUY2},
      {3, L".png", RovaImage_Png, std::nullopt, VideoFourCC_YUY2},
      {4, L".jpg", RovaImage_Jpeg, RovaImageEncodeParam{85, 1}, VideoFourCC_YUY2},
      {5, L".tiff", RovaImage_Tiff, RovaImageEncodeParam{0, 1}, VideoFourCC_P216},
      {6, L".png", RovaImage_Png, RovaImageEncodeParam{0, 1}, VideoFourCC_P216},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::optional<StillFileType> type = StillFileTypeOf(c.type);
    ASSERT_TRUE(type);
    EXPECT_EQ(std::wstring(type->extension), c.extension);
    EXPECT_EQ(type->imageType, c.imageType);
    // Asserted before the values are compared, because reading an empty optional would be
    // undefined.
    ASSERT_EQ(type->parameters.has_value(), c.parameters.has_value());
    if (c.parameters) {
      EXPECT_EQ(type->parameters->first, c.parameters->first);
      EXPECT_EQ(type->parameters->second, c.parameters->second);
    }
    EXPECT_EQ(type->readAs, c.readAs);
  }
  EXPECT_EQ(kDefaultStillFileType, 5);
}

// The writer has no JPEG XR: these types are refused as a whole rather
// than failing marker by marker.
TEST(StillFileTypesTest, JpegXrAndUnknownTypesAreRefused) {
  // 9 and -1 sit just outside the range of known numbers, and 1000 lies far from it.
  for (const int type : {7, 8, 9, -1, 1000}) EXPECT_FALSE(StillFileTypeOf(type)) << type;
}

}  // namespace
