/*
 * Derives frame rates, display shapes and pixel formats by table lookup with an arithmetic
 * fallback, and fills a stream's two info records from a codec SDK description.
 * CreateVideoInfoFromMCFormat takes the rate through FrameRateOf, which snaps a given time per
 * frame with AdjustDecimalFrameRate, and the shape from the description or, failing that, from the
 * frame size through Reduce. AspectRatioFromIndicator uses Reduce too, and ChooseNativeFourCC is a
 * lookup of its own. The tables are constant and no call leaves state behind.
 */
#include "RovaReader/videoformat/VideoFormatDerivation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

#include "common/log/RovaLog.h"

using platform::codecsdk::McVideoFormat;

namespace {

// Times per frame count 100 ns units, so 333667 gives 29.97 pictures a second.
constexpr double kTicksPerSecond = 10'000'000.0;

// The bounds meet the rate times 100, truncated: 23.976 becomes 2397 and gives 24000/1001, while
// 24.0 becomes 2400 and gives 24/1.
struct RateRow {
  std::int64_t from;  // rate x 100, inclusive
  std::int64_t to;
  UINT numerator;
  UINT denominator;
};

// Tested in this order; the ranges do not overlap.
constexpr RateRow kRates[] = {
    {11994, 12199, 120, 1},    {11801, 11993, 120000, 1001}, {9801, 10199, 100, 1},     {5997, 6099, 60, 1},
    {5901, 5996, 60000, 1001}, {4901, 5099, 50, 1},          {2999, 3099, 30, 1},       {2901, 2998, 30000, 1001},
    {2450, 2599, 25, 1},       {2399, 2449, 24, 1},          {2301, 2398, 24000, 1001}, {1499, 1599, 15, 1},
    {1401, 1498, 15000, 1001}, {1199, 1299, 12, 1},          {1101, 1198, 12000, 1001}, {701, 899, 8, 1},
};

struct SizeRatio {
  INT width;
  INT height;
  RovaRatio ratio;
};
constexpr RovaRatio k16x9{16, 9};
constexpr RovaRatio k4x3{4, 3};

// The sizes each sample-aspect indicator of H.264 table E-1 gives an answer for.
struct IndicatorRow {
  INT indicator;
  // Rows with fewer than five sizes end in zero-filled entries, which the lookup has to skip.
  SizeRatio sizes[5];
};
// The answers are nominal shapes, not exact products: 720x576 with indicator 2 (samples of 12:11)
// works out to 15:11 but is listed as 4:3.
constexpr IndicatorRow kIndicators[] = {
    {1, {{7680, 4320, k16x9}, {3840, 2160, k16x9}, {1280, 720, k16x9}, {1920, 1080, k16x9}, {1920, 1088, k16x9}}},
    {2, {{720, 576, k4x3}, {352, 288, k4x3}}},
    {3, {{720, 480, k4x3}, {352, 240, k4x3}}},
    {4, {{720, 576, k16x9}, {528, 576, k4x3}}},
    {5, {{720, 480, k16x9}, {528, 480, k4x3}}},
    {6, {{352, 576, k4x3}, {480, 576, k16x9}}},
    {7, {{352, 480, k4x3}, {480, 480, k16x9}}},
    {8, {{352, 576, k16x9}}},
    {9, {{352, 480, k16x9}}},
    {10, {{480, 576, k4x3}}},
    {11, {{480, 480, k4x3}}},
    {12, {{528, 576, k16x9}}},
    {13, {{528, 480, k16x9}}},
    {14, {{1440, 1080, k16x9}}},
    {15, {{1280, 1080, k16x9}}},
    {16, {{960, 1080, k16x9}}},
};
constexpr INT kSquareIndicator = 1;
constexpr INT kExtendedIndicator = 255;

bool FitsInt(std::int64_t value) {
  return value >= std::numeric_limits<INT>::min() && value <= std::numeric_limits<INT>::max();
}

// x and y divided by their greatest common divisor; false when both are 0
// or the result does not fit 32 bits.
bool Reduce(std::int64_t x, std::int64_t y, RovaRatio& ratio) {
  // The divisor is 0 only when both terms are 0, and it is tested before the divisions. 1920 and
  // 1080 share 120 and give 16/9; a single zero passes, so 0 and 1080 give 0/1.
  const std::int64_t divisor = std::gcd(x, y);
  if (divisor == 0 || !FitsInt(x / divisor) || !FitsInt(y / divisor)) return false;
  ratio = {static_cast<INT>(x / divisor), static_cast<INT>(y / divisor)};
  return true;
}

UINT64 Pack(INT first, INT second) { return RovaMakePair(static_cast<UINT>(first), static_cast<UINT>(second)); }

UINT64 FrameRateOf(const CRovaLog& log, IRovaLogger* logger, const McVideoFormat& format, UINT64 containerFrameRate) {
  if (format.averageTimePerFrame > 0)
    return AdjustDecimalFrameRate(logger, kTicksPerSecond / static_cast<double>(format.averageTimePerFrame));
  // The container's rate is passed on as it is, without snapping to the table.
  const UINT64 rate = containerFrameRate != 0 ? containerFrameRate : kFallbackFrameRate;
  log.Warn(L"avg_time_per_frame %I64d gives no frame rate, using (%d, %d)", format.averageTimePerFrame,
           RovaPairFirst(rate), RovaPairSecond(rate));
  return rate;
}

}  // namespace

