// A stream parser of an indexed MPEG-2 file moves straight to the bytes
// of the packet a seek starts from: at most one move of the file position
// per seek, for key pictures whose start code's leading zero byte the
// picture before kept and for audio frames that begin inside the container
// packet of the frame before, instead of a search by time stamp. What
// comes after the seek is what reading from the start gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/codecsdk/Mpeg2StreamParser.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

namespace codecsdk = platform::codecsdk;

// Each case encodes a four-second clip with ffmpeg, opens it through file callbacks that count
// position moves, and reads one stream to its end as the reference. The test then seeks backwards
// through the clip on that same parser. After each seek it checks the move count, and it compares
// the next samples with the stretch of the reference that starts at the time the seek reported.
constexpr std::int64_t kTicksPerSecond = 27'000'000;

// File I/O that counts the moves of its file position.
struct CountingIo {
  int moves = 0;

  static HRESULT Open(void*, const char* path, void** handle) {
    *handle = std::fopen(path, "rb");
    return *handle ? S_OK : E_FAIL;
  }
  static HRESULT OpenW(void* context, const wchar_t* path, void** handle) {
    return Open(context, platform::WideToFileName(path).c_str(), handle);
  }
  // The only callback that counts. It returns 0 for success and 1 for failure, not an HRESULT.
  static std::uint32_t Seek(void* context, void* handle, std::uint64_t position) {
    ++static_cast<CountingIo*>(context)->moves;
    return std::fseek(static_cast<std::FILE*>(handle), static_cast<long>(position), SEEK_SET) == 0 ? 0 : 1;
  }
  // A short count can mean the end of the file or an error; Failed tells them apart through
  // ferror.
  static std::uint32_t Read(void*, void* handle, std::uint8_t* buffer, std::uint32_t count) {
    return static_cast<std::uint32_t>(std::fread(buffer, 1, count, static_cast<std::FILE*>(handle)));
  }
  // Clearing the caller's handle makes a second Close on it do nothing.
  static void Close(void*, void** handle) {
    if (*handle) std::fclose(static_cast<std::FILE*>(*handle));
    *handle = nullptr;
  }
  static int Failed(void*, void* handle) { return std::ferror(static_cast<std::FILE*>(handle)); }

  // The record carries this object's address as its context, so the object must stay in place and
  // outlive whatever reads through the record.
  codecsdk::ExternalIo Record(std::uint64_t size) { return {&Open, &OpenW, &Seek, &Read, &Close, size, this}; }
};

struct StreamCase {
  const char* name;
  std::vector<std::string> encoding;
  bool video;  // the stream sought
};

// GoogleTest finds this by its name and prints a case as its file name instead of a dump of its
// bytes.
void PrintTo(const StreamCase& file, std::ostream* out) { *out << file.name; }

struct Sample {
  std::vector<std::uint8_t> bytes;
  std::int64_t presentationTime;
  bool operator==(const Sample&) const = default;
};

class Mpeg2IndexSeekTest : public testing::TestWithParam<StreamCase> {
 protected:
  void SetUp() override {
    path_ = folder_.File(GetParam().name).string();
    std::vector<std::string> arguments = {"-f",   "lavfi", "-i",   "testsrc2=size=320x240:rate=25:duration=4",
                                          "-f",   "lavfi", "-i",   "sine=frequency=440:sample_rate=48000:duration=4",
                                          "-map", "0",     "-map", "1"};
    arguments.insert(arguments.end(), GetParam().encoding.begin(), GetParam().encoding.end());
    // The output path comes last because ffmpeg applies options to the output file that follows
    // them.
    arguments.push_back(path_);
    ASSERT_TRUE(MakeWithFfmpeg(arguments));
    io_ = counting_.Record(std::filesystem::file_size(path_));
    const std::wstring wide = platform::Utf8ToWide(path_);
    ASSERT_EQ(
        codecsdk::Mpeg2Demux::Open(io_, wide.c_str(), {}, {nullptr, nullptr}, {&CountingIo::Failed, nullptr}, demux_),
        S_OK);
    ASSERT_TRUE(demux_->Indexed());
    std::int32_t streams = 0;
    ASSERT_EQ(demux_->GetProgramStreamCount(0, &streams), S_OK);
    // Stops at the first stream of the wanted kind; stream_ stays -1 if there is none, which the
    // check after the loop catches.
    for (std::int32_t stream = 0; stream < streams && stream_ < 0; ++stream) {
      codecsdk::Mpeg2StreamFormat format;
      ASSERT_EQ(demux_->GetStreamFormat(0, stream, format), S_OK);
      if ((format.video != nullptr) == GetParam().video) stream_ = stream;
    }
    ASSERT_GE(stream_, 0);
    ASSERT_EQ(demux_->NewParser(0, stream_, parser_), S_OK);
  }

