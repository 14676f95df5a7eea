#pragma once

#include <optional>
#include <string>

#include "RovaBuffer.h"
#include "RovaGenericFileReader.h"
#include "RovaTool/filereaders/CurlHandle.h"
#include "RovaTool/filereaders/HttpTransferSettings.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// Reads an HTTP or HTTPS resource in 1 MiB byte-range requests and serves
// reads from a one-block cache. The transfer handle, and with it the
// connection, is kept from Open to Close.
class CHttpFileReader final : public platform::ComObject<IRovaGenericFileReader> {
 public:
  static constexpr INT kBlockSize = 0x100000;

  [[nodiscard]] static HRESULT Create(IRovaGenericFileReader** out, IRovaLogger* logger);

  explicit CHttpFileReader(IRovaLogger* logger);
  ~CHttpFileReader() override;

  HRESULT Open(const wchar_t* url) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT SetFilePosition(INT64 distance, INT64* newPosition, INT moveMethod) noexcept override;
  HRESULT Read(BYTE* buffer, INT bytesWanted, UINT* bytesRead) noexcept override;
  INT64 GetFilePosition() noexcept override;
  INT64 GetFileSize() noexcept override;
  HRESULT GetLastModifiedTime(SYSTEMTIME* time) noexcept override;

 private:
  [[nodiscard]] HRESULT ReadHead();
  void ReadLastModifiedTime();
  void SetTransferOptions();
  // One request, redirects included; logs what libcurl reports.
  CURLcode Perform();
  static int RefuseDowngrade(void* self, char*, char*, int, int);
  // Fills the block with the range that begins at start. An empty block
  // with S_OK means the resource ends before start.
  [[nodiscard]] HRESULT FetchData(INT64 start);
  bool BlockHolds(INT64 position) const;
  void EmptyBlock();
  void CloseTransfer();

  CRovaLog log_;
  CCritSec lock_;
  HttpTransferSettings settings_;
  std::string url_;
  CurlHandle curl_;
  // Whether the redirect chain of the request under way has reached HTTPS.
  bool chainSecure_ = false;
  bool downgradeRefused_ = false;
  INT64 size_ = 0;
  std::optional<SYSTEMTIME> lastModified_;
  INT64 fetchPosition_ = 0;
  INT64 blockStart_ = 0;
  platform::ComPtr<IRovaBuffer> block_;
  INT64 position_ = 0;
};
