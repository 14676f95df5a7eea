// The codec-SDK video decoders over real packets of ffmpeg-made streams:
// pictures and their times against ffmpeg's own decode, the target search
// and its budget, the end of the stream, a flush that breaks a waiting
// request, and a decode thread that cannot start.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "DecodedPictures.h"
#include "PacketSource.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "RovaReader/delivery/TargetPictureRule.h"
#include "RovaReader/softwaredecoders/CMCLLVideoDecoders.h"
#include "SoftwareDecoders.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/ForwardingVideoFrame.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 10;
constexpr INT64 kFrameTicks = 27'000'000 / 25;

struct CodecCase {
  const char* name;
  Codec codec;
  std::vector<std::string> options;
};

const CodecCase kCodecs[] = {
    {"Mpeg2", Codec::Mpeg2, {"-c:v", "mpeg2video", "-bf", "2"}},
    {"H264", Codec::H264, {"-c:v", "libx264", "-bf", "2", "-preset", "ultrafast"}},
    {"Hevc", Codec::Hevc, {"-c:v", "libx265", "-x265-params", "log-level=error:bframes=2"}},
};

bool Encode(const std::string& path, const std::vector<std::string>& options, const std::string& seconds = "0.4") {
  const std::string source = "testsrc=duration=" + seconds + ":size=64x48:rate=25";
  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"-pix_fmt", "yuv420p", "-f", "mpegts", path});
  return RunProgram(arguments).exitCode == 0;
}

// ffmpeg's decode of the file as I420 pictures in presentation order.
std::vector<Bytes> ReferencePictures(const std::string& path, const TemporaryFolder& folder) {
  const std::string raw = folder.File("reference.yuv").string();
  if (RunProgram(
          {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", raw})
          .exitCode != 0)
    return {};
  return RawPictures(raw, kWidth * kHeight * 3 / 2);
}

platform::codecsdk::McVideoFormat StreamFormat() {
  platform::codecsdk::McVideoFormat format{};
  format.width = kWidth;
  format.height = kHeight;
  format.averageTimePerFrame = 400'000;  // 25 fps in 100-ns units
  return format;
}

class VideoDecoderTest : public testing::TestWithParam<CodecCase> {
 protected:
  void SetUp() override {
    path_ = folder_.File("clip.ts").string();
    ASSERT_TRUE(Encode(path_, GetParam().options));
    packets_ = ReadPackets(path_, "video");
    ASSERT_FALSE(packets_.empty());
    reference_ = ReferencePictures(path_, folder_);
    ASSERT_EQ(reference_.size(), std::size_t{kFrames});
    for (const auto& packet : packets_) times_.push_back(packet.time);
    std::sort(times_.begin(), times_.end());
  }

  ComPtr<IMCLLVideoDecoder> Decoder(PacketSource* source) {
    ComPtr<IMCLLVideoDecoder> decoder;
    EXPECT_EQ(MakeDecoder(GetParam().codec, StreamFormat(), source, decoder.ReleaseAndGetAddressOf()), S_OK);
    return decoder;
  }

  ComPtr<PacketSource> Source(bool endsWithEmptySample = true) { return SourceOf(packets_, endsWithEmptySample); }

  static ComPtr<PacketSource> SourceOf(const std::vector<SourcePacket>& packets, bool endsWithEmptySample = true) {
    ComPtr<IMCLLDemuxerCallback> source;
    EXPECT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{}, packets,
                                                      endsWithEmptySample),
              S_OK);
    return ComPtr<PacketSource>(static_cast<PacketSource*>(source.Get()));
  }

  TemporaryFolder folder_;
  std::string path_;
  std::vector<SourcePacket> packets_;
  std::vector<Bytes> reference_;
  std::vector<INT64> times_;
};

// The source's read count once it has held still for 300 ms: a read-ahead
// thread that a loaded machine (or the race detector) holds up for a moment
// is not taken as having stopped.
int SettledReads(const PacketSource& source) {
  int reads = source.Reads();
  int stillFor = 0;
  for (int wait = 0; wait < 100 && stillFor < 3; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int now = source.Reads();
    stillFor = now == reads ? stillFor + 1 : 0;
    reads = now;
  }
  return reads;
}

void AllowReadAhead(IMCLLVideoDecoder* decoder) {
  const auto readAhead = platform::QueryAs<IMCLLReadAhead>(decoder);
  ASSERT_TRUE(readAhead);
  readAhead->AllowReadAhead();
}

