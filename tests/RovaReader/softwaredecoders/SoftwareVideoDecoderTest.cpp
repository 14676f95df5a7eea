// The software video decoders over real packets of ffmpeg-made streams:
// every picture against the checksum the library's own tool gives, the
// stream format read from the first picture, a packet dav1d takes only in
// parts, monochrome pictures, the stream's end, and a flush that breaks a
// request in progress.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <new>
#include <thread>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "DecodedPictures.h"
#include "PacketSource.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"
#include "RovaReader/softwaredecoders/CDav1dDecoder.h"
#include "RovaReader/softwaredecoders/CLibvpxDecoder.h"
#include "RovaReader/softwaredecoders/CMFVideoDecoder.h"
#include "platform/com/ComObject.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// These must agree with the source written out in Encode, size=64x48, duration=0.4 and rate=25:
// 0.4 s at 25 pictures a second gives the 10 frames. Changing one side alone breaks the packet
// count and the plane arithmetic below.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::size_t kFrames = 10;

// Chooses both the decoder under test, in MakeDecoder, and the tool that gives the reference, in
// ReferenceMd5. The last two share one decoder class and are stored in AVI instead of IVF.
enum class Library { Dav1d, Vp8, Vp9, Mpeg4, MotionJpeg };

// One stream to encode and what the decoder must report about it. The name becomes part of the
// test's name, so it may hold only characters gtest accepts there.
struct StreamCase {
  const char* name;
  Library library;
  std::vector<std::string> options;
  // The layout the pictures are written in: the one the reference tool
  // hashes.
  UINT fourCC;
  // The stream format read from the first picture.
  UINT infoFourCC;
  INT bitDepth;
  // Primaries, transfer and matrix are the numeric codes of the common video colour description:
  // bt709 options give 1, 1, 1, and a stream that says nothing about its colours gives 2, 2, 2.
  INT primaries;
  INT transfer;
  INT matrix;
};

// The options stand after the input and before the output path, so ffmpeg applies them to the
// output; the container follows from the path's extension. A failing encoder only returns false,
// and the caller has to assert on it.
bool Encode(const std::string& path, const std::vector<std::string>& options) {
  std::vector<std::string> arguments = {
      "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=0.4:size=64x48:rate=25"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(path);
  return RunProgram(arguments).exitCode == 0;
}

// md5sum prints 32 hex digits and then the file name, so only the first 32 characters are kept. A
// failed run gives an empty string, which can never equal a real checksum.
std::string Md5Of(const std::string& path) {
  const ProgramResult result = RunProgram({"md5sum", path});
  return result.exitCode == 0 ? result.output.substr(0, 32) : std::string();
}

// The checksum of the decoded pictures as the library's own tool gives it.
std::string ReferenceMd5(Library library, const std::string& path, const TemporaryFolder& folder) {
  switch (library) {
    case Library::Dav1d: {
      const std::string out = folder.File("reference.md5").string();
      if (RunProgram({"dav1d", "-q", "-i", path, "--muxer", "md5", "-o", out}).exitCode != 0) return {};
      // Reading with >> stops at white space, so a line end after the digest does not get into the
      // comparison. If the file cannot be opened, the string stays empty and the length check in
      // the fixture fails.
      std::ifstream file(out);
      std::string md5;
      file >> md5;
      return md5;
    }
    case Library::Vp8:
    case Library::Vp9: {
      // With --rawvideo the hash covers the bare planes without any container headers, which is
      // what PackedPlanes collects from the decoder's frames.
      const ProgramResult result = RunProgram({"vpxdec", "--md5", "--rawvideo", path});
      return result.exitCode == 0 ? result.output.substr(0, 32) : std::string();
    }
    case Library::Mpeg4:
    case Library::MotionJpeg: {
      // ffmpeg's own decode, in the stream's own pixel format.
      const std::string raw = folder.File("reference.yuv").string();
      // No -pix_fmt is given, so a 4:2:2 stream is written as 4:2:2. The fourCC of its StreamCase
      // has to ask the decoder for the same layout, or the two checksums cover different bytes.
      if (RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", path, "-f", "rawvideo", raw}).exitCode !=
          0)
        return {};
      return Md5Of(raw);
    }
  }
  return {};
}

platform::codecsdk::McVideoFormat StreamFormat() {
  // The braces zero the whole structure, so any field not set here reaches the decoder as 0 and
  // not as stack garbage.
  platform::codecsdk::McVideoFormat format{};
  format.width = kWidth;
  format.height = kHeight;
  format.averageTimePerFrame = 400'000;  // 25 fps in 100-ns units
  return format;
}

// The dav1d class needs no format code, while the other two classes serve two formats each and are
// told which one by the RovaVideo_ value. The same container format goes to all of them.
HRESULT MakeDecoder(Library library, IMCLLDemuxerCallback* source, IMCLLVideoDecoder** out) {
  const auto format = StreamFormat();
  switch (library) {
    case Library::Dav1d:
      return CDav1dDecoder::CreateInstance(out, &format, 0, source, nullptr);
    case Library::Vp8:
      return CLibvpxDecoder::CreateInstance(out, RovaVideo_Vp8, &format, 0, 0, source, nullptr);
    case Library::Vp9:
      return CLibvpxDecoder::CreateInstance(out, RovaVideo_Vp9, &format, 0, 0, source, nullptr);
    case Library::Mpeg4:
      return CMFVideoDecoder::CreateInstance(out, RovaVideo_Mpeg4, &format, 0, 0, source, nullptr);
    case Library::MotionJpeg:
      return CMFVideoDecoder::CreateInstance(out, RovaVideo_MotionJpeg, &format, 0, 0, source, nullptr);
  }
  return E_FAIL;
}

// The downcast is valid because the object was created as a PacketSource just above; the tests
// need that type for Rewind, Reads and hiddenPackets. endsWithEmptySample chooses whether the
// source reports its end with an empty sample or with a failing read.
ComPtr<PacketSource> MakeSource(std::vector<SourcePacket> packets, bool endsWithEmptySample = true) {
  ComPtr<IMCLLDemuxerCallback> source;
  EXPECT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                    std::move(packets), endsWithEmptySample),
            S_OK);
  return ComPtr<PacketSource>(static_cast<PacketSource*>(source.Get()));
}

