#pragma once
// The file under an AVI writer: small appends go through a 1 MiB buffer, patches
// at earlier offsets go straight to the file after the buffer is written.
// Every failure is in the engine's codes: TESK_E_DISK_FULL for a full disk
// or quota, TESK_E_WRITE_FILE for any other write or seek fault.
// Threads: no lock; one owner.

#include <cstdint>
#include <vector>

#include "platform/win/Types.h"

class AviOutputFile {
 public:
  AviOutputFile() = default;
  AviOutputFile(const AviOutputFile&) = delete;
  AviOutputFile& operator=(const AviOutputFile&) = delete;
  ~AviOutputFile();

  // Creates or replaces the file; TESK_E_CREATE_FILE when it cannot.
  [[nodiscard]] HRESULT Create(const wchar_t* path);
  bool IsOpen() const { return fd_ >= 0; }
  // The end of the file, bytes still buffered included.
  std::uint64_t End() const { return end_; }
  [[nodiscard]] HRESULT Append(const void* data, std::size_t bytes);
  [[nodiscard]] HRESULT WriteAt(std::uint64_t offset, const void* data, std::size_t bytes);
  // Writes the buffer out and closes; the first failure met.
  [[nodiscard]] HRESULT Close();

 private:
  [[nodiscard]] HRESULT Drain();
  [[nodiscard]] HRESULT WriteAll(std::uint64_t offset, const std::uint8_t* data, std::size_t bytes);

  int fd_ = -1;
  std::uint64_t end_ = 0;
  // Bytes of the buffer start at end_ - buffer_.size().
  std::vector<std::uint8_t> buffer_;
};
