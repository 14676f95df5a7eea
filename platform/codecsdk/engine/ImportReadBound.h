#pragma once
// An external I/O record that forwards to another and, once armed, refuses
// a read that would take the bytes read since the last packet past a bound:
// that read and every one after it deliver nothing, as at the end of the
// file. A raw elementary stream whose start codes are damaged would
// otherwise be gathered by FFmpeg's parser into one packet as large as the
// file.

#include <cstdint>

#include "platform/codecsdk/records/ExternalIo.h"

namespace platform::codecsdk {

class ImportReadBound {
 public:
  // source must outlive the bound, and the bound every input over Io().
  ImportReadBound(const ExternalIo& source, std::uint64_t bound);
  ImportReadBound(const ImportReadBound&) = delete;
  ImportReadBound& operator=(const ImportReadBound&) = delete;

  const ExternalIo& Io() const { return io_; }
  void Arm() { armed_ = true; }
  // A packet came out: the count starts again.
  void PacketRead() { sincePacket_ = 0; }
  bool Overran() const { return overran_; }
  std::uint64_t Bound() const { return bound_; }

 private:
  [[nodiscard]] static HRESULT Open(void* context, const char* path, void** handle);
  static HRESULT OpenW(void* context, const wchar_t* path, void** handle);
  static std::uint32_t Seek(void* context, void* handle, std::uint64_t position);
  static std::uint32_t Read(void* context, void* handle, std::uint8_t* buffer, std::uint32_t count);
  static void Close(void* context, void** handle);

  const ExternalIo& source_;
  const std::uint64_t bound_;
  const ExternalIo io_;
  bool armed_ = false;
  bool overran_ = false;
  std::uint64_t sincePacket_ = 0;
};

}  // namespace platform::codecsdk