// Every picture the decoder hands out until the stream ends, written as
// fourCC and packed; the pictures' times; the result that ended it.
struct DecodeRun {
  // Packed pictures one after another in the order they came out, without gaps. As the pictures of
  // a run have one size, size divided by count gives the bytes of one.
  Bytes pictures;
  std::size_t count = 0;
  // Runs parallel to the pictures: entry i is the time of picture i, in ticks of 27 MHz.
  std::vector<INT64> times;
  // The first result other than S_OK. It stays S_OK when the loop stopped at its limit, so
  // comparing it with the end-of-stream code also catches a decoder that gives too many pictures.
  HRESULT end = S_OK;
};

// Stops after one picture more than expected.
DecodeRun DecodeAll(IMCLLVideoDecoder* decoder, UINT fourCC, std::size_t expected = kFrames) {
  DecodeRun run;
  // The same frame takes every picture, so its planes have to be copied out before the next
  // request writes over them.
  const auto frame = MakeFrame(decoder);
  // The limit keeps a decoder that never reports an end from looping for good. With expected at
  // 10, an eleventh picture is still recorded and makes the count wrong; the request made after it
  // is evaluated before the count is tested, so a twelfth picture may be fetched and dropped.
  while ((run.end = decoder->GetNextVideoFrame(fourCC, frame.Get())) == S_OK && run.count <= expected) {
    // W010 stores a sample in two bytes; the other layouts the tests ask for take one.
    const Bytes packed = PackedPlanes(frame.Get(), fourCC == VideoFourCC_W010 ? 2 : 1);
    run.pictures.insert(run.pictures.end(), packed.begin(), packed.end());
    run.times.push_back(PictureTime(frame.Get()));
    ++run.count;
  }
  return run;
}

std::string Md5OfBytes(const Bytes& bytes, const TemporaryFolder& folder) {
  const std::string path = folder.File("decoded.yuv").string();
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before md5sum opens it; a named stream still open here could leave the last bytes
  // unwritten.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return Md5Of(path);
}

// Encodes the clip anew for every test into a folder of its own, so tests share no files. The
// checks in SetUp are fatal, and gtest then skips the test body, which may therefore index the
// packets without checking them again.
class SoftwareDecoderTest : public testing::TestWithParam<StreamCase> {
 protected:
  void SetUp() override {
    const bool avi = GetParam().library == Library::Mpeg4 || GetParam().library == Library::MotionJpeg;
    path_ = folder_.File(avi ? "clip.avi" : "clip.ivf").string();
    ASSERT_TRUE(Encode(path_, GetParam().options));
    packets_ = ReadPackets(path_, "video");
    // One packet per picture is what lets the tests use one index for both, such as
    // packets_[6].time as the time of the seventh picture.
    ASSERT_EQ(packets_.size(), kFrames);
    reference_ = ReferenceMd5(GetParam().library, path_, folder_);
    // An MD5 has 32 hex digits. A missing tool gives an empty reference, which is reported here
    // and not later as a decoding difference.
    ASSERT_EQ(reference_.size(), 32u);
  }

  // The fatal gtest checks cannot be used in a function that returns a value, so a failed creation
  // is only recorded and the pointer is returned as it is.
  ComPtr<IMCLLVideoDecoder> Decoder(IMCLLDemuxerCallback* source) {
    ComPtr<IMCLLVideoDecoder> decoder;
    EXPECT_EQ(MakeDecoder(GetParam().library, source, decoder.ReleaseAndGetAddressOf()), S_OK);
    return decoder;
  }

  TemporaryFolder folder_;
  std::string path_;
  std::vector<SourcePacket> packets_;
  std::string reference_;
};

// The checksum runs over all pictures in hand-out order, so a wrong sample, a missing picture and
// two swapped pictures each change it. The count and the times then help to tell these apart.
TEST_P(SoftwareDecoderTest, EveryPictureMatchesTheToolsChecksum) {
  const auto source = MakeSource(packets_);
  const auto decoder = Decoder(source.Get());
  const DecodeRun run = DecodeAll(decoder.Get(), GetParam().fourCC);
  EXPECT_EQ(run.count, kFrames);
  EXPECT_EQ(run.end, ROVA_E_END_OF_STREAM);
  EXPECT_EQ(Md5OfBytes(run.pictures, folder_), reference_);
  std::vector<INT64> times;
  for (const auto& packet : packets_) times.push_back(packet.time);
  // Pictures come out in presentation order, packets in decode order.
  std::sort(times.begin(), times.end());
  EXPECT_EQ(run.times, times);
  // The end is lasting: a further request gives the same code and not a picture or another error.
  // No frame is needed for that answer.
  EXPECT_EQ(decoder->GetNextVideoFrame(GetParam().fourCC, nullptr), ROVA_E_END_OF_STREAM);
}

// Hidden samples are decoded, for the pictures after them, but their own
// pictures are not handed out: the others come as without the flag.
TEST_P(SoftwareDecoderTest, PicturesOfHiddenSamplesAreNotHandedOut) {
  const auto plain = MakeSource(packets_);
  // The decoder is a temporary that lives until the end of this statement, so it is gone before
  // the second decoder starts on its own source.
  const DecodeRun all = DecodeAll(Decoder(plain.Get()).Get(), GetParam().fourCC);
  ASSERT_EQ(all.count, kFrames);
  // Needs a count above zero, which the assertion above guarantees.
  const std::size_t pictureBytes = all.pictures.size() / all.count;

  const auto source = MakeSource(packets_);
  // Indices into the packets. Packet 0 starts the stream and later pictures predict from it, so a
  // decoder that skipped hidden packets instead of decoding them would give different pictures
  // afterwards.
  source->hiddenPackets = {0, 1, 4};
  const auto decoder = Decoder(source.Get());
  const DecodeRun shown = DecodeAll(decoder.Get(), GetParam().fourCC);
  EXPECT_EQ(shown.end, ROVA_E_END_OF_STREAM);
  std::vector<INT64> times;
  Bytes pictures;
  for (std::size_t i = 0; i < all.count; ++i) {
    // A hidden picture is found by its packet's time and not by its position, because pictures may
    // come out in another order than the packets went in.
    if (std::any_of(source->hiddenPackets.begin(), source->hiddenPackets.end(),
                    [&](std::size_t hidden) { return packets_[hidden].time == all.times[i]; }))
      continue;
    times.push_back(all.times[i]);
    const auto picture = all.pictures.begin() + static_cast<std::ptrdiff_t>(i * pictureBytes);
    pictures.insert(pictures.end(), picture, picture + static_cast<std::ptrdiff_t>(pictureBytes));
  }
  // Three hidden packets out of 10 leave 7 pictures. This also proves that each hidden time
  // matched exactly one picture, without which the comparisons below would mean little.
  ASSERT_EQ(times.size(), kFrames - 3);
  EXPECT_EQ(shown.times, times);
  // Compared with == inside EXPECT_TRUE, as EXPECT_EQ would print both byte vectors on a failure.
  EXPECT_TRUE(shown.pictures == pictures) << "a shown picture differs from the same picture without hidden samples";
}

