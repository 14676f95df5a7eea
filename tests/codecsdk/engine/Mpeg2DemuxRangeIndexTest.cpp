// The MPEG-2 demuxer's index pass over byte ranges at once gives exactly
// the packets of its read from the start, entry by entry, over the kinds of
// transport stream the demuxer meets: reordered H.264 with AAC, interlaced
// MPEG-2 with MPEG audio, two programs, 192-byte packets, a time stamp wrap
// and a jump; with seams wherever two, three or four ranges put them. The
// demuxer opened that way keeps its times, seeks, packet cap and cancel,
// and reads a program stream from the start.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
}

#include "common/codecsdk/CMCExtIO.h"
#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/codecsdk/Mpeg2StreamParser.h"
#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/Mpeg2DemuxRangeIndex.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

namespace codecsdk = platform::codecsdk;

constexpr std::int64_t kTicksPerSecond = 27'000'000;

using Arguments = std::vector<std::string>;

Arguments Source(const char* video, int seconds) {
  return {"-f", "lavfi", "-i", std::string(video) + ":duration=" + std::to_string(seconds),
          "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=" + std::to_string(seconds)};
}

Arguments Join(Arguments first, const Arguments& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

const Arguments kH264 = {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "3M", "-bf", "2", "-g", "25", "-c:a", "aac"};
// One encoder thread: the threaded MPEG-2 encoder makes other bytes on every
// run, and so would move the seams to other packets each time.
const Arguments kMpeg2 = {"-c:v", "mpeg2video", "-threads:v", "1",   "-flags", "+ilme+ildct", "-b:v",
                          "4M",   "-g",         "12",         "-bf", "2",      "-c:a",        "mp2"};
const char* const kPicture = "testsrc2=size=640x360:rate=25";

struct Fixture {
  const char* name;
  Arguments arguments;
  // A second file appended byte for byte, its clock far from the first's.
  Arguments appended;
  const char* container = "mpegts";
};

std::vector<Fixture> Fixtures() {
  return {
      {"h264_aac.ts", Join(Source(kPicture, 8), kH264), {}},
      {"mpeg2_mp2.ts", Join(Source(kPicture, 8), kMpeg2), {}},
      {"two_programs.ts",
       Join(Join(Join(Source(kPicture, 6), {"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=6", "-map", "0",
                                            "-map", "1", "-map", "2"}),
                 kMpeg2),
            {"-c:a:1", "ac3", "-program", "title=first:st=1", "-program", "title=second:st=0:st=2"}),
       {}},
      {"packets192.m2ts", Join(Join(Source(kPicture, 8), kH264), {"-mpegts_m2ts_mode", "1"}), {}},
      // The 33-bit clock wraps three seconds in.
      {"wrap.ts", Join(Join(Source(kPicture, 8), kH264), {"-output_ts_offset", "95440.7"}), {}},
      {"jump.ts", Join(Source(kPicture, 4), kH264),
       Join(Join(Source(kPicture, 4), kH264), {"-output_ts_offset", "5000"})},
      // Read from the start whatever the ranges: a program stream has no
      // fixed packets to start a range at.
      {"program.mpg", Join(Source(kPicture, 8), kMpeg2), {}, "mpeg"},
  };
}

class Mpeg2DemuxRangeIndexTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new TemporaryFolder(); }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // The fixture's file, made the first time a test asks for it.
  static std::string PathOf(const char* name) {
    const std::string path = folder_->File(name).string();
    if (std::filesystem::exists(path)) return path;
    for (const Fixture& fixture : Fixtures()) {
      if (std::string_view(fixture.name) != name) continue;
      EXPECT_TRUE(MakeWithFfmpeg(Join(fixture.arguments, {"-f", fixture.container, path}))) << name;
      if (fixture.appended.empty()) break;
      const std::string tail = path + ".tail";
      EXPECT_TRUE(MakeWithFfmpeg(Join(fixture.appended, {"-f", "mpegts", tail})));
      std::ofstream(path, std::ios::binary | std::ios::app) << std::ifstream(tail, std::ios::binary).rdbuf();
    }
    return path;
  }

  // The packets read from the start on one input, as the demuxer's serial
  // pass reads them, with what the ranges need to know of the file.
  static void ReadFromStart(CMCExtIO& io, const std::wstring& path, codecsdk::Mpeg2IndexSource& source,
                            std::vector<codecsdk::ImportPacketTable>& out) {
    std::unique_ptr<codecsdk::ExternalIoInput> input;
    ASSERT_EQ(codecsdk::ExternalIoInput::Open(io, path.c_str(), codecsdk::Mpeg2Demux::kFormats, {nullptr, nullptr},
                                              source.readFailure, input),
              S_OK);
    AVFormatContext* format = input->Format();
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    std::int64_t packetSize = 0;
    ASSERT_GE(av_opt_get_int(format, "ts_packetsize", AV_OPT_SEARCH_CHILDREN, &packetSize), 0);
    source.packetSize = static_cast<std::int32_t>(packetSize);
    for (unsigned i = 0; i < format->nb_streams; ++i) source.streamIds.push_back(format->streams[i]->id);
    out.resize(format->nb_streams);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
      out[static_cast<std::size_t>(packet->stream_index)].Add(*packet);
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }

  static TemporaryFolder* folder_;
};

