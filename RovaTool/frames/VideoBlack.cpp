#include "RovaTool/frames/VideoBlack.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "RovaVideoInfo.h"
#include "platform/codecsdk/formats/FourccCatalogue.h"

namespace {

using platform::codecsdk::Arrangement;
using platform::codecsdk::ChromaKind;
using platform::codecsdk::FindFourcc;
using platform::codecsdk::FourccFacts;

constexpr int kV210GroupPixels = 6;
// Four 32-bit words. It is also the largest unit in use, so it sets the size of the array in Unit.
constexpr int kV210GroupBytes = 16;
// Both levels are on the 8-bit scale; LevelFromEightBit brings them to the sample depth of the
// format.
constexpr std::uint32_t kBlack = 16;
constexpr std::uint32_t kNeutralChroma = 128;

// The bytes painted at one column step of a plane.
class Unit {
 public:
  // Writes the low byte first, so 0x1000 in two bytes becomes 00 10. The array's end is not
  // checked: the appended bytes of one unit must not exceed 16.
  void Append(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bytes_[static_cast<std::size_t>(size_++)] = static_cast<BYTE>(value >> (8 * i));
  }
  int Size() const { return size_; }
  const BYTE* Data() const { return bytes_.data(); }
  // Lets PaintPlane fill rows with memset: the bytes 80 80 qualify, 10 80 do not.
  bool Uniform() const {
    return std::all_of(bytes_.begin(), bytes_.begin() + size_, [this](BYTE b) { return b == bytes_[0]; });
  }

 private:
  std::array<BYTE, kV210GroupBytes> bytes_{};
  int size_ = 0;
};

// One plane: where it starts, its pitch, how many picture columns and rows
// one of its units covers, and whether a rectangle paints the units it
// touches (pixel groups) or the whole units inside it (sub-sampled chroma).
struct PlanePaint {
  // In bytes from the picture's first byte.
  std::int64_t offset;
  std::int64_t pitch;
  int columnsPerUnit;
  int rowsPerUnit;
  Unit unit;
  bool coverTouchedUnits;
};

struct PaintPlan {
  // Entries from planeCount on are not set and must not be read.
  std::array<PlanePaint, 3> planes;
  int planeCount = 0;
  std::int64_t firstRowBytes = 0;  // of plane 0, for the pitch check