TEST_P(SoftwareDecoderTest, FirstPictureGivesTheStreamsOwnFormat) {
  const auto source = MakeSource(packets_);
  const auto decoder = Decoder(source.Get());
  ComPtr<IRovaVideoInfo> format;
  // The format object is fetched before anything is decoded and read after it. The first picture
  // therefore has to update the object already handed out, not just the one a later GetVideoInfo
  // call would give.
  ASSERT_EQ(decoder->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  // Without a frame to write into, a decoded picture is consumed and answered with S_FALSE; S_OK
  // is kept for a picture that was written.
  ASSERT_EQ(decoder->GetNextVideoFrame(0, nullptr), S_FALSE);
  EXPECT_EQ(format->GetFourCC(), GetParam().infoFourCC);
  EXPECT_EQ(format->GetBitDepth(), GetParam().bitDepth);
  ComPtr<IRovaVideoColorDescriptionInfo> colour;
  ASSERT_EQ(format->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->GetColorPrimaries(), GetParam().primaries);
  EXPECT_EQ(colour->GetTransferCharacteristics(), GetParam().transfer);
  EXPECT_EQ(colour->GetMatrixCoefficients(), GetParam().matrix);
}

// A seek: flush, then the samples from the start again; the search takes
// the picture within half a frame of the target.
TEST_P(SoftwareDecoderTest, TargetSearchAfterAFlushTakesThePictureAtTheTarget) {
  const auto source = MakeSource(packets_);
  const auto decoder = Decoder(source.Get());
  const auto frame = MakeFrame(decoder.Get());
  // One picture is decoded first so that the first flush meets a decoder in the middle of the
  // stream and not an untouched one.
  ASSERT_EQ(decoder->GetNextVideoFrame(GetParam().fourCC, frame.Get()), S_OK);
  constexpr INT64 kFrameTicks = 27'000'000 / 25;
  // The targets go forward, back and forward again. Each search starts at the first packet after
  // the rewind, so pictures or times left from the round before would show up as a wrong result.
  for (const std::size_t index : {std::size_t{6}, std::size_t{2}, std::size_t{9}}) {
    EXPECT_EQ(decoder->Flush(), S_OK);
    source->Rewind(0);
    // A frame lasts 1'080'000 ticks. The target lies 270'000 past the wanted picture, inside the
    // half frame of 540'000, while the next picture is still 810'000 away.
    EXPECT_EQ(decoder->GetTargetVideoFrame(packets_[index].time + kFrameTicks / 4, 100, GetParam().fourCC, frame.Get()),
              S_OK)
        << index;
    EXPECT_EQ(PictureTime(frame.Get()), packets_[index].time) << index;
  }
}

// A first picture half a frame or more past the target ends the search with
// nothing written: the caller wanted a picture before it.
TEST_P(SoftwareDecoderTest, TargetBeforeTheFirstPictureWritesNothing) {
  const auto source = MakeSource(packets_);
  const auto decoder = Decoder(source.Get());
  const auto frame = MakeFrame(decoder.Get());
  // 27'000'000 / 25 / 2 is 540'000 ticks. The target is placed exactly that far before the first
  // picture, which tests the limit itself: half a frame already counts as too far.
  constexpr INT64 kHalfFrame = 27'000'000 / 25 / 2;
  EXPECT_EQ(decoder->GetTargetVideoFrame(packets_.front().time - kHalfFrame, 100, GetParam().fourCC, frame.Get()),
            S_FALSE);
  // A time of -1 marks a frame that no picture was written into.
  EXPECT_EQ(PictureTime(frame.Get()), -1);
  // The refused search leaves the decoder usable; a plain request after it still gives a picture.
  EXPECT_EQ(decoder->GetNextVideoFrame(GetParam().fourCC, frame.Get()), S_OK);
}

TEST_P(SoftwareDecoderTest, TargetSearchWithoutAFrameIsRefused) {
  const auto source = MakeSource(packets_);
  const auto decoder = Decoder(source.Get());
  EXPECT_EQ(decoder->GetTargetVideoFrame(packets_[3].time, 100, GetParam().fourCC, nullptr), E_POINTER);
  // No packet was read, so the missing frame is noticed before any decoding and the stream's
  // position is unchanged.
  EXPECT_EQ(source->Reads(), 0);
}

// The luma rows of a texture frame, read at the pitch of its mapping.
Bytes TextureLuma(IRovaVideoFrame* frame) {
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(frame);
  EXPECT_TRUE(raw);
  // The check above is not fatal, so the function has to leave here itself. The empty result then
  // differs from the expected luma as well.
  if (!raw) return {};
  BYTE* pixels = nullptr;
  INT pitch = 0;
  EXPECT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  Bytes luma;
  // The mapping's pitch may be larger than the 64 bytes of a row, so each row starts at row *
  // pitch and only its visible part is copied.
  for (int row = 0; row < kHeight; ++row) luma.insert(luma.end(), pixels + row * pitch, pixels + row * pitch + kWidth);
  raw->Unlock();
  return luma;
}

// A texture frame holds its chroma rows below the texture's own rows, at the
// pitch of the mapping; the luma must be the one written into system memory.
// A frame is made from the container's format before the first picture, or
// from the stream's own format after it.
TEST_P(SoftwareDecoderTest, PicturesGoIntoTextureFrames) {
  const auto source = MakeSource(packets_);
  const auto decoder = Decoder(source.Get());
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(decoder->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> before;
  // Nothing has been decoded yet, so this frame is laid out from the size and defaults of the
  // container's format.
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(before.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
            S_OK);
  const auto memoryFrame = MakeFrame(decoder.Get());
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, memoryFrame.Get()), S_OK);
  const Bytes packed = PackedPlanes(memoryFrame.Get(), 1);
  // In a packed NV12 picture the luma comes first: 64 * 48, or 3072 bytes, with the chroma after
  // it.
  const Bytes luma(packed.begin(), packed.begin() + kWidth * kHeight);
  // Makes sure the format object has changed to the stream's own format; otherwise the second
  // texture frame would be made from the same description as the first and test nothing new.
  ASSERT_EQ(format->GetFourCC(), GetParam().infoFourCC);
  ComPtr<IRovaVideoFrame> after;
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(after.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
            S_OK);

  // Both frames get the first picture again through a flush and a rewind, so one luma reference
  // serves for both.
  for (IRovaVideoFrame* frame : {before.Get(), after.Get()}) {
    ASSERT_EQ(decoder->Flush(), S_OK);
    source->Rewind(0);
    ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, frame), S_OK);
    EXPECT_EQ(PictureTime(frame), packets_.front().time);
    EXPECT_EQ(TextureLuma(frame), luma);
  }
}

