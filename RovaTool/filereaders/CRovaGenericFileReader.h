#pragma once

#include "RovaGenericFileReader.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// Picks a back end at each Open: HTTP for "http://" and "https://"
// addresses, the share reader for shares reached through an SMB session, the
// native file reader for everything else.
class CRovaGenericFileReader final : public platform::ComObject<IRovaGenericFileReader> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaGenericFileReader** out, IRovaLogger* logger);

  explicit CRovaGenericFileReader(IRovaLogger* logger);
  ~CRovaGenericFileReader() override;

  HRESULT Open(const wchar_t* path) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT SetFilePosition(INT64 distance, INT64* newPosition, INT moveMethod) noexcept override;
  HRESULT Read(BYTE* buffer, INT bytesWanted, UINT* bytesRead) noexcept override;
  INT64 GetFilePosition() noexcept override;
  INT64 GetFileSize() noexcept override;
  HRESULT GetLastModifiedTime(SYSTEMTIME* time) noexcept override;

 private:
  CRovaLog log_;
  CCritSec lock_;
  platform::ComPtr<IRovaGenericFileReader> backEnd_;
};
