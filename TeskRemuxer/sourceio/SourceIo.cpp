/*
 * Makes the read object for a source, logging through the engine's logger where possible, and
 * opens it.
 */
#include "TeskRemuxer/sourceio/SourceIo.h"

#include "common/log/TeskRovaLoggerHelper.h"
#include "common/log/UrlForLog.h"
#include "platform/com/ComPtr.h"

std::unique_ptr<CMCExtIO> MakeSourceIo(const CTeskLog& log) {
  platform::ComPtr<IRovaLogger> ioLogger;
  // A failed logger helper costs a warning, not the I/O.
  if (log.Get() && FAILED(CreateRovaLoggerHelperOverTeskLogger(log.Get(), ioLogger.ReleaseAndGetAddressOf())))
    log.Warn(L"create RovaLogger failed");
  return std::make_unique<CMCExtIO>(ioLogger.Get(), nullptr);
}

HRESULT OpenSourceIo(const CTeskLog& log, const std::wstring& path, std::unique_ptr<CMCExtIO>& io) {
  if (IsHttpAddress(path.c_str())) log.Info(L"use native file access");
  // Replaced before Init, so after a failed open io holds an unopened object, not null.
  io = MakeSourceIo(log);
  return io->Init(path.c_str());
}
