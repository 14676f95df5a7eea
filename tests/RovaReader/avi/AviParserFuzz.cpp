// Feeds the AVI parser a bounded number of mutated files made from valid
// ones, under the sanitizers: any crash, read past a buffer, allocation the
// file does not justify or undefined behaviour fails the run. Every file is
// served from memory, opened and read through its index; every eighth is
// also opened by the reader itself from a file. The same seed gives the
// same run.
//
//   AviParserFuzz [iterations [seed]]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "AudioFixtures.h"
#include "AviRiffWriter.h"
#include "ByteMutation.h"
#include "RovaReader/avi/CAviParser.h"
#include "RovaReader/avi/CAviReader.h"
#include "platform/com/ComObject.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"

namespace {

// A generic file reader over bytes in memory.
class MemoryFile final : public platform::ComObject<IRovaGenericFileReader> {
 public:
  // Only a reference to the bytes is kept, so the caller's buffer must outlive the reader;
  // ParseInMemory drops its reader before it returns.
  explicit MemoryFile(const Bytes& bytes) : bytes_(bytes) {}
  HRESULT Open(const wchar_t*) noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  // Method 1 moves from the current position, and any other value counts from the start of the
  // file. A negative target is refused and leaves the position alone, while one past the end is
  // accepted and shows up as an empty Read.
  HRESULT SetFilePosition(INT64 distance, INT64* newPosition, INT moveMethod) noexcept override {
    const INT64 target = moveMethod == 1 ? position_ + distance : distance;
    if (target < 0) return E_INVALIDARG;
    position_ = target;
    if (newPosition) *newPosition = position_;
    return S_OK;
  }
  HRESULT Read(BYTE* buffer, INT bytesWanted, UINT* bytesRead) noexcept override {
    *bytesRead = 0;
    if (bytesWanted < 0) return E_INVALIDARG;
    // Besides answering a read at or past the end with zero bytes, this keeps the unsigned
    // subtraction below from wrapping. With 100 bytes at position 90, a request for 64 delivers 10
    // and the next one 0, both with S_OK, so callers must look at bytesRead.
    if (position_ >= static_cast<INT64>(bytes_.size())) return S_OK;
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(bytesWanted),
                                             bytes_.size() - static_cast<std::size_t>(position_));
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += static_cast<INT64>(count);
    *bytesRead = static_cast<UINT>(count);
    return S_OK;
  }
  INT64 GetFilePosition() noexcept override { return position_; }
  INT64 GetFileSize() noexcept override { return static_cast<INT64>(bytes_.size()); }
  HRESULT GetLastModifiedTime(SYSTEMTIME*) noexcept override { return E_FAIL; }

 private:
  const Bytes& bytes_;
  INT64 position_ = 0;
};

// Identifiers and extreme values that blind mutation would seldom produce: one given four-byte tag
// turns up once in 2^32 uniform draws.
const Bytes kTokens[] = {
    {'R', 'I', 'F', 'F'},
    {'A', 'V', 'I', ' '},
    {'A', 'V', 'I', 'X'},
    {'L', 'I', 'S', 'T'},
    {'h', 'd', 'r', 'l'},
    {'s', 't', 'r', 'l'},
    {'s', 't', 'r', 'h'},
    {'s', 't', 'r', 'f'},
    {'m', 'o', 'v', 'i'},
    {'i', 'd', 'x', '1'},
    {'i', 'n', 'd', 'x'},
    {'o', 'd', 'm', 'l'},
    {'v', 'i', 'd', 's'},
    {'a', 'u', 'd', 's'},
    {'i', 'a', 'v', 's'},
    {'0', '0', 'd', 'c'},
    {'0', '1', 'w', 'b'},
    {'P', 'r', 'm', 'A'},
    {'C', 't', 's', 'I'},
    {0xFF, 0xFF, 0xFF, 0xFF},
    {0x00, 0x00, 0x00, 0x80},
    {0xFE, 0xFF},
    {0},
    {1},
    {0x7F},
};

Bytes SomeBytes(int seed, std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed * 7 + static_cast<int>(i));
  return bytes;
}

