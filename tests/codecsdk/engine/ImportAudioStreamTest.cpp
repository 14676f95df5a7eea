// An import audio stream read on in requests of many sizes, smaller and
// larger than the decoder's frames, delivers the same PCM as one request
// for all of it, with each delivery stamped where it starts and the stream
// ending after exactly its sample frames. After a seek it delivers the
// samples of ffmpeg's decode from the start, whatever it read before; where
// AAC noise substitution makes that impossible, the same samples every time.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/mathematics.h>
}

#include "platform/codecsdk/ImportApi.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/MpegLayerOneStream.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace platform::codecsdk;

struct AudioFile {
  const char* name;
  std::vector<std::string> encoding;
};

class OpenedAudio {
 public:
  explicit OpenedAudio(const std::string& path) : file_(nullptr, {}) {
    if (file_.OpenW(platform::Utf8ToWide(path).c_str(), {}) != kImportOk) return;
    for (std::int32_t s = 0; s < file_.StreamCount(); ++s) {
      if (file_.GetStreamInfo(s, info_) == kImportOk && info_.type >= kImportMpegAudio) {
        number_ = s;
        return;
      }
    }
  }
  bool Found() const { return number_ >= 0; }
  const ImportStreamInfo& Info() const { return info_; }
  std::size_t BlockAlign() const { return std::size_t{info_.audio.channels} * info_.audio.bitsPerSample / 8; }
  std::unique_ptr<ImportStream> NewStream() { return file_.NewStream(number_); }

 private:
  ImportFile file_;
  ImportStreamInfo info_;
  std::int32_t number_ = -1;
};

TEST(ImportAudioStreamTest, RequestsOfAnySizeContinueOneAnotherToTheEnd) {
  const AudioFile files[] = {
      // Planes of floats from the decoder, two channels.
      {"stereo.m4a", {"-ac", "2", "-c:a", "aac"}},
      // Packed integers, three channels of 24 bits.
      {"three.mov", {"-af", "aformat=channel_layouts=2.1", "-c:a", "pcm_s24le"}},
  };
  TemporaryFolder folder;
  for (const AudioFile& made : files) {
    SCOPED_TRACE(made.name);
    const std::string path = folder.File(made.name).string();
    std::vector<std::string> arguments = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2"};
    arguments.insert(arguments.end(), made.encoding.begin(), made.encoding.end());
    arguments.push_back(path);
    ASSERT_TRUE(MakeWithFfmpeg(arguments));
    OpenedAudio audio(path);
    ASSERT_TRUE(audio.Found());
    const std::int64_t total = audio.Info().total;
    ASSERT_GT(total, 90000);
    const std::size_t align = audio.BlockAlign();

    Bytes whole(static_cast<std::size_t>(total + 100) * align);
    ImportFrameInfo info;
    const std::unique_ptr<ImportStream> once = audio.NewStream();
    ASSERT_EQ(once->GetNext({static_cast<std::int32_t>(total + 100), nullptr, whole.data()}, info), kImportOk);
    ASSERT_EQ(info.sampleFrames, total);
    const std::int64_t start = info.timeStamp;
    EXPECT_EQ(once->GetNext({1, nullptr, whole.data()}, info), kImportEndOfStream);
    whole.resize(static_cast<std::size_t>(total) * align);

    const std::unique_ptr<ImportStream> pieces = audio.NewStream();
    const std::int32_t sizes[] = {1000, 1, 4096, 1024, 333, 2048, 7};
    Bytes joined;
    std::int64_t delivered = 0;
    for (std::size_t n = 0;; ++n) {
      const std::int32_t count = sizes[n % std::size(sizes)];
      Bytes piece(static_cast<std::size_t>(count) * align);
      const int result = pieces->GetNext({count, nullptr, piece.data()}, info);
      if (result == kImportEndOfStream) break;
      ASSERT_EQ(result, kImportOk) << "at " << delivered;
      ASSERT_GT(info.sampleFrames, 0);
      ASSERT_LE(info.sampleFrames, count);
      ASSERT_EQ(info.timeStamp, start + av_rescale(delivered, 27000000, audio.Info().audio.samplesPerSec))
          << "at " << delivered;
      joined.insert(joined.end(), piece.begin(),
                    piece.begin() + static_cast<std::ptrdiff_t>(info.sampleFrames * align));
      delivered += info.sampleFrames;
      ASSERT_LE(delivered, total);
    }
    EXPECT_EQ(delivered, total);
    EXPECT_TRUE(joined == whole) << "the pieces differ from the whole";
  }
}

// A stereo file of a tone on the left and pink noise on the right, or of
// the generated layer I stream, which no ffmpeg encoder makes.
struct SeekFile {
  const char* name;
  bool layerOne;
  // ffmpeg's arguments that make the file of the sound; none to take the
  // generated stream as it is.
  std::vector<std::string> encoding;
  // ffmpeg's decoder of the reference, where its own choice is not the
  // reader's.
  const char* decoder;
  std::int64_t frameLength;
  // Whether the encoder may code bands as noise, which the decoder fills
  // from its own random generator.
  bool noiseBands;
};

// The index of the stream's first sample frame: indexes count from time 0,
// and a transport stream starts later.
std::int64_t FirstIndex(ImportStream& stream) {
  ImportSeekRecord first{0, kImportPositionIndex};
  return stream.Seek(first, nullptr, nullptr) == kImportOk ? first.position : -1;
}