// The two bt2020 streams are encoded with the same smpte2084 transfer but expect different codes.
// AV1 carries the transfer itself and gives 16; for VP9 the three values are derived from the
// single colour space of the libvpx image, which gives 9, 14, 9.
const StreamCase kStreams[] = {
    {"Av1EightBits",
     Library::Dav1d,
     {"-c:v", "libaom-av1", "-cpu-used", "8", "-pix_fmt", "yuv420p", "-color_primaries", "bt709", "-color_trc", "bt709",
      "-colorspace", "bt709"},
     VideoFourCC_I420,
     VideoFourCC_I420,
     8,
     1,
     1,
     1},
    {"Av1TenBits",
     Library::Dav1d,
     {"-c:v", "libaom-av1", "-cpu-used", "8", "-pix_fmt", "yuv420p10le", "-color_primaries", "bt2020", "-color_trc",
      "smpte2084", "-colorspace", "bt2020nc"},
     VideoFourCC_W010,
     VideoFourCC_P010,
     10,
     9,
     16,
     9},
    // VP8 carries no colour space.
    {"Vp8", Library::Vp8, {"-c:v", "libvpx", "-pix_fmt", "yuv420p"}, VideoFourCC_I420, VideoFourCC_I420, 8, 2, 2, 2},
    {"Vp9Profile0",
     Library::Vp9,
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-pix_fmt", "yuv420p", "-colorspace", "bt470bg"},
     VideoFourCC_I420,
     VideoFourCC_I420,
     8,
     5,
     6,
     6},
    {"Vp9Profile2",
     Library::Vp9,
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-profile:v", "2", "-pix_fmt", "yuv420p10le"},
     VideoFourCC_W010,
     VideoFourCC_W010,
     10,
     2,
     2,
     2},
    {"Vp9Bt2020Pq",
     Library::Vp9,
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-profile:v", "2", "-pix_fmt", "yuv420p10le", "-color_primaries",
      "bt2020", "-color_trc", "smpte2084", "-colorspace", "bt2020nc"},
     VideoFourCC_W010,
     VideoFourCC_W010,
     10,
     9,
     14,
     9},
    {"Mpeg4Part2",
     Library::Mpeg4,
     {"-c:v", "mpeg4", "-pix_fmt", "yuv420p"},
     VideoFourCC_I420,
     RovaFourCC("IYUV"),
     8,
     2,
     2,
     2},
    {"MotionJpeg420",
     Library::MotionJpeg,
     {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"},
     VideoFourCC_I420,
     RovaFourCC("IYUV"),
     8,
     2,
     2,
     2},
    {"MotionJpeg422",
     Library::MotionJpeg,
     {"-c:v", "mjpeg", "-pix_fmt", "yuvj422p"},
     VideoFourCC_I422,
     VideoFourCC_YUY2,
     8,
     2,
     2,
     2},
};

INSTANTIATE_TEST_SUITE_P(Streams, SoftwareDecoderTest, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<StreamCase>& param) { return param.param.name; });

// The stream is not made in SetUp, because each test wants its own pixel format or none at all.
// packets_ and reference_ stay empty until Make is called.
class Dav1dDecoderTest : public testing::Test {
 protected:
  // The AV1 stream made with the given extra options.
  void Make(std::vector<std::string> options) {
    path_ = folder_.File("clip.ivf").string();
    // The codec options go in front, so the caller's options come later on the command line.
    options.insert(options.begin(), {"-c:v", "libaom-av1", "-cpu-used", "8"});
    ASSERT_TRUE(Encode(path_, options));
    packets_ = ReadPackets(path_, "video");
    ASSERT_EQ(packets_.size(), kFrames);
    reference_ = ReferenceMd5(Library::Dav1d, path_, folder_);
    ASSERT_EQ(reference_.size(), 32u);
  }

  static ComPtr<IMCLLVideoDecoder> Decoder(IMCLLDemuxerCallback* source) {
    ComPtr<IMCLLVideoDecoder> decoder;
    EXPECT_EQ(MakeDecoder(Library::Dav1d, source, decoder.ReleaseAndGetAddressOf()), S_OK);
    return decoder;
  }

  TemporaryFolder folder_;
  std::string path_;
  std::vector<SourcePacket> packets_;
  std::string reference_;
};

// One packet of many pictures: each request is answered from the pictures
// dav1d still holds before the next packet is read. The stream five times
// over holds more pictures than dav1d's queue.
TEST_F(Dav1dDecoderTest, PacketOfManyPicturesGivesEveryPicture) {
  Make({"-pix_fmt", "yuv420p"});
  constexpr std::size_t kRepeats = 5;
  // The packets' bytes are joined into one sample that carries only the first packet's time. Every
  // repeat begins with the stream's first picture again, so it decodes without anything from the
  // repeat before it.
  SourcePacket whole{{}, packets_.front().time};
  for (std::size_t repeat = 0; repeat < kRepeats; ++repeat) {
    for (const auto& packet : packets_) whole.data.insert(whole.data.end(), packet.data.begin(), packet.data.end());
  }
  const auto source = MakeSource({whole});
  const auto decoder = Decoder(source.Get());
  const DecodeRun run = DecodeAll(decoder.Get(), VideoFourCC_I420, kFrames * kRepeats);
  ASSERT_EQ(run.count, kFrames * kRepeats);
  EXPECT_EQ(run.end, ROVA_E_END_OF_STREAM);
  // 50 pictures in five passes: a fifth of the bytes is one pass. The first is checked against the
  // tool and the others against the first.
  const std::size_t once = run.pictures.size() / kRepeats;
  const Bytes first(run.pictures.begin(), run.pictures.begin() + static_cast<std::ptrdiff_t>(once));
  EXPECT_EQ(Md5OfBytes(first, folder_), reference_);
  for (std::size_t repeat = 1; repeat < kRepeats; ++repeat) {
    EXPECT_TRUE(
        std::equal(first.begin(), first.end(), run.pictures.begin() + static_cast<std::ptrdiff_t>(repeat * once)))
        << repeat;
  }
  // One read for the packet and one that finds the end. More reads would mean the decoder asked
  // for data while pictures were still waiting.
  EXPECT_EQ(source->Reads(), 2);
}