// The same pictures whether the stream parser finds where each picture
// begins or the samples come as whole units that go past it.
TEST_P(VideoDecoderTest, NextPicturesAreFfmpegsPicturesWithTheirTimes) {
  struct Case {
    const char* name;
    bool endsWithEmptySample;
    bool readAhead;
    bool whole;
  };
  for (const Case& test : {Case{"on request", true, false, false}, Case{"without the end", false, false, false},
                           Case{"reading ahead", true, true, false}, Case{"whole units", true, false, true},
                           Case{"whole units reading ahead", true, true, true}}) {
    SCOPED_TRACE(test.name);
    const bool endsWithEmptySample = test.endsWithEmptySample;
    const bool readAhead = test.readAhead;
    const auto source = Source(endsWithEmptySample);
    source->wholeSamples = test.whole;
    const auto decoder = Decoder(source.Get());
    if (readAhead) AllowReadAhead(decoder.Get());
    const auto frame = MakeFrame(decoder.Get());
    int delivered = 0;
    HRESULT hr = S_OK;
    while ((hr = decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get())) == S_OK && delivered < kFrames + 1) {
      ASSERT_LT(delivered, kFrames);
      EXPECT_EQ(PackedPlanes(frame.Get()), reference_[static_cast<std::size_t>(delivered)]) << delivered;
      EXPECT_EQ(PictureTime(frame.Get()), times_[static_cast<std::size_t>(delivered)]) << delivered;
      ++delivered;
    }
    // Without the empty sample the pictures still in the decoder's threads
    // never come out.
    if (endsWithEmptySample) {
      EXPECT_EQ(delivered, kFrames);
    }
    EXPECT_EQ(hr, ROVA_E_END_OF_STREAM);
    EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), ROVA_E_END_OF_STREAM);
    // A few reads past the end answer the requests; a thread that read on
    // there would never stop asking.
    EXPECT_LE(SettledReads(*source), kFrames + 5);
  }
}

TEST_P(VideoDecoderTest, TargetSearchWritesThePictureAtTheTarget) {
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole units" : "parsed");
    const auto source = Source();
    source->wholeSamples = whole;
    const auto decoder = Decoder(source.Get());
    const auto frame = MakeFrame(decoder.Get());
    for (const std::size_t index : {std::size_t{6}, std::size_t{2}, std::size_t{9}}) {
      // As a demuxer seeks: flush, then the samples from the start again.
      decoder->Flush();
      source->Rewind(0);
      // A target a little after the picture still takes it.
      EXPECT_EQ(decoder->GetTargetVideoFrame(times_[index] + kFrameTicks / 4, 100, VideoFourCC_I420, frame.Get()), S_OK)
          << index;
      EXPECT_EQ(PictureTime(frame.Get()), times_[index]) << index;
      EXPECT_EQ(PackedPlanes(frame.Get()), reference_[index]) << index;
    }
  }
}

// Half a frame after a picture, where none lies, the search takes the last
// picture shown before the target, not an earlier one it also passed, nor
// the one after.
TEST_P(VideoDecoderTest, TargetBetweenPicturesTakesTheLastOneBefore) {
  const auto source = Source();
  const auto decoder = Decoder(source.Get());
  const auto frame = MakeFrame(decoder.Get());
  for (const std::size_t index : {std::size_t{6}, std::size_t{2}}) {
    decoder->Flush();
    source->Rewind(0);
    ASSERT_EQ(times_[index + 1] - times_[index], kFrameTicks);
    EXPECT_EQ(decoder->GetTargetVideoFrame(times_[index] + kFrameTicks / 2, 100, VideoFourCC_I420, frame.Get()), S_OK)
        << index;
    EXPECT_EQ(PictureTime(frame.Get()), times_[index]) << index;
    EXPECT_EQ(PackedPlanes(frame.Get()), reference_[index]) << index;
  }
}

TEST_P(VideoDecoderTest, BudgetBoundsTheSearch) {
  const auto source = Source();
  const auto decoder = Decoder(source.Get());
  const auto frame = MakeFrame(decoder.Get());
  EXPECT_EQ(decoder->GetTargetVideoFrame(times_[6], 0, VideoFourCC_I420, frame.Get()), S_FALSE);
  EXPECT_EQ(source->Reads(), 0);
  // One picture handed over, far too early to be written.
  EXPECT_EQ(decoder->GetTargetVideoFrame(times_[6], 1, VideoFourCC_I420, frame.Get()), S_FALSE);
  EXPECT_EQ(PictureTime(frame.Get()), -1);
}

