#pragma once
// The player's still format setting as the proxy-still exporter writes it:
// the file extension, the still-image writer's image type, its optional
// parameters, and the pixel format the frame is read in (16 bits per
// component for the deep TIFF and PNG types).

#include <optional>

#include "RovaImageEncoder.h"
#include "RovaVideoInfo.h"

struct StillFileType {
  const wchar_t* extension;
  RovaImageType imageType;
  std::optional<RovaImageEncodeParam> parameters;
  VideoFourCC readAs;
};

// The player's default still format: 16-bit TIFF.
inline constexpr int kDefaultStillFileType = 5;

// nullopt for a type the writer cannot write: 7 and 8 (JPEG XR) and every
// unknown value, which the export refuses before it writes anything rather
// than failing each marker alone.
std::optional<StillFileType> StillFileTypeOf(int stillFileType);