// A monochrome picture has no chroma planes; the converter gets mid-grey
// ones.
TEST_F(Dav1dDecoderTest, MonochromePicturesGetNeutralChroma) {
  Make({"-pix_fmt", "gray"});
  const auto source = MakeSource(packets_);
  const auto decoder = Decoder(source.Get());
  const DecodeRun run = DecodeAll(decoder.Get(), VideoFourCC_I420);
  ASSERT_EQ(run.count, kFrames);
  constexpr std::size_t kLuma = kWidth * kHeight;
  // 3072 bytes of luma plus two quarter-size chroma planes, 1536 bytes together, make 4608 bytes
  // for an I420 picture.
  constexpr std::size_t kPicture = kLuma * 3 / 2;
  Bytes luma;
  for (std::size_t picture = 0; picture < kFrames; ++picture) {
    const auto start = run.pictures.begin() + static_cast<std::ptrdiff_t>(picture * kPicture);
    luma.insert(luma.end(), start, start + kLuma);
    EXPECT_TRUE(std::all_of(start + kLuma, start + kPicture, [](std::uint8_t value) { return value == 0x80; }))
        << picture;
  }
  // dav1d's checksum of a monochrome stream covers the luma only.
  EXPECT_EQ(Md5OfBytes(luma, folder_), reference_);
}

// Both ways a source can end are tried. Having seen no picture at all, this decoder answers that
// the stream is not supported and not that it ended, unlike the libvpx decoder further down.
TEST_F(Dav1dDecoderTest, StreamEndingBeforeAnyPictureIsNotDecodable) {
  for (const bool endsWithEmptySample : {true, false}) {
    const auto source = MakeSource({}, endsWithEmptySample);
    const auto decoder = Decoder(source.Get());
    EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, nullptr), ROVA_E_NOT_SUPPORTED) << endsWithEmptySample;
  }
}

// A demuxer that serves its prefix, then a filler packet that never makes a
// picture, over and over until it is switched to the real packets.
class FillerSource final : public platform::ComObject<IMCLLDemuxerCallback> {
 public:
  FillerSource(std::vector<SourcePacket> prefix, Bytes filler, std::vector<SourcePacket> packets)
      : prefix_(std::move(prefix)), filler_(std::move(filler)), packets_(std::move(packets)) {}

  INT ReadVideoSample(McSampleRecord* sample) noexcept override {
    // The filler does not move next_, so it is served without end until Switch is called. With an
    // empty prefix it comes from the very first read.
    if (!switched_ && next_ >= prefix_.size()) {
      ++fillerReads_;
      sample->SetData(filler_.data());
      sample->SetSize(static_cast<std::uint32_t>(filler_.size()));
      return 0;
    }
    const std::vector<SourcePacket>& from = switched_ ? packets_ : prefix_;
    if (next_ >= from.size()) return -1;
    const SourcePacket& packet = from[next_++];
    // The sample only points into the packet's bytes. They stay valid because the vectors are
    // const members that live as long as this source.
    sample->SetData(packet.data.data());
    sample->SetSize(static_cast<std::uint32_t>(packet.data.size()));
    sample->SetTimeStamp(packet.time);
    return 0;
  }
  INT ReadAudioSample(void*, McSampleRecord*) noexcept override { return -1; }

  // Called only while no request runs.
  void Switch() {
    switched_ = true;
    // The index counts in whichever list is in use, so it has to start over together with the
    // change of list.
    next_ = 0;
  }
  int FillerReads() const { return fillerReads_; }

 private:
  const std::vector<SourcePacket> prefix_;
  const Bytes filler_;
  const std::vector<SourcePacket> packets_;
  // The flag and the counter are atomic because the test's thread uses them while the decoder may
  // be reading; next_ is not, and relies on Switch being called between requests.
  std::atomic<bool> switched_{false};
  std::atomic<int> fillerReads_{0};
  std::size_t next_ = 0;
};

// The request can only end through the flush: the filler never makes a
// picture. Afterwards the decoder serves the next request as usual.
void ExpectFlushAbortsTheRequest(Library library, std::vector<SourcePacket> prefix, Bytes filler,
                                 const std::vector<SourcePacket>& packets) {
  // Taken before the prefix is moved into the source, after which its size could no longer be
  // relied on. Each prefix packet has to give exactly one picture.
  const std::size_t prefixPictures = prefix.size();
  ComPtr<IMCLLDemuxerCallback> held;
  ASSERT_EQ(platform::CreateComObject<FillerSource>(held.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                    std::move(prefix), std::move(filler), packets),
            S_OK);
  auto* source = static_cast<FillerSource*>(held.Get());
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(library, source, decoder.ReleaseAndGetAddressOf()), S_OK);
  // Uses up the pictures of the prefix without a frame, hence S_FALSE. From then on the decoder
  // can only read filler, so the next request cannot finish by itself.
  for (std::size_t i = 0; i < prefixPictures; ++i) ASSERT_EQ(decoder->GetNextVideoFrame(0, nullptr), S_FALSE);
  const auto frame = MakeFrame(decoder.Get());
  // A plain variable is enough, as it is read only after join. The flag beside it is polled while
  // the thread runs and so must be atomic; it ends the wait below if the request returns too
  // early.
  HRESULT interrupted = S_OK;
  std::atomic<bool> ended{false};
  std::thread request([&] {
    interrupted = decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get());
    ended = true;
  });
  while (source->FillerReads() < 3 && !ended) std::this_thread::yield();
  // Three filler reads have shown that the request is running and looking for a picture, so this
  // flush meets it in progress and not before its start.
  EXPECT_EQ(decoder->Flush(), S_OK);
  request.join();
  EXPECT_EQ(interrupted, E_ABORT);
  EXPECT_EQ(PictureTime(frame.Get()), -1);

  // The join above has ended the request, which is the condition Switch needs. The decoder then
  // starts over from the first real packet, and the time check shows that nothing of the aborted
  // request is left.
  source->Switch();
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK);
  EXPECT_EQ(PictureTime(frame.Get()), packets.front().time);
}

