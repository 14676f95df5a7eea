#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/codecsdk/CMCExtIO.h"
#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/text/Utf.h"
#include "support/LoopbackHttpServer.h"
#include "support/MediaFixture.h"
#include "support/WholeFile.h"

namespace {

using platform::codecsdk::ExternalIoInput;
using platform::codecsdk::ReadFailureCB;

constexpr const char* kMp4Formats = "mov,mp4";

struct Packet {
  int stream;
  std::int64_t pts;
  std::int64_t dts;
  int flags;
  std::string data;
  bool operator==(const Packet&) const = default;
};

std::vector<Packet> ReadPackets(AVFormatContext* format) {
  std::vector<Packet> packets;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format, packet) >= 0) {
    packets.push_back({packet->stream_index, packet->pts, packet->dts, packet->flags,
                       std::string(reinterpret_cast<char*>(packet->data), packet->size)});
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return packets;
}

// The packets of FFmpeg's own file reading, to compare with.
std::vector<Packet> ReadPacketsDirectly(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return {};
  std::vector<Packet> packets = ReadPackets(format);
  avformat_close_input(&format);
  return packets;
}

// A callback table that keeps the errors it is told.
struct ErrorRecord {
  static int Error(void* context, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    static_cast<ErrorRecord*>(context)->errors.emplace_back(text);
    return 0;
  }

  ErrorRecord() {
    callbacks.context = this;
    callbacks.err_printf = &Error;
  }

  std::vector<std::string> errors;
  platform::codecsdk::McCallbacks callbacks;
};

class ExternalIoInputTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    clip_ = (folder_->Path() / "clip.mp4").string();
    ASSERT_TRUE(MakeTestMp4(clip_));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // Opens path as the SDK's owners do: size first, then the open through the record.
  static HRESULT OpenThroughRecord(CMCExtIO& io, const std::string& path, const char* formats,
                                   std::unique_ptr<ExternalIoInput>& input) {
    const std::wstring wide = platform::Utf8ToWide(path);
    const HRESULT hr = io.Init(wide.c_str());
    if (FAILED(hr)) return hr;
    return ExternalIoInput::Open(io, wide.c_str(), formats, AVIOInterruptCB{&CMCExtIO::CancelInterrupt, &io},
                                 ReadFailureCB{&CMCExtIO::ReadFailed, &io}, input);
  }

  static inline TemporaryFolder* folder_ = nullptr;
  static inline std::string clip_;
};

TEST_F(ExternalIoInputTest, DeliversTheSamePacketsAsFfmpegFromAFileAndOverHttp) {
  const std::vector<Packet> expected = ReadPacketsDirectly(clip_);
  ASSERT_GT(expected.size(), 50u);

  LoopbackHttpServer server(ReadWholeFile(clip_), {});
  for (const std::string& source : {clip_, server.Url("/clip.mp4")}) {
    SCOPED_TRACE(source);
    CMCExtIO io(nullptr, nullptr);
    std::unique_ptr<ExternalIoInput> input;
    ASSERT_EQ(OpenThroughRecord(io, source, kMp4Formats, input), S_OK);
    EXPECT_EQ(io.fileSize, ReadWholeFile(clip_).size());
    ASSERT_GE(avformat_find_stream_info(input->Format(), nullptr), 0);
    EXPECT_EQ(input->Format()->nb_streams, 2u);
    EXPECT_TRUE(ReadPackets(input->Format()) == expected);
  }
  for (const std::string& range : server.Ranges()) EXPECT_EQ(range.rfind("bytes=", 0), 0u) << range;
}

TEST_F(ExternalIoInputTest, SeeksThroughTheRecord) {
  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<ExternalIoInput> input;
  ASSERT_EQ(OpenThroughRecord(io, clip_, kMp4Formats, input), S_OK);
  AVFormatContext* format = input->Format();
  ASSERT_GE(av_seek_frame(format, -1, AV_TIME_BASE, AVSEEK_FLAG_BACKWARD), 0);
  AVPacket* packet = av_packet_alloc();
  ASSERT_GE(av_read_frame(format, packet), 0);
  const AVRational base = format->streams[packet->stream_index]->time_base;
  EXPECT_NEAR(av_q2d(base) * static_cast<double>(packet->pts), 1.0, 0.5);
  av_packet_free(&packet);
}

