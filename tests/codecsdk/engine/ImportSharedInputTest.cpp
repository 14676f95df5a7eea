// The import streams of an MP4 read their packets from one input. Whatever
// the others read in between, each reader is given every packet of its
// stream as libavformat's own read of the whole file hands it out (data,
// times, flags, position, side data), none left out, none twice and none of
// another stream: with readers far apart, one seeking while the others read
// on, two readers of one stream, streams that end before the others, and
// bounds on what a reader may be held that small packets already overrun;
// and what a seek to the start marks on a sound track's first packet stays
// with that packet.

#include "platform/codecsdk/engine/ImportSharedInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CountingLocalIo.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace platform::codecsdk;

// What tells one packet from another.
struct Seen {
  std::int64_t pts;
  std::int64_t dts;
  std::int64_t duration;
  std::int64_t position;
  int flags;
  std::string data;
  std::string sideData;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{pts " << seen.pts << ", dts " << seen.dts << ", duration " << seen.duration << ", at " << seen.position
       << ", flags " << seen.flags << ", " << seen.data.size() << " bytes, side data " << seen.sideData.size()
       << " bytes}";
}

Seen SeenOf(const AVPacket& packet) {
  Seen seen{packet.pts,
            packet.dts,
            packet.duration,
            packet.pos,
            packet.flags,
            std::string(reinterpret_cast<const char*>(packet.data), static_cast<std::size_t>(packet.size)),
            {}};
  for (int i = 0; i < packet.side_data_elems; ++i) {
    const AVPacketSideData& side = packet.side_data[i];
    seen.sideData +=
        std::to_string(side.type) + ":" + std::string(reinterpret_cast<const char*>(side.data), side.size) + ";";
  }
  return seen;
}

// libavformat's read of the whole file, stream by stream, and the packet
// tables the import's open counts from it.
struct Whole {
  std::vector<std::vector<Seen>> packets;
  std::vector<ImportPacketTable> tables;
};

Whole ReadWhole(const std::string& path) {
  Whole whole;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return whole;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    whole.packets.resize(format->nb_streams);
    whole.tables.resize(format->nb_streams);
    const AvPacketPtr packet(av_packet_alloc());
    while (av_read_frame(format, packet.get()) >= 0) {
      const auto stream = static_cast<std::size_t>(packet->stream_index);
      whole.packets[stream].push_back(SeenOf(*packet));
      whole.tables[stream].Add(*packet);
      av_packet_unref(packet.get());
    }
    for (ImportPacketTable& table : whole.tables) table.Finish();
  }
  avformat_close_input(&format);
  return whole;
}

// The file's pictures, then its two sound tracks of another tone each, so
// that a packet of one given to the other differs in its bytes.
std::string MakeFile(TemporaryFolder& folder, const char* name, const std::vector<std::string>& muxing) {
  const std::string path = folder.File(name).string();
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=3"};
  for (const char* tone :
       {"sine=frequency=440:sample_rate=48000:duration=3", "sine=frequency=660:sample_rate=48000:duration=3"})
    arguments.insert(arguments.end(), {"-f", "lavfi", "-i", tone});
  arguments.insert(arguments.end(), {"-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-bf", "2", "-g", "15",
                                     "-pix_fmt", "yuv420p", "-c:a", "aac"});
  arguments.insert(arguments.end(), muxing.begin(), muxing.end());
  arguments.push_back(path);
  return MakeWithFfmpeg(arguments) ? path : std::string();
}

// io must outlive the input.
std::unique_ptr<ExternalIoInput> OpenInput(const ExternalIo& io, const std::string& path) {
  std::unique_ptr<ExternalIoInput> input;
  const std::wstring wide = platform::Utf8ToWide(path);
  if (FAILED(ExternalIoInput::Open(io, wide.c_str(), "mov,mp4", {}, {}, input))) return nullptr;
  // As the import's open leaves it: every stream's parameters probed.
  if (avformat_find_stream_info(input->Format(), nullptr) < 0) return nullptr;
  return input;
}

// One step of a reader: from a packet on (a seek), or on from where it is,
// `count` packets or up to the end of its stream and one read past it.
constexpr int kToTheEnd = INT_MAX;
struct Step {
  int reader;
  std::int32_t from;  // -1: on
  int count;
};

struct Case {
  const char* name;
  // The stream each reader reads.
  std::vector<int> streams;
  std::vector<Step> steps;
};

