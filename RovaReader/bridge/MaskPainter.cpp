#include "RovaReader/bridge/MaskPainter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "RovaVideoInfo.h"
#include "platform/codecsdk/formats/FourccCatalogue.h"

namespace {

using platform::codecsdk::Arrangement;
using platform::codecsdk::ChromaKind;
using platform::codecsdk::FourccFacts;
using platform::codecsdk::SampleBits;

enum class Part : BYTE { Y, Cb, Cr, R, G, B, Alpha };

// The order of the components in one pixel, or in one two-pixel group of the
// packed 4:2:2 formats; for the 32-bit words of 10-bit formats, from the
// lowest bits up. The catalogue knows the formats' geometry, not this.
struct PackedOrder {
  UINT fourCC;
  std::array<Part, 4> parts;
  int count;
  bool bigEndian;
};

using enum Part;
constexpr PackedOrder kPackedOrders[] = {
    {VideoFourCC_YUY2, {Y, Cb, Y, Cr}, 4, false},     {VideoFourCC_YUYV, {Y, Cb, Y, Cr}, 4, false},
    {VideoFourCC_YVYU, {Y, Cr, Y, Cb}, 4, false},     {VideoFourCC_UYVY, {Cb, Y, Cr, Y}, 4, false},
    {VideoFourCC_VYUY, {Cr, Y, Cb, Y}, 4, false},     {VideoFourCC_Y210, {Y, Cb, Y, Cr}, 4, false},
    {VideoFourCC_Y216, {Y, Cb, Y, Cr}, 4, false},     {VideoFourCC_AYUV, {Cr, Cb, Y, Alpha}, 4, false},
    {VideoFourCC_VUYA, {Alpha, Y, Cb, Cr}, 4, false}, {VideoFourCC_Y416, {Cb, Y, Cr, Alpha}, 4, false},
    {VideoFourCC_BGRA, {B, G, R, Alpha}, 4, false},   {VideoFourCC_BGR4, {B, G, R, Alpha}, 4, false},
    {VideoFourCC_ARGB, {Alpha, R, G, B}, 4, false},   {VideoFourCC_RGB3, {R, G, B, Alpha}, 3, false},
    {VideoFourCC_BGR3, {B, G, R, Alpha}, 3, false},   {VideoFourCC_A64L, {B, G, R, Alpha}, 4, false},
    {VideoFourCC_b64a, {Alpha, R, G, B}, 4, true},    {VideoFourCC_Y410, {Cb, Y, Cr, Alpha}, 4, false},
    {VideoFourCC_AB10, {R, G, B, Alpha}, 4, false},   {VideoFourCC_AR10, {B, G, R, Alpha}, 4, false},
};

const PackedOrder* FindPackedOrder(UINT fourCC) {
  for (const PackedOrder& order : kPackedOrders)
    if (order.fourCC == fourCC) return &order;
  return nullptr;
}

// Planar formats whose first chroma plane is Cr.
bool CrFirst(UINT fourCC) {
  return fourCC == VideoFourCC_YV12 || fourCC == VideoFourCC_YV16 || fourCC == RovaFourCC("YV24") ||
         fourCC == VideoFourCC_NV21;
}

// The mask colour as this format stores each component.
class SampleValues {
 public:
  SampleValues(const FourccFacts& facts, MaskRgb colour, INT primaries)
      : facts_(facts), colour_(colour), yuv8_(MaskYCbCr8(colour, primaries)), yuv16_(MaskYCbCr16(colour, primaries)) {}

  UINT Of(Part part) const {
    const bool eight = facts_.bitDepth == 8;
    switch (part) {
      case Part::Y:
        return eight ? yuv8_.y : Fit(yuv16_.y);
      case Part::Cb:
        return eight ? yuv8_.cb : Fit(yuv16_.cb);
      case Part::Cr:
        return eight ? yuv8_.cr : Fit(yuv16_.cr);
      case Part::R:
        return eight ? colour_.red : Fit(colour_.red * 256u);
      case Part::G:
        return eight ? colour_.green : Fit(colour_.green * 256u);
      case Part::B:
        return eight ? colour_.blue : Fit(colour_.blue * 256u);
      case Part::Alpha:
        return eight ? 255u : Fit(0xFFFFu);
    }
    return 0;
  }

 private:
  // A value on the 16-bit scale as a sample of the format's depth, in the
  // bits of its container the format uses.
  UINT Fit(UINT value16) const {
    const int drop = 16 - facts_.bitDepth;
    if (drop <= 0) return value16;
    if (facts_.sampleBits == SampleBits::High) return value16 & (0xFFFFu << drop) & 0xFFFFu;
    return value16 >> drop;
  }

  const FourccFacts& facts_;
  const MaskRgb colour_;
  const MaskYCbCr yuv8_;
  const MaskYCbCr yuv16_;
};

void AppendSample(std::vector<BYTE>& unit, UINT value, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
    unit.push_back(static_cast<BYTE>(value >> shift));
  }
}