TEST_F(ExternalIoInputTest, OpensOnlyTheListedFormats) {
  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<ExternalIoInput> input;
  EXPECT_EQ(OpenThroughRecord(io, clip_, "mpegts", input), E_FAIL);
  EXPECT_EQ(input, nullptr);
}

// Playlists that name a media file that really exists beside them, with the
// demuxers allowed that would follow them and read that file. The HLS
// demuxer opens through the input's own io_open; the concat demuxer opens
// through a context of its own that only the protocol whitelist holds back.
TEST_F(ExternalIoInputTest, NeverOpensAFileThatTheMediaNames) {
  struct Case {
    const char* name;
    std::string text;
    const char* formats;
    HRESULT expected;
  } cases[] = {
      {"list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" + clip_ + "\n#EXT-X-ENDLIST\n", "hls,mov,mp4",
       E_ACCESSDENIED},
      {"list.ffconcat", "ffconcat version 1.0\nfile clip.mp4\n", "concat,mov,mp4", E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formats);
    const std::string playlist = (folder_->Path() / c.name).string();
    std::ofstream(playlist) << c.text;
    CMCExtIO io(nullptr, nullptr);
    std::unique_ptr<ExternalIoInput> input;
    EXPECT_EQ(OpenThroughRecord(io, playlist, c.formats, input), c.expected);
    EXPECT_EQ(input, nullptr);
  }
}

TEST_F(ExternalIoInputTest, RefusesANullFormatList) {
  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<ExternalIoInput> input;
  EXPECT_EQ(OpenThroughRecord(io, clip_, nullptr, input), E_INVALIDARG);
}

// A server that fails a block tells FFmpeg so; once it recovers, FFmpeg
// reads on from where it was, without a seek of its own, and the end of the
// file is the end again.
TEST_F(ExternalIoInputTest, ReportsAFailedReadAsAnErrorAndReadsOnAfterIt) {
  const std::string clip = ReadWholeFile(clip_);
  constexpr std::int64_t kMiB = 0x100000;
  std::string body = clip + std::string(2 * kMiB, '\0');
  for (std::size_t i = clip.size(); i < body.size(); ++i) body[i] = static_cast<char>(i * 13 + i / 4096);
  LoopbackHttpServer server(body, {});

  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<ExternalIoInput> input;
  ASSERT_EQ(OpenThroughRecord(io, server.Url("/clip.mp4"), kMp4Formats, input), S_OK);
  AVIOContext* pb = input->Format()->pb;
  std::vector<std::uint8_t> bytes(4096);
  const auto size = static_cast<std::int64_t>(body.size());
  ASSERT_EQ(avio_seek(pb, size - 10, SEEK_SET), size - 10);
  EXPECT_EQ(avio_read(pb, bytes.data(), 4096), 10);
  EXPECT_EQ(avio_read(pb, bytes.data(), 4096), AVERROR_EOF) << "the end is still the end";

  // The reader caches the first MiB: dropping what FFmpeg holds makes the
  // read at 0 reach the record.
  avio_flush(pb);
  ASSERT_EQ(avio_seek(pb, 0, SEEK_SET), 0);
  ASSERT_EQ(avio_r8(pb), static_cast<std::uint8_t>(body[0]));

  // The next read takes the last 576 bytes of that MiB, then fails on the next.
  server.MakeUnavailable(kMiB, 3);
  const std::int64_t start = kMiB - 576;
  ASSERT_EQ(avio_seek(pb, start, SEEK_SET), start);
  EXPECT_EQ(avio_read(pb, bytes.data(), 4096), AVERROR(EIO)) << "a failed read is no end of file";
  EXPECT_EQ(avio_tell(pb), start);

  // Seeking to where FFmpeg already is clears the error without asking the
  // record to move.
  ASSERT_EQ(avio_seek(pb, start, SEEK_SET), start);
  ASSERT_EQ(avio_read(pb, bytes.data(), 4096), 4096);
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == body.substr(static_cast<std::size_t>(start), 4096))
      << "the bytes read on are not those that follow the start";

  // Read on to the end: the failure that was recovered from is not its answer.
  int read = 0;
  while ((read = avio_read(pb, bytes.data(), 4096)) > 0) {
  }
  EXPECT_EQ(read, AVERROR_EOF);
  EXPECT_EQ(avio_tell(pb), size);
}