// Both records are held locally until the second one exists, so a late failure releases the first.
HRESULT CreateVideoInfoFromMCFormat(IRovaLogger* logger, const McVideoFormat* format, IRovaVideoInfo** videoInfo,
                                    INT formatCode, IRovaVideoStreamInfo** streamInfo, UINT64 containerFrameRate) {
  const CRovaLog log(logger);
  log.Info(L"CreateVideoInfoFromMCFormat()");
  if (!format || !videoInfo || !streamInfo) return E_POINTER;

  platform::ComPtr<IRovaVideoInfo> info;
  HRESULT hr = CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), logger);
  if (FAILED(hr)) return hr;
  (void)info->SetFourCC(VideoFourCC_NV12);  // a format of the table
  log.Info(L"profile : %d, level : %d", INT{format->profile}, INT{format->level});

  info->SetSize(Pack(format->width, format->height));
  log.Info(L"frame size (%d, %d)", format->width, format->height);

  // A zero term means the description carries no shape, and the frame size stands in as if samples
  // were square: 1280x720 gives 16/9.
  RovaRatio display{format->pictureAspectX, format->pictureAspectY};
  if ((display.x == 0 || display.y == 0) && !Reduce(format->width, format->height, display)) {
    log.Warn(L"frame size (%d, %d) gives no display aspect ratio", format->width, format->height);
  } else {
    (void)info->SetDisplayAspectRatio(Pack(display.x, display.y));  // both terms are above 0 here
    log.Info(L"display aspect ratio (%d, %d)", display.x, display.y);
  }

  const UINT64 rate = FrameRateOf(log, logger, *format, containerFrameRate);
  info->SetFrameRate(rate);
  log.Info(L"avg_time_per_frame %I64d", format->averageTimePerFrame);
  log.Info(L"frame rate (%d, %d)", RovaPairFirst(rate), RovaPairSecond(rate));

  const bool interlaced = (format->interlaceFlags & platform::codecsdk::kMcInterlaced) != 0;
  const bool bottomFirst = (format->interlaceFlags & platform::codecsdk::kMcBottomFieldFirst) != 0;
  // 2 is progressive, 1 bottom field first, 0 top field first; the bottom-first flag counts only
  // together with the interlaced one.
  info->SetFieldOrder(interlaced ? (bottomFirst ? 1 : 0) : 2);
  log.Info(L"field order %d", info->GetFieldOrder());

  info->SetChromaFormat(1);
  info->SetBitDepth(8);

  platform::ComPtr<IRovaVideoStreamInfo> stream;
  hr = CreateRovaVideoStreamInfo(stream.ReleaseAndGetAddressOf(), logger);
  if (FAILED(hr)) return hr;
  stream->SetFormatCode(formatCode);
  stream->SetBitrate(static_cast<INT>(format->bitrate));
  *videoInfo = info.Detach();
  *streamInfo = stream.Detach();
  return S_OK;
}

