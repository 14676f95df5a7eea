// Transport streams damaged in transit: packets lost or sent twice, sync
// bytes broken. What the demuxer can still read is remuxed; a unit the
// multiplexer cannot take is left out, counted and logged, and the run ends
// done.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "EngineRun.h"
#include "EveryOutputKind.h"
#include "MediaProbe.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;

constexpr std::size_t kPacket = 188;

// The packets of a transport stream, every one after the first 40 (the
// tables and the first key picture) changed by change(index, packet),
// which answers how many times the packet is written.
template <class Change>
void Damage(const std::string& from, const std::string& to, Change change) {
  const std::string bytes = [&] {
    std::ifstream in(from, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  std::ofstream out(to, std::ios::binary);
  for (std::size_t at = 0, index = 0; at + kPacket <= bytes.size(); at += kPacket, ++index) {
    std::string packet = bytes.substr(at, kPacket);
    const int times = index < 40 ? 1 : change(index, packet);
    for (int i = 0; i < times; ++i) out << packet;
  }
}

class DamagedSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RunFfmpegQuietly({"-f",   "lavfi",   "-i",      "testsrc2=duration=5:size=640x360:rate=25",
                                  "-f",   "lavfi",   "-i",      "sine=frequency=440:duration=5:sample_rate=48000",
                                  "-c:v", "libx264", "-preset", "veryfast",
                                  "-bf",  "2",       "-g",      "25",
                                  "-c:a", "aac",     "-f",      "mpegts",
                                  Clean()}));
  }
  std::string Clean() const { return folder_.File("clean.ts").string(); }

  // Remuxes source into each output kind; every run ends done and keeps at
  // least `share` of the pictures and audio frames ffprobe reads in counted.
  // refused: the multiplexer is expected to leave units out.
  void ExpectRemuxed(const std::string& source, const std::string& counted, double share, bool refused) {
    const int pictures = PacketCount(counted, "v");
    const int frames = PacketCount(counted, "a");
    ASSERT_GT(pictures, 0);
    RemuxIntoEveryKind(folder_, source, [&](ITeskFileRemuxerEngine* engine, RecordingTeskLogger& logger) {
      std::wstring errors;
      for (const std::wstring& line : logger.Texts(Level::Error)) errors += line + L"\n";
      EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Done) << platform::WideToUtf8(errors);
      const auto files = OutputFiles(engine);
      ASSERT_EQ(files.size(), 1u);
      const std::string output = platform::WideToUtf8(files[0]);
      EXPECT_GE(PacketCount(output, "v"), static_cast<int>(pictures * share)) << "of " << pictures;
      EXPECT_GE(PacketCount(output, "a"), static_cast<int>(frames * share)) << "of " << frames;
      bool told = false;
      for (const std::wstring& line : logger.Texts(Level::Warn))
        told |= line.starts_with(L"units left out by the multiplexer - video : ");
      if (refused) {
        EXPECT_TRUE(told) << "the units left out are counted";
      }
    });
  }

  TemporaryFolder folder_;
};

TEST_F(DamagedSourceTest, LostAndRepeatedPacketsLeaveOutOnlyTheUnitsTheyBreak) {
  const std::string damaged = folder_.File("lost-and-repeated.ts").string();
  // One packet in twenty lost, one in twenty sent twice.
  Damage(Clean(), damaged, [](std::size_t index, std::string&) {
    if (index % 20 == 7) return 0;
    return index % 20 == 13 ? 2 : 1;
  });
  ExpectRemuxed(damaged, damaged, 0.8, true);
}

TEST_F(DamagedSourceTest, BrokenSyncBytesLoseOnlyTheirOwnPackets) {
  const std::string damaged = folder_.File("broken-sync.ts").string();
  // One packet in fifty, spread at random, without its sync byte.
  std::uint32_t random = 12345;
  Damage(Clean(), damaged, [&random](std::size_t, std::string& packet) {
    random = random * 1664525u + 1013904223u;
    if (random % 50 == 0) packet[0] = static_cast<char>(random >> 24);
    return 1;
  });
  ExpectRemuxed(damaged, Clean(), 0.95, false);
}

}  // namespace