// The elements of a braced list are evaluated in order, which matters because the same writer is
// finished four times with settings added in between. Moving an element may change the files after
// it.
std::vector<Bytes> Seeds() {
  AviRiffWriter withAudio({});
  withAudio.Audio(FormatRecord(1, 2, 48000, 16), 30).RiffChunk("PrmA", PrmAPayload(40, 33));
  withAudio.RiffChunk("CtsI", CtsIPayload(1));
  for (int i = 0; i < 4; ++i) withAudio.Frame(SomeBytes(i, 256)).AudioChunk(SomeBytes(i, 40));
  AviRiffWriter dropped({});
  dropped.Audio(FormatRecord(1, 1, 8000, 8)).Frame(SomeBytes(0, 256)).DroppedFrame().Frame(SomeBytes(2, 256));
  dropped.AudioChunk(SomeBytes(3, 33));
  return {
      withAudio.Finish(AviIndexKind::Idx1Relative),
      withAudio.Finish(AviIndexKind::Idx1Absolute),
      withAudio.Spans(2).Finish(AviIndexKind::OpenDmlWithIdx1),
      dropped.Finish(AviIndexKind::OpenDml),
      withAudio.ExtensionFrom(3).Finish(AviIndexKind::OpenDml),
  };
}

// Opens the bytes and reads a few frames and audio runs through the index.
long ParseInMemory(const Bytes& bytes, std::mt19937& random) {
  const platform::ComPtr<IRovaGenericFileReader> file(new MemoryFile(bytes));
  CAviParser parser(nullptr);
  if (FAILED(parser.Open(file.Get()))) return 0;
  long delivered = 0;
  Bytes buffer(1024);
  for (int i = 0; i < 6; ++i) {
    INT bytesRead = 0;
    // Capacities run from 0 to 1024, so some are smaller than a 256-byte seed frame. The draw has
    // a statement of its own because the order of two draws inside one call's arguments is not
    // fixed, and a seed must repeat its run. Frame numbers run from -1 to 6, which takes in a
    // negative one and some past the end of the three- and four-frame seeds.
    const INT capacity = static_cast<INT>(random() % (buffer.size() + 1));
    if (SUCCEEDED(parser.ReadVideoFrame(static_cast<INT64>(random() % 8) - 1, buffer.data(), capacity, &bytesRead)))
      delivered += bytesRead;
  }
  const auto& format = parser.AudioFormat();
  if (format && format->blockAlign > 0) {
    for (int i = 0; i < 4; ++i) {
      const INT count = static_cast<INT>(random() % 64);
      // Sized to exactly the requested blocks, so that a single byte written too many falls
      // outside the allocation, where the sanitizers can see it.
      Bytes audio(static_cast<std::size_t>(count) * format->blockAlign);
      INT read = 0;
      (void)parser.ReadAudioSamples(static_cast<INT64>(random() % 80), audio.data(), count, &read);
      delivered += read;
    }
  }
  return delivered;
}

// A refused file counts as 0 and is no failure. The reader is released on return, before the next
// call rewrites the same path.
long ReadAsFile(const Bytes& bytes, const std::filesystem::path& file) {
  WriteBytes(file, bytes);
  platform::ComPtr<IRovaFileReader> reader;
  if (FAILED(CAviReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr))) return 0;
  const std::wstring path = platform::Utf8ToWide(file.string());
  return FAILED(reader->Open(path.c_str(), 0, nullptr, nullptr)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
  // One generator drives both the mutations and the reads. ParseInMemory draws nothing for a file
  // that does not open, so a parser change that accepts or refuses one more file shifts every
  // mutation after it for the same seed.
  std::mt19937 random(seed);
  const std::vector<Bytes> seeds = Seeds();
  TemporaryFolder folder;
  const auto file = folder.File("fuzz.avi");
  long delivered = 0;
  long opened = 0;
  for (long i = 0; i < iterations; ++i) {
    const Bytes bytes = MutateWithTokens(seeds[random() % seeds.size()], random, kTokens);
    delivered += ParseInMemory(bytes, random);
    // File 0 is included, so the default 20000 iterations open 2500 files from disk.
    if (i % 8 == 0) opened += ReadAsFile(bytes, file);
  }
  std::printf("%ld files, %ld bytes and blocks delivered, %ld opened by the reader\n", iterations, delivered, opened);
  return 0;
}
