/*
 * Makes a progressive picture by filtering vertically within each plane. CanDeinterlace and
 * DeinterlacePicture both rest on SampleKindOf, which decides whether a format's samples can be
 * averaged and how. DeinterlacePicture then describes each plane as a Plane and hands it with a
 * RowMixer to KeepField or BlendFields. These read rows from the source picture only, so no output
 * row feeds into a later one. Nothing is kept between calls.
 */
#include "platform/codecsdk/engine/UccDeinterlace.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace platform::codecsdk {

namespace {

// A sample as it can be averaged: a byte, or a 16-bit word whose value sits
// above shift zero bits.
struct SampleKind {
  int bytes;
  int shift;
};

// Empty when one rule of averaging cannot serve the whole format: the components must share shift
// and word size, a byte must hold a full 8-bit sample, and a shifted sample must reach the top of
// its word. P010 passes with 10 bits above a shift of 6; RGB565 fails because its fields are
// narrower than a byte.
std::optional<SampleKind> SampleKindOf(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  constexpr std::uint64_t kUnfit =
      AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_PAL;
  if (!descriptor || (descriptor->flags & kUnfit) != 0 || descriptor->nb_components == 0) return std::nullopt;
  const AVComponentDescriptor& first = descriptor->comp[0];
  const SampleKind kind{first.depth <= 8 ? 1 : 2, first.shift};
  for (int c = 0; c < descriptor->nb_components; ++c) {
    const AVComponentDescriptor& component = descriptor->comp[c];
    if (component.shift != kind.shift || (component.depth <= 8 ? 1 : 2) != kind.bytes) return std::nullopt;
    if (kind.bytes == 1 && (component.depth != 8 || component.shift != 0)) return std::nullopt;
    if (kind.bytes == 2 && component.shift != 0 && component.shift + component.depth != 16) return std::nullopt;
  }
  return kind;
}

class RowMixer {
 public:
  RowMixer(SampleKind kind, int rowBytes) : kind_(kind), count_(rowBytes / kind.bytes) {}

  // (a + b + 1) / 2 sample by sample.
  void Average(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out) const {
    // Halves round up: 10 and 13 give 24 >> 1 = 12.
    Mix(out, [&](int i) { return (Read(a, i) + Read(b, i) + 1) >> 1; });
  }
  // (above + 2 row + below + 2) / 4 sample by sample.
  void Blend(const std::uint8_t* above, const std::uint8_t* row, const std::uint8_t* below, std::uint8_t* out) const {
    Mix(out, [&](int i) { return (Read(above, i) + 2 * Read(row, i) + Read(below, i) + 2) >> 2; });
  }

 private:
  std::uint32_t Read(const std::uint8_t* row, int i) const {
    if (kind_.bytes == 1) return row[i];
    std::uint16_t word;
    std::memcpy(&word, row + 2 * i, 2);
    // The zero bits below the sample are dropped here and put back in Mix, so rounding happens at
    // the sample's own precision.
    return std::uint32_t{word} >> kind_.shift;
  }
  template <typename Value>
  void Mix(std::uint8_t* out, Value value) const {
    for (int i = 0; i < count_; ++i) {
      const std::uint32_t v = value(i);
      if (kind_.bytes == 1) {
        out[i] = static_cast<std::uint8_t>(v);
      } else {
        const auto word = static_cast<std::uint16_t>(v << kind_.shift);
        std::memcpy(out + 2 * i, &word, 2);
      }
    }
  }

  const SampleKind kind_;
  const int count_;
};

struct Plane {
  const std::uint8_t* from;
  int fromStride;
  std::uint8_t* to;
  int toStride;
  int rows;
  int rowBytes;

  const std::uint8_t* In(int row) const { return from + static_cast<std::ptrdiff_t>(row) * fromStride; }
  std::uint8_t* Out(int row) const { return to + static_cast<std::ptrdiff_t>(row) * toStride; }
};

// A row of the other field is averaged from its two neighbours, both of them kept rows; at the
// picture's edge it copies the one neighbour it has. With 4 rows and keptParity 0, row 1 mixes
// rows 0 and 2, and row 3 repeats row 2.
void KeepField(const Plane& plane, const RowMixer& mixer, int keptParity) {
  for (int y = 0; y < plane.rows; ++y) {
    const bool kept = y % 2 == keptParity;
    const int above = y - 1;
    const int below = y + 1;
    // A plane of a single row has no neighbour to copy, so it passes through even when its parity
    // is the dropped one.
    if (kept || (above < 0 && below >= plane.rows)) {
      std::memcpy(plane.Out(y), plane.In(y), static_cast<std::size_t>(plane.rowBytes));
    } else if (above < 0 || below >= plane.rows) {
      std::memcpy(plane.Out(y), plane.In(above < 0 ? below : above), static_cast<std::size_t>(plane.rowBytes));
    } else {
      mixer.Average(plane.In(above), plane.In(below), plane.Out(y));
    }
  }
}

void BlendFields(const Plane& plane, const RowMixer& mixer) {
  for (int y = 0; y < plane.rows; ++y) {
    // At the edges the row stands in for its missing neighbour: row 0 becomes (3 row + below + 2)
    // / 4.
    const int above = y > 0 ? y - 1 : y;
    const int below = y + 1 < plane.rows ? y + 1 : y;
    mixer.Blend(plane.In(above), plane.In(y), plane.In(below), plane.Out(y));
  }
}

}  // namespace

bool IsDeinterlaceMethod(int code) {
  return code == static_cast<int>(DeinterlaceMethod::Blend) || code == static_cast<int>(DeinterlaceMethod::KeepTop) ||
         code == static_cast<int>(DeinterlaceMethod::KeepBottom);
}

bool CanDeinterlace(AVPixelFormat format) { return SampleKindOf(format).has_value(); }

void DeinterlacePicture(const SwsPicture& from, const SwsPicture& to, AVPixelFormat format, int width, int height,
                        DeinterlaceMethod method) {
  // An unfit format leaves the destination untouched and nothing is reported, so CanDeinterlace
  // has to be asked beforehand.
  const std::optional<SampleKind> kind = SampleKindOf(format);
  int rowBytes[4] = {};
  if (!kind || av_image_fill_linesizes(rowBytes, format, width) < 0) return;
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  // Rounded up, because shifting a negative number rounds down: 5 rows at 4:2:0 give -(-5 >> 1) =
  // 3.
  const int chromaRows = -((-height) >> descriptor->log2_chroma_h);
  const int planes = av_pix_fmt_count_planes(format);
  for (int p = 0; p < planes; ++p) {
    const bool chroma = p == 1 || p == 2;
    const Plane plane{from.data[p], from.linesize[p], to.data[p], to.linesize[p], chroma ? chromaRows : height,
                      rowBytes[p]};
    const RowMixer mixer(*kind, plane.rowBytes);
    switch (method) {
      case DeinterlaceMethod::KeepTop:
        KeepField(plane, mixer, 0);
        break;
      case DeinterlaceMethod::KeepBottom:
        KeepField(plane, mixer, 1);
        break;
      case DeinterlaceMethod::Blend:
        BlendFields(plane, mixer);
        break;
    }
  }
}

}  // namespace platform::codecsdk