TEST_F(Dav1dDecoderTest, FlushDuringARequestAbortsItAndTheDecoderGoesOn) {
  Make({"-pix_fmt", "yuv420p"});
  // An AV1 padding unit (type 15) with a size field of 0.
  ExpectFlushAbortsTheRequest(Library::Dav1d, {}, {0x7A, 0x00}, packets_);
}

// The first byte of a VP9 profile 0 frame: marker, profile, show-existing,
// frame type, show-frame, error resilience.
constexpr std::uint8_t kVp9ShowFrame = 0x02;

TEST(LibvpxDecoder, FlushDuringARequestAbortsItAndTheDecoderGoesOn) {
  TemporaryFolder folder;
  const std::string path = folder.File("clip.ivf").string();
  ASSERT_TRUE(Encode(path, {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-pix_fmt", "yuv420p"}));
  const auto packets = ReadPackets(path, "video");
  ASSERT_GE(packets.size(), 2u);
  // After the key picture, the next one decoded again and again, never shown.
  Bytes hidden = packets[1].data;
  // Clears only the show bit: a first byte of 0x86, a shown inter frame, becomes 0x84. The packet
  // still decodes but yields no picture.
  hidden[0] &= static_cast<std::uint8_t>(~kVp9ShowFrame);
  // The key picture goes in as the prefix because the hidden one predicts from it and could not be
  // decoded without it.
  ExpectFlushAbortsTheRequest(Library::Vp9, {packets[0]}, hidden, packets);
}

// A packet whose picture is never shown leaves its time in the table; a
// flush, after which no picture of the packets before it comes out, must
// drop such times instead of keeping them for the decoder's life.
TEST(LibvpxDecoder, FlushForgetsTheTimesOfPicturesNeverShown) {
  TemporaryFolder folder;
  const std::string path = folder.File("clip.ivf").string();
  ASSERT_TRUE(Encode(path, {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-pix_fmt", "yuv420p"}));
  auto packets = ReadPackets(path, "video");
  ASSERT_GE(packets.size(), 3u);
  // Packet 1 is still decoded, but no picture comes out that would take its time from the table.
  packets[1].data[0] &= static_cast<std::uint8_t>(~kVp9ShowFrame);
  const auto source = MakeSource(packets);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(Library::Vp9, source.Get(), decoder.ReleaseAndGetAddressOf()), S_OK);
  auto* libvpx = static_cast<CLibvpxDecoder*>(decoder.Get());
  const auto frame = MakeFrame(decoder.Get());
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK);
  // The second request reads past the hidden packet and gives the picture of packet 2, which
  // leaves one time pending, that of packet 1.
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK);
  EXPECT_EQ(PictureTime(frame.Get()), packets[2].time);
  EXPECT_EQ(libvpx->PendingTimes(), 1u);
  EXPECT_EQ(decoder->Flush(), S_OK);
  EXPECT_EQ(libvpx->PendingTimes(), 0u);
}

TEST(LibvpxDecoder, ReadFailureBeforeAnyPictureIsTheStreamsEnd) {
  const auto source = MakeSource({}, false);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(Library::Vp9, source.Get(), decoder.ReleaseAndGetAddressOf()), S_OK);
  // The source's failing read is taken as the end of the stream even though no picture came out;
  // the dav1d decoder answers ROVA_E_NOT_SUPPORTED in that case.
  EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, nullptr), ROVA_E_END_OF_STREAM);
}

TEST(LibvpxDecoder, RefusedPacketEndsTheRequest) {
  // Sixteen bytes of 0xFF are not a VP8 frame. The library's refusal has to come back as an error
  // of this request and not be skipped in favour of the next packet.
  const auto source = MakeSource({{Bytes(16, 0xFF), 0}});
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(Library::Vp8, source.Get(), decoder.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, nullptr), ROVA_E_VPX_DECODE);
}

TEST(LibvpxDecoder, OnlyVp8AndVp9AreTaken) {
  const auto source = MakeSource({});
  const auto format = StreamFormat();
  ComPtr<IMCLLVideoDecoder> decoder;
  EXPECT_EQ(CLibvpxDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), RovaVideo_Av1, &format, 0, 0, source.Get(),
                                           nullptr),
            E_INVALIDARG);
  EXPECT_FALSE(decoder);
}

TEST(LibvpxDecoder, ThreadsFollowTheProcessorsUpToSixteen) {
  // The count is kept between 1 and 16: 32 processors give 16 threads, and 0, which a system may
  // report when it does not know the number, gives 1.
  const std::pair<unsigned, unsigned> cases[] = {{1, 1}, {4, 4}, {16, 16}, {32, 16}, {0, 1}};
  for (const auto& [processors, threads] : cases) EXPECT_EQ(LibvpxThreadCount(processors), threads) << processors;
}

struct LibvpxFormatCase {
  vpx_img_fmt_t format;
  unsigned depth;
  UINT fourCC;
  INT colourFormat;
};

TEST(LibvpxPictureFormat, ImageFormatAndDepthChooseTheFourCC) {
  // The 16-bit image formats do not say how many bits are used, so the depth decides between W010
  // and W012. The last three rows have no matching fourCC and give 0, yet the chroma layout is
  // still filled in.
  const LibvpxFormatCase cases[] = {
      {VPX_IMG_FMT_I420, 8, RovaFourCC("I420"), 1},
      {VPX_IMG_FMT_I422, 8, RovaFourCC("I422"), 2},
      {VPX_IMG_FMT_I444, 8, RovaFourCC("I444"), 3},
      {VPX_IMG_FMT_NV12, 8, RovaFourCC("NV12"), 1},
      {VPX_IMG_FMT_YV12, 8, RovaFourCC("YV12"), 1},
      {VPX_IMG_FMT_I42016, 10, RovaFourCC("W010"), 1},
      {VPX_IMG_FMT_I42016, 12, RovaFourCC("W012"), 1},
      {VPX_IMG_FMT_I42216, 10, RovaFourCC("W210"), 2},
      {VPX_IMG_FMT_I42216, 12, RovaFourCC("W212"), 2},
      {VPX_IMG_FMT_I44416, 10, RovaFourCC("W410"), 3},
      {VPX_IMG_FMT_I44416, 12, RovaFourCC("W412"), 3},
      {VPX_IMG_FMT_I440, 8, 0, 1},
      {VPX_IMG_FMT_I42216, 16, 0, 2},
      {VPX_IMG_FMT_I44416, 8, 0, 3},
  };
  for (const auto& row : cases) {
    const SoftwarePicture picture = LibvpxPictureFormat(row.format, row.depth, VPX_CS_UNKNOWN, VPX_CR_STUDIO_RANGE);
    EXPECT_EQ(picture.sourceFourCC, row.fourCC) << row.format << " " << row.depth;
    EXPECT_EQ(picture.infoFourCC, row.fourCC) << row.format << " " << row.depth;
    EXPECT_EQ(picture.colourFormat, row.colourFormat) << row.format << " " << row.depth;
  }
}

