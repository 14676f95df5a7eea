/*
 * Makes the decisions that precede a Windows Media stream: plain value mappings for quality,
 * bitrate, aspect ratio and input header, and two searches through the profile manager's codecs
 * and formats. The mappings have no side effects and turn unusable input into a default or a limit
 * instead of failing. The searches return an enumeration failure at once. The only shared state is
 * the process-wide flag that limits the fallback warning to one.
 */
#include "TeskEncEngine/wmencoder/WmvStreamFormats.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "TeskEncodeResult.h"

using namespace platform::wmf;

namespace {

std::atomic<bool> fallbackLogged{false};

}  // namespace

// The scale is reversed, with 1 the best. The middle step 4 has no case of its own and gets 50
// through the default, as do values out of range.
DWORD WmvQualityOfEncodeQuality(INT encodeQuality) {
  switch (encodeQuality) {
    case 1:
      return 100;
    case 2:
      return 80;
    case 3:
      return 65;
    case 5:
      return 35;
    case 6:
      return 20;
    case 7:
      return 0;
    default:
      return 50;
  }
}

INT WmvVideoBitrate(INT bitrate, INT height) {
  if (bitrate != 0) return bitrate;
  return height <= 576 ? 2000000 : 8000000;
}

// Clamped while still signed; a negative value cast first would become a huge DWORD and end up as
// 100 instead of 1.
DWORD WmvVbrQuality(INT vbrQuality) { return static_cast<DWORD>(std::clamp(vbrQuality, 1, 100)); }

// Example: 720x576 shown at 16:9 gives 9216:6480, and dividing by 144 leaves 64:45. The products
// are formed in 64 bits so that two large UINT terms cannot overflow.
std::pair<BYTE, BYTE> WmvPixelAspectRatio(UINT width, UINT height, UINT displayNumerator, UINT displayDenominator) {
  std::uint64_t numerator = std::uint64_t{height} * displayNumerator;
  std::uint64_t denominator = std::uint64_t{width} * displayDenominator;
  if (numerator == 0 || denominator == 0) return {1, 1};
  const std::uint64_t common = std::gcd(numerator, denominator);
  numerator /= common;
  denominator /= common;
  if (numerator <= 255 && denominator <= 255) return {static_cast<BYTE>(numerator), static_cast<BYTE>(denominator)};
  // The nearest ratio of two byte terms.
  const double wanted = static_cast<double>(numerator) / static_cast<double>(denominator);
  std::pair<BYTE, BYTE> best{1, 1};
  double bestError = std::abs(wanted - 1.0);
  // Tries each denominator with its nearest numerator. Only a smaller error replaces the best, so
  // ties keep the earlier, smaller terms: 1366x768 at 16:9 reduces to 2048:2049 and ends as 1:1. A
  // ratio too extreme for two bytes, such as 300:1, finds no candidate and also stays 1:1.
  for (int q = 1; q <= 255; ++q) {
    const long p = std::lround(wanted * q);
    if (p < 1 || p > 255) continue;
    const double error = std::abs(wanted - static_cast<double>(p) / q);
    if (error < bestError) {
      bestError = error;
      best = {static_cast<BYTE>(p), static_cast<BYTE>(q)};
    }
  }
  return best;
}

VIDEOINFOHEADER WmvInputVideoInfo(INT width, INT height, UINT rateNumerator, UINT rateDenominator) {
  VIDEOINFOHEADER info{};
  info.rcSource = {0, 0, width, height};
  info.rcTarget = info.rcSource;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 12;
  // The first field of a FourCC-based media subtype GUID is the FourCC itself, which is what
  // biCompression expects.
  info.bmiHeader.biCompression = WMMEDIASUBTYPE_I420.Data1;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(std::int64_t{width} * height * 3 / 2);
  // A zero numerator leaves frame time and bitrate at 0 and avoids the division. At 30000/1001 the
  // frame time is 333666, cut off and not rounded; a 1920x1080 input then has a bitrate of
  // 745,750,249. Larger results stop at the DWORD maximum.
  if (rateNumerator != 0) {
    info.AvgTimePerFrame = static_cast<REFERENCE_TIME>(std::int64_t{rateDenominator} * 10000000 / rateNumerator);
    info.dwBitRate = static_cast<DWORD>(std::min<std::uint64_t>(
        std::uint64_t{info.bmiHeader.biSizeImage} * 8 * rateNumerator / std::max(rateDenominator, 1u), 0xFFFFFFFFu));
  }
  return info;
}