// A run of whole units in one plane: a unit is one sample, one chroma pair,
// one pixel or one two-pixel group, covering pixelsPerUnit columns.
struct PlaneRun {
  INT64 offset;
  INT64 pitch;
  INT64 rows;
  int pixelsPerUnit;
  int rowsPerUnit;
  std::vector<BYTE> unit;
};

std::vector<BYTE> Unit(const SampleValues& values, std::initializer_list<Part> parts, int sampleBytes,
                       bool bigEndian = false) {
  std::vector<BYTE> unit;
  for (const Part part : parts) AppendSample(unit, values.Of(part), sampleBytes, bigEndian);
  return unit;
}

std::optional<std::vector<PlaneRun>> PlanarRuns(const MaskSurface& surface, const FourccFacts& facts,
                                                const SampleValues& values) {
  if (facts.chroma != ChromaKind::Half420 && facts.chroma != ChromaKind::Half422 && facts.chroma != ChromaKind::Full)
    return std::nullopt;
  const int bytes = facts.sampleBytes;
  const bool full = facts.chroma == ChromaKind::Full;
  const bool halfRows = facts.chroma == ChromaKind::Half420;
  const INT64 luma = surface.pitch * surface.planeRows;
  const INT64 chromaPitch = full ? surface.pitch : surface.pitch / 2;
  const INT64 chromaRows = halfRows ? surface.planeRows / 2 : surface.planeRows;
  const INT64 chromaBytes = halfRows ? chromaPitch * surface.planeRows / 2 : chromaPitch * surface.planeRows;
  const int columns = full ? 1 : 2;
  const int rows = halfRows ? 2 : 1;
  const bool swap = CrFirst(surface.fourCC);
  return std::vector<PlaneRun>{
      {0, surface.pitch, surface.planeRows, 1, 1, Unit(values, {Part::Y}, bytes)},
      {luma, chromaPitch, chromaRows, columns, rows, Unit(values, {swap ? Part::Cr : Part::Cb}, bytes)},
      {luma + chromaBytes, chromaPitch, chromaRows, columns, rows, Unit(values, {swap ? Part::Cb : Part::Cr}, bytes)},
  };
}

std::optional<std::vector<PlaneRun>> SemiPlanarRuns(const MaskSurface& surface, const FourccFacts& facts,
                                                    const SampleValues& values) {
  if (facts.chroma != ChromaKind::Half420 && facts.chroma != ChromaKind::Half422) return std::nullopt;
  const int bytes = facts.sampleBytes;
  const bool halfRows = facts.chroma == ChromaKind::Half420;
  const bool swap = CrFirst(surface.fourCC);
  return std::vector<PlaneRun>{
      {0, surface.pitch, surface.planeRows, 1, 1, Unit(values, {Part::Y}, bytes)},
      {surface.pitch * surface.planeRows, surface.pitch, halfRows ? surface.planeRows / 2 : surface.planeRows, 2,
       halfRows ? 2 : 1, swap ? Unit(values, {Part::Cr, Part::Cb}, bytes) : Unit(values, {Part::Cb, Part::Cr}, bytes)},
  };
}

// 10-bit components in one little-endian 32-bit word, alpha in the top two bits.
std::vector<BYTE> TenBitWord(const SampleValues& values, const PackedOrder& order) {
  UINT word = 0;
  for (int i = 0; i < 3; ++i) word |= (values.Of(order.parts[static_cast<size_t>(i)]) & 0x3FFu) << (10 * i);
  word |= 3u << 30;
  std::vector<BYTE> unit;
  AppendSample(unit, word, 4, false);
  return unit;
}

std::optional<std::vector<PlaneRun>> PackedRuns(const MaskSurface& surface, const FourccFacts& facts,
                                                const SampleValues& values) {
  const PackedOrder* order = FindPackedOrder(surface.fourCC);
  if (!order) return std::nullopt;
  std::vector<BYTE> unit;
  if (facts.sampleBytes == 0) {
    unit = TenBitWord(values, *order);
  } else {
    for (int i = 0; i < order->count; ++i)
      AppendSample(unit, values.Of(order->parts[static_cast<size_t>(i)]), facts.sampleBytes, order->bigEndian);
  }
  const int columns = facts.chroma == ChromaKind::Half422 ? 2 : 1;
  return std::vector<PlaneRun>{{0, surface.pitch, surface.planeRows, columns, 1, std::move(unit)}};
}

// Writes the unit count times from destination on, doubling what is written.
void FillUnits(BYTE* destination, INT64 count, const std::vector<BYTE>& unit) {
  const auto total = static_cast<size_t>(count) * unit.size();
  if (total == 0) return;
  std::memcpy(destination, unit.data(), unit.size());
  size_t filled = unit.size();
  while (filled < total) {
    const size_t step = std::min(filled, total - filled);
    std::memcpy(destination + filled, destination, step);
    filled += step;
  }
}

bool Within(const MaskSurface& surface, const PlaneRun& run, INT64 firstRow, INT64 rows, INT64 rowEnd) {
  if (run.offset < 0 || run.pitch <= 0 || rowEnd > run.pitch || firstRow + rows > run.rows) return false;
  return run.offset + (firstRow + rows - 1) * run.pitch + rowEnd <= surface.bytes;
}

