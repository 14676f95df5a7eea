#pragma once
// A local media file opened for reading, with a position of its own, as the
// audio readers and the decoding libraries' I/O callbacks read it. Only
// regular files open, so a device or a pipe can never block a reader.

#include <cstddef>
#include <string>

#include "platform/com/Result.h"
#include "platform/win/Types.h"

class AudioFile {
 public:
  AudioFile() = default;
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;
  ~AudioFile() { Close(); }

  // The HRESULT of the system's failure; E_FAIL for what is not a regular file.
  [[nodiscard]] HRESULT Open(const std::wstring& path);
  void Close();
  bool IsOpen() const { return descriptor_ >= 0; }

  // Reads up to size bytes from the position and moves it by what was read;
  // 0 bytes at the end of the file. False, with errno set, when the read fails.
  [[nodiscard]] bool Read(void* buffer, size_t size, size_t* read);
  // False for a negative offset. An offset past the end reads nothing.
  [[nodiscard]] bool Seek(INT64 offset);
  INT64 Tell() const { return position_; }
  // False, with errno set, when the size cannot be read.
  [[nodiscard]] bool Size(INT64* size) const;

 private:
  int descriptor_ = -1;
  INT64 position_ = 0;
};
