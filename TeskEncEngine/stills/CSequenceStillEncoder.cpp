/*
 * Collects the settings of a numbered-still job and, in PrepareEncode(), turns them into an encode
 * operator. Init() must have made the source stream first, and the video and container calls may
 * come in either order. The logger is best set before them, since their settings dumps go to the
 * logger held at that moment.
 */
#include "TeskEncEngine/stills/CSequenceStillEncoder.h"

#include "TeskEncEngine/operator/CEncOperator.h"
#include "TeskEncEngine/settings/SettingsDump.h"
#include "TeskEncEngine/stills/CSequenceStillWriter.h"
#include "TeskEncEngine/stream/CSourceStream.h"
#include "TeskEncodeResult.h"
#include "platform/com/Boundary.h"

HRESULT CSequenceStillEncoder::Init() { return CreateSourceStream(stream_.ReleaseAndGetAddressOf()); }

HRESULT CSequenceStillEncoder::SetLogger(ITeskLogger* logger) noexcept try {
  log_ = CTeskLog(logger);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSequenceStillEncoder::SetVideoEncodeParam(IRovaVideoInfo* format, const TeskStillEncodeParam* param) noexcept
    try {
  if (!param) return E_POINTER;
  DumpVideoInfo(log_.Get(), format);
  DumpEncodeParam(log_.Get(), *param);
  format_ = platform::ComPtr(format);
  still_ = *param;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSequenceStillEncoder::SetContainerParam(const wchar_t* path, INT overwrite,
                                                 const TeskStillContainerParam* param) noexcept try {
  if (!param || !path) return E_POINTER;
  DumpContainerParam(log_.Get(), path, overwrite, *param);
  outputPath_ = path;
  overwrite_ = overwrite;
  container_ = *param;
  // Set last, so a first call that throws while copying the path still counts as not made.
  haveContainer_ = true;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSequenceStillEncoder::PrepareEncode(ITeskEncOpeartor** out) noexcept try {
  if (!out) return E_POINTER;
  *out = nullptr;
  // still_ and container_ start with usable defaults and so cannot show whether they were set; the
  // format pointer and the flag do.
  if (!format_ || !haveContainer_) {
    log_.Error(L"PrepareEncode() - SetVideoEncodeParam() and SetContainerParam() have not both succeeded");
    return TESK_E_INVALID_PARAMETER;
  }
  // The null audio format leaves the stream without audio buffers.
  HRESULT hr = stream_->PrepareStream(log_.Get(), format_.Get(), nullptr);
  if (FAILED(hr)) return hr;
  hr = CSequenceStillWriter::CreateInstance(writer_.ReleaseAndGetAddressOf(), log_.Get(), format_.Get(), &still_,
                                            outputPath_.c_str(), overwrite_, &container_);
  if (FAILED(hr)) {
    log_.Error(L"cannot create video encoder - CSequenceStillWriter::CreateInstance()");
    return hr;
  }
  // The writer is handed over twice, once under each of its two interfaces.
  const auto multiplexer = platform::QueryAs<ITeskMultiplexer>(writer_.Get());
  return CreateEncOperator(out, log_.Get(), stream_.Get(), writer_.Get(), nullptr, multiplexer.Get());
} catch (...) {
  return platform::ResultOfCurrentException();
}