TEST_P(VideoDecoderTest, PicturesGoIntoEachFramesOwnLayout) {
  const auto source = Source();
  const auto decoder = Decoder(source.Get());
  ComPtr<IRovaVideoFrame> i420 = MakeFrame(decoder.Get());
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, i420.Get()), S_OK);
  const Bytes luma(reference_[0].begin(), reference_[0].begin() + kWidth * kHeight);
  for (const UINT fourCC :
       std::initializer_list<UINT>{VideoFourCC_NV12, VideoFourCC_YV12, VideoFourCC_YUY2, VideoFourCC_P010,
                                   RovaFourCC("v210"), VideoFourCC_Y210, RovaFourCC("X210"), RovaFourCC("I422")}) {
    decoder->Flush();
    source->Rewind(0);
    const auto frame = MakeFrame(decoder.Get());
    ASSERT_EQ(decoder->GetNextVideoFrame(fourCC, frame.Get()), S_OK) << fourCC;
    if (fourCC == VideoFourCC_NV12 || fourCC == VideoFourCC_YV12) {
      const Bytes packed = PackedPlanes(frame.Get());
      EXPECT_EQ(Bytes(packed.begin(), packed.begin() + kWidth * kHeight), luma) << fourCC;
    }
  }
}

// A texture frame holds its chroma rows below the texture's own rows, at the
// pitch of the mapping.
TEST_P(VideoDecoderTest, PicturesGoIntoTextureFramesBelowTheirRows) {
  const auto source = Source();
  const auto decoder = Decoder(source.Get());
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(decoder->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
            S_OK);
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, frame.Get()), S_OK);
  EXPECT_EQ(PictureTime(frame.Get()), times_[0]);

  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(frame.Get());
  ASSERT_TRUE(raw);
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  Bytes luma;
  Bytes u;
  for (int row = 0; row < kHeight; ++row) luma.insert(luma.end(), pixels + row * pitch, pixels + row * pitch + kWidth);
  const BYTE* chroma = pixels + kHeight * pitch;
  for (int row = 0; row < kHeight / 2; ++row) {
    for (int column = 0; column < kWidth / 2; ++column) u.push_back(chroma[row * pitch + 2 * column]);
  }
  raw->Unlock();
  const Bytes& reference = reference_[0];
  EXPECT_EQ(luma, Bytes(reference.begin(), reference.begin() + kWidth * kHeight));
  EXPECT_EQ(u, Bytes(reference.begin() + kWidth * kHeight, reference.begin() + kWidth * kHeight * 5 / 4));
}

// After a few pictures the decode thread holds the next ready picture and
// the decoder's lock while it waits for a request; a flush must break that
// wait, drop what is in flight and start over with the samples of the seek.
TEST_P(VideoDecoderTest, FlushDropsThePicturesInFlight) {
  const auto source = Source();
  const auto decoder = Decoder(source.Get());
  const auto frame = MakeFrame(decoder.Get());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK) << i;
  EXPECT_EQ(decoder->Flush(), S_OK);
  source->Rewind(0);
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK);
  EXPECT_EQ(PictureTime(frame.Get()), times_[0]);
  EXPECT_EQ(PackedPlanes(frame.Get()), reference_[0]);
}

