/*
 * Makes and reads the sound data that audio tests compare against. One half runs ffmpeg to encode
 * a tone or to decode a file to raw PCM; the other builds WAVE files in memory, where format
 * records are put together from little-endian fields and passed as chunk payloads to
 * RiffWaveWriter, whose Finish adds the RIFF header. ReadAudio and FramesOf then give a reader's
 * bytes and the matching stretch of reference PCM.
 */
#include "AudioFixtures.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "support/RunProgram.h"

bool Ffmpeg(const std::vector<std::string>& arguments) {
  // With -nostdin ffmpeg leaves the test's input alone, and -y overwrites an old output instead of
  // asking.
  std::vector<std::string> command{"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command).exitCode == 0;
}

bool MakeTone(const std::filesystem::path& path, double seconds, int rate, int channels,
              const std::vector<std::string>& outputOptions) {
  // Two tones, so that the channels differ and a swap or mix shows.
  const std::string source =
      "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t+1):d=" + std::to_string(seconds) + ":s=" + std::to_string(rate);
  // The source has two channels; with one requested, ffmpeg mixes them down.
  std::vector<std::string> arguments{"-f", "lavfi", "-i", source, "-ac", std::to_string(channels)};
  arguments.insert(arguments.end(), outputOptions.begin(), outputOptions.end());
  arguments.push_back(path.string());
  return Ffmpeg(arguments);
}

Bytes FfmpegPcm(const std::filesystem::path& file, const std::string& format, const std::string& decoder) {
  // The format is appended to the full name, so tone.wav decoded to s16le lands beside it as
  // tone.wav.s16le.
  const std::filesystem::path output = file.string() + "." + format;
  std::vector<std::string> arguments;
  // The decoder goes before -i; after it, ffmpeg would take the option as an encoder for the
  // output.
  if (!decoder.empty()) arguments.insert(arguments.end(), {"-c:a", decoder});
  arguments.insert(arguments.end(), {"-i", file.string(), "-f", format, output.string()});
  if (!Ffmpeg(arguments)) return {};
  return ReadBytes(output);
}

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutLe(Bytes& bytes, std::uint64_t value, int width) {
  // Lowest byte first: 0x1234 with width 2 gives 34 12. Bits above the width are dropped.
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

RiffWaveWriter& RiffWaveWriter::Chunk(const char* id, const Bytes& payload) {
  return ChunkClaiming(id, static_cast<std::uint32_t>(payload.size()), payload);
}

RiffWaveWriter& RiffWaveWriter::ChunkClaiming(const char* id, std::uint32_t claimedSize, const Bytes& payload) {
  chunks_.insert(chunks_.end(), id, id + 4);
  PutLe(chunks_, claimedSize, 4);
  chunks_.insert(chunks_.end(), payload.begin(), payload.end());
  // Padding follows the real payload, not the claimed size, and is not counted in the size field.
  if (payload.size() % 2) chunks_.push_back(0);
  return *this;
}

Bytes RiffWaveWriter::Finish() const {
  Bytes file{'R', 'I', 'F', 'F'};
  // The RIFF size covers the four bytes of WAVE and the chunks, but not its own eight-byte header.
  PutLe(file, chunks_.size() + 4, 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E'});
  file.insert(file.end(), chunks_.begin(), chunks_.end());
  return file;
}

Bytes FormatRecord(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                   std::uint32_t blockAlign) {
  // Bits are rounded up to whole bytes: 12 bits in 2 channels give 2 * 2 = 4.
  if (blockAlign == 0xFFFF) blockAlign = static_cast<std::uint32_t>((bits + 7) / 8 * channels);
  Bytes record;
  PutLe(record, tag, 2);
  PutLe(record, channels, 2);
  PutLe(record, rate, 4);
  // Multiplied in 64 bits, then cut to the field's four bytes.
  PutLe(record, std::uint64_t{rate} * blockAlign, 4);
  PutLe(record, blockAlign, 2);
  PutLe(record, bits, 2);
  return record;
}

Bytes ExtensibleRecord(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t subFormat) {
  Bytes record = FormatRecord(0xFFFE, channels, rate, bits);
  // The 22 bytes are 2 for valid bits, 4 for the speaker mask and 16 for the GUID.
  PutLe(record, 22, 2);    // cbSize
  PutLe(record, bits, 2);  // valid bits
  PutLe(record, channels == 1 ? 0x4 : 0x3, 4);
  PutLe(record, subFormat, 4);
  record.insert(record.end(), {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  return record;
}

AudioRead ReadAudio(IRovaFileReader* reader, INT64 position, INT count, INT blockAlign, INT option) {
  // The 0xA5 fill and the count of -1 reveal output the reader left unwritten.
  AudioRead read{E_FAIL, -1, Bytes(static_cast<size_t>(count) * static_cast<size_t>(blockAlign), 0xA5)};
  read.result = reader->GetAudioBuffer(position, read.bytes.data(), count, &read.delivered, option);
  return read;
}

Bytes FramesOf(const Bytes& pcm, INT64 first, INT64 count, INT blockAlign) {
  // Both ends are clipped: for 10 bytes, frames 2 to 4 of 4 bytes give bytes 8 and 9, and a start
  // past the end gives nothing.
  const auto begin = std::min(pcm.size(), static_cast<size_t>(first * blockAlign));
  const auto end = std::min(pcm.size(), static_cast<size_t>((first + count) * blockAlign));
  return Bytes(pcm.begin() + static_cast<std::ptrdiff_t>(begin), pcm.begin() + static_cast<std::ptrdiff_t>(end));
}