TemporaryFolder* Mpeg2DemuxRangeIndexTest::folder_ = nullptr;

void ExpectSameMarks(const std::vector<codecsdk::ImportPacketMark>& joined,
                     const std::vector<codecsdk::ImportPacketMark>& serial) {
  ASSERT_EQ(joined.size(), serial.size());
  for (std::size_t i = 0; i < serial.size(); ++i) {
    SCOPED_TRACE(i);
    const codecsdk::ImportPacketMark& a = joined[i];
    const codecsdk::ImportPacketMark& b = serial[i];
    EXPECT_EQ(a.pts, b.pts);
    EXPECT_EQ(a.dts, b.dts);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.stamped, b.stamped);
    EXPECT_EQ(a.hidden, b.hidden);
    if (testing::Test::HasFailure()) return;
  }
}

TEST_F(Mpeg2DemuxRangeIndexTest, JoinedRangesGiveThePacketsReadFromTheStart) {
  for (const Fixture& fixture : Fixtures()) {
    if (std::string_view(fixture.container) != "mpegts") continue;
    SCOPED_TRACE(fixture.name);
    const std::string path = PathOf(fixture.name);
    const std::wstring wide = platform::Utf8ToWide(path);
    CMCExtIO io(nullptr, nullptr);
    ASSERT_EQ(io.Init(wide.c_str()), S_OK);
    codecsdk::Mpeg2IndexSource source{
        io, wide.c_str(), codecsdk::Mpeg2Demux::kFormats, {nullptr, nullptr}, {&CMCExtIO::ReadFailed, &io}, {}, 0};
    std::vector<codecsdk::ImportPacketTable> serial;
    ReadFromStart(io, wide, source, serial);
    ASSERT_FALSE(HasFatalFailure());
    const std::uint64_t size = std::filesystem::file_size(path);
    for (const std::uint64_t ranges : {2, 3, 4, 8}) {
      SCOPED_TRACE(ranges);
      std::vector<codecsdk::ImportPacketTable> joined;
      ASSERT_EQ(codecsdk::ReadIndexInRanges(source, size / ranges, 1'000'000, joined), S_OK);
      ASSERT_EQ(joined.size(), serial.size());
      for (std::size_t stream = 0; stream < serial.size(); ++stream) {
        SCOPED_TRACE(stream);
        ASSERT_FALSE(serial[stream].Packets().empty());
        ExpectSameMarks(joined[stream].Packets(), serial[stream].Packets());
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(Mpeg2DemuxRangeIndexTest, RangesAreRefusedWhereTheyCannotBeJoined) {
  const std::string path = PathOf("h264_aac.ts");
  const std::wstring wide = platform::Utf8ToWide(path);
  CMCExtIO io(nullptr, nullptr);
  ASSERT_EQ(io.Init(wide.c_str()), S_OK);
  codecsdk::Mpeg2IndexSource source{
      io, wide.c_str(), codecsdk::Mpeg2Demux::kFormats, {nullptr, nullptr}, {&CMCExtIO::ReadFailed, &io}, {}, 0};
  std::vector<codecsdk::ImportPacketTable> serial;
  ReadFromStart(io, wide, source, serial);
  ASSERT_FALSE(HasFatalFailure());
  const std::uint64_t quarter = std::filesystem::file_size(path) / 4;
  std::vector<codecsdk::ImportPacketTable> joined;
  // Too small for two ranges, or no ranges asked for.
  EXPECT_EQ(codecsdk::ReadIndexInRanges(source, quarter * 3, 1'000'000, joined), S_FALSE);
  EXPECT_EQ(codecsdk::ReadIndexInRanges(source, 0, 1'000'000, joined), S_FALSE);
  // More packets than the cap.
  std::size_t packets = 0;
  for (const auto& table : serial) packets += table.Packets().size();
  EXPECT_EQ(codecsdk::ReadIndexInRanges(source, quarter, packets - 1, joined), S_FALSE);
  EXPECT_EQ(codecsdk::ReadIndexInRanges(source, quarter, packets, joined), S_OK);
  // A stream the demuxer's open did not find in that place.
  codecsdk::Mpeg2IndexSource renumbered = source;
  std::swap(renumbered.streamIds.front(), renumbered.streamIds.back());
  EXPECT_EQ(codecsdk::ReadIndexInRanges(renumbered, quarter, 1'000'000, joined), S_FALSE);
  // Packets of a stream the open did not report.
  codecsdk::Mpeg2IndexSource fewer = source;
  fewer.streamIds.pop_back();
  EXPECT_EQ(codecsdk::ReadIndexInRanges(fewer, quarter, 1'000'000, joined), S_FALSE);
}

class DemuxOpen {
 public:
  explicit DemuxOpen(const std::string& path) : path_(platform::Utf8ToWide(path)), io_(nullptr, nullptr) {}

  HRESULT Open(const codecsdk::Mpeg2DemuxSettings& settings, AVIOInterruptCB interrupt,
               std::unique_ptr<codecsdk::Mpeg2Demux>& demux) {
    const HRESULT hr = io_.Init(path_.c_str());
    if (FAILED(hr)) return hr;
    return codecsdk::Mpeg2Demux::Open(io_, path_.c_str(), settings, interrupt, {&CMCExtIO::ReadFailed, &io_}, demux);
  }

 private:
  const std::wstring path_;
  CMCExtIO io_;
};

TEST_F(Mpeg2DemuxRangeIndexTest, DemuxOpenedOverRangesKeepsItsTimesAndSeeks) {
  for (const char* name : {"h264_aac.ts", "jump.ts", "wrap.ts", "program.mpg"}) {
    SCOPED_TRACE(name);
    const std::string path = PathOf(name);
    codecsdk::Mpeg2DemuxSettings ranged;
    ranged.indexRangeBytes = std::filesystem::file_size(path) / 4;
    DemuxOpen serialOpen(path);
    DemuxOpen rangedOpen(path);
    std::unique_ptr<codecsdk::Mpeg2Demux> serial;
    std::unique_ptr<codecsdk::Mpeg2Demux> joined;
    ASSERT_EQ(serialOpen.Open({}, {nullptr, nullptr}, serial), S_OK);
    ASSERT_EQ(rangedOpen.Open(ranged, {nullptr, nullptr}, joined), S_OK);
    ASSERT_TRUE(joined->Indexed());
    std::int32_t streams = 0;
    ASSERT_EQ(joined->GetProgramStreamCount(0, &streams), S_OK);
    for (std::int32_t stream = 0; stream < streams; ++stream) {
      SCOPED_TRACE(stream);
      codecsdk::Mpeg2StreamFormat a;
      codecsdk::Mpeg2StreamFormat b;
      ASSERT_EQ(joined->GetStreamFormat(0, stream, a), S_OK);
      ASSERT_EQ(serial->GetStreamFormat(0, stream, b), S_OK);
      EXPECT_EQ(a.firstTime, b.firstTime);
      EXPECT_EQ(a.duration, b.duration);
      if (!a.video) continue;
      std::unique_ptr<codecsdk::Mpeg2StreamParser> parser;
      ASSERT_EQ(joined->NewParser(0, stream, parser), S_OK);
      std::unique_ptr<codecsdk::Mpeg2StreamParser> reference;
      ASSERT_EQ(serial->NewParser(0, stream, reference), S_OK);
      for (std::int64_t second = 0; second < 8; ++second) {
        const std::int64_t target = a.firstTime + second * kTicksPerSecond + kTicksPerSecond / 3;
        std::int64_t found = -1;
        std::int64_t expected = -1;
        EXPECT_EQ(parser->KeyTime(target, &found), reference->KeyTime(target, &expected));
        EXPECT_EQ(found, expected);
      }
    }
  }
}

TEST_F(Mpeg2DemuxRangeIndexTest, DemuxOverRangesKeepsItsPacketCapAndCancel) {
  const std::string path = PathOf("h264_aac.ts");
  codecsdk::Mpeg2DemuxSettings settings;
  settings.indexRangeBytes = std::filesystem::file_size(path) / 4;
  settings.maxIndexedPackets = 100;
  std::unique_ptr<codecsdk::Mpeg2Demux> demux;
  DemuxOpen capped(path);
  ASSERT_EQ(capped.Open(settings, {nullptr, nullptr}, demux), S_OK);
  EXPECT_FALSE(demux->Indexed());

  // The interrupt is asked from every range's thread; it cancels once the
  // open without the index pass would have been done.
  struct Countdown {
    std::atomic<int> calls{0};
    int allowed = 1 << 30;
    static int Ask(void* self) {
      auto& countdown = *static_cast<Countdown*>(self);
      return countdown.calls.fetch_add(1) >= countdown.allowed ? 1 : 0;
    }
  };
  Countdown headOnly;
  codecsdk::Mpeg2DemuxSettings plain;
  plain.noIndexMode = true;
  DemuxOpen head(path);
  ASSERT_EQ(head.Open(plain, {&Countdown::Ask, &headOnly}, demux), S_OK);
  Countdown cancel;
  cancel.allowed = headOnly.calls + 20;
  settings.maxIndexedPackets = 1'000'000;
  DemuxOpen cancelled(path);
  demux.reset();
  EXPECT_EQ(cancelled.Open(settings, {&Countdown::Ask, &cancel}, demux), E_ABORT);
  EXPECT_FALSE(demux);
}

}  // namespace
