/*
 * Passes the start and end of an export to the server's log and keeps the entry between the two
 * calls. The exporter holds only a raw pointer, which is also the key in openEntries_.
 */
#include "JovFilePlayer/services/exporterhost/CEncodeNotifyCallback.h"
#include "platform/com/Boundary.h"

HRESULT CEncodeNotifyCallback::Init(IJovEncodeNotifyCallback** out, IJovLogWriter* log, IServerApi* server) {
  const HRESULT hr =
      platform::CreateComObject<CEncodeNotifyCallback, IJovEncodeNotifyCallback>(out, platform::NoInit{}, log, server);
  if (SUCCEEDED(hr)) CJovLog(log).Info(L"CEncodeNotifyCallback::Init()");
  return hr;
}

CEncodeNotifyCallback::CEncodeNotifyCallback(IJovLogWriter* log, IServerApi* server) : log_(log), server_(server) {}

HRESULT CEncodeNotifyCallback::WriteEncodeStartLog(std::int32_t channelCount, const std::int32_t* channelIndexes,
                                                   RECORD_LOG_ID** record) noexcept try {
  if (!record) return E_POINTER;
  *record = nullptr;
  if (!server_) return E_FAIL;
  auto entry = std::make_shared<RECORD_LOG_ID>();
  const HRESULT hr = server_->WriteEncodeStartLog(channelCount, channelIndexes, entry.get());
  // A start the server refuses leaves the caller's pointer null and keeps no entry.
  if (FAILED(hr)) return hr;
  *record = entry.get();
  openEntries_.emplace(entry.get(), std::move(entry));
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CEncodeNotifyCallback::WriteEncodeEndLog(RECORD_LOG_ID* record, std::int32_t result) noexcept try {
  if (!record) return E_INVALIDARG;
  if (!server_) return E_FAIL;
  const HRESULT hr = server_->WriteEncodeEndLog(record, result);
  // Erased even if the server reported a failure, so the exporter must not use the pointer after
  // this call. Without a server the entry stays.
  openEntries_.erase(record);
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}
