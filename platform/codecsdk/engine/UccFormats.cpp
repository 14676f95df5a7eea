/*
 * Maps a FourCC to the way its samples reach libswscale. Each row of kRows pairs a code with a
 * route, built by Direct when libswscale can address the frame's planes itself, or by Kernel and
 * LowBits when an intermediate picture and a pair of kernels are needed. FindUccRoute searches the
 * table and hands out a pointer into it. The table is constant, so lookups share no changing state
 * and the pointers stay good for the life of the program.
 */
#include "platform/codecsdk/engine/UccFormats.h"

#include <iterator>

#include "platform/codecsdk/engine/UccKernels.h"
#include "platform/codecsdk/engine/UccLayoutKernels.h"
#include "platform/codecsdk/formats/FourccCatalogue.h"

namespace platform::codecsdk {

namespace {

struct Row {
  std::uint32_t fourCC;
  UccRoute route;
};

// The array bound picks the overload: four letters and the terminator make a char[5], three
// letters a char[4] followed by a number. The number goes in as a raw byte, so Code("XYZ", 12)
// ends in the byte 12 and not in a digit.
constexpr std::uint32_t Code(const char (&name)[5]) { return MakeFourCC(name[0], name[1], name[2], name[3]); }
constexpr std::uint32_t Code(const char (&name)[4], int number) {
  return MakeFourCC(name[0], name[1], name[2], static_cast<char>(number));
}

constexpr std::array<int, 4> kInOrder{0, 1, 2, 3};
// The index is libswscale's plane, the value the frame's plane. Here libswscale's plane 1, U, is
// taken from frame plane 2, which is where YV12 keeps it.
constexpr std::array<int, 4> kChromaSwapped{0, 2, 1, 3};
// libswscale's planar RGB holds G, B, R; the SDK's holds R, G, B.
constexpr std::array<int, 4> kRgbPlanes{1, 2, 0, 3};

// The null kernels are what marks the route as direct for UccRoute::Direct.
constexpr UccRoute Direct(AVPixelFormat format, std::array<int, 4> order = kInOrder) {
  return {format, order, nullptr, nullptr};
}

// Both kernels must be given: UccRoute::Direct looks at unpack alone, so a null unpack would make
// the route count as direct whatever pack holds.
constexpr UccRoute Kernel(AVPixelFormat intermediate, UnpackKernel unpack, PackKernel pack) {
  return {intermediate, kInOrder, unpack, pack};
}

// For samples in the low bits of 16-bit words, with Format the 16-bit picture they are widened to.
// The kernel templates are defined and instantiated in UccKernels.cpp, so a new pair of Depth and
// Format needs its VYRA_LOW_BITS line there or linking fails.
template <int Depth, AVPixelFormat Format>
constexpr UccRoute LowBits() {
  return Kernel(Format, &UnpackLowBits<Depth, Format>, &PackLowBits<Depth, Format>);
}

// Spells the depth as two decimal digits, so it must stay below 100: Wide('W', '0', 9) is "W009"
// and Wide(' ', 'Y', 12) is " Y12".
constexpr std::uint32_t Wide(char letter, char layout, int depth) {
  return MakeFourCC(letter, layout, static_cast<char>('0' + depth / 10), static_cast<char>('0' + depth % 10));
}

// Several codes may share a route, but a code should appear once, because the search stops at the
// first match. The format named in a Kernel entry must be the one its kernels were written for, as
// the kernel signature carries no pixel format to check. Y210, Y212 and Y216 share an unpacker and
// differ only in packing, where samples are rounded to 10, 12 or 16 bits.
const Row kRows[] = {
    {Code("I420"), Direct(AV_PIX_FMT_YUV420P)},
    {Code("IYUV"), Direct(AV_PIX_FMT_YUV420P)},
    {Code("YV12"), Direct(AV_PIX_FMT_YUV420P, kChromaSwapped)},
    {Code("I422"), Direct(AV_PIX_FMT_YUV422P)},
    {Code("YV16"), Direct(AV_PIX_FMT_YUV422P, kChromaSwapped)},
    {Code("I444"), Direct(AV_PIX_FMT_YUV444P)},
    {Code("YV24"), Direct(AV_PIX_FMT_YUV444P, kChromaSwapped)},
    {Code("411P"), Direct(AV_PIX_FMT_YUV411P)},
    {Code("YUV9"), Direct(AV_PIX_FMT_YUV410P)},
    {Code("410P"), Kernel(AV_PIX_FMT_YUV411P, &Unpack410P, &Pack410P)},
    {Code("211P"), Kernel(AV_PIX_FMT_YUV411P, &Unpack211P, &Pack211P)},
    {Code("Y211"), Kernel(AV_PIX_FMT_YUV411P, &UnpackY211, &PackY211)},
    {Code("CLJR"), Kernel(AV_PIX_FMT_YUV411P, &UnpackCljr, &PackCljr)},
    {Code("YVU9"), Direct(AV_PIX_FMT_YUV410P, kChromaSwapped)},
    // The frame layouts place the IMC planes; IMC1 and IMC2 hold V before U.
    {Code("IMC1"), Direct(AV_PIX_FMT_YUV420P, kChromaSwapped)},
    {Code("IMC2"), Direct(AV_PIX_FMT_YUV420P, kChromaSwapped)},
    {Code("IMC3"), Direct(AV_PIX_FMT_YUV420P)},
    {Code("IMC4"), Direct(AV_PIX_FMT_YUV420P)},
    {Code("NV12"), Direct(AV_PIX_FMT_NV12)},
    {Code("NV21"), Direct(AV_PIX_FMT_NV21)},
    {Code("NV24"), Direct(AV_PIX_FMT_NV24)},
    {Code("P010"), Direct(AV_PIX_FMT_P010LE)},
    {Code("010P"), Direct(AV_PIX_FMT_P010LE)},
    {Code("P016"), Direct(AV_PIX_FMT_P016LE)},
    {Code("P210"), Direct(AV_PIX_FMT_P210LE)},
    {Code("210P"), Direct(AV_PIX_FMT_P210LE)},
    {Code("P216"), Direct(AV_PIX_FMT_P216LE)},
    {Code("YUY2"), Direct(AV_PIX_FMT_YUYV422)},
    {Code("YUYV"), Direct(AV_PIX_FMT_YUYV422)},
    {Code("UYVY"), Direct(AV_PIX_FMT_UYVY422)},
    {Code("YVYU"), Direct(AV_PIX_FMT_YVYU422)},
    {Code("VYUY"), Kernel(AV_PIX_FMT_UYVY422, &UnpackVyuy, &PackVyuy)},
    {Code("Y41P"), Kernel(AV_PIX_FMT_YUV411P, &UnpackY41P, &PackY41P)},
    {Code("BGRA"), Direct(AV_PIX_FMT_BGRA)},
    {Code("RGBA"), Direct(AV_PIX_FMT_RGBA)},
    {Code("ARGB"), Direct(AV_PIX_FMT_ARGB)},
    {Code("BGR4"), Direct(AV_PIX_FMT_BGR0)},
    {Code("RGB3"), Direct(AV_PIX_FMT_RGB24)},
    {Code("BGR3"), Direct(AV_PIX_FMT_BGR24)},
    {Code("R555"), Direct(AV_PIX_FMT_RGB555LE)},
    {Code("R565"), Direct(AV_PIX_FMT_RGB565LE)},
    {Code("XYZ", 8), Kernel(AV_PIX_FMT_XYZ12LE, &UnpackXyz<8>, &PackXyz<8>)},
    {Code("XYZ", 12), Kernel(AV_PIX_FMT_XYZ12LE, &UnpackXyz<12>, &PackXyz<12>)},
    {Code("A64L"), Direct(AV_PIX_FMT_BGRA64LE)},
    {Code("GRAY"), Direct(AV_PIX_FMT_GRAY8)},
    {Code("R24P"), Direct(AV_PIX_FMT_GBRP, kRgbPlanes)},
    {Code("PYA", 8), Direct(AV_PIX_FMT_YUVA444P)},
    {Code("PYA", 10), Direct(AV_PIX_FMT_YUVA444P10LE)},
    {Code("PYA", 16), Direct(AV_PIX_FMT_YUVA444P16LE)},
    {Code("PRA", 8), Direct(AV_PIX_FMT_GBRAP, kRgbPlanes)},
    {Code("PRA", 10), Direct(AV_PIX_FMT_GBRAP10LE, kRgbPlanes)},
    {Code("PRA", 16), Direct(AV_PIX_FMT_GBRAP16LE, kRgbPlanes)},
    {Code("v210"), Kernel(AV_PIX_FMT_YUV422P10LE, &UnpackV210, &PackV210)},
    {Code("Y210"), Kernel(AV_PIX_FMT_YUV422P16LE, &UnpackY2xx, &PackY2xx<10>)},
    {Code("Y212"), Kernel(AV_PIX_FMT_YUV422P16LE, &UnpackY2xx, &PackY2xx<12>)},
    {Code("Y216"), Kernel(AV_PIX_FMT_YUV422P16LE, &UnpackY2xx, &PackY2xx<16>)},
    {Code("Y410"), Kernel(AV_PIX_FMT_YUVA444P10LE, &UnpackY410, &PackY410)},
    {Code("Y416"), Kernel(AV_PIX_FMT_YUVA444P16LE, &UnpackY416, &PackY416)},
    {Code("AB10"), Kernel(AV_PIX_FMT_BGRA64LE, &UnpackRgb10<true>, &PackRgb10<true>)},
    {Code("AR10"), Kernel(AV_PIX_FMT_BGRA64LE, &UnpackRgb10<false>, &PackRgb10<false>)},
    {Code("b64a"), Kernel(AV_PIX_FMT_BGRA64LE, &UnpackB64a, &PackB64a)},
    {Code("AYUV"), Kernel(AV_PIX_FMT_YUVA444P, &UnpackYuva8<kAyuvBytes>, &PackYuva8<kAyuvBytes>)},
    {Code("VUYA"), Kernel(AV_PIX_FMT_YUVA444P, &UnpackYuva8<kVuyaBytes>, &PackYuva8<kVuyaBytes>)},
    // The 16-bit planar families: libswscale reads the depths it has formats for.
    {Wide(' ', 'Y', 9), Direct(AV_PIX_FMT_GRAY9LE)},
    {Wide(' ', 'Y', 10), Direct(AV_PIX_FMT_GRAY10LE)},
    {Wide(' ', 'Y', 11), LowBits<11, AV_PIX_FMT_GRAY16LE>()},
    {Wide(' ', 'Y', 12), Direct(AV_PIX_FMT_GRAY12LE)},
    {Wide(' ', 'Y', 13), LowBits<13, AV_PIX_FMT_GRAY16LE>()},
    {Wide(' ', 'Y', 14), Direct(AV_PIX_FMT_GRAY14LE)},
    {Wide(' ', 'Y', 15), LowBits<15, AV_PIX_FMT_GRAY16LE>()},
    {Wide(' ', 'Y', 16), Direct(AV_PIX_FMT_GRAY16LE)},
#define VYRA_WIDE_PLANAR(letter, layout, name)                             \
  {Wide(letter, layout, 9), Direct(AV_PIX_FMT_##name##P9LE)},              \
      {Wide(letter, layout, 10), Direct(AV_PIX_FMT_##name##P10LE)},        \
      {Wide(letter, layout, 11), LowBits<11, AV_PIX_FMT_##name##P16LE>()}, \
      {Wide(letter, layout, 12), Direct(AV_PIX_FMT_##name##P12LE)},        \
      {Wide(letter, layout, 13), LowBits<13, AV_PIX_FMT_##name##P16LE>()}, \
      {Wide(letter, layout, 14), Direct(AV_PIX_FMT_##name##P14LE)},        \
      {Wide(letter, layout, 15), LowBits<15, AV_PIX_FMT_##name##P16LE>()}, \
      {Wide(letter, layout, 16), Direct(AV_PIX_FMT_##name##P16LE)},
    VYRA_WIDE_PLANAR('W', '0', YUV420) VYRA_WIDE_PLANAR('X', '0', YUV420) VYRA_WIDE_PLANAR('W', '2', YUV422)
        VYRA_WIDE_PLANAR('X', '2', YUV422) VYRA_WIDE_PLANAR('W', '4', YUV444) VYRA_WIDE_PLANAR('X', '4', YUV444)
#undef VYRA_WIDE_PLANAR
};

}  // namespace

// The code is compared as a whole number, so letter case counts: the table knows "v210" but not
// "V210".
const UccRoute* FindUccRoute(std::uint32_t fourCC) {
  for (const Row& row : kRows)
    if (row.fourCC == fourCC) return &row.route;
  return nullptr;
}

}  // namespace platform::codecsdk
