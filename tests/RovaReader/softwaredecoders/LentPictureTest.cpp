// NV12 frames that take the decoder's own luma instead of a copy: every
// picture of a stream with B pictures against ffmpeg's while the caller
// holds several frames, writes into a frame that must not reach the
// decoder's pictures, and sizes whose coded height passes the shown one or
// whose rows the decoder cannot share.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "DecodedPictures.h"
#include "LentFrames.h"
#include "PacketSource.h"
#include "RovaVideoFrame.h"
#include "SoftwareDecoders.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

struct Clip {
  const char* name;
  Codec codec;
  int width;
  int height;
  int pictures;
  // Whether the decoder's rows fit an NV12 frame's rows, so that the frame
  // takes its luma; false: the picture is copied.
  bool lent;
};

// Each with B pictures between the references.
std::vector<std::string> EncoderOptions(Codec codec) {
  switch (codec) {
    case Codec::Mpeg2:
      return {"-c:v", "mpeg2video", "-bf", "2", "-g", "12"};
    case Codec::H264:
      return {"-c:v",    "libx264",   "-bf",   "3",           "-g",           "12",
              "-preset", "ultrafast", "-tune", "zerolatency", "-x264-params", "bframes=3:sliced-threads=0"};
    case Codec::Hevc:
      return {"-c:v", "libx265", "-x265-params", "log-level=error:bframes=3:keyint=12"};
  }
  return {};
}

constexpr int kRate = 25;

platform::codecsdk::McVideoFormat StreamFormat(const Clip& clip) {
  platform::codecsdk::McVideoFormat format{};
  format.width = static_cast<std::uint32_t>(clip.width);
  format.height = static_cast<std::uint32_t>(clip.height);
  format.averageTimePerFrame = 10'000'000 / kRate;
  return format;
}

class LentPictureTest : public testing::TestWithParam<Clip> {
 protected:
  void SetUp() override {
    const Clip& clip = GetParam();
    const std::string path = folder_.File("clip.ts").string();
    const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
    // A picture that moves, so that every prediction matters.
    std::vector<std::string> encode = {"ffmpeg",
                                       "-nostdin",
                                       "-loglevel",
                                       "error",
                                       "-y",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "testsrc2=duration=" + std::to_string(double(clip.pictures) / kRate) +
                                           ":size=" + size + ":rate=" + std::to_string(kRate)};
    const auto options = EncoderOptions(clip.codec);
    encode.insert(encode.end(), options.begin(), options.end());
    encode.insert(encode.end(), {"-pix_fmt", "yuv420p", "-f", "mpegts", path});
    ASSERT_EQ(RunProgram(encode).exitCode, 0);
    packets_ = ReadPackets(path, "video");
    const std::string raw = folder_.File("reference.yuv").string();
    ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt",
                          "yuv420p", raw})
                  .exitCode,
              0);
    const std::size_t chroma = static_cast<std::size_t>((clip.width + 1) / 2) * ((clip.height + 1) / 2);
    for (const Bytes& picture : RawPictures(raw, static_cast<std::size_t>(clip.width) * clip.height + 2 * chroma))
      reference_.push_back(AsNv12(picture, clip.width, clip.height));
    ASSERT_EQ(reference_.size(), static_cast<std::size_t>(clip.pictures));
  }

  ComPtr<PacketSource> Source() {
    ComPtr<IMCLLDemuxerCallback> source;
    EXPECT_EQ(
        platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{}, packets_, true),
        S_OK);
    return ComPtr<PacketSource>(static_cast<PacketSource*>(source.Get()));
  }

  ComPtr<IMCLLVideoDecoder> Decoder(PacketSource* source) {
    ComPtr<IMCLLVideoDecoder> decoder;
    EXPECT_EQ(MakeDecoder(GetParam().codec, StreamFormat(GetParam()), source, decoder.ReleaseAndGetAddressOf()), S_OK);
    return decoder;
  }

  static std::size_t Pictures() { return static_cast<std::size_t>(GetParam().pictures); }

  TemporaryFolder folder_;
  std::vector<SourcePacket> packets_;
  std::vector<Bytes> reference_;
};

// A buffer the decoder still references, or that a frame still holds, is
// never decoded into again: every frame held shows its own picture up to
// the moment it is decoded into again, and still at the end.
TEST_P(LentPictureTest, HeldFramesKeepTheirPictures) {
  struct Hold {
    const char* name;
    std::size_t frames;  // the frames taken in turn
    bool readAhead;
  };
  for (const Hold& hold : {Hold{"one frame", 1, false}, Hold{"two frames", 2, false}, Hold{"five frames", 5, false},
                           Hold{"every picture", Pictures(), false}, Hold{"five frames reading ahead", 5, true},
                           Hold{"every picture reading ahead", Pictures(), true}}) {
    SCOPED_TRACE(hold.name);
    const auto source = Source();
    const auto decoder = Decoder(source.Get());
    if (hold.readAhead) platform::QueryAs<IMCLLReadAhead>(decoder.Get())->AllowReadAhead();
    std::deque<std::pair<ComPtr<IRovaVideoFrame>, std::size_t>> held;
    for (std::size_t picture = 0; picture < Pictures(); ++picture) {
      ComPtr<IRovaVideoFrame> frame;
      if (held.size() == hold.frames) {
        // The oldest frame, still right before it is decoded into again.
        EXPECT_EQ(ReadNv12(held.front().first.Get()), reference_[held.front().second]) << held.front().second;
        frame = held.front().first;
        held.pop_front();
      } else {
        frame = MakeFrame(decoder.Get());
      }
      ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, frame.Get()), S_OK) << picture;
      EXPECT_EQ(SharesDecoderMemory(frame.Get()), GetParam().lent) << picture;
      EXPECT_EQ(ReadNv12(frame.Get()), reference_[picture]) << picture;
      held.emplace_back(frame, picture);
    }
    for (const auto& [frame, picture] : held) EXPECT_EQ(ReadNv12(frame.Get()), reference_[picture]) << picture;
  }
}

