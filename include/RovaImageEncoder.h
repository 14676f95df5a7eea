#pragma once
// The still-image writer: writes one picture, converted to RGB and fitted to
// its display aspect ratio with square pixels, as a BMP, JPEG, TIFF or PNG
// file. A file is replaced only by a complete write.
// Threads: an instance holds no state between calls, so several threads may write through it at once.

#include "RovaVideoFrame.h"

enum RovaImageType : INT {
  RovaImage_Bmp = 0,
  RovaImage_Jpeg = 1,
  RovaImage_Tiff = 2,
  RovaImage_Png = 3,
};

// Applied to interlaced pictures (field order 0 or 1) only.
enum RovaImageInterpolation : INT {
  RovaImageInterpolation_None = 0,
  RovaImageInterpolation_KeepEvenRows = 1,
  RovaImageInterpolation_KeepOddRows = 2,
  RovaImageInterpolation_BlendRows = 3,
};

// JPEG: quality 0 to 100 (above 100: 85), subsampling 0 4:4:4, 1 4:2:2,
// else 4:2:0. TIFF: first 1 compresses with LZW; second 1 writes 16 bits
// per component. PNG: first 0 writes no alpha channel; second 1 writes 16
// bits per component; without options the alpha channel is kept. BMP: unused.
struct RovaImageEncodeParam {
  INT first;
  INT second;
};

// Sizes are RovaMakePair(width, height), display aspect ratios
// RovaMakePair(numerator, denominator). Colour codes are those of the video
// colour description (2 unspecified); range 0 limited, else full. A null
// destination size keeps the picture's; the written size is stored through
// writtenSize when given.
struct IRovaImageEncoder : IUnknown {
  [[nodiscard]] virtual HRESULT SaveFileFromVideoFrame(IRovaVideoFrame* frame, INT imageType, INT interpolation,
                                                       const RovaImageEncodeParam* parameters, const wchar_t* path,
                                                       const UINT64* destinationSize, INT colourPrimaries,
                                                       INT transferCharacteristics, INT matrixCoefficients, INT range,
                                                       UINT64* writtenSize) noexcept = 0;
  [[nodiscard]] virtual HRESULT SaveFileFromRawVideoBuffer(
      UINT fourCC, BYTE* pointer, INT width, INT pitch, INT height, UINT64 displayAspectRatio, INT fieldOrder,
      INT sourcePrimaries, INT sourceTransfer, INT sourceMatrix, INT sourceRange, INT imageType, INT interpolation,
      const RovaImageEncodeParam* parameters, const wchar_t* path, const UINT64* destinationSize, INT colourPrimaries,
      INT transferCharacteristics, INT matrixCoefficients, INT range, UINT64* writtenSize) noexcept = 0;

 protected:
  ~IRovaImageEncoder() = default;
};
PLATFORM_INTERFACE_ID(IRovaImageEncoder, "9F1B959E-50CC-445D-8F0F-E9E9A9243012");

PLATFORM_EXPORT HRESULT CreateRovaImageEncoder(IRovaImageEncoder** out, IRovaLogger* logger);
