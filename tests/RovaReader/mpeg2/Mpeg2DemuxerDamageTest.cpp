// Transport streams that are not what they claim: one cut short, whose
// pictures before the cut still read as ffmpeg reads them and whose missing
// end gives black or the last picture, and ones with damaged packets, which
// may fail a request but never crash or read out of bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "DecodedPictures.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;

constexpr INT kFrames = 75;

std::string MakeWhole(const TemporaryFolder& folder) {
  const std::string path = folder.File("whole.ts").string();
  const bool made = MakeWithFfmpeg({"-f",   "lavfi",   "-i",       "testsrc2=size=320x240:rate=25:duration=3",
                                    "-f",   "lavfi",   "-i",       "sine=sample_rate=48000:duration=3",
                                    "-map", "0",       "-map",     "1",
                                    "-c:v", "libx264", "-g",       "12",
                                    "-bf",  "2",       "-pix_fmt", "yuv420p",
                                    "-c:a", "mp2",     path});
  return made ? path : std::string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ComPtr<IRovaFileReader> Open(const std::string& path, UINT flags) {
  ComPtr<IRovaFileReader> reader;
  EXPECT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  const HRESULT hr = reader->Open(platform::Utf8ToWide(path).c_str(), flags, nullptr, nullptr);
  return SUCCEEDED(hr) ? reader : nullptr;
}

TEST(Mpeg2DemuxerDamageTest, PicturesBeforeACutEndStillDecode) {
  TemporaryFolder folder;
  const std::string whole = MakeWhole(folder);
  ASSERT_FALSE(whole.empty());
  const std::string bytes = ReadWholeFile(whole);
  const std::string path = folder.File("cut.ts").string();
  // Not on a packet boundary.
  WriteFile(path, bytes.substr(0, bytes.size() - bytes.size() / 7 - 77));
  const std::vector<std::string> hashes = FrameHashes(path, "yuv420p");
  ASSERT_GT(hashes.size(), 40u);
  ASSERT_LT(hashes.size(), static_cast<std::size_t>(kFrames));
  const auto last = static_cast<INT>(hashes.size()) - 1;
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}, UINT{RovaOpen_NoIndexMode}}) {
    SCOPED_TRACE(flags);
    const auto reader = Open(path, flags);
    ASSERT_TRUE(reader);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    // Some pictures before the cut, sought and then decoded on into it.
    for (const INT index : {last - 14, last - 20, 3, last - 16, last - 15}) {
      ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
      EXPECT_EQ(Md5(PackedPlanes(frame.Get())), hashes[static_cast<std::size_t>(index)]) << index;
    }
    INT total = 0;
    ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
    const HRESULT hr = reader->GetVideoBuffer(total - 1, VideoFourCC_I420, frame.Get(), 0);
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
  }
}

// Every few kilobytes a run of bytes is overwritten; the reader is then
// driven through its requests. Results may be failures; what counts is
// that nothing crashes or reads out of bounds (the sanitizers watch).
TEST(Mpeg2DemuxerDamageTest, DamagedPacketsNeverCrash) {
  TemporaryFolder folder;
  const std::string whole = MakeWhole(folder);
  ASSERT_FALSE(whole.empty());
  const std::string bytes = ReadWholeFile(whole);
  int opened = 0;
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::string damaged = bytes;
    std::uniform_int_distribution<int> value(0, 255);
    for (std::size_t at = 400; at + 64 < damaged.size(); at += 3000 + random() % 4000) {
      for (std::size_t i = 0; i < 1 + random() % 48; ++i) damaged[at + i] = static_cast<char>(value(random));
    }
    const std::string path = folder.File("damaged" + std::to_string(seed) + ".ts").string();
    WriteFile(path, damaged);
    for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}, UINT{RovaOpen_NoIndexMode}}) {
      const auto reader = Open(path, flags);
      if (!reader) continue;
      ++opened;
      const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
      INT total = 0;
      ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
      // A damaged picture or sound block may fail or deliver; the reads must only return.
      for (const INT index : {0, total / 2, total / 2 + 1, total - 1, 5, total / 3}) {
        (void)reader->GetVideoBuffer(std::max(index, 0), VideoFourCC_I420, frame.Get(), 0);
      }
      ComPtr<IRovaAudioInfo> info;
      if (SUCCEEDED(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()))) {
        std::vector<BYTE> block(static_cast<std::size_t>(info->GetBlockAlign()) * 4096);
        INT delivered = 0;
        for (const INT64 position : {INT64{0}, INT64{50000}, INT64{4096}, INT64{100000}}) {
          (void)reader->GetAudioBuffer(position, block.data(), 4096, &delivered, 0);
          EXPECT_LE(delivered, 4096);
        }
      }
    }
  }
  // A few damaged packets do not make a whole file unreadable.
  EXPECT_GT(opened, 0);
}

}  // namespace