// Reading ahead goes on without a request up to the next ready picture:
// after a request it has read what the following request would have read,
// and that request takes the waiting picture. A flush stops the reading
// until the next request, so that the source can be moved meanwhile.
TEST_P(VideoDecoderTest, ReadingAheadStopsAtTheNextPictureAndAtAFlush) {
  const std::string path = folder_.File("long.ts").string();
  ASSERT_TRUE(Encode(path, GetParam().options, "2"));
  const std::vector<SourcePacket> packets = ReadPackets(path, "video");
  ASSERT_EQ(packets.size(), 50u);

  std::vector<int> readsOnRequest;
  {
    const auto source = SourceOf(packets);
    const auto decoder = Decoder(source.Get());
    const auto frame = MakeFrame(decoder.Get());
    for (int i = 0; i < 12; ++i) {
      ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK);
      readsOnRequest.push_back(source->Reads());
    }
  }
  // The first request after the decoder's delay that needs samples of its own.
  std::size_t requests = 1;
  while (requests + 1 < readsOnRequest.size() && readsOnRequest[requests] == readsOnRequest[requests - 1]) ++requests;
  ASSERT_LT(readsOnRequest[requests - 1], readsOnRequest[requests]);

  const std::vector<Bytes> reference = ReferencePictures(path, folder_);
  ASSERT_EQ(reference.size(), packets.size());
  std::vector<INT64> times;
  for (const SourcePacket& packet : packets) times.push_back(packet.time);
  std::sort(times.begin(), times.end());

  const auto source = SourceOf(packets);
  const auto decoder = Decoder(source.Get());
  AllowReadAhead(decoder.Get());
  const auto frame = MakeFrame(decoder.Get());
  for (std::size_t i = 0; i < requests; ++i) ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK);
  EXPECT_EQ(SettledReads(*source), readsOnRequest[requests]);
  // The picture waiting there is the next one.
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK);
  EXPECT_EQ(PictureTime(frame.Get()), times[requests]);
  EXPECT_EQ(PackedPlanes(frame.Get()), reference[requests]);
  const int waiting = SettledReads(*source);

  // The thread that waits at its picture reads nothing more for the flush:
  // woken from that picture, it must not decode on while the flush waits
  // for it.
  EXPECT_EQ(decoder->Flush(), S_OK);
  const int flushed = source->Reads();
  EXPECT_EQ(flushed, waiting);
  EXPECT_EQ(SettledReads(*source), flushed);
  source->Rewind(0);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK);
    EXPECT_EQ(PictureTime(frame.Get()), times[i]);
    EXPECT_EQ(PackedPlanes(frame.Get()), reference[i]) << i;
  }
}

// Holds the decode thread's reads until the caller starts to write a
// picture, so a read made before the writing cannot pass for one made while
// it goes on.
// Reads pass freely until the gate is armed.
struct WriteGate {
  std::atomic<bool> armed{false};
  std::atomic<bool> writing{false};
  std::atomic<bool> readWhileWriting{false};
  void Read() {
    if (armed && WaitFor([&] { return writing.load(); })) readWhileWriting = true;
  }
};

// A frame whose pixels are written only once the gate let a read through,
// or after the wait's cap.
class WritingWaitsForARead final : public ForwardingVideoFrame {
 public:
  WritingWaitsForARead(IRovaVideoFrame* wrapped, WriteGate* gate)
      : ForwardingVideoFrame(ComPtr<IRovaVideoFrame>(wrapped)), gate_(gate) {}

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return QueryInner(iid, out); }
  // The first call of a delivery, before any pixel is written.
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    gate_->writing = true;
    readWhileWriting_ = WaitFor([&] { return gate_->readWhileWriting.load(); });
    return inner_->GetVideoInfo(out);
  }
  bool ReadWhileWriting() const { return readWhileWriting_; }

 private:
  WriteGate* const gate_;
  bool readWhileWriting_ = false;
};

// The caller writes a picture it took from the reading ahead while the
// decode thread reads on toward the next one, and the picture stays right.
TEST_P(VideoDecoderTest, ReadingAheadGoesOnWhileTheTakenPictureIsWritten) {
  const std::string path = folder_.File("long.ts").string();
  ASSERT_TRUE(Encode(path, GetParam().options, "2"));
  const std::vector<SourcePacket> packets = ReadPackets(path, "video");
  ASSERT_EQ(packets.size(), 50u);
  const std::vector<Bytes> reference = ReferencePictures(path, folder_);
  ASSERT_EQ(reference.size(), packets.size());
  std::vector<INT64> times;
  for (const SourcePacket& packet : packets) times.push_back(packet.time);
  std::sort(times.begin(), times.end());

  // Outlives the decoder, whose thread may still be reading through it.
  WriteGate gate;
  const auto source = SourceOf(packets);
  // Each sample one picture, so that the next picture needs the next read.
  source->wholeSamples = true;
  source->beforeRead = [&gate](std::size_t) { gate.Read(); };
  const auto decoder = Decoder(source.Get());
  AllowReadAhead(decoder.Get());
  const auto frame = MakeFrame(decoder.Get());
  // Well past the decoder's delay.
  constexpr std::size_t kTaken = 20;
  for (std::size_t i = 0; i < kTaken; ++i) ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK);
  // The next picture waits, offered.
  SettledReads(*source);
  gate.armed = true;
  ComPtr<IRovaVideoFrame> waiting;
  ASSERT_EQ(platform::CreateComObject<WritingWaitsForARead>(waiting.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                            frame.Get(), &gate),
            S_OK);
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, waiting.Get()), S_OK);
  EXPECT_TRUE(static_cast<WritingWaitsForARead*>(waiting.Get())->ReadWhileWriting());
  EXPECT_EQ(PictureTime(frame.Get()), times[kTaken]);
  EXPECT_EQ(PackedPlanes(frame.Get()), reference[kTaken]);
  // The pictures after it come as before.
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), S_OK);
  EXPECT_EQ(PictureTime(frame.Get()), times[kTaken + 1]);
  EXPECT_EQ(PackedPlanes(frame.Get()), reference[kTaken + 1]);
}

