#pragma once
// How a system-memory frame lays the planes of each pixel format out in its
// one buffer: the first plane's stride, the buffer size, and the geometry
// and offset of every plane. Plane 0 starts at offset 0 and is width wide,
// stride apart and height rows high.

#include "RovaVideoInfo.h"

struct VideoPlane {
  INT width;
  INT stride;
  INT height;
  INT64 offset;

  // Whether all height rows, stride bytes apart from offset on, lie within
  // the first bytes of a buffer.
  bool FitsIn(INT64 bytes) const;
};

struct VideoPlaneLayout {
  enum class Stride { Width, TwiceWidth, FourWidth, EightWidth, V210, Rgb24 };
  enum class Planes {
    Packed,          // one plane
    Chroma420,       // two quarter-size chroma planes after the luma plane
    Interleaved420,  // one half-height plane of interleaved chroma
    Chroma422,       // two half-width chroma planes
    Interleaved422,  // one full-height plane of interleaved chroma
    Chroma444,       // two full-size chroma planes
  };

  UINT fourCC;
  Stride stride;
  Planes planes;

  INT64 StrideFor(INT width) const noexcept;
  // Whether two columns share one chroma sample (4:2:0 and 4:2:2).
  bool SharesChromaAcrossColumns() const noexcept;
  // Never less than the format record's GetFrameSize: 4:2:0 formats of odd
  // height get a whole chroma row more than their planes use.
  INT64 BufferBytes(INT width, INT height) const;
  INT PlaneCount() const noexcept;
  // plane must lie in 0..PlaneCount()-1.
  VideoPlane Plane(INT plane, INT width, INT height, INT rowStride) const noexcept;
};

// The layout of a pixel format a frame can hold, or null.
const VideoPlaneLayout* FindVideoPlaneLayout(UINT fourCC) noexcept;
