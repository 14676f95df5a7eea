// A bounded, fixed-seed mutation run over the puts and the splitter: hostile
// packets and units must give a result code, never a read or write outside
// their buffers (the sanitizers watch every buffer, each allocated to its
// exact size).

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "GeneratedStreams.h"
#include "H264TestStreams.h"
#include "ZemTsRepair.h"
#include "ZemTsRepair/h264/CZemH264Splitter.h"
#include "ZemTsRepair/h264/H264Exception.h"
#include "platform/com/Result.h"
#include "platform/win/DebugOutput.h"

namespace {

// Applies to each packet size in the put test and to the splitter test as a whole. With a fixed
// seed and the same standard library, a failing round comes back on the next run.
constexpr int kRounds = 3000;

// Swaps in a sink that drops its lines and puts the former one back at scope end, also when an
// ASSERT leaves the test early.
class QuietDebugOutput {
 public:
  QuietDebugOutput() : old_(platform::SetDebugOutputSink([](const std::wstring&) {})) {}
  ~QuietDebugOutput() { platform::SetDebugOutputSink(old_); }

 private:
  platform::DebugOutputSink old_;
};

// Makes one to eight edits in place and never changes the size; the callers do the cutting.
// packetSize must be at least 188, or the subtraction for the packet offset wraps.
void Mutate(std::vector<std::uint8_t>& bytes, std::mt19937& random, std::size_t packetSize) {
  // With no bytes, size() - 1 would wrap and the distribution would give indexes outside the
  // buffer.
  if (bytes.empty()) return;
  std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < edits; ++i) {
    const std::size_t where = at(random);
    // Start of the last 188 bytes of the packet that holds the byte. With 192-byte packets and
    // where = 200 this is 200 - 8 + 4 = 196. In a cut buffer it can lie past the end, so the cases
    // that use it check the size first.
    const std::size_t packet = where - where % packetSize + (packetSize - 188);
    switch (random() % 8) {
      case 0:
        bytes[where] = static_cast<std::uint8_t>(random());
        break;
      case 1:  // a start code of a video PES packet anywhere
        if (where + 4 <= bytes.size()) {
          bytes[where] = 0, bytes[where + 1] = 0, bytes[where + 2] = 1, bytes[where + 3] = 0xE0;
        }
        break;
      case 2:  // an adaptation field of any length
        if (packet + 5 <= bytes.size()) {
          // Sets only the adaptation field flag; the byte after it is the field's length, which
          // may then claim more than the packet holds.
          bytes[packet + 3] = static_cast<std::uint8_t>(bytes[packet + 3] | 0x20);
          bytes[packet + 4] = static_cast<std::uint8_t>(random());
        }
        break;
      case 3:  // another PID
        if (packet + 3 <= bytes.size()) {
          // The mask keeps the payload start flag (0x40) and the five high PID bits, and clears
          // the error and priority flags.
          bytes[packet + 1] = static_cast<std::uint8_t>(random() & 0x5F);
          bytes[packet + 2] = static_cast<std::uint8_t>(random());
        }
        break;
      case 4:  // a PES header length of any size
        // Counted from the start code of a PES packet, byte 8 holds the header length; elsewhere
        // this is just one more random byte.
        if (where + 9 <= bytes.size()) bytes[where + 8] = static_cast<std::uint8_t>(random());
        break;
      case 5:
        bytes[where] = 0xFF;
        break;
      case 6:
        bytes[where] = 0x00;
        break;
      default:
        bytes[where] = static_cast<std::uint8_t>(bytes[where] ^ (1u << (random() % 8)));
        break;
    }
  }
}

// One handle takes all rounds of a packet size, so whatever a broken buffer leaves in the context
// meets the next one.
TEST(ZemTsRepairFuzzTest, MutatedPacketsGiveResultCodes) {
  QuietDebugOutput quiet;
  std::mt19937 random(20261218);
  for (std::size_t packetSize : {std::size_t{188}, std::size_t{192}}) {
    const std::vector<std::uint8_t> stream = PackTestTransportStream(FieldPes(ProgressiveH264(), true), packetSize);
    const std::size_t packets = stream.size() / packetSize;
    ASSERT_GT(packets, 64u);
    tagZemTsRepairParam param{};
    void* handle = nullptr;
    ASSERT_EQ(ZemTsRepairOpen(&handle, &param), S_OK);
    for (int round = 0; round < kRounds; ++round) {
      // At most packets - 33, so that even the longest run of 32 packets ends inside the stream.
      const std::size_t first = random() % (packets - 32);
      std::size_t length = (1 + random() % 32) * packetSize;
      // About one buffer in sixteen is cut at any byte, down to an empty one.
      if (random() % 16 == 0) length = random() % length;  // cut packets
      std::vector<std::uint8_t> buffer(stream.begin() + static_cast<std::ptrdiff_t>(first * packetSize),
                                       stream.begin() + static_cast<std::ptrdiff_t>(first * packetSize + length));
      Mutate(buffer, random, packetSize);
      const std::int32_t result = ZemTsRepairPutData(handle, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
      ASSERT_TRUE(result == S_OK || result == E_FAIL || result == ZEM_TS_REPAIR_E_EXCEPTION) << std::hex << result;
    }
    EXPECT_EQ(ZemTsRepairClose(handle), S_OK);
  }
}

// One splitter serves all rounds, so later units are parsed with whatever sets the mutated ones
// left behind.
TEST(ZemTsRepairFuzzTest, MutatedUnitsEndTheParseWithAnErrorAtWorst) {
  QuietDebugOutput quiet;
  std::mt19937 random(1812);
  const auto units = SplitAccessUnits(ProgressiveH264());
  ASSERT_FALSE(units.empty());
  CZemH264Splitter splitter;
  int thrown = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Unit 0 is taken in a little over half of the rounds, since the second draw can give it too.
    const std::vector<std::uint8_t>& unit = units[random() % 2 == 0 ? 0 : random() % units.size()];
    // Headers and SEI lie at the front: most edits go there.
    const std::size_t length = std::min<std::size_t>(unit.size(), 64 + random() % 256);
    std::vector<std::uint8_t> buffer(unit.begin(), unit.begin() + static_cast<std::ptrdiff_t>(length));
    Mutate(buffer, random, 188);
    if (random() % 4 == 0) buffer.resize(random() % (buffer.size() + 1));
    try {
      // Only h264_exception is caught; an exception of another type fails the test.
      splitter.Parse(buffer.data(), buffer.size());
    } catch (const UMC::h264_exception& error) {
      ++thrown;
      EXPECT_EQ(error.GetStatus(), UMC::UMC_ERR_INVALID_STREAM);
    }
    // Runs after a failed parse as well, so both outcomes clear the messages before the next
    // round.
    splitter.ClearSeiMessages();
  }
  // Shows that the edits do reach the error paths; a run in which each unit parsed would prove
  // little.
  EXPECT_GT(thrown, 0);
}

}  // namespace