// count sample frames from `position` on (counted from the stream's first),
// read by a seek.
Bytes ReadAfterSeek(ImportStream& stream, std::int64_t position, std::int64_t count, std::size_t align) {
  Bytes pcm(static_cast<std::size_t>(count) * align);
  ImportSeekRecord seek;
  seek.position = FirstIndex(stream) + position;
  ImportFrameInfo info;
  const ImportDecodeRequest request{static_cast<std::int32_t>(count), nullptr, pcm.data()};
  if (stream.Seek(seek, &request, &info) != kImportOk) return {};
  pcm.resize(static_cast<std::size_t>(info.sampleFrames) * align);
  return pcm;
}

TEST(ImportAudioStreamTest, ASeekGivesTheSamplesOfADecodeFromTheStart) {
  const SeekFile files[] = {
      {"plain.m4a", false, {"-c:a", "aac", "-aac_pns", "0"}, nullptr, 1024, false},
      // Raw AAC: no edit list skips the decoder's first frame, whose window
      // follows on from the frame the decoder gave before, if any.
      {"plain.aac", false, {"-c:a", "aac", "-aac_pns", "0"}, nullptr, 1024, false},
      {"noise_bands.m4a", false, {"-c:a", "aac", "-aac_pns", "1"}, nullptr, 1024, true},
      // ffmpeg's own choice for MPEG audio layers I and II is the
      // fixed-point decoder, whose rounding no decode after a seek can
      // follow.
      {"layer2.mp2", false, {"-c:a", "mp2"}, "mp2float", 1152, false},
      {"layer1.mp1", true, {}, "mp1float", kMpegLayerOneFrameLength, false},
      {"layer1.ts", true, {"-c:a", "copy"}, "mp1float", kMpegLayerOneFrameLength, false},
  };
  struct Target {
    const char* what;
    // Frames and samples counted from the start, or from the end when
    // negative.
    std::int64_t frames;
    std::int64_t samples;
    // Where a decode after the seek starts with the file's first packet.
    bool nearTheStart;
  };
  const Target targets[] = {
      {"the first sample", 0, 0, true},
      {"inside the first frame", 0, 1, true},
      {"a frame boundary", 1, 0, true},
      {"inside a frame", 0, 5000, true},
      {"a frame boundary later on", 47, 0, false},
      {"inside a frame later on", 0, 100001, false},
      {"the last frames", 0, -1600, false},
      {"inside the last frame", 0, -300, false},
      {"the last sample", 0, -1, false},
  };
  constexpr std::int64_t kWindow = 4096;
  constexpr const char* kTone = "sine=frequency=440:sample_rate=48000:duration=3";
  constexpr const char* kNoise = "anoisesrc=color=pink:sample_rate=48000:duration=3:amplitude=0.3";
  // As long as the tone.
  constexpr int kLayerOneFrames = 3 * 48000 / kMpegLayerOneFrameLength;
  TemporaryFolder folder;
  for (const SeekFile& made : files) {
    SCOPED_TRACE(made.name);
    const std::string path = folder.File(made.name).string();
    if (made.layerOne && made.encoding.empty()) {
      ASSERT_TRUE(WriteMpegLayerOneStream(path, kLayerOneFrames, 5));
    } else {
      std::vector<std::string> arguments = {
          "-f", "lavfi", "-i", kTone, "-f", "lavfi", "-i", kNoise, "-filter_complex", "[0][1]amerge=inputs=2"};
      if (made.layerOne) {
        const std::string generated = folder.File("generated.mp1").string();
        ASSERT_TRUE(WriteMpegLayerOneStream(generated, kLayerOneFrames, 5));
        arguments = {"-i", generated};
      }
      arguments.insert(arguments.end(), made.encoding.begin(), made.encoding.end());
      arguments.push_back(path);
      ASSERT_TRUE(MakeWithFfmpeg(arguments));
    }
    const Bytes reference = TrackPcm(path, 0, "s16le", made.decoder);
    OpenedAudio audio(path);
    ASSERT_TRUE(audio.Found());
    const std::int64_t total = audio.Info().total;
    const std::size_t align = audio.BlockAlign();
    ASSERT_GT(total, 140000);
    ASSERT_GE(reference.size(), static_cast<std::size_t>(total) * align);
    // One stream that read elsewhere before each seek.
    const std::unique_ptr<ImportStream> used = audio.NewStream();
    for (const Target& target : targets) {
      SCOPED_TRACE(target.what);
      const std::int64_t from = target.frames * made.frameLength + target.samples;
      const std::int64_t position = from < 0 ? total + from : from;
      const std::int64_t count = std::min(kWindow, total - position);
      ASSERT_EQ(ReadAfterSeek(*used, 120000, 2000, align).size(), 2000 * align);
      const Bytes got = ReadAfterSeek(*used, position, count, align);
      ASSERT_EQ(got.size(), static_cast<std::size_t>(count) * align);
      const auto at = reference.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(position) * align);
      const Bytes decoded(at, at + static_cast<std::ptrdiff_t>(got.size()));
      if (!made.noiseBands || target.nearTheStart) {
        EXPECT_TRUE(got == decoded) << "differs from ffmpeg's decode from the start";
      } else {
        // The noise a decode from the start gives these bands follows from
        // every band of noise before, which a seek does not decode.
        const std::unique_ptr<ImportStream> fresh = audio.NewStream();
        EXPECT_TRUE(got == ReadAfterSeek(*fresh, position, count, align)) << "depends on what was read before";
      }
    }
  }
}

}  // namespace
