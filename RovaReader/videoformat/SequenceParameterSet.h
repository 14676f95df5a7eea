#pragma once
// What the readers take from an H.264 or HEVC sequence parameter set: the
// profile's chroma format and bit depth, the sample aspect ratio and the
// colour description of the video usability information. A unit that ends
// early gives the parts read before its end; each part is whole or absent.

#include <cstdint>
#include <span>

struct SequenceParameterSet {
  int profileIdc = 0;

  // H.264 profiles that signal them (High and above); HEVC always.
  bool hasFormat = false;
  int chromaFormatIdc = 1;
  int bitDepthLumaMinus8 = 0;

  bool vuiPresent = false;

  bool aspectRatioInfoPresent = false;
  int aspectRatioIdc = 0;
  int sarWidth = 0;
  int sarHeight = 0;

  bool videoSignalTypePresent = false;
  int videoFullRange = 0;
  bool colourDescriptionPresent = false;
  int colourPrimaries = 0;
  int transferCharacteristics = 0;
  int matrixCoefficients = 0;

  // False when the unit ended before the colour description was reached.
  bool complete = false;
};

// unit is the unescaped NAL unit, header included.
SequenceParameterSet ParseH264SequenceParameterSet(std::span<const std::uint8_t> unit);
SequenceParameterSet ParseHevcSequenceParameterSet(std::span<const std::uint8_t> unit);