TEST(LibvpxPictureFormat, ColourSpaceGivesTheColourDescription) {
  struct Case {
    vpx_color_space_t space;
    INT primaries, transfer, matrix;
  };
  // An unknown space keeps its own answer, 2, 2, 2, and is not taken for BT.709. BT.601, SMPTE 240
  // and BT.2020 have triples of their own, and the remaining rows share 1, 1, 1.
  const Case cases[] = {{VPX_CS_UNKNOWN, 2, 2, 2},  {VPX_CS_BT_601, 5, 6, 6}, {VPX_CS_SMPTE_240, 7, 7, 7},
                        {VPX_CS_BT_2020, 9, 14, 9}, {VPX_CS_BT_709, 1, 1, 1}, {VPX_CS_SMPTE_170, 1, 1, 1},
                        {VPX_CS_RESERVED, 1, 1, 1}, {VPX_CS_SRGB, 1, 1, 1}};
  for (const auto& row : cases) {
    const SoftwarePicture picture = LibvpxPictureFormat(VPX_IMG_FMT_I420, 8, row.space, VPX_CR_STUDIO_RANGE);
    EXPECT_EQ(picture.primaries, row.primaries) << row.space;
    EXPECT_EQ(picture.transfer, row.transfer) << row.space;
    EXPECT_EQ(picture.matrix, row.matrix) << row.space;
  }
  // The range comes from its own argument: the same colour space gives both answers.
  EXPECT_TRUE(LibvpxPictureFormat(VPX_IMG_FMT_I420, 8, VPX_CS_BT_709, VPX_CR_FULL_RANGE).fullRange);
  EXPECT_FALSE(LibvpxPictureFormat(VPX_IMG_FMT_I420, 8, VPX_CS_BT_709, VPX_CR_STUDIO_RANGE).fullRange);
}