  void Add(const PlanePaint& plane) { planes[static_cast<std::size_t>(planeCount++)] = plane; }
};

// C serves for Cb and Cr alike, since both are neutral at the same level. That is why YUY2 and
// YVYU, or NV12 and NV21, can share a plan.
enum class Part { Y, C, Alpha, Zero };

Unit UnitOf(const FourccFacts& facts, std::initializer_list<Part> parts, int sampleBytes) {
  Unit unit;
  for (const Part part : parts) {
    switch (part) {
      case Part::Y:
        unit.Append(facts.LevelFromEightBit(kBlack), sampleBytes);
        break;
      case Part::C:
        unit.Append(facts.LevelFromEightBit(kNeutralChroma), sampleBytes);
        break;
      case Part::Alpha:
        // All bits set, which is opaque: two bytes give (1 << 16) - 1 = 65535. The shift is
        // defined for samples of up to seven bytes.
        unit.Append((std::uint64_t{1} << (8 * sampleBytes)) - 1, sampleBytes);
        break;
      case Part::Zero:
        unit.Append(0, sampleBytes);
        break;
    }
  }
  return unit;
}

Unit Zeros(int bytes) {
  Unit unit;
  unit.Append(0, bytes);
  return unit;
}

// The unit covers one pixel. In the packed 4:2:2 formats that is one luma and one chroma sample,
// so 1920 YUY2 columns take 1920 * 2 = 3840 bytes.
PaintPlan Packed(const Unit& unit, INT width, INT pitch) {
  PaintPlan plan;
  plan.Add({0, pitch, 1, 1, unit, false});
  plan.firstRowBytes = std::int64_t{width} * unit.Size();
  return plan;
}

// Video black of a 10-bit format that packs several samples in a word.
std::uint32_t Ten(const FourccFacts& facts, std::uint32_t level) { return facts.LevelFromEightBit(level) & 0x3FF; }

PaintPlan V210(const FourccFacts& facts, INT width, INT pitch) {
  // Ten masks to ten bits, so a level cannot spill into the next sample of the word.
  const std::uint32_t y = Ten(facts, kBlack);
  const std::uint32_t c = Ten(facts, kNeutralChroma);
  // Samples in the order Cb Y Cr, Y Cb Y, Cr Y Cb, Y Cr Y, from the low bits.
  const std::uint32_t chromaFirst = c | y << 10 | c << 20;
  const std::uint32_t lumaFirst = y | c << 10 | y << 20;
  Unit group;
  // Twelve samples alternate between chroma and luma. With three to a word, each word starts with
  // the kind the one before it did not, so two word values cover the group.
  for (const std::uint32_t word : {chromaFirst, lumaFirst, chromaFirst, lumaFirst}) group.Append(word, 4);
  PaintPlan plan;
  // A group is painted whole when the rectangle touches it: columns 7 to 8 paint columns 6 to 11.
  plan.Add({0, pitch, kV210GroupPixels, 1, group, true});
  // Rounded up to whole groups: 1280 columns need 214 groups, or 3424 bytes.
  plan.firstRowBytes = (std::int64_t{width} + kV210GroupPixels - 1) / kV210GroupPixels * kV210GroupBytes;
  return plan;
}

PaintPlan Y410(const FourccFacts& facts, INT width, INT pitch) {
  Unit unit;
  // From the low bits: chroma, luma and chroma of ten bits each, then two alpha bits set to
  // opaque.
  unit.Append(Ten(facts, kNeutralChroma) | Ten(facts, kBlack) << 10 | Ten(facts, kNeutralChroma) << 20 | 3u << 30, 4);
  return Packed(unit, width, pitch);
}

// Planar and semi-planar YUV: luma, then the chroma planes below the stored
// rows; three-plane 4:2:0 and 4:2:2 chroma rows are half the pitch.
std::optional<PaintPlan> PlanarYuv(const FourccFacts& facts, INT width, INT pitch, INT storedRows) {
  const bool halfColumns = facts.chroma == ChromaKind::Half420 || facts.chroma == ChromaKind::Half422;
  const bool halfRows = facts.chroma == ChromaKind::Half420;
  if (!halfColumns && facts.chroma != ChromaKind::Full) return std::nullopt;
  const int bytes = facts.sampleBytes;
  const int columns = halfColumns ? 2 : 1;
  const int rows = halfRows ? 2 : 1;
  // Counted in stored rows, not picture rows: a pitch of 1920 with 1088 stored rows puts chroma at
  // byte 2088960.
  const std::int64_t chromaStart = std::int64_t{pitch} * storedRows;
  const std::int64_t chromaStoredRows = halfRows ? storedRows / 2 : storedRows;

  PaintPlan plan;
  plan.firstRowBytes = std::int64_t{width} * bytes;
  plan.Add({0, pitch, 1, 1, UnitOf(facts, {Part::Y}, bytes), false});
  if (facts.arrangement == Arrangement::SemiPlanar) {
    // One unit is a whole chroma pair. For NV12 it spans two columns and two rows, so 1920 columns
    // give 960 pairs, again 1920 bytes.
    plan.Add({chromaStart, pitch, columns, rows, UnitOf(facts, {Part::C, Part::C}, bytes), false});
    return plan;
  }
  const std::int64_t chromaPitch = pitch / columns;
  const Unit chroma = UnitOf(facts, {Part::C}, bytes);
  plan.Add({chromaStart, chromaPitch, columns, rows, chroma, false});
  // For I420 with pitch 1920 and 1080 stored rows, the first chroma plane starts at 2073600 and
  // takes 960 * 540 = 518400 bytes, so the second starts at 2592000.
  plan.Add({chromaStart + chromaPitch * chromaStoredRows, chromaPitch, columns, rows, chroma, false});
  return plan;
}

std::optional<PaintPlan> PlanFor(UINT fourCC, INT width, INT pitch, INT storedRows) {
  const FourccFacts* found = FindFourcc(fourCC);
  if (!found) return std::nullopt;
  const FourccFacts& facts = *found;
  // A format needs both a catalogue entry and a case here; one found in the catalogue alone is
  // left unpainted.
  switch (fourCC) {
    case VideoFourCC_I420:
    case VideoFourCC_YV12:
    case VideoFourCC_IYUV:
    case VideoFourCC_I422:
    case VideoFourCC_YV16:
    case VideoFourCC_I444:
    case VideoFourCC_NV12:
    case VideoFourCC_NV21:
    case VideoFourCC_P010:
    case VideoFourCC_P016:
    case VideoFourCC_P210:
    case VideoFourCC_P216:
    case VideoFourCC_W010:
    case VideoFourCC_W016:
    case VideoFourCC_W210:
    case VideoFourCC_W216:
    case VideoFourCC_W410:
    case VideoFourCC_W416:
      return PlanarYuv(facts, width, pitch, storedRows);
    case VideoFourCC_YUY2:
    case VideoFourCC_YUYV:
    case VideoFourCC_YVYU:
      return Packed(UnitOf(facts, {Part::Y, Part::C}, 1), width, pitch);
    case VideoFourCC_UYVY:
    case VideoFourCC_VYUY:
      return Packed(UnitOf(facts, {Part::C, Part::Y}, 1), width, pitch);
    case VideoFourCC_Y210:
    case VideoFourCC_Y216:
      return Packed(UnitOf(facts, {Part::Y, Part::C}, 2), width, pitch);
    case VideoFourCC_Y416:
      return Packed(UnitOf(facts, {Part::C, Part::Y, Part::C, Part::Alpha}, 2), width, pitch);
    // The byte orders the colour converter reads: AYUV is V, U, Y, A in
    // memory and VUYA is A, Y, U, V.
    case VideoFourCC_AYUV:
      return Packed(UnitOf(facts, {Part::C, Part::C, Part::Y, Part::Alpha}, 1), width, pitch);
    case VideoFourCC_VUYA:
      return Packed(UnitOf(facts, {Part::Alpha, Part::Y, Part::C, Part::C}, 1), width, pitch);
    case VideoFourCC_v210:
      return V210(facts, width, pitch);
    case VideoFourCC_Y410:
      return Y410(facts, width, pitch);
    case VideoFourCC_BGRA:
    case VideoFourCC_ARGB:
    case VideoFourCC_BGR4:
    case VideoFourCC_AB10:
    case VideoFourCC_AR10:
    case VideoFourCC_RGB3:
    case VideoFourCC_BGR3:
    case VideoFourCC_A64L:
    case VideoFourCC_b64a:
      // Zero goes into the alpha bytes too, where the format has them.
      return Packed(Zeros(facts.bitsPerPixel / 8), width, pitch);
    default:
      return std::nullopt;
  }
}

struct Span {
  std::int64_t first;
  std::int64_t count;
};

// The units of one plane that a picture span covers.
Span UnitsOf(LONG from, LONG to, int perUnit, bool coverTouched) {
  // The last column painted is to - 1, as the right edge is exclusive. With six columns per unit,
  // 5 to 7 touches units 0 and 1, so the count is 2.
  if (coverTouched) return {from / perUnit, (to - 1) / perUnit - from / perUnit + 1};
  // With two columns per unit, 10 to 20 gives first 5 and count 5. A span shorter than one unit
  // gives count 0.
  return {from / perUnit, (std::int64_t{to} - from) / perUnit};
}

// Paints the first row unit by unit and copies it into the others.
void PaintPlane(BYTE* base, const PlanePaint& plane, const RECT& area) {
  const std::int64_t pitch = plane.pitch;
  const Span columns = UnitsOf(area.left, area.right, plane.columnsPerUnit, plane.coverTouchedUnits);
  const Span rows = UnitsOf(area.top, area.bottom, plane.rowsPerUnit, false);
  // A rectangle one row high has no chroma row in 4:2:0, so its luma is painted and its chroma
  // stays as it was.
  if (columns.count <= 0 || rows.count <= 0) return;
  const auto rowBytes = static_cast<std::size_t>(columns.count * plane.unit.Size());
  BYTE* first = base + plane.offset + rows.first * pitch + columns.first * plane.unit.Size();
  if (plane.unit.Uniform()) {
    for (std::int64_t r = 0; r < rows.count; ++r) std::memset(first + r * pitch, plane.unit.Data()[0], rowBytes);
    return;
  }
  for (std::int64_t c = 0; c < columns.count; ++c)
    std::memcpy(first + c * plane.unit.Size(), plane.unit.Data(), static_cast<std::size_t>(plane.unit.Size()));
  for (std::int64_t r = 1; r < rows.count; ++r) std::memcpy(first + r * pitch, first, rowBytes);
}

}  // namespace

