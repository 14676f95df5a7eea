#include "TeskRemuxer/sourceio/SourceIo.h"

#include "common/log/TeskRovaLoggerHelper.h"
#include "platform/com/ComPtr.h"

std::unique_ptr<CMCExtIO> MakeSourceIo(const CTeskLog& log) {
  platform::ComPtr<IRovaLogger> ioLogger;
  if (log.Get() && FAILED(CreateRovaLoggerHelperOverTeskLogger(log.Get(), ioLogger.ReleaseAndGetAddressOf())))
    log.Warn(L"create RovaLogger failed");
  return std::make_unique<CMCExtIO>(ioLogger.Get(), nullptr);
}
