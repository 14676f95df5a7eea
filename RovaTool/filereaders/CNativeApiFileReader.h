#pragma once

#include <sys/stat.h>

#include "RovaGenericFileReader.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"

// Reads a local file through the system's file calls, unbuffered.
class CNativeApiFileReader final : public platform::ComObject<IRovaGenericFileReader> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaGenericFileReader** out, IRovaLogger* logger);

  explicit CNativeApiFileReader(IRovaLogger* logger);
  ~CNativeApiFileReader() override;

  HRESULT Open(const wchar_t* path) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT SetFilePosition(INT64 distance, INT64* newPosition, INT moveMethod) noexcept override;
  HRESULT Read(BYTE* buffer, INT bytesWanted, UINT* bytesRead) noexcept override;
  INT64 GetFilePosition() noexcept override;
  INT64 GetFileSize() noexcept override;
  HRESULT GetLastModifiedTime(SYSTEMTIME* time) noexcept override;

 private:
  // Checks that the file just opened is a regular file and makes its reads
  // blocking again; logs why not.
  [[nodiscard]] bool TakeRegularFile(int file, const wchar_t* path, struct stat& status) const;
  void CloseFile();

  CRovaLog log_;
  CCritSec lock_;
  int file_ = -1;
  INT64 size_ = 0;
};