TEST_P(VideoDecoderTest, EmptyStreamEndsTheFirstRequest) {
  for (const bool endsWithEmptySample : {true, false}) {
    ComPtr<IMCLLDemuxerCallback> source;
    ASSERT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                      std::vector<SourcePacket>{}, endsWithEmptySample),
              S_OK);
    ComPtr<IMCLLVideoDecoder> decoder;
    ASSERT_EQ(MakeDecoder(GetParam().codec, StreamFormat(), source.Get(), decoder.ReleaseAndGetAddressOf()), S_OK);
    const auto frame = MakeFrame(decoder.Get());
    EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_I420, frame.Get()), ROVA_E_END_OF_STREAM);
    EXPECT_EQ(decoder->GetNextVideoFrame(0, nullptr), ROVA_E_END_OF_STREAM);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoDecoderTest, testing::ValuesIn(kCodecs),
                         [](const testing::TestParamInfo<CodecCase>& param) { return param.param.name; });

struct ActualFormatCase {
  const char* name;
  Codec codec;
  std::vector<std::string> options;
  UINT fourCC;
  INT bitDepth;
  // -1: no colour description attached.
  INT primaries;
  INT fullRange;
};

class ActualFormatTest : public testing::TestWithParam<ActualFormatCase> {};

// The container's record says NV12 8-bit; the first request corrects it
// from what the decoder found in the stream.
TEST_P(ActualFormatTest, FirstRequestReadsTheStreamsOwnFormat) {
  TemporaryFolder folder;
  const std::string path = folder.File("clip.ts").string();
  std::vector<std::string> arguments = {
      "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=0.2:size=64x48:rate=25"};
  arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
  arguments.insert(arguments.end(), {"-f", "mpegts", path});
  ASSERT_EQ(RunProgram(arguments).exitCode, 0);
  ComPtr<IMCLLDemuxerCallback> source;
  ASSERT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                    ReadPackets(path, "video"), true),
            S_OK);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(GetParam().codec, StreamFormat(), source.Get(), decoder.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(decoder->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(format->GetFourCC(), UINT{VideoFourCC_NV12});

  ASSERT_EQ(decoder->GetNextVideoFrame(0, nullptr), S_FALSE);
  EXPECT_EQ(format->GetFourCC(), GetParam().fourCC);
  EXPECT_EQ(format->GetBitDepth(), GetParam().bitDepth);
  ComPtr<IRovaVideoColorDescriptionInfo> colour;
  const HRESULT colourFound = format->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf());
  EXPECT_EQ(colourFound, colour ? S_OK : E_NOINTERFACE);
  EXPECT_EQ(colour ? colour->GetColorPrimaries() : -1, GetParam().primaries);
  ComPtr<IRovaVideoRangeInfo> range;
  const HRESULT rangeFound = format->GetRangeInfo(range.ReleaseAndGetAddressOf());
  EXPECT_EQ(rangeFound, range ? S_OK : E_NOINTERFACE);
  EXPECT_EQ(range ? range->GetRange() : 0, GetParam().fullRange);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ActualFormatTest,
    testing::Values(
        ActualFormatCase{
            "Mpeg2", Codec::Mpeg2, {"-c:v", "mpeg2video", "-pix_fmt", "yuv420p"}, VideoFourCC_NV12, 8, -1, 0},
        ActualFormatCase{"H264Bt709FullRange",
                         Codec::H264,
                         {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-color_primaries", "bt709", "-color_trc", "bt709",
                          "-colorspace", "bt709", "-color_range", "pc"},
                         VideoFourCC_NV12,
                         8,
                         1,
                         1},
        ActualFormatCase{
            "H264High10", Codec::H264, {"-c:v", "libx264", "-pix_fmt", "yuv420p10le"}, VideoFourCC_P010, 10, -1, 0},
        ActualFormatCase{"HevcMain10",
                         Codec::Hevc,
                         {"-c:v", "libx265", "-x265-params", "log-level=error", "-pix_fmt", "yuv420p10le"},
                         VideoFourCC_P010,
                         10,
                         -1,
                         0}),
    [](const testing::TestParamInfo<ActualFormatCase>& param) { return param.param.name; });

