// NV12 frames of the import readers that take the decoder's own luma instead
// of a copy, in both addressing modes: every picture of files with B
// pictures against ffmpeg's while the caller holds several frames, past the
// reader's end too; writes into a frame that must reach neither the
// decoder's pictures nor the reader's kept ones; a frame that goes on using
// the buffer it was made with; and sizes whose rows the decoder cannot share,
// which keep the copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "DecodedPictures.h"
#include "LentFrames.h"
#include "RovaReader.h"
#include "RovaReader/import/CMCNewFileFrameReader.h"
#include "RovaReader/import/CMCNewFileTimeReader.h"
#include "RovaVideoFrame.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr int kRate = 25;
constexpr INT64 kPeriod = 27'000'000 / kRate;

struct Clip {
  const char* name;
  const char* file;
  std::vector<std::string> encoding;
  int width;
  int height;
  int pictures;
  // Whether the decoder's rows fit an NV12 frame's rows, so that the frame
  // takes its luma; false: the picture is copied.
  bool lent;
};

void PrintTo(const Clip& clip, std::ostream* out) { *out << clip.name; }

const std::vector<std::string> kH264 = {"-c:v", "libx264", "-bf", "3", "-g", "12", "-x264-params", "bframes=3"};

const std::vector<Clip>& Clips() {
  // The small clips are long enough for the decoders' buffers to come round
  // again several times.
  static const std::vector<Clip> clips = {
      {"H264Mp4", "h264.mp4", kH264, 64, 48, 40, true},
      // Coded in 48 rows (and more the decoder writes below them).
      {"H264Mp4CodedTaller", "taller.mp4", kH264, 64, 40, 40, true},
      {"H264Mp4FullHd", "fullhd.mp4", kH264, 1920, 1080, 8, true},
      {"HevcMp4",
       "hevc.mp4",
       {"-c:v", "libx265", "-x265-params", "log-level=error:bframes=3:keyint=12"},
       64,
       40,
       40,
       true},
      {"Mpeg2Ts", "mpeg2.ts", {"-c:v", "mpeg2video", "-bf", "2", "-g", "12"}, 64, 48, 40, true},
      // Rows the decoder cannot write at the frame's stride.
      {"H264Mp4UnsharedRows", "unshared.mp4", kH264, 66, 50, 40, false},
  };
  return clips;
}

struct MadeClip {
  std::string path;
  std::vector<Bytes> pictures;  // NV12
};

// Each clip is made once for the whole program.
const MadeClip& Made(const Clip& clip) {
  static TemporaryFolder folder;
  static std::map<std::string, MadeClip> made;
  if (const auto found = made.find(clip.name); found != made.end()) return found->second;
  MadeClip entry{folder.File(clip.file).string(), {}};
  // A picture that moves, so that every prediction matters.
  std::vector<std::string> encode = {"-f", "lavfi", "-i",
                                     "testsrc2=duration=" + std::to_string(double(clip.pictures) / kRate) +
                                         ":size=" + std::to_string(clip.width) + "x" + std::to_string(clip.height) +
                                         ":rate=" + std::to_string(kRate)};
  encode.insert(encode.end(), clip.encoding.begin(), clip.encoding.end());
  encode.insert(encode.end(), {"-pix_fmt", "yuv420p", entry.path});
  const std::string raw = folder.File(std::string(clip.file) + ".yuv").string();
  if (MakeWithFfmpeg(encode) && RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", entry.path, "-f",
                                            "rawvideo", "-pix_fmt", "yuv420p", raw})
                                        .exitCode == 0) {
    const std::size_t chroma = static_cast<std::size_t>((clip.width + 1) / 2) * ((clip.height + 1) / 2);
    for (const Bytes& picture : RawPictures(raw, static_cast<std::size_t>(clip.width) * clip.height + 2 * chroma))
      entry.pictures.push_back(AsNv12(picture, clip.width, clip.height));
  }
  return made.emplace(clip.name, std::move(entry)).first->second;
}

constexpr UINT kBothModes[] = {0u, UINT{RovaOpen_TimeAddressed}};

class ImportLentPictureTest : public testing::TestWithParam<Clip> {
 protected:
  void SetUp() override {
    const MadeClip& made = Made(GetParam());
    path_ = made.path;
    reference_ = made.pictures;
    ASSERT_EQ(reference_.size(), Pictures());
  }

  ComPtr<IRovaFileReader> Open(UINT flags) const {
    ComPtr<IRovaFileReader> reader;
    EXPECT_EQ(flags & RovaOpen_TimeAddressed
                  ? CMCNewFileTimeReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr)
                  : CMCNewFileFrameReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr),
              S_OK);
    const std::wstring wide = platform::Utf8ToWide(path_);
    // S_FALSE: a file without sound.
    EXPECT_EQ(reader->Open(wide.c_str(), flags, nullptr, nullptr), S_FALSE);
    return reader;
  }

  static std::size_t Pictures() { return static_cast<std::size_t>(GetParam().pictures); }

  std::string path_;
  std::vector<Bytes> reference_;
};

