/*
 * Finds the format and the samples of a WAVE file without trusting its chunk sizes.
 * ParseWaveHeader works on bytes in memory and returns the format with the offset where
 * FindDataChunk is to go on, reading headers through a callback. CheckWaveFormat stands between
 * them and decides whether the samples can be served. Both walks step by the 8 header bytes plus
 * the padded payload, since chunks start at even offsets.
 */
#include "RovaReader/audio/RiffChunks.h"

#include <cstring>

namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kFormatRecordBytes = 16;
constexpr size_t kSubFormatOffset = 24;
constexpr size_t kSubFormatBytes = 16;
// The sub-format GUIDs of PCM and float differ only in their first field.
constexpr BYTE kSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

WORD Word(const BYTE* bytes) { return static_cast<WORD>(bytes[0] | bytes[1] << 8); }

DWORD Dword(const BYTE* bytes) {
  return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
         static_cast<DWORD>(bytes[3]) << 24;
}

bool IsId(const BYTE* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

// A chunk's payload and its pad byte.
INT64 PaddedSize(DWORD size) { return static_cast<INT64>(size) + (size & 1); }

WaveFormatRecord ReadFormatRecord(std::span<const BYTE> payload) {
  const BYTE* bytes = payload.data();
  WaveFormatRecord format{
      Word(bytes), Word(bytes + 2), Dword(bytes + 4), Dword(bytes + 8), Word(bytes + 12), Word(bytes + 14), 0};
  // The GUID takes payload bytes 24 to 39, so 40 bytes are needed. With a shorter payload or
  // another tail subFormat stays 0, which CheckWaveFormat answers with NotPcm.
  if (format.formatTag == kWaveFormatExtensible && payload.size() >= kSubFormatOffset + kSubFormatBytes) {
    const BYTE* guid = bytes + kSubFormatOffset;
    if (std::memcmp(guid + 4, kSubFormatTail, sizeof kSubFormatTail) == 0) format.subFormat = Dword(guid);
  }
  return format;
}

}  // namespace

WaveHeaderStatus ParseWaveHeader(std::span<const BYTE> window, WaveHeader* header) {
  if (window.size() < 12 || !IsId(window.data(), "RIFF") || !IsId(window.data() + 8, "WAVE"))
    return WaveHeaderStatus::NotRiffWave;
  size_t offset = 12;
  while (window.size() - offset >= kChunkHeaderBytes) {
    const BYTE* chunk = window.data() + offset;
    const DWORD size = Dword(chunk + 4);
    const size_t left = window.size() - offset - kChunkHeaderBytes;
    // A chunk reaching past the window ends the search, even if it comes before "fmt ". Comparing
    // with the bytes left avoids a sum that could overflow.
    if (size > left) break;
    if (IsId(chunk, "fmt ")) {
      if (size < kFormatRecordBytes) break;
      header->format = ReadFormatRecord(window.subspan(offset + kChunkHeaderBytes, size));
      // A 16-byte format chunk at offset 12 gives 12 + 8 + 16 = 36.
      header->nextChunk = static_cast<INT64>(offset + kChunkHeaderBytes) + PaddedSize(size);
      return WaveHeaderStatus::Ok;
    }
    offset += kChunkHeaderBytes + static_cast<size_t>(PaddedSize(size));
    // The pad byte can put offset one past the window; without this check the unsigned subtraction
    // in the loop condition would wrap to a huge size.
    if (offset > window.size()) break;
  }
  return WaveHeaderStatus::NoFormatChunk;
}

WaveFormatStatus CheckWaveFormat(const WaveFormatRecord& format) {
  WORD kind = format.formatTag;
  if (kind == kWaveFormatExtensible) {
    if (format.subFormat != kWaveFormatPcm && format.subFormat != kWaveFormatFloat) return WaveFormatStatus::NotPcm;
    kind = static_cast<WORD>(format.subFormat);
  }
  if (kind != kWaveFormatPcm && kind != kWaveFormatFloat) return WaveFormatStatus::NotPcm;
  // The upper bound on the rate keeps it positive when it is cast to a signed 32-bit integer.
  if (format.samplesPerSec == 0 || format.bitsPerSample == 0 || format.channels == 0 ||
      format.samplesPerSec > 0x7FFFFFFF)
    return WaveFormatStatus::Invalid;
  if (kind == kWaveFormatFloat && format.bitsPerSample != 32) return WaveFormatStatus::FloatNot32Bit;
  if (format.formatTag == kWaveFormatExtensible && kind == kWaveFormatPcm && format.bitsPerSample == 32)
    return WaveFormatStatus::Integer32Bit;
  // Frames are delivered as they lie in the file, so they must have the
  // layout of the format the reader reports.
  if (format.blockAlign != (format.bitsPerSample + 7) / 8 * format.channels) return WaveFormatStatus::Invalid;
  return WaveFormatStatus::Ok;
}

DataChunkStatus FindDataChunk(INT64 offset, const ChunkHeaderSource& source, const std::function<bool()>& cancelled,
                              INT64* dataOffset, DWORD* dataSize) {
  for (int chunks = 0; chunks < kMaxChunksBeforeData; ++chunks) {
    BYTE header[kChunkHeaderBytes];
    if (!source(offset, header)) return DataChunkStatus::ReadError;
    // Asked before the header is looked at, so a cancel wins even when this is the data chunk.
    if (cancelled()) return DataChunkStatus::Cancelled;
    const DWORD size = Dword(header + 4);
    if (IsId(header, "data")) {
      *dataOffset = offset + static_cast<INT64>(kChunkHeaderBytes);
      *dataSize = size;
      return DataChunkStatus::Found;
    }
    // The 64-bit offset can't overflow here: 100000 chunks of 4 GB each stay far below its limit.
    // Sizes aren't compared with the file, so a jump past its end is left for the source to
    // report.
    offset += static_cast<INT64>(kChunkHeaderBytes) + PaddedSize(size);
  }
  return DataChunkStatus::TooManyChunks;
}
