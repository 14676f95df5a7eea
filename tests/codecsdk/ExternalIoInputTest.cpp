/*
 * Checks FFmpeg input that runs through a CMCExtIO record against FFmpeg's own file reading. The
 * suite makes one MP4 clip, and the tests open it, or a playlist that names it, mostly through
 * OpenThroughRecord, which initialises the record before the input is opened on it. The interrupt
 * callback points at the record, so each test declares io before input and the input is destroyed
 * first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/CMCExtIO.h"
#include "platform/codecsdk/ExternalIoInput.h"
#include "platform/text/Utf.h"
#include "support/LoopbackHttpServer.h"
#include "support/MediaFixture.h"

namespace {

using platform::codecsdk::ExternalIoInput;

constexpr const char* kMp4Formats = "mov,mp4";

// Times stay in the stream's own time base. The defaulted comparison lets two whole packet lists
// be compared with one ==.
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
  // The end of the file and a read error both end the loop, so an error shows up as a list that is
  // too short. The bytes are copied out because the unref releases them.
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
  // A failed open gives an empty list; the caller's count check keeps that from passing as a
  // match.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return {};
  std::vector<Packet> packets = ReadPackets(format);
  avformat_close_input(&format);
  return packets;
}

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
    return ExternalIoInput::Open(io, wide.c_str(), formats, AVIOInterruptCB{&CMCExtIO::CancelInterrupt, &io}, input);
  }

  // Static because gtest builds a new fixture object for each test, while the clip is made once.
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
    // Probing reads packets ahead, but FFmpeg queues them, so ReadPackets still begins with the
    // first one.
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
  // With stream -1 the target is in AV_TIME_BASE units, so this is one second. The backward flag
  // lands on a key frame at or before it, hence the half second of tolerance below.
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

TEST_F(ExternalIoInputTest, NeverOpensAFileThatTheMediaNames) {
  const std::string playlist = (folder_->Path() / "list.m3u8").string();
  // The temporary stream is closed at the end of this statement, so the playlist is on disk before
  // the open.
  std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" << clip_ << "\n#EXT-X-ENDLIST\n";
  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<ExternalIoInput> input;
  const HRESULT hr = OpenThroughRecord(io, playlist, "hls", input);
  // Refusing the playlist and opening it without packets both pass. The clip it names exists, so
  // packets here would mean that it was opened.
  if (SUCCEEDED(hr)) {
    EXPECT_TRUE(ReadPackets(input->Format()).empty());
  }
}

TEST_F(ExternalIoInputTest, ACancelledOpenReportsAbort) {
  platform::Event cancel(platform::Event::ResetMode::Manual, true);
  CMCExtIO io(nullptr, &cancel);
  std::unique_ptr<ExternalIoInput> input;
  EXPECT_EQ(OpenThroughRecord(io, clip_, kMp4Formats, input), E_ABORT);
}

TEST_F(ExternalIoInputTest, PassesOnTheRecordsOpenError) {
  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<ExternalIoInput> input;
  // Open is called without Init, so that the error comes from the record's open and not from the
  // size query before it.
  EXPECT_EQ(ExternalIoInput::Open(io, L"/no/such/clip.mp4", kMp4Formats, {}, input), E_FAIL);
}

}  // namespace
