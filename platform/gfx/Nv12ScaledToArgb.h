#pragma once
// NV12 converted to BGRA at another size in one step: the luma scaled
// bilinearly and each chroma plane taken by one cubic (B = 0, C = 0.6,
// widened when it shrinks) straight from its half size to the size shown,
// which interpolates the chroma and scales it at once, and the three
// converted at the size shown with the exact matrix in fixed point. Chroma
// samples sit centred between their luma samples both ways, where ffmpeg
// places them in a picture that does not say. A bilinear scale of the
// picture converted with its chroma pairs repeated blurs and shifts the
// colour edges; this stays close to ffmpeg's bicubic scale and is faster.
// At its own size the picture is converted as libswscale's bicubic route
// does it: each chroma pair repeated across and interpolated down. At half
// its width and height each output takes the average of its 2 x 2 luma
// samples and the chroma sample they share, which the cubic would take as
// it is.

#include <cstdint>
#include <vector>

namespace platform::gfx {

enum class YuvMatrix { Bt601, Bt709, Bt2020 };  // BT.2020 non-constant luminance

struct YuvMeaning {
  YuvMatrix matrix;
  bool fullRange;
};

// The taps each output sample takes from a row or a column, every tap
// inside the input: taps beyond an end fold onto the end's sample.
struct ScaleTaps {
  int size = 0;                       // taps per output; 0 when the input is shorter
  std::vector<int> first;             // each output's first input sample
  std::vector<std::int16_t> weights;  // size per output, summing to 1 << 14
};

ScaleTaps MakeCubicTaps(int inputLength, int outputLength);
ScaleTaps MakeBilinearTaps(int inputLength, int outputLength);

// A row kernel's tables for one set of taps across: for each step of
// sixteen outputs, where its two blocks of eight read their windows of
// sixteen bytes, how those bytes go to the taps and the taps' weights. A
// block reads one window, or, when its taps span more than sixteen bytes,
// one for each of its groups of outputs.
struct RowKernelTables {
  std::vector<int> starts;  // two per window and step
  std::vector<std::uint8_t> masks;
  std::vector<std::int16_t> weights;      // the cubic kernel's
  std::vector<std::uint8_t> byteWeights;  // the bilinear kernel's, 7-bit
  int windows = 1;                        // a block's
  int pairs = 0;                          // the cubic kernel's pairs of taps an output
  int steps = 0;                          // the steps from the first output the kernel can take
};

// The kernel's tables for a cubic widened past four taps: each output's
// taps in blocks of eight weights from its first sample, zero past its
// last tap, sixteen outputs a step in the order the kernel takes them.
struct WideCubicTables {
  std::vector<int> first;
  std::vector<std::int16_t> weights;
  int blocks = 0;  // of eight taps an output
  int steps = 0;
};

// How the converter's samples become RGB, for a YuvMeaning.
struct RgbWeights;

class Nv12ScaledToArgb {
 public:
  // Which row kernels run: the vector ones where the processor has them,
  // or the portable ones everywhere, which give the same bytes.
  enum class Kernels { Fastest, Portable };
  explicit Nv12ScaledToArgb(Kernels kernels = Kernels::Fastest);

  // false when a side is too short for the taps (a chroma plane under four
  // samples) or shrinks more than sixteen times.
  [[nodiscard]] bool Convert(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* chroma, int chromaPitch,
                             int width, int height, const YuvMeaning& meaning, std::uint8_t* out, int outPitch,
                             int toWidth, int toHeight);
  // As Convert, the output rows [firstRow, lastRow) alone, into out as the
  // whole output would lie there: each row is converted on its own, so
  // converters that share a picture's rows out make the pixels of one.
  [[nodiscard]] bool ConvertRows(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* chroma, int chromaPitch,
                                 int width, int height, const YuvMeaning& meaning, std::uint8_t* out, int outPitch,
                                 int toWidth, int toHeight, int firstRow, int lastRow);

 private:
  [[nodiscard]] bool Prepare(int width, int height, int toWidth, int toHeight);
  void LumaRow(const std::uint8_t* luma, int lumaPitch, int y, std::uint8_t* out);
  void ChromaAcross(const std::uint8_t* chroma, int chromaPitch, int row);
  void ConvertRow(int y, const std::uint8_t* luma, const RgbWeights& weights, std::uint8_t* out);

  const bool vector_;
  int width_ = 0, height_ = 0, toWidth_ = 0, toHeight_ = 0;
  bool ready_ = false;
  // At its own size: each chroma sample, taken down the rows at half the
  // width, serves a pair of outputs.
  bool pairs_ = false;
  // The chroma rows are taken across as they lie: at its own size, or at
  // half of it.
  bool chromaAsItLies_ = false;
  bool halved_ = false;  // at half the width and height
  int pitch_ = 0;        // of the rows, padded for the vector kernels
  ScaleTaps lumaAcross_;
  ScaleTaps lumaDown_;
  RowKernelTables lumaKernel_;
  ScaleTaps chromaAcross_;
  ScaleTaps chromaDown_;
  RowKernelTables chromaKernel_;
  WideCubicTables chromaWideKernel_;
  // Copies of source rows with room to read beyond their end: one luma row
  // taken between rows, one chroma row's U and V, as bytes and, for the
  // widened cubic's kernel, as 16-bit samples.
  std::vector<std::uint8_t> lumaRow_;
  std::vector<std::uint8_t> chromaSamples_;
  std::vector<std::int16_t> chromaWords_;
  // The last chroma rows resampled across, U and V of each, one slot per
  // tap down, and the source row each slot holds.
  std::vector<std::int16_t> chromaRows_;
  std::vector<int> held_;
  std::vector<std::uint8_t> lumaShown_;  // one luma row at the size shown
};

}  // namespace platform::gfx
