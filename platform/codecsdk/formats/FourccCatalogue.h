#pragma once
// The codec SDK's catalogue of uncompressed pixel formats: what each FourCC
// is (colour family, bits per component, chroma sub-sampling, alpha, bits
// per pixel, width alignment) and how it sits in memory (planes, bytes per
// sample, where the bits of a sample lie in its container). The frame
// layouts, the format records and the colour converter read the same facts;
// each keeps its own rules over them.
//
// Samples wider than 8 bits in the planar formats ("W0nn", "X0nn" and the
// 4:2:2 and 4:4:4 twins, " Ynn", the planar RGB, XYZ and alpha formats) are
// little-endian 16-bit values holding the sample in their low bits: a 10-bit
// video black is 64, not 64 << 6. This is how the software decoders (dav1d,
// libvpx, libavif) hand their pictures out and how libvpx takes them in, so
// their planes pass through unchanged. The "P0nn", "P2nn" and "Y2nn"
// families keep their samples in the high bits, as their definition says.

#include <cstdint>
#include <span>

namespace platform::codecsdk {

constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d) {
  return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
         std::uint32_t(std::uint8_t(d)) << 24;
}

enum class ColourFamily : std::uint8_t { Yuv = 1, Rgb = 2, Xyz = 3 };

// Chroma sub-sampling; the RGB and XYZ formats count as Full.
enum class ChromaKind : std::uint8_t {
  LumaOnly = 0,
  Half420 = 1,
  Half422 = 2,
  Full = 3,
  Quarter211 = 4,      // luma at half width, chroma at quarter width ("Y211", "211P")
  Quarter410Half = 5,  // chroma at quarter width and half height ("410P")
  Quarter411 = 6,      // chroma at quarter width, full height
  Quarter410 = 7,      // chroma at quarter width and quarter height ("YVU9", "YUV9")
};

enum class Arrangement : std::uint8_t {
  Packed,         // one plane of whole pixels or pixel groups
  SemiPlanar,     // luma plane, then one plane of interleaved chroma pairs
  Planar,         // one plane per component
  RowAlignedImc,  // planar, each plane starting on a 16-row boundary ("IMC1", "IMC3")
  SideBySideImc,  // planar, both chroma planes side by side in the same rows ("IMC2", "IMC4")
};

// Where the bits of a sample lie in its container.
enum class SampleBits : std::uint8_t {
  Whole,  // the sample fills its container, or the format is bit-packed
  Low,    // low bits of a 16-bit container
  High,   // high bits of a 16-bit container
};

struct FourccFacts {
  std::uint32_t fourCC;
  ColourFamily family;
  std::uint8_t bitDepth;  // bits per component
  ChromaKind chroma;
  bool alpha;
  std::uint8_t bitsPerPixel;
  std::uint8_t widthAlignment;  // a width must be a multiple of this
  Arrangement arrangement;
  std::uint8_t sampleBytes;  // bytes of one sample (planar) or one component (packed)
  SampleBits sampleBits;

  int PlaneCount() const;
  // A video level given on the 8-bit scale (16 for black, 128 for neutral
  // chroma), as this format stores it in a sample.
  std::uint32_t LevelFromEightBit(std::uint32_t level) const;
};

// Every format the SDK knows, 147 rows.
std::span<const FourccFacts> FourccCatalogue();

// The facts of fourCC, or null when the SDK does not know it.
const FourccFacts* FindFourcc(std::uint32_t fourCC);

}  // namespace platform::codecsdk
