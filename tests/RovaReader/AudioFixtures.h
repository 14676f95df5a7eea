#pragma once
// Media for the audio reader and decoder tests: files the ffmpeg tool makes
// and decodes (its PCM is the reference), RIFF files put together byte by
// byte, and reading a reader's sample frames.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "RovaFileReader.h"
#include "platform/com/ComPtr.h"

using Bytes = std::vector<std::uint8_t>;

// Runs ffmpeg quietly, overwriting its output; true when it succeeded.
bool Ffmpeg(const std::vector<std::string>& arguments);
// A test tone of the given length made by ffmpeg with the output options.
bool MakeTone(const std::filesystem::path& path, double seconds, int rate, int channels,
              const std::vector<std::string>& outputOptions);
// The raw samples ffmpeg decodes a file to ("s16le", "s24le", "f32le"),
// with an optional decoder name; empty when ffmpeg failed.
Bytes FfmpegPcm(const std::filesystem::path& file, const std::string& format, const std::string& decoder = "");

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

void PutLe(Bytes& bytes, std::uint64_t value, int width);

// A RIFF WAVE file chunk by chunk; odd chunks get their pad byte.
class RiffWaveWriter {
 public:
  RiffWaveWriter& Chunk(const char* id, const Bytes& payload);
  // A chunk whose size field says claimedSize whatever follows.
  RiffWaveWriter& ChunkClaiming(const char* id, std::uint32_t claimedSize, const Bytes& payload);
  Bytes Finish() const;

 private:
  Bytes chunks_;
};

// A format record; blockAlign 0xFFFF means whole bytes per sample times channels.
Bytes FormatRecord(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                   std::uint32_t blockAlign = 0xFFFF);
// The extensible record with the sub-format GUID whose first field is given.
Bytes ExtensibleRecord(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t subFormat);

// Frames read from a reader at a position; the bytes of what was delivered.
struct AudioRead {
  HRESULT result;
  INT delivered;
  Bytes bytes;  // count * block align bytes, silence past what was delivered
};
AudioRead ReadAudio(IRovaFileReader* reader, INT64 position, INT count, INT blockAlign, INT option = 0);

// The bytes of frames [first, first + count) of raw PCM, clipped to its end.
Bytes FramesOf(const Bytes& pcm, INT64 first, INT64 count, INT blockAlign);