// Readers of the pictures (0) and of each sound track (1, 2) that take turns
// one short step each, pictures and sound at their own pace, until all end.
std::vector<Step> InTurns(const std::vector<int>& counts) {
  std::vector<Step> steps;
  for (int reader = 0; reader < static_cast<int>(counts.size()); ++reader) steps.push_back({reader, 0, 1});
  for (int turn = 0; turn < 200; ++turn) {
    for (int reader = 0; reader < static_cast<int>(counts.size()); ++reader)
      steps.push_back({reader, -1, counts[static_cast<std::size_t>(reader)]});
  }
  return steps;
}

TEST(ImportSharedInputTest, EachReaderGetsItsStreamsPacketsAsLibavformatReadsThem) {
  struct FileCase {
    const char* name;
    std::vector<std::string> muxing;
  };
  const FileCase files[] = {
      {"plain.mp4", {}},
      {"fragmented.mp4", {"-movflags", "frag_every_frame+empty_moov"}},
  };
  // The default bound, one that a picture or some sound packets overrun,
  // and none.
  const std::size_t bounds[] = {ImportSharedInput::kMostHeldBytes, 2000, 0};
  const Case cases[] = {
      {"the pictures far ahead of the sound",
       {0, 1},
       {{0, 0, 60}, {1, 0, 1}, {1, -1, 100}, {0, -1, 5}, {1, -1, 3}, {0, -1, kToTheEnd}, {1, -1, kToTheEnd}}},
      {"the sound far ahead of the pictures",
       {0, 1},
       {{1, 0, 120}, {0, 0, 2}, {1, -1, 1}, {0, -1, 40}, {1, -1, kToTheEnd}, {0, -1, kToTheEnd}}},
      {"one seeks back into what another is held",
       {0, 1},
       {{1, 0, 1}, {0, 0, 60}, {1, -1, 60}, {0, 30, 30}, {1, -1, kToTheEnd}, {0, -1, kToTheEnd}}},
      {"one seeks while the others read on",
       {0, 1, 2},
       {{0, 0, 20},
        {1, 0, 20},
        {2, 0, 10},
        {0, -1, 10},
        {1, 90, 10},
        {0, -1, 10},
        {2, -1, 10},
        {0, 15, 10},
        {1, -1, 10},
        {2, 40, 5},
        {0, -1, 30},
        {1, 3, 4},
        {2, -1, 20},
        {1, -1, kToTheEnd},
        {0, 70, kToTheEnd},
        {2, -1, kToTheEnd}}},
      {"every stream in short turns", {0, 1, 2}, InTurns({1, 2, 3})},
      {"two readers of the pictures at different places",
       {0, 0, 1},
       {{0, 0, 3},
        {1, 45, 3},
        {2, 0, 2},
        {0, -1, 3},
        {1, -1, 3},
        {2, -1, 5},
        {0, -1, 30},
        {1, -1, kToTheEnd},
        {0, -1, kToTheEnd},
        {2, -1, kToTheEnd}}},
      {"a sound track ends while the others read on",
       {0, 1, 2},
       {{2, 0, kToTheEnd},
        {0, 0, 4},
        {1, 0, 4},
        {2, -1, 1},
        {0, -1, 4},
        {1, -1, 9},
        {2, 100, kToTheEnd},
        {0, -1, kToTheEnd},
        {1, -1, kToTheEnd}}},
  };
  TemporaryFolder folder;
  for (const FileCase& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = MakeFile(folder, file.name, file.muxing);
    ASSERT_FALSE(path.empty());
    const Whole whole = ReadWhole(path);
    ASSERT_EQ(whole.packets.size(), 3u);
    for (const std::vector<Seen>& stream : whole.packets) ASSERT_GT(stream.size(), 80u);
    for (const std::size_t bound : bounds) {
      SCOPED_TRACE("bound " + std::to_string(bound));
      for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CountingLocalIo counting;
        const ExternalIo io = counting.Record(std::filesystem::file_size(path));
        std::unique_ptr<ExternalIoInput> opened = OpenInput(io, path);
        ASSERT_TRUE(opened);
        ImportSharedInput input(std::move(opened), bound);
        std::vector<int> readers(test.streams.size());
        for (std::size_t r = 0; r < readers.size(); ++r) {
          const auto stream = static_cast<std::size_t>(test.streams[r]);
          input.Join(&readers[r], test.streams[r], input.Format()->streams[stream]->time_base, whole.tables[stream]);
        }
        // The packet each reader reads next.
        std::vector<std::int32_t> next(readers.size(), -1);
        const AvPacketPtr packet(av_packet_alloc());
        for (std::size_t s = 0; s < test.steps.size(); ++s) {
          const Step& step = test.steps[s];
          SCOPED_TRACE("step " + std::to_string(s));
          const auto r = static_cast<std::size_t>(step.reader);
          const std::vector<Seen>& expected = whole.packets[static_cast<std::size_t>(test.streams[r])];
          const auto count = static_cast<std::int32_t>(expected.size());
          for (int n = 0; n < step.count; ++n) {
            if (n == 0 && step.from >= 0) {
              ASSERT_TRUE(input.ReadTo(&readers[r], step.from, false, packet.get()));
              next[r] = step.from;
            } else {
              if (next[r] >= count) {
                EXPECT_EQ(input.ReadNext(&readers[r], next[r], packet.get()), AVERROR_EOF);
                break;
              }
              ASSERT_EQ(input.ReadNext(&readers[r], next[r], packet.get()), 0) << "packet " << next[r];
            }
            ASSERT_EQ(packet->stream_index, test.streams[r]);
            ASSERT_EQ(SeenOf(*packet), expected[static_cast<std::size_t>(next[r])]) << "packet " << next[r];
            ++next[r];
          }
        }
        for (int& reader : readers) input.Leave(&reader);
      }
    }
  }
}

