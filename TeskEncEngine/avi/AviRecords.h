#pragma once
// The AVI records the writer puts in a file, packed and little-endian as
// they stand on disk. The reader of RovaReader keeps its own records; these
// are the writer's.

#include <cstdint>

namespace avi {

// A FourCC as it reads in a little-endian 32-bit field: 'RIFF' is the bytes
// 52 49 46 46.
constexpr std::uint32_t FourCC(const char (&name)[5]) {
  return std::uint32_t(std::uint8_t(name[0])) | std::uint32_t(std::uint8_t(name[1])) << 8 |
         std::uint32_t(std::uint8_t(name[2])) << 16 | std::uint32_t(std::uint8_t(name[3])) << 24;
}

}  // namespace avi

#pragma pack(push, 1)

struct _avimainheader {
  std::uint32_t fcc;
  std::uint32_t cb;
  std::uint32_t dwMicroSecPerFrame;
  std::uint32_t dwMaxBytesPerSec;
  std::uint32_t dwPaddingGranularity;
  std::uint32_t dwFlags;
  std::uint32_t dwTotalFrames;
  std::uint32_t dwInitialFrames;
  std::uint32_t dwStreams;
  std::uint32_t dwSuggestedBufferSize;
  std::uint32_t dwWidth;
  std::uint32_t dwHeight;
  std::uint32_t dwReserved[4];
};
static_assert(sizeof(_avimainheader) == 64);

struct _aviextheader {
  std::uint32_t fcc;
  std::uint32_t cb;
  std::uint32_t dwGrandFrames;
  std::uint32_t dwFuture[61];
};
static_assert(sizeof(_aviextheader) == 256);

struct _avistreamheader {
  std::uint32_t fcc;
  std::uint32_t cb;
  std::uint32_t fccType;
  std::uint32_t fccHandler;
  std::uint32_t dwFlags;
  std::uint16_t wPriority;
  std::uint16_t wLanguage;
  std::uint32_t dwInitialFrames;
  std::uint32_t dwScale;
  std::uint32_t dwRate;
  std::uint32_t dwStart;
  std::uint32_t dwLength;
  std::uint32_t dwSuggestedBufferSize;
  std::uint32_t dwQuality;
  std::uint32_t dwSampleSize;
  struct {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
  } rcFrame;
};
static_assert(sizeof(_avistreamheader) == 64);

struct tagBITMAPINFOHEADER {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};
static_assert(sizeof(tagBITMAPINFOHEADER) == 40);

struct tWAVEFORMATEX {
  std::uint16_t wFormatTag;
  std::uint16_t nChannels;
  std::uint32_t nSamplesPerSec;
  std::uint32_t nAvgBytesPerSec;
  std::uint16_t nBlockAlign;
  std::uint16_t wBitsPerSample;
  std::uint16_t cbSize;
};
static_assert(sizeof(tWAVEFORMATEX) == 18);

// One entry of the legacy 'idx1' index.
struct AviOldIndexEntry {
  std::uint32_t dwChunkId;
  std::uint32_t dwFlags;
  std::uint32_t dwOffset;
  std::uint32_t dwSize;
};
static_assert(sizeof(AviOldIndexEntry) == 16);

#pragma pack(pop)