// Each handle of the record answers for its own reads: a failure on one is
// not hidden by a read through another, nor reported for it.
TEST_F(ExternalIoInputTest, EachHandleKeepsItsOwnReadFailure) {
  constexpr std::size_t kMiB = 0x100000;
  std::string body(3 * kMiB, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 4096);
  LoopbackHttpServer server(body, {});
  CMCExtIO io(nullptr, nullptr);
  const std::wstring url = platform::Utf8ToWide(server.Url("/blob.bin"));
  ASSERT_EQ(io.Init(url.c_str()), S_OK);
  void* failing = nullptr;
  void* working = nullptr;
  ASSERT_EQ(io.openW(&io, url.c_str(), &failing), S_OK);
  ASSERT_EQ(io.openW(&io, url.c_str(), &working), S_OK);

  std::vector<std::uint8_t> buffer(4096);
  server.MakeUnavailable(2 * kMiB, 1000);
  ASSERT_EQ(io.seek(&io, failing, 2 * kMiB + 100), 0u);
  EXPECT_EQ(io.read(&io, failing, buffer.data(), 4096), 0u);
  EXPECT_EQ(io.read(&io, working, buffer.data(), 4096), 4096u);
  EXPECT_EQ(io.LastReadFailure(failing), ROVA_E_HTTP_TRANSFER_FAILED);
  EXPECT_EQ(CMCExtIO::ReadFailed(&io, failing), 1);
  EXPECT_EQ(io.LastReadFailure(working), S_OK);
  EXPECT_EQ(CMCExtIO::ReadFailed(&io, working), 0);
  EXPECT_EQ(io.FirstReadFailure(working), S_OK);

  // The server recovers: the next read is no failure, but the handle
  // remembers that bytes were lost on it.
  server.MakeUnavailable(2 * kMiB, 0);
  EXPECT_EQ(io.read(&io, failing, buffer.data(), 4096), 4096u);
  EXPECT_EQ(CMCExtIO::ReadFailed(&io, failing), 0);
  EXPECT_EQ(io.FirstReadFailure(failing), ROVA_E_HTTP_TRANSFER_FAILED);

  // A read at the end of the file is the end, not a failure.
  ASSERT_EQ(io.seek(&io, working, body.size()), 0u);
  EXPECT_EQ(io.read(&io, working, buffer.data(), 4096), 0u);
  EXPECT_EQ(CMCExtIO::ReadFailed(&io, working), 0);

  io.close(&io, &failing);
  EXPECT_EQ(failing, nullptr);
  EXPECT_EQ(io.LastReadFailure(failing), S_OK);
  io.close(&io, &working);
}

TEST_F(ExternalIoInputTest, ACancelledOpenReportsAbort) {
  platform::Event cancel(platform::Event::ResetMode::Manual, true);
  CMCExtIO io(nullptr, &cancel);
  std::unique_ptr<ExternalIoInput> input;
  EXPECT_EQ(OpenThroughRecord(io, clip_, kMp4Formats, input), E_ABORT);
}

// An MP4 of nothing but its file type box: the demuxer reports that it
// found no index while the input opens.
TEST_F(ExternalIoInputTest, FfmpegsMessagesAboutTheInputReachTheOwnersLog) {
  const std::string path = (folder_->Path() / "no-index.mp4").string();
  {
    std::ofstream file(path, std::ios::binary);
    const char box[] = {0, 0, 0, 20, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0, 'i', 's', 'o', 'm'};
    file.write(box, sizeof box);
  }
  ErrorRecord record;
  CMCExtIO io(nullptr, nullptr);
  const std::wstring wide = platform::Utf8ToWide(path);
  ASSERT_EQ(io.Init(wide.c_str()), S_OK);
  std::unique_ptr<ExternalIoInput> input;
  EXPECT_EQ(ExternalIoInput::Open(io, wide.c_str(), kMp4Formats, {}, {}, &record.callbacks, input), E_FAIL);
  EXPECT_EQ(record.errors, std::vector<std::string>{"[mov,mp4,m4a,3gp,3g2,mj2] moov atom not found"});
}

TEST_F(ExternalIoInputTest, PassesOnTheRecordsOpenError) {
  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<ExternalIoInput> input;
  EXPECT_EQ(ExternalIoInput::Open(io, L"/no/such/clip.mp4", kMp4Formats, {}, {}, input), E_FAIL);
}

}  // namespace