struct RunRows {
  INT64 firstRow;
  INT64 rows;
  INT64 start;
  INT64 units;
};

// Every unit that shares a sample with the area is painted, so a plane of
// shared chroma covers the area's odd edges as well: a mask never shows what
// it covers. Where the last shared unit lies past the plane's row or rows (a
// picture of odd size), the area ends at the last whole unit instead.
RunRows RowsOf(const PlaneRun& run, MaskArea area) {
  const auto unitBytes = static_cast<INT64>(run.unit.size());
  const auto end = [](INT64 areaEnd, int perUnit, INT64 limit) {
    const INT64 widened = (areaEnd + perUnit - 1) / perUnit;
    return widened <= limit ? widened : areaEnd / perUnit;
  };
  const INT64 firstRow = area.y / run.rowsPerUnit;
  const INT64 endRow = end(area.y + area.height, run.rowsPerUnit, run.rows);
  const INT64 firstUnit = area.x / run.pixelsPerUnit;
  const INT64 endUnit = end(area.x + area.width, run.pixelsPerUnit, run.pitch / unitBytes);
  return {firstRow, endRow - firstRow, firstUnit * unitBytes, endUnit - firstUnit};
}

// Nothing is painted unless every plane holds its part of the area.
[[nodiscard]] HRESULT PaintRuns(const MaskSurface& surface, const std::vector<PlaneRun>& runs, MaskArea area) {
  for (const PlaneRun& run : runs) {
    const RunRows r = RowsOf(run, area);
    if (r.rows > 0 && r.units > 0 &&
        !Within(surface, run, r.firstRow, r.rows, r.start + r.units * static_cast<INT64>(run.unit.size())))
      return E_FAIL;
  }
  for (const PlaneRun& run : runs) {
    const RunRows r = RowsOf(run, area);
    if (r.rows <= 0 || r.units <= 0) continue;
    for (INT64 row = r.firstRow; row < r.firstRow + r.rows; ++row)
      FillUnits(surface.base + run.offset + row * run.pitch + r.start, r.units, run.unit);
  }
  return S_OK;
}

// v210 packs the samples Cb, Y, Cr, Y ... of a row three to a 32-bit word,
// so a pixel pair's four samples straddle words: each sample is written into
// its own ten bits. The codes 0 to 3 and 1020 to 1023 are kept out.
[[nodiscard]] HRESULT PaintV210(const MaskSurface& surface, const SampleValues& values, MaskArea area) {
  const auto legal = [&](Part part) { return std::clamp(values.Of(part), 4u, 1019u); };
  const std::array<UINT, 4> pair = {legal(Part::Cb), legal(Part::Y), legal(Part::Cr), legal(Part::Y)};
  // Whole pixel pairs, widened outward over an odd edge.
  const INT64 firstSample = area.x / 2 * 4;
  const INT64 endSample = (area.x + area.width + 1) / 2 * 4;
  if (endSample <= firstSample || area.height <= 0) return S_OK;
  const PlaneRun run{0, surface.pitch, surface.planeRows, 2, 1, {}};
  const INT64 rowEnd = ((endSample - 1) / 3 + 1) * 4;
  if (!Within(surface, run, area.y, area.height, rowEnd)) return E_FAIL;
  for (INT64 row = area.y; row < area.y + area.height; ++row) {
    BYTE* line = surface.base + row * surface.pitch;
    for (INT64 sample = firstSample; sample < endSample; ++sample) {
      BYTE* word = line + sample / 3 * 4;
      const auto shift = static_cast<int>(10 * (sample % 3));
      UINT value;
      std::memcpy(&value, word, sizeof value);
      value = (value & ~(0x3FFu << shift)) | pair[static_cast<size_t>(sample % 4)] << shift;
      std::memcpy(word, &value, sizeof value);
    }
  }
  return S_OK;
}

}  // namespace

HRESULT PaintMaskArea(const MaskSurface& surface, MaskArea area, MaskRgb colour, INT primaries) {
  const FourccFacts* facts = platform::codecsdk::FindFourcc(surface.fourCC);
  if (!facts || !surface.base) return facts ? E_FAIL : E_NOTIMPL;
  const SampleValues values(*facts, colour, primaries);
  if (surface.fourCC == VideoFourCC_v210) return PaintV210(surface, values, area);

  std::optional<std::vector<PlaneRun>> runs;
  switch (facts->arrangement) {
    case Arrangement::Planar:
      if (!facts->alpha && facts->family == platform::codecsdk::ColourFamily::Yuv)
        runs = PlanarRuns(surface, *facts, values);
      break;
    case Arrangement::SemiPlanar:
      runs = SemiPlanarRuns(surface, *facts, values);
      break;
    case Arrangement::Packed:
      runs = PackedRuns(surface, *facts, values);
      break;
    case Arrangement::RowAlignedImc:
    case Arrangement::SideBySideImc:
      break;
  }
  if (!runs) return E_NOTIMPL;
  return PaintRuns(surface, *runs, area);
}