// Without a hardware flag the demuxers' factory makes the software decoder
// of the format; with one it makes the hardware decoder or none.
TEST(SoftwareDecoderFactory, FormatsGetTheirSoftwareDecoder) {
  const auto source = MakeSource({});
  const auto format = StreamFormat();
  // The caller's pointer is reused from call to call; ReleaseAndGetAddressOf drops the decoder of
  // the call before, so a later check cannot pass on an old object.
  const auto make = [&](UINT formatCode, UINT flags, ComPtr<IMCLLVideoDecoder>& decoder) {
    const VideoDecoderRequest request{formatCode, &format, nullptr, 0, flags, nullptr, source.Get(), nullptr};
    return CreateVideoDecoder(request, decoder.ReleaseAndGetAddressOf());
  };
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(make(kVideoFormatAv1, 0, decoder), S_OK);
  EXPECT_TRUE(dynamic_cast<CDav1dDecoder*>(decoder.Get()));
  for (const UINT code : {kVideoFormatVp8, kVideoFormatVp9}) {
    ASSERT_EQ(make(code, 0, decoder), S_OK) << code;
    EXPECT_TRUE(dynamic_cast<CLibvpxDecoder*>(decoder.Get())) << code;
    ComPtr<IRovaVideoStreamInfo> stream;
    ASSERT_EQ(decoder->GetVideoStreamInfo(stream.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(static_cast<UINT>(stream->GetFormatCode()), code);
    // With the hardware flag the factory does not fall back to libvpx; it passes on the failure to
    // start CUDA. The check therefore counts on a machine where CUDA cannot start.
    EXPECT_EQ(make(code, RovaOpen_Nvdec, decoder), ROVA_E_CUDA_INIT) << code;
  }
  for (const UINT code : {kVideoFormatMpeg4, kVideoFormatMotionJpeg}) {
    // The flag makes no difference for these two formats: they get the software decoder with it
    // and without it.
    for (const UINT flags : {0u, static_cast<UINT>(RovaOpen_Nvdec)}) {
      ASSERT_EQ(make(code, flags, decoder), S_OK) << code;
      EXPECT_TRUE(dynamic_cast<CMFVideoDecoder*>(decoder.Get())) << code;
    }
  }
}

// A logger that throws from the line of the decoder's start whose format
// holds throwAt, and keeps every other line.
// A software decoder whose library refuses the memory it asks for while it
// opens, the step where dav1d, libvpx and libavcodec set up.
class DecoderRefusedWhileOpening final : public CSoftwareVideoDecoderBase {
 public:
  DecoderRefusedWhileOpening(IMCLLDemuxerCallback* source, IRovaLogger* logger)
      : CSoftwareVideoDecoderBase(L"DecoderRefusedWhileOpening", L"Refused DecodeThread", RovaVideo_Av1, source,
                                  logger) {}
  // The thread is stopped here and not left to the base class, because once this part of the
  // object is destroyed a running thread could no longer reach the overrides below.
  ~DecoderRefusedWhileOpening() override { StopDecodeThread(); }

 protected:
  // Throws where a real decoder would set up its library. No decoder ever exists, so the overrides
  // that would need one answer E_UNEXPECTED.
  HRESULT OpenDecoder() override { throw std::bad_alloc(); }
  bool HasDecoder() const override { return false; }
  HRESULT SendPacket(const std::uint8_t*, std::uint32_t, std::int64_t) override { return E_UNEXPECTED; }
  HRESULT TakePicture(SoftwarePicture*) override { return E_UNEXPECTED; }
  void ReleasePicture() override {}
  void FlushDecoder() override {}
  HRESULT EndOfStreamResult() const override { return ROVA_E_END_OF_STREAM; }
};

// Whatever throws while a decoder starts ends its creation with E_FAIL and
// the error "Init() exception"; no decoder is handed out.
TEST(SoftwareDecoderFactory, ExceptionDuringTheStartIsLoggedAndFails) {
  const auto source = MakeSource({});
  const auto format = StreamFormat();
  const auto logger = RecordingLogger::Create();
  IMCLLVideoDecoder* decoder = nullptr;
  EXPECT_EQ(CreateSoftwareVideoDecoder<DecoderRefusedWhileOpening>(&decoder, &format, source.Get(), logger.Get(),
                                                                   L"DecoderRefusedWhileOpening"),
            E_FAIL);
  // The half-built decoder must not reach the caller, who would otherwise hold a pointer after a
  // failed call.
  EXPECT_EQ(decoder, nullptr);
  // Compares the whole list, so a second error line would fail the test as well as a missing one.
  EXPECT_EQ(logger->Texts(RecordingLogger::Level::Error), std::vector<std::wstring>{L"Init() exception"});
}

// AVI stores no presentation times, so only the pictures are compared: the
// decoder holds a picture back until the B-pictures before it came out.
TEST(MFVideoDecoder, Mpeg4PicturesWithBFramesComeOutInPresentationOrder) {
  TemporaryFolder folder;
  const std::string path = folder.File("clip.avi").string();
  ASSERT_TRUE(Encode(path, {"-c:v", "mpeg4", "-bf", "2", "-pix_fmt", "yuv420p"}));
  const auto source = MakeSource(ReadPackets(path, "video"));
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(Library::Mpeg4, source.Get(), decoder.ReleaseAndGetAddressOf()), S_OK);
  const DecodeRun run = DecodeAll(decoder.Get(), VideoFourCC_I420);
  EXPECT_EQ(run.count, kFrames);
  EXPECT_EQ(run.end, ROVA_E_END_OF_STREAM);
  // The checksum depends on the order of the pictures, so handing them out in decode order would
  // change it even if each single picture were right.
  EXPECT_EQ(Md5OfBytes(run.pictures, folder), ReferenceMd5(Library::Mpeg4, path, folder));
}

TEST(MFPictureFormat, PixelFormatGivesTheOutputType) {
  struct Case {
    AVPixelFormat pixelFormat;
    UINT source;
    UINT info;
    INT colourFormat;
    bool fullRange;
  };
  // The J formats have the same layout as their plain partners and differ only in the full range.
  // Grey has no source layout, so its source is 0, while a type is still reported for it.
  const Case cases[] = {
      {AV_PIX_FMT_YUV420P, RovaFourCC("I420"), RovaFourCC("IYUV"), 1, false},
      {AV_PIX_FMT_YUVJ420P, RovaFourCC("I420"), RovaFourCC("IYUV"), 1, true},
      {AV_PIX_FMT_YUV422P, RovaFourCC("I422"), RovaFourCC("YUY2"), 2, false},
      {AV_PIX_FMT_YUVJ422P, RovaFourCC("I422"), RovaFourCC("YUY2"), 2, true},
      {AV_PIX_FMT_YUVJ444P, RovaFourCC("I444"), RovaFourCC("YUY2"), 3, true},
      {AV_PIX_FMT_GRAY8, 0, RovaFourCC("NV12"), 1, false},
  };
  for (const Case& row : cases) {
    const SoftwarePicture picture = MFPictureFormat(row.pixelFormat);
    EXPECT_EQ(picture.sourceFourCC, row.source) << row.pixelFormat;
    EXPECT_EQ(picture.infoFourCC, row.info) << row.pixelFormat;
    EXPECT_EQ(picture.colourFormat, row.colourFormat) << row.pixelFormat;
    EXPECT_EQ(picture.fullRange, row.fullRange) << row.pixelFormat;
  }
}

struct Dav1dFormatCase {
  Dav1dPixelLayout layout;
  int bits;
  UINT source;
  UINT info;
  INT colourFormat;
};

TEST(Dav1dPictureFormat, LayoutAndDepthChooseTheFourCCs) {
  // Monochrome is treated as 4:2:0. 10 and 12 bits share the reported type, such as P010, and
  // differ only in the source layout, W010 against W012. Depths of 9 and 16 have no layout: the
  // source is 0 and the reported type falls back to YV12.
  const Dav1dFormatCase cases[] = {
      {DAV1D_PIXEL_LAYOUT_I400, 8, RovaFourCC("YV12"), RovaFourCC("I420"), 1},
      {DAV1D_PIXEL_LAYOUT_I420, 8, RovaFourCC("YV12"), RovaFourCC("I420"), 1},
      {DAV1D_PIXEL_LAYOUT_I420, 10, RovaFourCC("W010"), RovaFourCC("P010"), 1},
      {DAV1D_PIXEL_LAYOUT_I400, 12, RovaFourCC("W012"), RovaFourCC("P010"), 1},
      {DAV1D_PIXEL_LAYOUT_I422, 8, RovaFourCC("YV16"), RovaFourCC("I422"), 2},
      {DAV1D_PIXEL_LAYOUT_I422, 10, RovaFourCC("W210"), RovaFourCC("P210"), 2},
      {DAV1D_PIXEL_LAYOUT_I422, 12, RovaFourCC("W212"), RovaFourCC("P210"), 2},
      {DAV1D_PIXEL_LAYOUT_I444, 8, RovaFourCC("YV24"), RovaFourCC("AYUV"), 3},
      {DAV1D_PIXEL_LAYOUT_I444, 10, RovaFourCC("W410"), RovaFourCC("Y416"), 3},
      {DAV1D_PIXEL_LAYOUT_I444, 12, RovaFourCC("W412"), RovaFourCC("Y416"), 3},
      {DAV1D_PIXEL_LAYOUT_I420, 9, 0, RovaFourCC("YV12"), 1},
      {DAV1D_PIXEL_LAYOUT_I444, 16, 0, RovaFourCC("YV12"), 3},
  };
  for (const auto& row : cases) {
    const SoftwarePicture format = Dav1dPictureFormat(row.layout, row.bits);
    EXPECT_EQ(format.sourceFourCC, row.source) << row.layout << " " << row.bits;
    EXPECT_EQ(format.infoFourCC, row.info) << row.layout << " " << row.bits;
    EXPECT_EQ(format.colourFormat, row.colourFormat) << row.layout << " " << row.bits;
    // The depth is passed through even where no layout fits it, as in the rows with 9 and 16 bits.
    EXPECT_EQ(format.bitDepth, row.bits);
  }
}

}  // namespace
