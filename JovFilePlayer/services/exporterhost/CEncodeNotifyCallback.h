#pragma once
// The encode log callback the player hands its exporters: each export's
// start and end go to the server's encode log. The callback owns every log
// entry the server opened until the export's end names it again (or the
// callback goes).
//
// Threads: the exporters call it on the UI thread; it keeps no lock.

#include <map>
#include <memory>

#include "JovExporter.h"
#include "ServerApi.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CEncodeNotifyCallback final : public platform::ComObject<IJovEncodeNotifyCallback> {
 public:
  // The caller gets the only reference; E_OUTOFMEMORY or E_FAIL when it
  // cannot be made.
  [[nodiscard]] static HRESULT Init(IJovEncodeNotifyCallback** out, IJovLogWriter* log, IServerApi* server);

  CEncodeNotifyCallback(IJovLogWriter* log, IServerApi* server);

  HRESULT WriteEncodeStartLog(std::int32_t channelCount, const std::int32_t* channelIndexes,
                              RECORD_LOG_ID** record) noexcept override;
  HRESULT WriteEncodeEndLog(RECORD_LOG_ID* record, std::int32_t result) noexcept override;

 private:
  CJovLog log_;
  platform::ComPtr<IServerApi> server_;
  std::map<RECORD_LOG_ID*, std::shared_ptr<RECORD_LOG_ID>> openEntries_;
};