// A buffer the decoder still references, or that a frame still holds, is
// never decoded into again: every frame held shows its own picture up to
// the moment it is read into again, and still after the reader is gone.
TEST_P(ImportLentPictureTest, HeldFramesKeepTheirPictures) {
  struct Hold {
    const char* name;
    std::size_t frames;  // the frames taken in turn
    bool shuffled;       // the pictures in an order that seeks
  };
  for (const UINT flags : kBothModes) {
    for (const Hold& hold : {Hold{"one frame", 1, false}, Hold{"two frames", 2, false}, Hold{"five frames", 5, false},
                             Hold{"every picture", Pictures(), false}, Hold{"five frames seeking", 5, true},
                             Hold{"every picture seeking", Pictures(), true}}) {
      SCOPED_TRACE(std::string(hold.name) + (flags ? ", by time" : ", by frame"));
      ComPtr<IRovaFileReader> reader = Open(flags);
      ASSERT_TRUE(reader);
      std::vector<std::size_t> order(Pictures());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      if (hold.shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(20261231));
      std::deque<std::pair<ComPtr<IRovaVideoFrame>, std::size_t>> held;
      for (const std::size_t picture : order) {
        ComPtr<IRovaVideoFrame> frame;
        if (held.size() == hold.frames) {
          // The oldest frame, still right before it is read into again.
          EXPECT_EQ(ReadNv12(held.front().first.Get()), reference_[held.front().second]) << held.front().second;
          frame = held.front().first;
          held.pop_front();
        } else {
          frame = MakeFrame(reader.Get());
        }
        ASSERT_EQ(reader->GetVideoBuffer(static_cast<INT>(picture), VideoFourCC_NV12, frame.Get(), 0), S_OK) << picture;
        EXPECT_EQ(SharesDecoderMemory(frame.Get()), GetParam().lent) << picture;
        EXPECT_EQ(ReadNv12(frame.Get()), reference_[picture]) << picture;
        held.emplace_back(frame, picture);
      }
      reader.Reset();
      for (const auto& [frame, picture] : held) EXPECT_EQ(ReadNv12(frame.Get()), reference_[picture]) << picture;
    }
  }
}

// Whatever writes into a frame writes into memory of the frame's own: the
// decoder's reference pictures, and with them every later picture, stay
// right, and so does the picture the time-addressed reader keeps and hands
// out again; the frame keeps what was written.
TEST_P(ImportLentPictureTest, WritesIntoAFrameNeverReachTheDecoder) {
  for (const UINT flags : kBothModes) {
    for (const FrameWriter& writer : FrameWriters()) {
      SCOPED_TRACE(std::string(writer.name) + (flags ? ", by time" : ", by frame"));
      const ComPtr<IRovaFileReader> reader = Open(flags);
      ASSERT_TRUE(reader);
      const auto written = MakeFrame(reader.Get());
      const auto again = MakeFrame(reader.Get());
      for (std::size_t picture = 0; picture < Pictures(); ++picture) {
        // Each picture in turn, read on from the one before, is written over
        // once it is out; the first ones are the references of all the
        // others.
        const auto index = static_cast<INT>(picture);
        ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_NV12, written.Get(), 0), S_OK) << picture;
        EXPECT_EQ(ReadNv12(written.Get()), reference_[picture]) << picture;
        const Bytes before = ReadNv12(written.Get());
        writer.write(written.Get());
        EXPECT_NE(ReadNv12(written.Get()), before) << picture;
        // The time-addressed reader hands out the picture it kept again; the
        // other one would seek, and decode the references anew.
        if (!(flags & RovaOpen_TimeAddressed)) continue;
        ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_NV12, again.Get(), 0), S_OK) << picture;
        EXPECT_EQ(ReadNv12(again.Get()), reference_[picture]) << picture;
      }
    }
  }
}

// A frame read into over and over goes on with the buffer it was made with:
// a write into a lent picture copies it there, and a picture the frame
// cannot take lent (another FourCC) is copied there, with the loan let go.
TEST_P(ImportLentPictureTest, AFrameKeepsTheBufferItWasMadeWith) {
  for (const UINT flags : kBothModes) {
    SCOPED_TRACE(flags ? "by time" : "by frame");
    const ComPtr<IRovaFileReader> reader = Open(flags);
    ASSERT_TRUE(reader);
    const auto frame = MakeFrame(reader.Get());
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
    const BYTE* const own = memory->GetBufferPointer();
    ASSERT_TRUE(own);
    for (std::size_t picture = 0; picture < Pictures(); ++picture) {
      const auto index = static_cast<INT>(picture);
      ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_NV12, frame.Get(), 0), S_OK) << picture;
      EXPECT_EQ(SharesDecoderMemory(frame.Get()), GetParam().lent) << picture;
      switch (picture % 3) {
        case 0:  // a write: the lent picture copied into the frame's buffer
          EXPECT_EQ(memory->GetBufferPointer(), own) << picture;
          EXPECT_EQ(ReadNv12(frame.Get()), reference_[picture]) << picture;
          break;
        case 1:  // another FourCC, copied into it
          ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << picture;
          EXPECT_FALSE(SharesDecoderMemory(frame.Get())) << picture;
          EXPECT_EQ(GetRovaReadablePixels(memory.Get()), own) << picture;
          break;
        default:  // held lent on to the next picture
          break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, ImportLentPictureTest, testing::ValuesIn(Clips()),
                         [](const testing::TestParamInfo<Clip>& param) { return param.param.name; });

}  // namespace