// A rate outside the table is rounded with denominator 1: 6.9 gives 690, misses every row and
// becomes 7/1. Below 0.5 the result is 0/1, which a caller must not divide by.
UINT64 AdjustDecimalFrameRate(IRovaLogger* logger, double rate) {
  UINT numerator = 0;
  UINT denominator = 1;
  const double hundredths = std::trunc(rate * 100);
  const RateRow* found = nullptr;
  for (const RateRow& row : kRates) {
    if (hundredths >= static_cast<double>(row.from) && hundredths <= static_cast<double>(row.to)) {
      found = &row;
      break;
    }
  }
  if (found) {
    numerator = found->numerator;
    denominator = found->denominator;
  } else if (rate + 0.5 >= 1) {
    // A rate outside every row keeps its nearest whole number; one past 32
    // bits is held there, and nonsense (negative, not a number) gives 0.
    numerator = static_cast<UINT>(std::min(std::trunc(rate + 0.5), double{std::numeric_limits<INT>::max()}));
  }
  CRovaLog(logger).Info(L"decimal framerate : %.2f -> adjusted frame rate (%d, %d)", rate, numerator, denominator);
  return RovaMakePair(numerator, denominator);
}

int AspectRatioFromIndicator(INT indicator, INT width, INT height, RovaRatio* ratio, INT sarWidth, INT sarHeight) {
  if (!ratio) return 1;
  if (indicator == kExtendedIndicator) {
    if (sarWidth == 0 || sarHeight == 0) return 1;
    RovaRatio reduced{};
    // The products are formed in 64 bits before reduction: 1440x1080 with samples of 4:3 gives
    // 5760 and 3240, hence 16/9.
    if (!Reduce(std::int64_t{width} * sarWidth, std::int64_t{height} * sarHeight, reduced)) return 1;
    if (reduced.x < 1 && reduced.y < 1) return 1;
    *ratio = reduced;
    return 0;
  }
  for (const IndicatorRow& row : kIndicators) {
    if (row.indicator != indicator) continue;
    for (const SizeRatio& size : row.sizes) {
      // Without the test for 0, a frame of 0x0 would match a zero-filled entry and return 0/0 as a
      // success.
      if (size.width != 0 && size.width == width && size.height == height) {
        *ratio = size.ratio;
        return 0;
      }
    }
    // Square samples: the frame size is the ratio (width 0 gives 0/1).
    if (indicator != kSquareIndicator) return 1;
    // 640x480 is not listed and reduces to 4/3. 1920x1088 has to be listed, since reduction would
    // make it 30/17.
    return Reduce(width, height, *ratio) ? 0 : 1;
  }
  return 1;
}

UINT ChooseNativeFourCC(INT chromaFormat, INT bitDepth) {
  // This also keeps the column within the three-entry arrays below.
  if (chromaFormat < 1 || chromaFormat > 3) return VideoFourCC_NV12;
  const int column = chromaFormat - 1;
  switch (bitDepth) {
    case 8: {
      constexpr UINT kEight[] = {VideoFourCC_NV12, VideoFourCC_YUY2, VideoFourCC_AYUV};
      return kEight[column];
    }
    case 10: {
      constexpr UINT kTen[] = {VideoFourCC_P010, VideoFourCC_Y210, VideoFourCC_Y410};
      return kTen[column];
    }
    case 12:
    // 12-bit samples are carried in the 16-bit layouts, so both depths share a row.
    case 16: {
      constexpr UINT kSixteen[] = {VideoFourCC_P016, VideoFourCC_Y216, VideoFourCC_Y416};
      return kSixteen[column];
    }
    default:
      return VideoFourCC_NV12;
  }
}
