/*
 * Maps the player's format number to what the reader and the encoder need for it, as a fixed table
 * without state. Types 1 and 4 are both .jpg and differ only in their parameters; 5 and 6 read the
 * frame as P216, the others as YUY2.
 */
#include "JovExProxyStill/stilltypes/StillFileTypes.h"

std::optional<StillFileType> StillFileTypeOf(int stillFileType) {
  switch (stillFileType) {
    case 0:
      return StillFileType{L".bmp", RovaImage_Bmp, std::nullopt, VideoFourCC_YUY2};
    case 1:
      return StillFileType{L".jpg", RovaImage_Jpeg, std::nullopt, VideoFourCC_YUY2};
    case 2:
      return StillFileType{L".tiff", RovaImage_Tiff, std::nullopt, VideoFourCC_YUY2};
    case 3:
      return StillFileType{L".png", RovaImage_Png, std::nullopt, VideoFourCC_YUY2};
    case 4:
      // Quality 85 with 4:2:2 chroma.
      return StillFileType{L".jpg", RovaImage_Jpeg, RovaImageEncodeParam{85, 1}, VideoFourCC_YUY2};
    case 5:
      // Uncompressed, 16 bits per component.
      return StillFileType{L".tiff", RovaImage_Tiff, RovaImageEncodeParam{0, 1}, VideoFourCC_P216};
    case 6:
      return StillFileType{L".png", RovaImage_Png, RovaImageEncodeParam{0, 1}, VideoFourCC_P216};
    default:
      return std::nullopt;
  }
}