HRESULT ChooseWmvVideoFormat(const WmProfileManager& manager, bool useWvc1, ITeskLogger* logger,
                             WmStreamConfig* chosen) {
  if (!chosen) return E_POINTER;
  const GUID wanted = useWvc1 ? WMMEDIASUBTYPE_WVC1 : WMMEDIASUBTYPE_WMV3;
  DWORD codecs = 0;
  if (const HRESULT counted = manager.GetCodecInfoCount(WMMEDIATYPE_Video, &codecs); FAILED(counted)) {
    if (logger) logger->ErrorLog(L"pWMCodecInfo->GetCodecInfoCount() error");
    return counted;
  }
  bool haveFirst = false;
  WmStreamConfig first;
  for (DWORD codec = 0; codec < codecs; ++codec) {
    DWORD formats = 0;
    if (const HRESULT counted = manager.GetCodecFormatCount(WMMEDIATYPE_Video, codec, &formats); FAILED(counted))
      return counted;
    for (DWORD format = 0; format < formats; ++format) {
      WmStreamConfig config;
      if (const HRESULT got = manager.GetCodecFormat(WMMEDIATYPE_Video, codec, format, &config); FAILED(got))
        return got;
      // Skipped before either choice is considered, so the fallback too is sure to have a video
      // header.
      if (config.mediaType.formattype != WMFORMAT_VideoInfo || !config.mediaType.videoInfo) continue;
      if (config.mediaType.subtype == wanted) {
        *chosen = config;
        return S_OK;
      }
      if (!haveFirst) {
        first = config;
        haveFirst = true;
      }
    }
  }
  if (!haveFirst) {
    if (logger) logger->ErrorLog(L"WindowMedia video codec not installed");
    return TESK_E_WM_VIDEO_CODEC;
  }
  // The logger is tested first, so a call without one does not use up the single warning. exchange
  // lets just one of several concurrent callers see false.
  if (logger && !fallbackLogged.exchange(true))
    logger->WarnLog(L"WindowMedia video codec %s not installed, the first video format is used",
                    useWvc1 ? L"WVC1" : L"WMV3");
  *chosen = first;
  return S_OK;
}

// Treat the result as valid only on S_OK: candidates are written to it during the search, and a
// later enumeration failure can still end the call.
HRESULT ChooseWmaFormat(const WmProfileManager& manager, const WAVEFORMATEX& input, INT bitrate,
                        WmStreamConfig* chosen) {
  if (!chosen) return E_POINTER;
  const GUID wanted = input.nChannels <= 2 ? WMMEDIASUBTYPE_WMAudioV8 : WMMEDIASUBTYPE_WMAudioV9;
  DWORD codecs = 0;
  if (const HRESULT counted = manager.GetCodecInfoCount(WMMEDIATYPE_Audio, &codecs); FAILED(counted)) return counted;
  for (DWORD codec = 0; codec < codecs; ++codec) {
    DWORD formats = 0;
    if (const HRESULT counted = manager.GetCodecFormatCount(WMMEDIATYPE_Audio, codec, &formats); FAILED(counted))
      return counted;
    bool found = false;
    std::int64_t bestDistance = 0;
    for (DWORD format = 0; format < formats; ++format) {
      WmStreamConfig config;
      if (const HRESULT got = manager.GetCodecFormat(WMMEDIATYPE_Audio, codec, format, &config); FAILED(got))
        return got;
      const auto& wave = config.mediaType.waveFormat;
      if (config.mediaType.formattype != WMFORMAT_WaveFormatEx || !wave || config.mediaType.subtype != wanted ||
          wave->nSamplesPerSec != input.nSamplesPerSec || wave->nChannels != input.nChannels ||
          wave->wBitsPerSample != input.wBitsPerSample)
        continue;
      // The format counts bytes per second, the request bits. For 144,000, formats of 16,000 and
      // 20,000 bytes are both 16,000 bits away, and the strict comparison below keeps the first.
      const std::int64_t distance = std::llabs(std::int64_t{wave->nAvgBytesPerSec} * 8 - bitrate);
      if (!found || distance < bestDistance) {
        *chosen = config;
        bestDistance = distance;
        found = true;
      }
    }
    // Stops at the first codec with a match, even if a later codec has a closer bitrate.
    if (found) return S_OK;
  }
  return TESK_E_WM_AUDIO_CODEC;
}
