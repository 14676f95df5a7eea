#pragma once
// What the hardware decoder tests share: test clips made with ffmpeg in an
// MPEG transport stream (elementary streams as the demuxers hand them),
// ffmpeg's own per-picture checksums of a clip in a pixel format, the
// checksum of bytes, a scope that switches the emulated GPU on, and the
// fixture of a decoder's tests over a table of streams.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DecodedPictures.h"
#include "PacketSource.h"
#include "platform/codecsdk/records/VideoFormat.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

constexpr std::size_t kFrames = 10;
constexpr INT64 kFrameTicks = 27'000'000 / 25;

// Encoder options. Inline, so that the stream tables of every test file
// see them made.
inline const std::vector<std::string> kH264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "2", "-g", "5"};
std::vector<std::string> Hevc(const std::string& pixelFormat);

// A clip of frames pictures of testsrc at size, encoded with the options.
bool EncodeClip(const std::string& path, const std::vector<std::string>& options, const std::string& size = "64x48",
                int frames = 10);

// The md5 column of "ffmpeg -f framemd5" for the clip's pictures converted
// to pixelFormat, after the filter when one is given; empty when ffmpeg
// fails.
std::vector<std::string> FrameMd5s(const std::string& path, const std::string& pixelFormat,
                                   const std::string& filter = {});

std::string Md5Hex(const Bytes& bytes);

// The video packets of a clip made with EncodeClip.
std::vector<SourcePacket> EncodeAndRead(const std::string& path, const std::vector<std::string>& options,
                                        const std::string& size = "64x48");

// The packets of b after those of a, b's times following a's last picture.
std::vector<SourcePacket> Joined(std::vector<SourcePacket> a, const std::vector<SourcePacket>& b);

// A 25 fps stream of the size as the demuxer describes it.
platform::codecsdk::McVideoFormat StreamFormat(std::uint32_t width = 64, std::uint32_t height = 48);

platform::ComPtr<PacketSource> MakeSource(std::vector<SourcePacket> packets);

// The checksum of every picture handed out in fourCC until the stream ends
// (or most pictures), their times, and the result that ended it.
struct DecodeRun {
  std::vector<std::string> md5s;
  std::vector<INT64> times;
  HRESULT end = S_OK;
};
DecodeRun DecodeAll(IMCLLVideoDecoder* decoder, UINT fourCC, INT bytesPerSample, std::size_t most = 3 * kFrames);

// Decodes every picture in fourCC: expects reference's checksums, the
// stream's end, and the packets' times in presentation order.
void ExpectEveryPictureAsReference(IMCLLVideoDecoder* decoder, const std::vector<SourcePacket>& packets,
                                   const std::vector<std::string>& reference, UINT fourCC, INT bytesPerSample);

// The stream format a decoder reads from the first picture.
struct FirstPictureFormat {
  UINT fourCC;
  INT bitDepth;
  INT chromaFormat;
};

// ExpectEveryPictureAsReference, then the stream format the decoder read.
void ExpectEveryPictureAndFormat(IMCLLVideoDecoder* decoder, const std::vector<SourcePacket>& packets,
                                 const std::vector<std::string>& reference, UINT fourCC, INT bytesPerSample,
                                 const FirstPictureFormat& format);

// The decoder made by make, fed the packets with a few of them flagged as
// hidden samples: expects it to hand out exactly the pictures it hands out
// without the flags, less those of the hidden packets' times.
void ExpectPicturesOfHiddenSamplesLeftOut(
    const std::function<platform::ComPtr<IMCLLVideoDecoder>(IMCLLDemuxerCallback*)>& make,
    const std::vector<SourcePacket>& packets, UINT fourCC, INT bytesPerSample);

// The emulated GPU for the life of the scope, with the given NVDEC limits;
// the defaults and the real (absent) hardware come back at its end.
class EmulatedGpuScope {
 public:
  explicit EmulatedGpuScope(const platform::hw::EmulatedNvdecSettings& settings = {});
  EmulatedGpuScope(const EmulatedGpuScope&) = delete;
  EmulatedGpuScope& operator=(const EmulatedGpuScope&) = delete;
  ~EmulatedGpuScope();
};

// A decoder's test over one clip of a table of streams (Case) on the
// emulated GPU; the decoder's SetUp makes the clip and ffmpeg's checksums.
template <class Case>
class EmulatedStreamTest : public testing::TestWithParam<Case> {
 protected:
  EmulatedGpuScope gpu_;
  TemporaryFolder folder_;
  std::string path_;
  std::vector<SourcePacket> packets_;
  std::vector<std::string> reference_;
  platform::ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};
