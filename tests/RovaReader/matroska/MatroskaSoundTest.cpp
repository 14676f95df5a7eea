// Opus in WebM read through the engine against ffmpeg's decode of the same
// file: sample 0 lies at the first picture's time, the decoder's pre-skip
// never reaches the caller, and a read after a move gives the samples a
// read from the start gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "RovaReader.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FfmpegReference.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// The pre-skip of the first OpusHead in a file (its bytes 10 and 11).
int OpusPreSkip(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t head = bytes.find("OpusHead");
  if (head == std::string::npos || head + 12 > bytes.size()) return -1;
  return static_cast<std::uint8_t>(bytes[head + 10]) | static_cast<std::uint8_t>(bytes[head + 11]) << 8;
}

// ffmpeg's decode with the opus library, as 16-bit stereo.
Bytes LibopusPcm(const std::string& path) {
  const ProgramResult result = RunProgram(
      {"ffmpeg", "-nostdin", "-v", "error", "-c:a", "libopus", "-i", path, "-map", "0:a:0", "-f", "s16le", "-"});
  return Bytes(result.output.begin(), result.output.end());
}

TEST(MatroskaSoundTest, OpusStartsAtItsPlaceAndReadsTheSameAfterAMove) {
  TemporaryFolder folder;
  const std::string path = folder.File("clip.webm").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
                              "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t+1):d=3:s=48000", "-c:v", "libvpx-vp9",
                              "-deadline", "realtime", "-g", "10", "-c:a", "libopus", path}));
  const Bytes pcm = LibopusPcm(path);
  ASSERT_GT(pcm.size(), 2u * 48000 * 4);
  const int preSkip = OpusPreSkip(path);
  ASSERT_GT(preSkip, 0);
  // Where ffmpeg's first sample lies, counted from the first picture.
  const std::int64_t lead = (StreamStartTicks(path, "v:0") - StreamStartTicks(path, "a:0")) * 48000 / 27000000;
  const std::int64_t offset = lead - preSkip;
  ASSERT_GE(offset, 0);
  const auto expected = [&](INT64 position, INT count) {
    Bytes frames(static_cast<std::size_t>(count) * 4, 0);
    const auto from = static_cast<std::size_t>((position + offset) * 4);
    if (from < pcm.size())
      std::copy_n(pcm.begin() + static_cast<std::ptrdiff_t>(from), std::min(frames.size(), pcm.size() - from),
                  frames.begin());
    return frames;
  };

  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  library.Leak();
  for (const UINT flags : {0u, 0x4u, 0x800u}) {
    SCOPED_TRACE(flags);
    ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(create(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(reader->Open(platform::Utf8ToWide(path).c_str(), flags, nullptr, nullptr), S_OK);
    INT64 length = 0;
    ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
    ASSERT_GT(length, 2 * 48000);
    // In order from the start, then out of order.
    std::vector<INT64> positions;
    for (INT64 at = 0; at + 4800 <= 2 * 48000; at += 4800) positions.push_back(at);
    std::mt19937 random(9);
    for (int k = 0; k < 10; ++k) positions.push_back(static_cast<INT64>(random() % (2 * 48000)));
    positions.push_back(0);
    for (const INT64 at : positions) {
      Bytes block(4800 * 4, 0xA5);
      INT delivered = 0;
      ASSERT_EQ(reader->GetAudioBuffer(at, block.data(), 4800, &delivered, 0), S_OK) << at;
      ASSERT_EQ(delivered, 4800) << at;
      ASSERT_EQ(block, expected(at, 4800)) << at;
    }
  }
}

}  // namespace