// A search hands over the picture at its target, or the last one before it
// that it kept while it looked on.
TEST_P(LentPictureTest, TargetSearchLendsThePictureItStopsAt) {
  std::vector<INT64> times;
  for (const SourcePacket& packet : packets_) times.push_back(packet.time);
  std::sort(times.begin(), times.end());
  constexpr INT64 kFrameTicks = 27'000'000 / kRate;
  const auto source = Source();
  const auto decoder = Decoder(source.Get());
  const auto frame = MakeFrame(decoder.Get());
  for (const INT64 after : {INT64{0}, kFrameTicks / 2}) {
    for (const std::size_t index : {std::size_t{6}, std::size_t{2}, std::size_t{9}}) {
      SCOPED_TRACE(after);
      decoder->Flush();
      source->Rewind(0);
      ASSERT_EQ(decoder->GetTargetVideoFrame(times[index] + after, 100, VideoFourCC_NV12, frame.Get()), S_OK) << index;
      EXPECT_EQ(PictureTime(frame.Get()), times[index]) << index;
      EXPECT_EQ(ReadNv12(frame.Get()), reference_[index]) << index;
      EXPECT_EQ(SharesDecoderMemory(frame.Get()), GetParam().lent) << index;
    }
  }
}

// Whatever writes into a frame writes into memory of the frame's own: the
// decoder's reference pictures, and with them every later picture, stay
// right, and the frame keeps what was written. MPEG-2's decoder, one picture
// at a time, still predicts from a picture after it is handed out; the
// frame-threaded ones have mostly decoded past it by then.
TEST_P(LentPictureTest, WritesIntoAFrameNeverReachTheDecoder) {
  for (const FrameWriter& writer : FrameWriters()) {
    SCOPED_TRACE(writer.name);
    const auto source = Source();
    const auto decoder = Decoder(source.Get());
    const auto written = MakeFrame(decoder.Get());
    const auto frame = MakeFrame(decoder.Get());
    for (std::size_t picture = 0; picture < Pictures(); ++picture) {
      // Each picture in turn is written over once it is out; the first
      // ones are the references of all the others.
      IRovaVideoFrame* into = picture % 2 == 0 ? written.Get() : frame.Get();
      ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, into), S_OK) << picture;
      EXPECT_EQ(ReadNv12(into), reference_[picture]) << picture;
      if (into != written.Get()) continue;
      const Bytes before = ReadNv12(into);
      writer.write(into);
      EXPECT_NE(ReadNv12(into), before) << picture;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, LentPictureTest,
                         // The small clips are long enough for the decoders' buffers to come round
                         // again several times.
                         testing::Values(Clip{"H264", Codec::H264, 64, 48, 40, true},
                                         // Coded in 48 rows (and more the decoder writes below them).
                                         Clip{"H264CodedTaller", Codec::H264, 64, 40, 40, true},
                                         Clip{"H264FullHd", Codec::H264, 1920, 1080, 16, true},
                                         Clip{"Mpeg2", Codec::Mpeg2, 64, 48, 40, true},
                                         Clip{"Mpeg2FullHd", Codec::Mpeg2, 1920, 1080, 16, true},
                                         Clip{"Hevc", Codec::Hevc, 64, 40, 40, true},
                                         // Rows the decoder cannot write at the frame's stride.
                                         Clip{"H264UnsharedRows", Codec::H264, 66, 50, 40, false},
                                         Clip{"Mpeg2UnsharedRows", Codec::Mpeg2, 66, 50, 40, false}),
                         [](const testing::TestParamInfo<Clip>& param) { return param.param.name; });

// The memory file mappings of the decoders' buffers now in the process.
std::size_t PictureBufferMappings() {
  std::ifstream maps("/proc/self/maps");
  std::size_t count = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/memfd:picture") != std::string::npos) ++count;
  }
  return count;
}

// Of a size no other test decodes, so that no buffers of it are left over
// when the first decoder starts.
class LentBufferReuseTest : public LentPictureTest {};

// A decoder opened after another one ended decodes into the buffers that one
// left, as one thumbnail after another does, instead of mapping new ones.
TEST_P(LentBufferReuseTest, ADecoderAfterAnotherTakesTheBuffersItLeft) {
  const auto newMappingsOfADecode = [this](std::size_t* added) {
    const std::size_t before = PictureBufferMappings();
    const auto source = Source();
    const auto decoder = Decoder(source.Get());
    const auto frame = MakeFrame(decoder.Get());
    for (std::size_t picture = 0; picture < Pictures(); ++picture) {
      ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, frame.Get()), S_OK) << picture;
      ASSERT_EQ(ReadNv12(frame.Get()), reference_[picture]) << picture;
    }
    *added = PictureBufferMappings() - before;
  };
  std::size_t first = 0;
  ASSERT_NO_FATAL_FAILURE(newMappingsOfADecode(&first));
  ASSERT_GT(first, 0u);
  std::size_t second = 0;
  ASSERT_NO_FATAL_FAILURE(newMappingsOfADecode(&second));
  // The threads' timing may ask for a buffer or two more the second time.
  EXPECT_LT(second * 2, first);
}

INSTANTIATE_TEST_SUITE_P(Clips, LentBufferReuseTest,
                         testing::Values(Clip{"H264", Codec::H264, 128, 72, 40, true},
                                         Clip{"Mpeg2", Codec::Mpeg2, 128, 72, 40, true}),
                         [](const testing::TestParamInfo<Clip>& param) { return param.param.name; });

}  // namespace
