#pragma once
// A file of the waveform cache, opened by descriptor and read and written at
// given offsets, so a reader and the writer never share a file position.
// Files the cache makes are private to the user (0600): their names and
// sizes tell which clips exist.

#include <cstdint>
#include <string>

class WaveformFile {
 public:
  enum class Mode { Read, ReadWrite, CreateTruncate };

  WaveformFile() = default;
  ~WaveformFile();
  WaveformFile(const WaveformFile&) = delete;
  WaveformFile& operator=(const WaveformFile&) = delete;

  // errno on failure (ENOENT for a missing file), 0 on success.
  int Open(const std::wstring& path, Mode mode);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  [[nodiscard]] bool Size(std::uint64_t& size) const;
  // Reads exactly length bytes at offset; false on a short read.
  [[nodiscard]] bool ReadAt(std::uint64_t offset, void* data, std::size_t length) const;
  // Reads up to length bytes; the count read, or -1.
  long long ReadSome(std::uint64_t offset, void* data, std::size_t length) const;
  [[nodiscard]] bool WriteAt(std::uint64_t offset, const void* data, std::size_t length) const;
  [[nodiscard]] bool Truncate(std::uint64_t size) const;

 private:
  int fd_ = -1;
};
