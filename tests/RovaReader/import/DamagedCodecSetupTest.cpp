// Files whose codec setup is damaged (the decoder configuration of an AAC or
// HEVC track altered by a byte or two), opened through the reader bridge in
// every open mode: a decoder that cannot be opened is never used, so an
// open or a read fails or delivers, and never crashes.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "DecodedPictures.h"
#include "RovaReader/bridge/CReaderBridge.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;

struct DamageCase {
  const char* name;
  std::vector<std::string> encoding;  // after a video and a tone input
  // Bytes that lead to the patch, the distance from their start and what
  // is written there.
  std::string marker;
  std::size_t offset;
  std::string patch;
  UINT extraFlags;
  // Whether the video decodes, so that an open must give its pictures.
  bool videoDecodes;
};

void PrintTo(const DamageCase& test, std::ostream* out) { *out << test.name; }

// An AAC decoder configuration (after the descriptor tag 5 and its four
// length bytes) with the audio object type 0, which no decoder takes.
const std::string kAacConfig("\x05\x80\x80\x80", 4);
// The first parameter set's length in an HEVC configuration record, after
// the box name: 65535 bytes, far past the record's end.
const std::string kHevcConfig = "hvcC";

const DamageCase kCases[] = {
    {"h264_with_broken_aac.mp4",
     {"-map", "0", "-map", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"},
     kAacConfig,
     5,
     std::string(1, '\x02'),
     0,
     true},
    {"broken_aac.m4a", {"-map", "1", "-c:a", "aac"}, kAacConfig, 5, std::string(1, '\x02'), RovaOpen_AudioOnly, false},
    {"broken_hevc.mp4",
     {"-map", "0", "-c:v", "libx265", "-x265-params", "log-level=none", "-pix_fmt", "yuv420p"},
     kHevcConfig,
     4 + 27,
     "\xff\xff",
     0,
     false},
};

constexpr UINT kModes[] = {0u, UINT{RovaOpen_LowLevelFirst}, UINT{RovaOpen_TimeAddressed}};

class DamagedCodecSetupTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedCodecSetupTest, OpensOrFailsInEveryModeWithoutUsingTheBrokenDecoder) {
  const DamageCase& test = GetParam();
  TemporaryFolder folder;
  const std::string whole = folder.File(std::string("whole_") + test.name).string();
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1",
                                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1"};
  arguments.insert(arguments.end(), test.encoding.begin(), test.encoding.end());
  arguments.push_back(whole);
  ASSERT_TRUE(MakeWithFfmpeg(arguments));
  std::string bytes = ReadWholeFile(whole);
  const std::size_t at = bytes.find(test.marker);
  ASSERT_NE(at, std::string::npos);
  ASSERT_LE(at + test.offset + test.patch.size(), bytes.size());
  bytes.replace(at + test.offset, test.patch.size(), test.patch);
  const std::string path = folder.File(test.name).string();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // ffmpeg cannot open the damaged decoder either.
  EXPECT_FALSE(MakeWithFfmpeg({"-i", path, "-f", "null", "-"}));

  for (const UINT mode : kModes) {
    const UINT flags = mode | test.extraFlags;
    ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(platform::CreateComObject<CReaderBridge>(reader.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                       EngineReaderFactories(), nullptr),
              S_OK);
    const HRESULT opened = reader->Open(platform::Utf8ToWide(path).c_str(), flags, nullptr, nullptr);
    if (test.videoDecodes) {
      ASSERT_EQ(opened, S_OK) << flags;
    } else if (FAILED(opened)) {
      continue;
    }
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    ASSERT_TRUE(frame) << flags;
    for (const INT index : {0, 10, 3}) {
      const HRESULT read = reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0);
      if (test.videoDecodes) {
        EXPECT_EQ(read, S_OK) << flags << " frame " << index;
      }
    }
    std::vector<BYTE> pcm(4096 * 16);
    INT delivered = 0;
    // May fail or deliver (silence, for a file without sound); the read must only return.
    (void)reader->GetAudioBuffer(0, pcm.data(), 4096, &delivered, 0);
    ASSERT_EQ(reader->Close(), S_OK);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedCodecSetupTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DamageCase>& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
