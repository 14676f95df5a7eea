#include "YolImHaldenContent/MovieDuration.h"

#include "RovaMediaFormat.h"
#include "RovaReader.h"
#include "RovaVideoInfo.h"
#include "YolImHaldenContent/ContentCheckSum.h"
#include "YolImHaldenContent/ContentModelWalk.h"
#include "YolImHaldenContent/ContentPaths.h"
#include "common/importers/ReaderOpenFlags.h"
#include "common/log/RovaLoggerHelper.h"
#include "platform/com/ComPtr.h"

namespace {

constexpr UINT kVideoFormatH264 = RovaVideo_H264;
constexpr UINT kVideoFormatHevc = RovaVideo_Hevc;
constexpr UINT kContainerFormats[] = {RovaContainer_Mp4, RovaContainer_MpegTs};

}  // namespace

// The low half of the rate is the numerator, the high half the denominator. With 30000 low and
// 1001 high, 300 frames give 300 * 1000 * 1001 / 30000 = 10010 ms. Fractions of a millisecond are
// dropped.
std::optional<LONG> FramesToMilliseconds(INT frames, UINT64 frameRate) {
  const auto numerator = static_cast<UINT>(frameRate & 0xFFFFFFFFu);
  const auto denominator = static_cast<UINT>(frameRate >> 32);
  if (numerator == 0) return std::nullopt;
  // Wide enough that no frame count or rate a file states can overflow.
  const __int128 ms = static_cast<__int128>(frames) * 1000 * denominator / numerator;
  return static_cast<LONG>(static_cast<INT64>(ms));
}

HRESULT ReadMovieDuration(const MovieDurationRequest& request, LONG* durationMs) {
  static const CJovLog noLog;
  const CJovLog& log = request.log ? *request.log : noLog;
  platform::ComPtr<IRovaLogger> logger;
  // A logger that cannot be made stays null, and nothing is logged.
  if (log.Get()) (void)CreateRovaLoggerHelper(log.Get(), logger.ReleaseAndGetAddressOf());
  platform::ComPtr<IRovaFileReader> reader;
  HRESULT hr = CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), logger.Get());
  if (FAILED(hr)) return hr;

  if (const wchar_t* chosen = ReaderTypeLogText(request.reader.readerType)) log.Info(L"%s", chosen);
  const UINT flags = ReaderOpenFlags(request.reader.readerType, request.reader.indexMode, request.reader.timeBasedSeek);
  if (request.reader.limitFormats) {
    if (auto allowed = FaceOf<IRovaFileReader4>(reader.Get())) {
      const UINT video[] = {kVideoFormatH264, kVideoFormatHevc};
      hr = allowed->AddAllowedVideoFormats(video, 2);
      if (SUCCEEDED(hr)) hr = allowed->AddAllowedContainerFormats(kContainerFormats, 2);
      if (FAILED(hr)) return hr;
    }
  }

  std::wstring tried = request.path;
  hr = reader->Open(tried.c_str(), flags, nullptr, request.stop);
  if (FAILED(hr) && !IsStopSet(request.stop)) {
    log.Info(L"[%s] retry, file reader open %s", request.importerName, tried.c_str());
    tried = request.contentFolder + L"/" + FileName(request.path);
    hr = reader->Open(tried.c_str(), flags, nullptr, request.stop);
  }
  if (IsStopSet(request.stop)) return E_ABORT;
  if (FAILED(hr)) {
    log.Warn(L"[%s] file reader open failed %s", request.importerName, tried.c_str());
    return hr;
  }
  log.Info(L"[%s] file reader open succeeded %s", request.importerName, tried.c_str());
  INT frames = 0;
  platform::ComPtr<IRovaVideoInfo> video;
  if (FAILED(hr = reader->GetTotalFrames(&frames)) ||
      FAILED(hr = reader->GetVideoInfo(video.ReleaseAndGetAddressOf())) || !video)
    return FAILED(hr) ? hr : E_FAIL;
  const std::optional<LONG> ms = FramesToMilliseconds(frames, video->GetFrameRate());
  if (!ms) {
    log.Warn(L"[%s] file states no frame rate %s", request.importerName, tried.c_str());
    return E_FAIL;
  }
  *durationMs = *ms;
  return S_OK;
}
