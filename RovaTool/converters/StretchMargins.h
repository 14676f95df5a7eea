#pragma once
// Where a picture lands when it is fitted into another: the margins cut from
// the source and left around it in the destination.

#include <optional>

#include "platform/win/Types.h"

enum class StretchFit : INT {
  Letterbox = 0,  // the whole source, centred with bars
  Crop = 1,       // the source cropped so that it fills the destination
  Stretch = 2,    // the destination takes the source's display shape
};

struct PictureShape {
  INT width;
  INT height;
  UINT64 displayAspectRatio;  // numerator in the low 32 bits
};

struct Margins {
  INT64 left = 0;
  INT64 top = 0;
  INT64 right = 0;
  INT64 bottom = 0;
  friend bool operator==(const Margins&, const Margins&) = default;
};

struct StretchMargins {
  Margins source;
  Margins destination;
};

// fieldSwap asks for the source to move one line down, so that its fields
// meet the destination's in the other order. None for a size below 1 or a
// display ratio term of 0, which leave the shapes undefined. In Stretch mode
// the destination's ratio is ignored. Any mode other than Crop fits as
// Letterbox.
std::optional<StretchMargins> ComputeStretchMargins(const PictureShape& source, const PictureShape& destination,
                                                    bool fieldSwap, INT mode);