void PaintVideoBlack(const BlackPicture& picture, const RECT* rectangle) {
  // Fewer stored rows than picture rows would place the chroma planes inside the luma.
  if (!picture.pointer || picture.width <= 0 || picture.height <= 0 || picture.pitch <= 0 ||
      picture.storedRows < picture.height)
    return;
  const std::optional<PaintPlan> plan = PlanFor(picture.fourCC, picture.width, picture.pitch, picture.storedRows);
  // A row longer than the pitch would run into the next one, so such a picture is left alone.
  if (!plan || plan->firstRowBytes > picture.pitch) return;

  // Without a rectangle the whole picture is painted.
  RECT area{0, 0, picture.width, picture.height};
  if (rectangle) {
    area.left = std::max(rectangle->left, LONG{0});
    area.top = std::max(rectangle->top, LONG{0});
    area.right = std::min(rectangle->right, LONG{picture.width});
    area.bottom = std::min(rectangle->bottom, LONG{picture.height});
  }
  // A rectangle wholly outside the picture ends here, since clipping leaves its edges crossed or
  // equal. UnitsOf relies on from being below to.
  if (area.left >= area.right || area.top >= area.bottom) return;
  for (int k = 0; k < plan->planeCount; ++k) {
    const PlanePaint& plane = plan->planes[static_cast<std::size_t>(k)];
    PaintPlane(picture.pointer, plane, area);
  }
}
