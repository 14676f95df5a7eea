// Feeds the WAVE reader's RIFF parsing a bounded number of mutated files
// made from valid ones, under the sanitizers: any crash, read past a buffer
// or undefined behaviour fails the run. Every file goes through the header
// parser, the format checks and the chunk walk in memory; every sixteenth
// is also opened and read by the reader itself. The same seed gives the
// same run.
//
//   WaveChunkFuzz [iterations [seed]]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "AudioFixtures.h"
#include "ByteMutation.h"
#include "RovaReader/audio/CWavReader.h"
#include "RovaReader/audio/RiffChunks.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"

namespace {

// Bytes that steer a mutation towards the parser's own paths.
const Bytes kTokens[] = {
    {'f', 'm', 't', ' '},
    {'d', 'a', 't', 'a'},
    {'L', 'I', 'S', 'T'},
    {'R', 'I', 'F', 'F'},
    {'W', 'A', 'V', 'E'},
    {0xFF, 0xFF, 0xFF, 0xFF},
    {0xFE, 0xFF},
    {0x03, 0x00},
    {0x01, 0x00},
    {0x11, 0x00, 0x00, 0x00},
    {0},
    {0x7F},
};

std::vector<Bytes> Seeds() {
  Bytes samples;
  for (int i = 0; i < 600; ++i) samples.push_back(static_cast<std::uint8_t>(i * 37));
  return {
      RiffWaveWriter().Chunk("fmt ", FormatRecord(1, 2, 48000, 16)).Chunk("data", samples).Finish(),
      RiffWaveWriter()
          .Chunk("junk", Bytes(5, 1))
          .Chunk("fmt ", ExtensibleRecord(2, 44100, 24, 1))
          .Chunk("LIST", Bytes(7, 2))
          .Chunk("data", samples)
          .Chunk("LIST", Bytes(30, 3))
          .Finish(),
      RiffWaveWriter().Chunk("fmt ", FormatRecord(3, 1, 8000, 32)).Chunk("data", samples).Finish(),
      RiffWaveWriter().Chunk("fmt ", FormatRecord(1, 1, 22050, 8)).ChunkClaiming("data", 100000, samples).Finish(),
  };
}

// The parse steps over the bytes in memory; folded into a count so that
// nothing is optimised away.
int ParseInMemory(const Bytes& bytes) {
  WaveHeader header{};
  if (ParseWaveHeader(bytes, &header) != WaveHeaderStatus::Ok) return 0;
  int accepted = CheckWaveFormat(header.format) == WaveFormatStatus::Ok ? 1 : 0;
  const auto source = [&bytes](INT64 offset, BYTE* out) {
    if (offset < 0 || static_cast<std::size_t>(offset) + 8 > bytes.size()) return false;
    std::memcpy(out, bytes.data() + offset, 8);
    return true;
  };
  INT64 dataOffset = 0;
  DWORD dataSize = 0;
  if (FindDataChunk(
          header.nextChunk, source, [] { return false; }, &dataOffset, &dataSize) == DataChunkStatus::Found)
    accepted += static_cast<int>(dataSize & 1);
  return accepted;
}

// The reader over the same bytes as a file: open, then a few reads.
int ReadAsFile(const Bytes& bytes, const std::filesystem::path& file, std::mt19937& random) {
  WriteBytes(file, bytes);
  platform::ComPtr<IRovaFileReader> reader;
  if (FAILED(CWavReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr))) return 0;
  const std::wstring path = platform::Utf8ToWide(file.string());
  if (FAILED(reader->Open(path.c_str(), RovaOpen_AudioOnly, nullptr, nullptr))) return 0;
  platform::ComPtr<IRovaAudioInfo> info;
  if (FAILED(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()))) return 0;
  INT64 length = 0;
  if (FAILED(reader->GetAudioLength(&length))) return 0;
  int delivered = 0;
  for (int i = 0; i < 4; ++i) {
    const INT64 position = static_cast<INT64>(random() % static_cast<std::uint32_t>(length + 10));
    const INT count = 1 + static_cast<INT>(random() % 3000);
    const AudioRead read = ReadAudio(reader.Get(), position, count, info->GetBlockAlign(), static_cast<INT>(i & 1));
    delivered += read.delivered;
  }
  return delivered;
}

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
  std::mt19937 random(seed);
  const std::vector<Bytes> seeds = Seeds();
  TemporaryFolder folder;
  const auto file = folder.File("fuzz.wav");
  long accepted = 0;
  long delivered = 0;
  for (long i = 0; i < iterations; ++i) {
    const Bytes bytes = MutateWithTokens(seeds[random() % seeds.size()], random, kTokens);
    accepted += ParseInMemory(bytes);
    if (i % 16 == 0) delivered += ReadAsFile(bytes, file, random);
  }
  std::printf("%ld files, %ld parsed through, %ld frames delivered\n", iterations, accepted, delivered);
  return 0;
}