// A decoder whose system refuses it a thread.
class ThreadlessDecoder final : public CMCLLVideoDecoderBase {
 public:
  ThreadlessDecoder(IMCLLDemuxerCallback* source, IRovaLogger* logger)
      : CMCLLVideoDecoderBase(RovaVideo_H264, source, logger) {}

 protected:
  platform::codecsdk::BufferStream* CreateSdkDecoder(const platform::codecsdk::McCallbacks* callbacks) override {
    return platform::codecsdk::createDecoderAVC(callbacks, 0, 0);
  }
  const wchar_t* ClassName() const override { return L"ThreadlessDecoder"; }
  void ParseActualVideoInfo() override {}
  HRESULT LaunchThread() override { return E_FAIL; }
};

TEST(VideoDecoderCreation, DecodeThreadThatCannotStartFailsTheDecoder) {
  ComPtr<IMCLLDemuxerCallback> source;
  ASSERT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                    std::vector<SourcePacket>{}, true),
            S_OK);
  const auto format = StreamFormat();
  ComPtr<IMCLLVideoDecoder> decoder;
  EXPECT_EQ(CreateMCLLVideoDecoder<ThreadlessDecoder>(decoder.ReleaseAndGetAddressOf(), &format, source.Get(), nullptr,
                                                      L"ThreadlessDecoder"),
            E_FAIL);
  EXPECT_FALSE(decoder);
}

struct TargetCase {
  const char* name;
  INT64 pictureMinusTarget;
  bool deliveredBefore;
  TargetPictureDecision expected;
};

class TargetRuleTest : public testing::TestWithParam<TargetCase> {};

constexpr INT64 kTarget = 100'000'000'000;

TEST_P(TargetRuleTest, DecidesAtNtscRate) {
  const TargetPictureDecision decision = DecideTargetPicture(kTarget, kTarget + GetParam().pictureMinusTarget,
                                                             RovaMakePair(30000, 1001), GetParam().deliveredBefore);
  EXPECT_EQ(decision.write, GetParam().expected.write);
  EXPECT_EQ(decision.countsAsDelivered, GetParam().expected.countsAsDelivered);
  EXPECT_EQ(decision.reached, GetParam().expected.reached);
}

// A search passes over unreferenced pictures in the window undecoded: only
// pictures it would neither write nor stop at may lie there.
TEST_P(TargetRuleTest, PassesOverOnlyPicturesWithoutEffect) {
  const UINT64 rate = RovaMakePair(30000, 1001);
  const UnwrittenPictureTimes unwritten = UnwrittenPictureTimesFor(kTarget, rate);
  const INT64 picture = kTarget + GetParam().pictureMinusTarget;
  const bool passedOver = picture >= unwritten.first && picture <= unwritten.last;
  for (const bool deliveredBefore : {false, true}) {
    const TargetPictureDecision decision = DecideTargetPicture(kTarget, picture, rate, deliveredBefore);
    EXPECT_EQ(passedOver, !decision.write && !decision.countsAsDelivered && !decision.reached) << deliveredBefore;
  }
}

TEST(TargetRule, PassesOverNothingAtAnUnknownRate) {
  const UnwrittenPictureTimes unwritten = UnwrittenPictureTimesFor(kTarget, RovaMakePair(0, 1));
  EXPECT_LT(unwritten.last, unwritten.first);
}

// One frame at 30000/1001 is 900,900 ticks: half 450,450, twice 1,801,800.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetRuleTest,
    testing::Values(TargetCase{"JustAfterWithinHalf", 450'449, false, {true, true, true}},
                    TargetCase{"HalfAfterNothingWritten", 450'450, false, {true, false, true}},
                    TargetCase{"HalfAfterSomethingWritten", 450'450, true, {false, false, true}},
                    TargetCase{"JustBeforeWithinHalf", -450'449, false, {true, true, true}},
                    TargetCase{"AlmostTwoBefore", -1'801'799, false, {true, true, false}},
                    TargetCase{"TwoBefore", -1'801'800, false, {false, false, false}},
                    TargetCase{"Exact", 0, true, {true, true, true}},
                    TargetCase{"TwentySixHoursBefore", -26LL * 3600 * 27'000'000, false, {false, false, false}},
                    // A time stamp that wrapped lies more than 26 hours back.
                    TargetCase{"WrappedTimeStamp", -(26LL * 3600 * 27'000'000 + 1), true, {false, false, true}}),
    [](const testing::TestParamInfo<TargetCase>& param) { return param.param.name; });

}  // namespace
