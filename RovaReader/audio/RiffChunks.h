#pragma once
// The RIFF WAVE structure as the WAVE reader reads it: the "fmt " chunk
// found in the first bytes of the file, the checks its format record must
// pass, and the walk over the chunk headers that follow it up to the
// "data" chunk. Pure functions over bytes and a header source, so that
// crafted files can be run through them without a reader.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/win/Types.h"

// The part of the format record the reader uses.
struct WaveFormatRecord {
  WORD formatTag;
  WORD channels;
  DWORD samplesPerSec;
  DWORD avgBytesPerSec;
  WORD blockAlign;
  WORD bitsPerSample;
  // For the extensible tag: the first field of the sub-format GUID when the
  // rest of it is the one PCM and float share; 0 when it is not.
  DWORD subFormat;
};

constexpr WORD kWaveFormatPcm = 1;
constexpr WORD kWaveFormatFloat = 3;
constexpr WORD kWaveFormatExtensible = 0xFFFE;

enum class WaveHeaderStatus { Ok, NotRiffWave, NoFormatChunk };

struct WaveHeader {
  WaveFormatRecord format;
  // File offset of the chunk after "fmt ", word-aligned.
  INT64 nextChunk;
};

// window holds the first bytes of the file (the whole file when it is
// shorter). The "fmt " chunk, at least a whole format record, must lie in it.
WaveHeaderStatus ParseWaveHeader(std::span<const BYTE> window, WaveHeader* header);

enum class WaveFormatStatus {
  Ok,
  NotPcm,         // a tag (or extensible sub-format) other than PCM and float
  Invalid,        // no rate, bits or channels, or a block align that is not whole samples
  FloatNot32Bit,  // float samples of another width than 32 bits
  Integer32Bit,   // extensible 32-bit integers, which the engine cannot tell from floats
};

WaveFormatStatus CheckWaveFormat(const WaveFormatRecord& format);

enum class DataChunkStatus { Found, ReadError, Cancelled, TooManyChunks };

// Reads the 8 header bytes at a file offset; false when they cannot all be read.
using ChunkHeaderSource = std::function<bool(INT64 offset, BYTE* header)>;

// A chunk walk reads at most this many headers, so a file of empty chunks
// cannot keep the reader busy.
constexpr int kMaxChunksBeforeData = 100000;

// Walks the chunk headers from offset until the "data" chunk; cancelled is
// asked after every header read. dataOffset and dataSize describe the
// chunk's payload.
DataChunkStatus FindDataChunk(INT64 offset, const ChunkHeaderSource& source, const std::function<bool()>& cancelled,
                              INT64* dataOffset, DWORD* dataSize);