  // The end of the stream and a failed read both just shorten the result, so callers must check
  // its size.
  std::vector<Sample> Read(int count) {
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
      codecsdk::Mpeg2Sample sample{};
      if (parser_->ReadSample(sample) != S_OK) break;
      samples.push_back({{sample.data, sample.data + sample.size}, sample.presentationTime});
    }
    return samples;
  }

  TemporaryFolder folder_;
  std::string path_;
  // Declared before the demuxer and the parser, so it is destroyed after them and their callbacks
  // keep a valid context.
  CountingIo counting_;
  codecsdk::ExternalIo io_{};
  std::unique_ptr<codecsdk::Mpeg2Demux> demux_;
  std::int32_t stream_ = -1;
  std::unique_ptr<codecsdk::Mpeg2StreamParser> parser_;
};

TEST_P(Mpeg2IndexSeekTest, SeeksMoveStraightToTheirPacket) {
  // Far more than the clip holds (4 s at 25 pictures per second is about 100), so this reads to
  // the end.
  const std::vector<Sample> all = Read(100000);
  ASSERT_GT(all.size(), 50u);
  // Targets run from 3.8 s down to 0.2 s after the first sample, in steps of 0.3 s; 38 gives 38 *
  // 27,000,000 / 10 = 102,600,000 ticks.
  for (std::int64_t tenth = 38; tenth >= 2; tenth -= 3) {
    SCOPED_TRACE(tenth);
    const int before = counting_.moves;
    std::int64_t reference = -1;
    ASSERT_EQ(parser_->Seek(all.front().presentationTime + tenth * kTicksPerSecond / 10, GetParam().video, &reference),
              S_OK);
    // Checked before the next Read, so moves made while reading on do not count against the seek.
    EXPECT_LE(counting_.moves - before, 1);
    const std::vector<Sample> after = Read(5);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after.front().presentationTime, reference);
    std::size_t at = 0;
    while (at < all.size() && all[at].presentationTime != reference) ++at;
    // If no sample has the reported time, at equals all.size() and this fails before an
    // out-of-range stretch is built below.
    ASSERT_LE(at + after.size(), all.size());
    EXPECT_TRUE(std::vector<Sample>(all.begin() + static_cast<std::ptrdiff_t>(at),
                                    all.begin() + static_cast<std::ptrdiff_t>(at + after.size())) == after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mpeg2IndexSeekTest,
    testing::Values(StreamCase{"hevc.ts",
                               {"-c:v", "libx265", "-x265-params", "log-level=error:keyint=12:bframes=2", "-pix_fmt",
                                "yuv420p", "-c:a", "mp2", "-f", "mpegts"},
                               true},
                    StreamCase{"mp2.vob", {"-c:v", "mpeg2video", "-g", "12", "-c:a", "mp2", "-f", "vob"}, false},
                    StreamCase{"mp2.ts", {"-c:v", "mpeg2video", "-g", "12", "-c:a", "mp2", "-f", "mpegts"}, false}),
    [](const testing::TestParamInfo<StreamCase>& param) {
      // GoogleTest allows only letters, digits and underscores in these names, so "hevc.ts"
      // becomes "hevc_ts".
      std::string name = param.param.name;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

}  // namespace
