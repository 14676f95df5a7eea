#pragma once
// One AVI file with OpenDML indexes: a RIFF 'AVI ' part with the header
// list, the stream's 'indx' super indexes and 'ix00'/'ix01' standard
// indexes inside 'movi', a legacy 'idx1' over the first part and two
// trailing chunks the caller hands over; past the part limit (2 GiB less
// 10 MiB) further RIFF 'AVIX' parts. Every video chunk is a key frame,
// every audio chunk whole PCM blocks. The headers that depend on counts
// are written at Close and read as zeros until then.
// The first failure stops the chunk writes (a chunk after it answers the
// same failure and is not written), so the indexes never name bytes that
// did not reach the file; Close still finishes the file as far as the
// system lets it and answers the first failure met.
// Threads: no lock; the owner calls from one thread at a time.

#include <cstdint>
#include <optional>
#include <vector>

#include "TeskEncEngine/avi/AviIndexes.h"
#include "TeskEncEngine/avi/AviOutputFile.h"
#include "TeskEncEngine/avi/AviRecords.h"

class CAviFileWriter {
 public:
  // The size a RIFF part may pass before the next chunk opens a new one.
  static constexpr std::uint64_t kRiffPartLimit = 0x7F600000;

  // riffPartLimit other than kRiffPartLimit only in tests of the 'AVIX' parts.
  explicit CAviFileWriter(std::uint64_t riffPartLimit = kRiffPartLimit) : riffPartLimit_(riffPartLimit) {}
  CAviFileWriter(const CAviFileWriter&) = delete;
  CAviFileWriter& operator=(const CAviFileWriter&) = delete;
  ~CAviFileWriter() { (void)Close(); }

  // Closes an open file first, then creates path and writes everything up
  // to the first chunk. The audio pair is optional (both or neither).
  // E_INVALIDARG without the video pair or with half the audio pair;
  // E_FAIL for a zero rate, scale, width or height; TESK_E_CREATE_FILE
  // when the file cannot be made; a write failure of the header block
  // leaves the partial file closed.
  [[nodiscard]] HRESULT Open(const wchar_t* path, const _avistreamheader* videoHeader,
                             const tagBITMAPINFOHEADER* videoFormat, const _avistreamheader* audioHeader,
                             const tWAVEFORMATEX* audioFormat);
  // Complete chunk images (header included) written behind 'idx1'.
  void SetTrailingChunks(std::vector<std::uint8_t> first, std::vector<std::uint8_t> second);
  // E_FAIL without an open file; TESK_E_DISK_FULL or TESK_E_WRITE_FILE
  // when the file refuses the bytes; TESK_E_WRITE_FILE when a stream
  // would need a 4,095th standard index.
  [[nodiscard]] HRESULT WriteVideoChunk(const std::uint8_t* data, std::uint32_t length);
  [[nodiscard]] HRESULT WriteAudioChunk(const std::uint8_t* data, std::uint32_t length);
  // S_OK when nothing failed since Open (or no file is open).
  [[nodiscard]] HRESULT Close();

  bool IsOpen() const { return file_.IsOpen(); }
  // The file's size, buffered bytes included; 0 without a file.
  std::uint64_t FileSize() const { return file_.IsOpen() ? file_.End() : 0; }
  std::uint64_t VideoChunkCount() const { return videoChunks_; }
  std::uint64_t AudioBlockTotal() const { return audioBlocks_; }
  const _avistreamheader& VideoStreamHeader() const { return videoHeader_; }
  const std::optional<_avistreamheader>& AudioStreamHeader() const { return audioHeader_; }

 private:
  struct Stream {
    std::uint32_t chunkId = 0;
    CAviSuperIndex superIndex;
    CAviStdIndex stdIndex;
    std::uint64_t superIndexOffset = 0;
    std::uint64_t stdIndexOffset = 0;
    std::uint32_t largest = 0;
  };

  [[nodiscard]] HRESULT WriteHeaderBlock();
  [[nodiscard]] HRESULT StartMovi();
  [[nodiscard]] HRESULT StartRiffPart();
  [[nodiscard]] HRESULT WriteChunk(Stream& stream, const std::uint8_t* data, std::uint32_t length);
  // Writes the full standard index where it stands and a fresh one here.
  [[nodiscard]] HRESULT RollStdIndex(Stream& stream);
  std::uint32_t IndexedDuration(const Stream& stream) const;
  [[nodiscard]] HRESULT FinishRiffPart();
  [[nodiscard]] HRESULT WriteFinalHeaders();
  bool HasAudio() const { return audioHeader_.has_value(); }
  // Keeps the first failure and answers it.
  HRESULT Note(HRESULT result);

  const std::uint64_t riffPartLimit_;
  AviOutputFile file_;
  _avistreamheader videoHeader_{};
  tagBITMAPINFOHEADER videoFormat_{};
  std::optional<_avistreamheader> audioHeader_;
  tWAVEFORMATEX audioFormat_{};
  Stream video_;
  Stream audio_;
  std::uint64_t riffStart_ = 0;
  std::uint64_t moviOffset_ = 0;
  std::uint64_t audioStrhOffset_ = 0;
  std::uint64_t dmlhOffset_ = 0;
  std::uint64_t videoChunks_ = 0;
  std::uint64_t audioBlocks_ = 0;
  std::vector<AviOldIndexEntry> idx1_;
  std::vector<std::uint8_t> trailingFirst_;
  std::vector<std::uint8_t> trailingSecond_;
  HRESULT failure_ = S_OK;
};
