/*
 * Lays out the RIFF header at fixed offsets. Numbers are stored byte by byte through shifts, so
 * the result is little-endian on any host; the format fields are taken as the audio info gives
 * them.
 */
#include "TeskEncEngine/wave/WaveHeader.h"

namespace wave {

namespace {

void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

// A four-letter literal has five chars; the closing zero is not copied.
void PutTag(std::uint8_t* at, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(tag[i]);
}

}  // namespace

std::array<std::uint8_t, kHeaderBytes> MakeHeader(IRovaAudioInfo& format, std::uint32_t dataBytes) {
  std::array<std::uint8_t, kHeaderBytes> header{};
  std::uint8_t* const h = header.data();
  PutTag(h, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the data.
  // For 1000 data bytes it is 1036.
  Put32(h + 4, dataBytes + 36);
  PutTag(h + 8, "WAVE");
  PutTag(h + 12, "fmt ");
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, static_cast<std::uint32_t>(format.GetChannels()));
  Put32(h + 24, static_cast<std::uint32_t>(format.GetSamplesPerSec()));
  Put32(h + 28, static_cast<std::uint32_t>(format.GetAvgBytesPerSec()));
  Put16(h + 32, static_cast<std::uint32_t>(format.GetBlockAlign()));
  Put16(h + 34, static_cast<std::uint32_t>(format.GetBitsPerSample()));
  PutTag(h + 36, "data");
  Put32(h + 40, dataBytes);
  return header;
}

}  // namespace wave