// A seek to the start marks every sound track's first packet with the
// samples the edit list skips. One reader's seek there reads past the first
// packets of a track whose reader waits further on: the mark goes with
// them, not with the waiting reader's packet, which its decoder would then
// cut short.
TEST(ImportSharedInputTest, ASeeksMarkOfSkippedSamplesStaysWithTheFirstPacket) {
  TemporaryFolder folder;
  const std::string path = MakeFile(folder, "skipped.mp4", {});
  ASSERT_FALSE(path.empty());
  const Whole whole = ReadWhole(path);
  ASSERT_EQ(whole.packets.size(), 3u);
  for (const std::size_t stream : {1u, 2u}) {
    ASSERT_FALSE(whole.packets[stream][0].sideData.empty()) << "no samples skipped at the start of " << stream;
  }
  // The seeking reader's track is the one whose first packet lies later in
  // the file; the other's reader waits for its first packet after that.
  const std::size_t seeking = whole.packets[1][0].position > whole.packets[2][0].position ? 1 : 2;
  const std::size_t waiting = 3 - seeking;
  const std::vector<Seen>& waited = whole.packets[waiting];
  const auto after = std::find_if(waited.begin(), waited.end(), [&](const Seen& packet) {
    return packet.position > whole.packets[seeking][0].position;
  });
  ASSERT_NE(after, waited.end());
  const auto wait = static_cast<std::int32_t>(after - waited.begin());
  ASSERT_GT(wait, 0);

  CountingLocalIo counting;
  const ExternalIo io = counting.Record(std::filesystem::file_size(path));
  std::unique_ptr<ExternalIoInput> opened = OpenInput(io, path);
  ASSERT_TRUE(opened);
  ImportSharedInput input(std::move(opened));
  int seeker = 0;
  int waiter = 0;
  input.Join(&seeker, static_cast<int>(seeking), input.Format()->streams[seeking]->time_base, whole.tables[seeking]);
  input.Join(&waiter, static_cast<int>(waiting), input.Format()->streams[waiting]->time_base, whole.tables[waiting]);
  const AvPacketPtr packet(av_packet_alloc());
  ASSERT_TRUE(input.ReadTo(&waiter, 0, false, packet.get()));
  for (std::int32_t next = 1; next < wait; ++next) ASSERT_EQ(input.ReadNext(&waiter, next, packet.get()), 0);
  ASSERT_TRUE(input.ReadTo(&seeker, 0, false, packet.get()));
  EXPECT_EQ(SeenOf(*packet), whole.packets[seeking][0]);
  for (auto next = wait; next < static_cast<std::int32_t>(waited.size()); ++next) {
    ASSERT_EQ(input.ReadNext(&waiter, next, packet.get()), 0) << "packet " << next;
    ASSERT_EQ(SeenOf(*packet), waited[static_cast<std::size_t>(next)]) << "packet " << next;
  }
  input.Leave(&seeker);
  input.Leave(&waiter);
}

