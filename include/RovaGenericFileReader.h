#pragma once
// One way to read the bytes of a media source, a local file or an HTTP or
// HTTPS address: open by path, read, seek, and ask for size and time.
// Threads: every call takes the reader's lock (the facade's, then its back end's); share it one call at a time.

#include "RovaLogger.h"
#include "platform/com/Export.h"
#include "platform/win/Records.h"

// Move methods of SetFilePosition.
constexpr INT FILE_BEGIN = 0;
constexpr INT FILE_CURRENT = 1;
constexpr INT FILE_END = 2;

// An HTTP transfer failed after its attempts.
constexpr HRESULT ROVA_E_HTTP_TRANSFER_FAILED = static_cast<HRESULT>(0x80042019);

struct IRovaGenericFileReader : IUnknown {
  [[nodiscard]] virtual HRESULT Open(const wchar_t* path) noexcept = 0;
  // S_FALSE when nothing was open.
  [[nodiscard]] virtual HRESULT Close() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFilePosition(INT64 distance, INT64* newPosition, INT moveMethod) noexcept = 0;
  // Fewer bytes than wanted, with S_OK, at the end of the source. A failed
  // read delivers nothing and leaves the position where it was.
  [[nodiscard]] virtual HRESULT Read(BYTE* buffer, INT bytesWanted, UINT* bytesRead) noexcept = 0;
  virtual INT64 GetFilePosition() noexcept = 0;
  // -1 when an HTTP server gave no length.
  virtual INT64 GetFileSize() noexcept = 0;
  // Local time for files, UTC for HTTP sources; E_FAIL when unknown.
  [[nodiscard]] virtual HRESULT GetLastModifiedTime(SYSTEMTIME* time) noexcept = 0;

 protected:
  ~IRovaGenericFileReader() = default;
};
PLATFORM_INTERFACE_ID(IRovaGenericFileReader, "BA5F6B80-64CE-435A-B62D-0F6841395A2B");

PLATFORM_EXPORT HRESULT CreateRovaGenericFileReader(IRovaGenericFileReader** out, IRovaLogger* logger);
