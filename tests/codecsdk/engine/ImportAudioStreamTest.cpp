// An import audio stream read on in requests of many sizes, smaller and
// larger than the decoder's frames, delivers the same PCM as one request
// for all of it, with each delivery stamped where it starts and the stream
// ending after exactly its sample frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <libavutil/mathematics.h>
}

#include "platform/codecsdk/ImportApi.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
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

}  // namespace