// Pictures larger than the input's buffer, read in turns with the sound:
// a turn does not go back for packets read before, so the file's samples
// are read once.
TEST(ImportSharedInputTest, ReadersInTurnsReadTheSamplesOnce) {
  TemporaryFolder folder;
  const std::string path = folder.File("large.mp4").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
                              "ultrafast", "-qp", "0", "-pix_fmt", "yuv444p", "-c:a", "aac", path}));
  const Whole whole = ReadWhole(path);
  ASSERT_EQ(whole.packets.size(), 2u);
  std::uint64_t samples = 0;
  for (const std::vector<Seen>& stream : whole.packets) {
    for (const Seen& packet : stream) samples += packet.data.size();
  }
  ASSERT_GT(whole.packets[0].front().data.size(), 0x10000u);

  CountingLocalIo counting;
  const ExternalIo io = counting.Record(std::filesystem::file_size(path));
  std::unique_ptr<ExternalIoInput> opened = OpenInput(io, path);
  ASSERT_TRUE(opened);
  ImportSharedInput input(std::move(opened));
  int pictures = 0;
  int sound = 0;
  input.Join(&pictures, 0, input.Format()->streams[0]->time_base, whole.tables[0]);
  input.Join(&sound, 1, input.Format()->streams[1]->time_base, whole.tables[1]);
  const AvPacketPtr packet(av_packet_alloc());
  ASSERT_TRUE(input.ReadTo(&pictures, 0, false, packet.get()));
  ASSERT_TRUE(input.ReadTo(&sound, 0, false, packet.get()));
  const std::uint64_t before = counting.bytesRead;
  // A picture, then the sound of about its time.
  std::int32_t next[] = {1, 1};
  while (next[0] < whole.tables[0].Count() || next[1] < whole.tables[1].Count()) {
    for (const int stream : {0, 1}) {
      const void* reader = stream == 0 ? static_cast<const void*>(&pictures) : &sound;
      for (int n = 0; n < (stream == 0 ? 1 : 2) && next[stream] < whole.tables[stream].Count(); ++n) {
        ASSERT_EQ(input.ReadNext(reader, next[stream], packet.get()), 0);
        ASSERT_EQ(SeenOf(*packet),
                  whole.packets[static_cast<std::size_t>(stream)][static_cast<std::size_t>(next[stream])]);
        ++next[stream];
      }
    }
  }
  EXPECT_LT(static_cast<double>(counting.bytesRead - before), static_cast<double>(samples) * 1.1);
  input.Leave(&pictures);
  input.Leave(&sound);
}

// Each stream read on a thread of its own, as the player reads pictures and
// sound: the readers take turns in whatever order the threads meet, and
// each still gets all its packets in order.
TEST(ImportSharedInputTest, ReadersOnThreadsOfTheirOwnGetTheirOwnPackets) {
  TemporaryFolder folder;
  const std::string path = MakeFile(folder, "threads.mp4", {});
  ASSERT_FALSE(path.empty());
  const Whole whole = ReadWhole(path);
  ASSERT_EQ(whole.packets.size(), 3u);
  CountingLocalIo counting;
  const ExternalIo io = counting.Record(std::filesystem::file_size(path));
  std::unique_ptr<ExternalIoInput> opened = OpenInput(io, path);
  ASSERT_TRUE(opened);
  ImportSharedInput input(std::move(opened));
  constexpr std::size_t kReaders = 3;
  int readers[kReaders] = {};
  for (std::size_t stream = 0; stream < kReaders; ++stream)
    input.Join(&readers[stream], static_cast<int>(stream), input.Format()->streams[stream]->time_base,
               whole.tables[stream]);
  // How many packets each reader got as libavformat reads them, in order.
  std::vector<std::size_t> agreed(kReaders, 0);
  std::vector<std::thread> threads;
  for (std::size_t stream = 0; stream < kReaders; ++stream) {
    threads.emplace_back([&, stream] {
      const std::vector<Seen>& expected = whole.packets[stream];
      const AvPacketPtr packet(av_packet_alloc());
      if (!input.ReadTo(&readers[stream], 0, false, packet.get())) return;
      for (auto next = static_cast<std::int32_t>(agreed[stream]);;) {
        if (SeenOf(*packet) != expected[static_cast<std::size_t>(next)]) return;
        agreed[stream] = static_cast<std::size_t>(++next);
        if (next == static_cast<std::int32_t>(expected.size())) return;
        if (input.ReadNext(&readers[stream], next, packet.get()) != 0) return;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t stream = 0; stream < kReaders; ++stream)
    EXPECT_EQ(agreed[stream], whole.packets[stream].size()) << "stream " << stream;
  for (int& reader : readers) input.Leave(&reader);
}

}  // namespace
