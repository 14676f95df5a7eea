/*
 * Holds a fixed table of facts about pixel formats, keyed by four-character code and built at
 * compile time. Irregular formats are listed by hand in kNamed, while the families that repeat for
 * each depth from 9 to 16 bits are generated by BuildCatalogue. Both parts end up in kCatalogue,
 * which FourccCatalogue exposes whole and FindFourcc searches. Nothing changes at run time, so the
 * lookups need no set-up and no locking.
 */
#include "platform/codecsdk/formats/FourccCatalogue.h"

#include <array>
#include <cstddef>

namespace platform::codecsdk {

namespace {

using A = Arrangement;
using B = SampleBits;
using C = ChromaKind;
using F = ColourFamily;

// The array of five is four letters and the terminator, so a literal of another length does not
// compile here.
constexpr std::uint32_t Code(const char (&name)[5]) { return MakeFourCC(name[0], name[1], name[2], name[3]); }

// Three letters and a byte holding a number, as "PYA" + 8.
constexpr std::uint32_t Code(const char (&name)[4], int number) {
  // The number goes in as a raw byte, not as digits: "PYA" with 10 ends in a byte of value 10, not
  // in the characters '1' and '0'.
  return MakeFourCC(name[0], name[1], name[2], static_cast<char>(number));
}

// Holds for 0 to 9 only, so callers split larger numbers into tens and ones first.
constexpr char Digit(int value) { return static_cast<char>('0' + value); }

// The rows are filled by position, so their values must follow the order of the fields in
// FourccFacts. Several codes share the same facts, as YUY2 and YUYV do, and each still has its own
// row so that a lookup by either code succeeds. The planar formats with alpha are listed here at
// all their depths, because the generated families have no alpha.
constexpr FourccFacts kNamed[] = {
    // Packed.
    {Code("GRAY"), F::Yuv, 8, C::LumaOnly, false, 8, 1, A::Packed, 1, B::Whole},
    {Code("CLJR"), F::Yuv, 5, C::Quarter411, false, 8, 4, A::Packed, 0, B::Whole},
    {Code("Y211"), F::Yuv, 8, C::Quarter211, false, 8, 4, A::Packed, 1, B::Whole},
    {Code("YUY2"), F::Yuv, 8, C::Half422, false, 16, 2, A::Packed, 1, B::Whole},
    {Code("YUYV"), F::Yuv, 8, C::Half422, false, 16, 2, A::Packed, 1, B::Whole},
    {Code("UYVY"), F::Yuv, 8, C::Half422, false, 16, 2, A::Packed, 1, B::Whole},
    {Code("YVYU"), F::Yuv, 8, C::Half422, false, 16, 2, A::Packed, 1, B::Whole},
    {Code("VYUY"), F::Yuv, 8, C::Half422, false, 16, 2, A::Packed, 1, B::Whole},
    {Code("R555"), F::Rgb, 5, C::Full, false, 16, 1, A::Packed, 0, B::Whole},
    {Code("R565"), F::Rgb, 5, C::Full, false, 16, 1, A::Packed, 0, B::Whole},
    {Code("RGB3"), F::Rgb, 8, C::Full, false, 24, 1, A::Packed, 1, B::Whole},
    {Code("BGR3"), F::Rgb, 8, C::Full, false, 24, 1, A::Packed, 1, B::Whole},
    {Code("v212"), F::Yuv, 12, C::Half422, false, 24, 2, A::Packed, 0, B::Whole},
    {Code("XYZ", 8), F::Xyz, 8, C::Full, false, 24, 1, A::Packed, 1, B::Whole},
    {Code("AYUV"), F::Yuv, 8, C::Full, true, 32, 1, A::Packed, 1, B::Whole},
    {Code("VUYA"), F::Yuv, 8, C::Full, true, 32, 1, A::Packed, 1, B::Whole},
    {Code("RGBA"), F::Rgb, 8, C::Full, true, 32, 1, A::Packed, 1, B::Whole},
    {Code("BGRA"), F::Rgb, 8, C::Full, true, 32, 1, A::Packed, 1, B::Whole},
    {Code("ARGB"), F::Rgb, 8, C::Full, true, 32, 1, A::Packed, 1, B::Whole},
    {Code("BGR4"), F::Rgb, 8, C::Full, false, 32, 1, A::Packed, 1, B::Whole},
    {Code("Y210"), F::Yuv, 10, C::Half422, false, 32, 2, A::Packed, 2, B::High},
    {Code("Y212"), F::Yuv, 12, C::Half422, false, 32, 2, A::Packed, 2, B::High},
    {Code("Y216"), F::Yuv, 16, C::Half422, false, 32, 2, A::Packed, 2, B::Whole},
    {Code("v216"), F::Yuv, 16, C::Half422, false, 32, 2, A::Packed, 2, B::Whole},
    {Code("Y410"), F::Yuv, 10, C::Full, true, 32, 1, A::Packed, 0, B::Whole},
    {Code("AB10"), F::Rgb, 10, C::Full, true, 32, 1, A::Packed, 0, B::Whole},
    {Code("AR10"), F::Rgb, 10, C::Full, true, 32, 1, A::Packed, 0, B::Whole},
    {Code("DPX", 10), F::Rgb, 10, C::Full, false, 32, 1, A::Packed, 0, B::Whole},
    {Code("410Y"), F::Yuv, 10, C::Full, false, 48, 1, A::Packed, 2, B::Low},
    {Code("412Y"), F::Yuv, 12, C::Full, false, 48, 1, A::Packed, 2, B::Low},
    {Code("410R"), F::Rgb, 10, C::Full, false, 48, 1, A::Packed, 2, B::Low},
    {Code("412R"), F::Rgb, 12, C::Full, false, 48, 1, A::Packed, 2, B::Low},
    {Code("XYZ", 12), F::Xyz, 12, C::Full, false, 48, 1, A::Packed, 2, B::Low},
    {Code("Y416"), F::Yuv, 16, C::Full, true, 64, 1, A::Packed, 2, B::Whole},
    {Code("A64L"), F::Rgb, 16, C::Full, true, 64, 1, A::Packed, 2, B::Whole},
    {Code("b64a"), F::Rgb, 16, C::Full, true, 64, 1, A::Packed, 2, B::Whole},
    {Code("B32F"), F::Rgb, 32, C::Full, true, 128, 1, A::Packed, 4, B::Whole},
    {Code("Y32F"), F::Yuv, 32, C::Full, true, 128, 1, A::Packed, 4, B::Whole},
    {Code("Y41P"), F::Yuv, 8, C::Quarter411, false, 12, 8, A::Packed, 1, B::Whole},
    {Code("Y411"), F::Yuv, 8, C::Quarter411, false, 12, 8, A::Packed, 1, B::Whole},
    {Code("v210"), F::Yuv, 10, C::Half422, false, 20, 6, A::Packed, 0, B::Whole},
    // Semi-planar.
    {Code("NV12"), F::Yuv, 8, C::Half420, false, 12, 2, A::SemiPlanar, 1, B::Whole},
    {Code("NV21"), F::Yuv, 8, C::Half420, false, 12, 2, A::SemiPlanar, 1, B::Whole},
    {Code("010P"), F::Yuv, 10, C::Half420, false, 24, 2, A::SemiPlanar, 2, B::High},
    {Code("P010"), F::Yuv, 10, C::Half420, false, 24, 2, A::SemiPlanar, 2, B::High},
    {Code("P016"), F::Yuv, 16, C::Half420, false, 24, 2, A::SemiPlanar, 2, B::Whole},
    {Code("210P"), F::Yuv, 10, C::Half422, false, 32, 2, A::SemiPlanar, 2, B::High},
    {Code("P210"), F::Yuv, 10, C::Half422, false, 32, 2, A::SemiPlanar, 2, B::High},
    {Code("P216"), F::Yuv, 16, C::Half422, false, 32, 2, A::SemiPlanar, 2, B::Whole},
    {Code("NV24"), F::Yuv, 8, C::Full, false, 24, 1, A::SemiPlanar, 1, B::Whole},
    // Planar.
    {Code("YV12"), F::Yuv, 8, C::Half420, false, 12, 2, A::Planar, 1, B::Whole},
    {Code("IYUV"), F::Yuv, 8, C::Half420, false, 12, 2, A::Planar, 1, B::Whole},
    {Code("I420"), F::Yuv, 8, C::Half420, false, 12, 2, A::Planar, 1, B::Whole},
    {Code("YV16"), F::Yuv, 8, C::Half422, false, 16, 2, A::Planar, 1, B::Whole},
    {Code("I422"), F::Yuv, 8, C::Half422, false, 16, 2, A::Planar, 1, B::Whole},
    {Code("YV24"), F::Yuv, 8, C::Full, false, 24, 1, A::Planar, 1, B::Whole},
    {Code("I444"), F::Yuv, 8, C::Full, false, 24, 1, A::Planar, 1, B::Whole},
    {Code("R24P"), F::Rgb, 8, C::Full, false, 24, 1, A::Planar, 1, B::Whole},
    {Code("PXY", 8), F::Xyz, 8, C::Full, false, 24, 1, A::Planar, 1, B::Whole},
    {Code("YVU9"), F::Yuv, 8, C::Quarter410, false, 9, 4, A::Planar, 1, B::Whole},
    {Code("YUV9"), F::Yuv, 8, C::Quarter410, false, 9, 4, A::Planar, 1, B::Whole},
    {Code("410P"), F::Yuv, 8, C::Quarter410Half, false, 10, 4, A::Planar, 1, B::Whole},
    {Code("411P"), F::Yuv, 8, C::Quarter411, false, 12, 4, A::Planar, 1, B::Whole},
    {Code("211P"), F::Yuv, 8, C::Quarter211, false, 8, 4, A::Planar, 1, B::Whole},
    {Code("IMC1"), F::Yuv, 8, C::Half420, false, 12, 2, A::RowAlignedImc, 1, B::Whole},
    {Code("IMC3"), F::Yuv, 8, C::Half420, false, 12, 2, A::RowAlignedImc, 1, B::Whole},
    {Code("IMC2"), F::Yuv, 8, C::Half420, false, 12, 2, A::SideBySideImc, 1, B::Whole},
    {Code("IMC4"), F::Yuv, 8, C::Half420, false, 12, 2, A::SideBySideImc, 1, B::Whole},
    // Planar with alpha.
    {Code("PYA", 8), F::Yuv, 8, C::Full, true, 32, 1, A::Planar, 1, B::Whole},
    {Code("PRA", 8), F::Rgb, 8, C::Full, true, 32, 1, A::Planar, 1, B::Whole},
    {Code("PYA", 10), F::Yuv, 10, C::Full, true, 64, 1, A::Planar, 2, B::Low},
    {Code("PYA", 16), F::Yuv, 16, C::Full, true, 64, 1, A::Planar, 2, B::Whole},
    {Code("PAY", 16), F::Yuv, 16, C::Full, true, 64, 1, A::Planar, 2, B::Whole},
    {Code("PRA", 10), F::Rgb, 10, C::Full, true, 64, 1, A::Planar, 2, B::Low},
    {Code("PRA", 16), F::Rgb, 16, C::Full, true, 64, 1, A::Planar, 2, B::Whole},
};

// The generated range starts above 8 bits because the 8-bit formats have their own rows in kNamed.
// Lowering it to 8 would produce a second R24P and a second PXY with 8.
constexpr int kFirstWideDepth = 9;
constexpr int kLastWideDepth = 16;
// Both ends count: 16 - 9 + 1 gives 8 depths.
constexpr std::size_t kWideDepths = kLastWideDepth - kFirstWideDepth + 1;
// " Ynn", W0nn, X0nn, W2nn, X2nn, W4nn, X4nn, RnnP and PXY + n for every depth.
constexpr std::size_t kWideFamilies = 9;
// 75 named rows and 9 families of 8 depths give 147. The family count must match the rows the loop
// in BuildCatalogue writes for each depth.
constexpr std::size_t kRows = std::size(kNamed) + kWideFamilies * kWideDepths;

// At 16 bits the sample fills its two bytes, so there is no low or high placement to tell apart.
// Depths 9 to 15 leave spare bits and are marked Low in the generated rows.
constexpr B WideBits(int depth) { return depth == 16 ? B::Whole : B::Low; }

// Runs during compilation, so writing more rows than kRows is a compile error. Writing fewer would
// go unnoticed and leave zeroed rows at the end, where a search for code 0 would find one.
constexpr std::array<FourccFacts, kRows> BuildCatalogue() {
  std::array<FourccFacts, kRows> rows{};
  std::size_t n = 0;
  for (const FourccFacts& facts : kNamed) rows[n++] = facts;
  for (int depth = kFirstWideDepth; depth <= kLastWideDepth; ++depth) {
    const auto bits = static_cast<std::uint8_t>(depth);
    // The depth is spelled with two digits, so 9 becomes '0' and '9' and the code stays four
    // characters long: " Y09", then " Y10".
    const char tens = Digit(depth / 10);
    const char ones = Digit(depth % 10);
    rows[n++] = {
        MakeFourCC(' ', 'Y', tens, ones), F::Yuv, bits, C::LumaOnly, false, 16, 1, A::Packed, 2, WideBits(depth)};
    // W and X rows carry the same facts and differ only in the first letter of the code. At depth
    // 10 the pass for W yields W010, W210 and W410, where the second character picks the chroma
    // kind.
    for (const char letter : {'W', 'X'}) {
      rows[n++] = {
          MakeFourCC(letter, '0', tens, ones), F::Yuv, bits, C::Half420, false, 24, 2, A::Planar, 2, WideBits(depth)};
      rows[n++] = {
          MakeFourCC(letter, '2', tens, ones), F::Yuv, bits, C::Half422, false, 32, 2, A::Planar, 2, WideBits(depth)};
      rows[n++] = {
          MakeFourCC(letter, '4', tens, ones), F::Yuv, bits, C::Full, false, 48, 1, A::Planar, 2, WideBits(depth)};
    }
    // These RGB codes name the bits of all three components together: depth 9 gives R27P, 10 gives
    // R30P and 16 gives R48P. The total stays at two digits throughout the range.
    const int total = 3 * depth;
    rows[n++] = {MakeFourCC('R', Digit(total / 10), Digit(total % 10), 'P'),
                 F::Rgb,
                 bits,
                 C::Full,
                 false,
                 48,
                 1,
                 A::Planar,
                 2,
                 WideBits(depth)};
    // Here the depth is the raw last byte, unlike the digits used above, continuing the PXY row
    // with 8 in kNamed.
    rows[n++] = {Code("PXY", depth), F::Xyz, bits, C::Full, false, 48, 1, A::Planar, 2, WideBits(depth)};
  }
  return rows;
}

constexpr std::array<FourccFacts, kRows> kCatalogue = BuildCatalogue();
// Pins the total, so adding a named row, a family or a depth means updating this number as well.
static_assert(kCatalogue.size() == 147);

}  // namespace

// Packed formats have one plane even when they carry alpha, as AYUV does, because it sits among
// the other samples. Alpha adds a plane only to the arrangements that reach the last line: I420
// gives 3 and PYA with 8 gives 4.
int FourccFacts::PlaneCount() const {
  switch (arrangement) {
    case A::Packed:
      return 1;
    case A::SemiPlanar:
      return 2;
    case A::Planar:
    case A::RowAlignedImc:
    case A::SideBySideImc:
      break;
  }
  return alpha ? 4 : 3;
}

// Converts a level given on the 8-bit scale to the value stored in this format's samples. For
// level 16 at 10 bits, the depth shift gives 16 << 2 = 64, which is the result for Low samples
// such as X010. High samples such as P010 move up by the 6 spare bits of their 16-bit word, giving
// 4096. P016 reaches the same 4096 with the depth shift of 8 alone.
std::uint32_t FourccFacts::LevelFromEightBit(std::uint32_t level) const {
  // Depths below 8 return the level unscaled too; the early return also keeps the shift count from
  // going negative.
  if (bitDepth <= 8) return level;
  const std::uint32_t scaled = level << (bitDepth - 8);
  return sampleBits == B::High ? scaled << (16 - bitDepth) : scaled;
}

// The view covers static storage, so it stays valid for the whole run. Named rows come first, then
// the generated ones by rising depth.
std::span<const FourccFacts> FourccCatalogue() { return kCatalogue; }

// A linear search that returns the first match. The pointer refers into the static table, so the
// caller neither frees it nor has to copy the row.
const FourccFacts* FindFourcc(std::uint32_t fourCC) {
  for (const FourccFacts& facts : kCatalogue)
    if (facts.fourCC == fourCC) return &facts;
  // An unknown code is an ordinary outcome, so callers must check for null before reading any
  // facts.
  return nullptr;
}

}  // namespace platform::codecsdk
