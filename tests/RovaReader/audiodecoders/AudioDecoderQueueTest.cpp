// The decode queue the IMA ADPCM, PCM and Opus decoders share, seen through
// the PCM decoder with packets made up by the test: gaps within one read,
// silence before the first block within the budget, a target inside a
// block already read from, the budget of dropped blocks, and the end.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>

#include "PacketSource.h"
#include "RovaReader/audiodecoders/CPcmDecoder.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

// Ticks per second. One sample frame at 48 kHz lasts 562.5 ticks, so only every second frame
// starts on a whole tick.
constexpr INT64 kTicks = 27'000'000;
constexpr INT kRate = 48000;
constexpr INT kBlockAlign = 2;  // 16-bit mono
// 480 frames, 10 ms: 270,000 ticks.
constexpr int kPacketFrames = 480;
// Multiplies before dividing: kTicks / kRate alone would cut 562.5 to 562 and make the packet
// 269,760 ticks long instead of 270,000.
constexpr INT64 kPacketTicks = kPacketFrames * kTicks / kRate;

// A packet of 16-bit mono frames whose samples count on from first.
SourcePacket Packet(INT64 time, int first, int frames = kPacketFrames) {
  // The running sample values let a test tell from a single value which packet and which frame it
  // came from.
  SourcePacket packet{{}, time};
  for (int i = 0; i < frames; ++i) {
    const auto sample = static_cast<std::uint16_t>(first + i);
    packet.data.push_back(static_cast<std::uint8_t>(sample));
    packet.data.push_back(static_cast<std::uint8_t>(sample >> 8));
  }
  return packet;
}

// Holds the source under its concrete type next to the decoder that reads from it.
struct Decoding {
  ComPtr<PacketSource> source;
  ComPtr<IMCLLAudioDecoder> decoder;
};

// Builds a PCM decoder over the given packets, with the 16-bit mono format that the constants
// above describe.
Decoding Decode(std::vector<SourcePacket> packets, IRovaLogger* logger = nullptr) {
  Decoding decoding;
  ComPtr<IMCLLDemuxerCallback> source;
  EXPECT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                    std::move(packets), false),
            S_OK);
  // The cast down is valid because the object was created as a PacketSource just above.
  decoding.source = ComPtr<PacketSource>(static_cast<PacketSource*>(source.Get()));
  platform::codecsdk::McAudioFormat format{};
  format.channels = 1;
  format.samplesPerSec = kRate;
  format.bitsPerSample = 16;
  EXPECT_EQ(CPcmDecoder::CreateInstance(decoding.decoder.ReleaseAndGetAddressOf(), kMediaTypeTwosLpcm, false, &format,
                                        source.Get(), nullptr, logger),
            S_OK);
  return decoding;
}

// Turns the delivered bytes into samples. A negative count, as left by a call that never set it,
// becomes an empty list instead of a huge size.
std::vector<std::uint16_t> Values(const std::vector<BYTE>& bytes, INT frames) {
  std::vector<std::uint16_t> values(static_cast<size_t>(std::max(frames, 0)));
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 2);
  return values;
}

// written starts at -1 in the helpers below, so that a call that leaves the count unset differs
// from one that delivers nothing.
struct Read {
  HRESULT result;
  INT written;
  std::vector<std::uint16_t> values;
};

Read Next(IMCLLAudioDecoder* decoder, INT wanted) {
  std::vector<BYTE> buffer(static_cast<size_t>(wanted) * kBlockAlign);
  Read read{E_FAIL, -1, {}};
  read.result = decoder->GetNextAudioSample(buffer.data(), wanted, &read.written);
  read.values = Values(buffer, read.written);
  return read;
}

// target is a time in ticks, while budget and wanted are counted in sample frames.
Read Target(IMCLLAudioDecoder* decoder, INT64 target, INT64 budget, INT wanted) {
  std::vector<BYTE> buffer(static_cast<size_t>(wanted) * kBlockAlign);
  Read read{E_FAIL, -1, {}};
  read.result = decoder->GetTargetAudioFrame(target, budget, buffer.data(), wanted, &read.written);
  read.values = Values(buffer, read.written);
  return read;
}

// Both packets hold 480 frames, so a read of 960 needs the two of them. At 5,625 ticks the read
// carries on across the hole; one tick more and it stops after the first packet with S_FALSE. The
// logged duration shows 0.000 because 5,626 ticks are about 0.2 ms.
TEST(AudioDecoderQueueTest, HoleOfMoreThanTenFramesWithinOneReadIsAGap) {
  struct Case {
    INT64 hole;
    HRESULT result;
    INT written;
  };
  // Ten frames at 48 kHz are 5,625 ticks.
  for (const Case& c : {Case{5625, S_OK, 960}, Case{5626, S_FALSE, 480}}) {
    const auto logger = RecordingLogger::Create();
    const auto decoding = Decode({Packet(0, 0), Packet(kPacketTicks + c.hole, 1000)}, logger.Get());
    const Read read = Next(decoding.decoder.Get(), 960);
    EXPECT_EQ(read.result, c.result) << c.hole;
    EXPECT_EQ(read.written, c.written) << c.hole;
    EXPECT_EQ(logger->Contains(Level::Info, L"audio gap detected. gap duration 0.000sec"), c.result == S_FALSE);
  }
}

// The target is at one second and the block at two, a hole of 48,000 frames, which is exactly the
// budget. The ten frames after it come from the block and start with its first sample, 7.
TEST(AudioDecoderQueueTest, TargetBeforeTheFirstBlockIsSilenceWithinTheBudget) {
  const auto decoding = Decode({Packet(2 * kTicks, 7)});
  const Read read = Target(decoding.decoder.Get(), kTicks, 48000, 48010);
  EXPECT_EQ(read.result, S_OK);
  ASSERT_EQ(read.written, 48010);
  EXPECT_EQ(read.values[0], 0);
  EXPECT_EQ(read.values[47999], 0);
  EXPECT_EQ(read.values[48000], 7);
}

// The peak resident size of the process, which Linux reports in kilobytes. It never falls, so a
// difference between two calls shows memory newly needed in between, even if it was freed again.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Six hours of silence before the first block, 2 GB of 16-bit frames: a read
// costs the frames it asks for, and the block still follows the hole.
TEST(AudioDecoderQueueTest, SilenceOfALongHoleCostsOnlyTheFramesRead) {
  constexpr INT64 kHoleFrames = INT64{6} * 3600 * kRate;
  const auto decoding = Decode({Packet(6 * 3600 * kTicks, 7)});
  const long before = PeakKilobytes();
  // The budget equals the length of the hole, so the target is allowed although only ten frames
  // are asked for.
  const Read first = Target(decoding.decoder.Get(), 0, kHoleFrames, 10);
  EXPECT_EQ(first.result, S_OK);
  EXPECT_EQ(first.values, std::vector<std::uint16_t>(10, 0));
  const Read next = Next(decoding.decoder.Get(), 10);
  EXPECT_EQ(next.result, S_OK);
  EXPECT_EQ(next.values, std::vector<std::uint16_t>(10, 0));
  // The hole written out in full would take about 2 GB, so a limit of 100 MB catches it clearly
  // and leaves room for unrelated allocations.
  EXPECT_LT(PeakKilobytes() - before, 100 * 1024);
  // Three frames before the block are 1,687.5 ticks; the division rounds the target down, which
  // makes it 1,688. The slightly longer distance must still give three silent frames, not four.
  const Read edge = Target(decoding.decoder.Get(), (kHoleFrames - 3) * kTicks / kRate, kHoleFrames, 6);
  EXPECT_EQ(edge.result, S_OK);
  EXPECT_EQ(edge.values, (std::vector<std::uint16_t>{0, 0, 0, 7, 8, 9}));
}

// An hour is 172,800,000 frames, far over the budget of 48,000, so the read fails although just
// ten frames are wanted.
TEST(AudioDecoderQueueTest, SilenceBeyondTheBudgetIsRefused) {
  const auto logger = RecordingLogger::Create();
  const auto decoding = Decode({Packet(3600 * kTicks, 7)}, logger.Get());
  const Read read = Target(decoding.decoder.Get(), 0, 48000, 10);
  EXPECT_EQ(read.result, E_FAIL);
  EXPECT_TRUE(logger->Contains(Level::Error, L"target samples couldn't be found"));
}

// After 300 of the first block's 480 frames, the target goes back to frame 100, at 56,250 ticks.
// The block is still held, so this works with a budget of 0.
TEST(AudioDecoderQueueTest, TargetInsideAReadBlockRestartsAtTheTarget) {
  const auto decoding = Decode({Packet(0, 0), Packet(kPacketTicks, kPacketFrames)});
  EXPECT_EQ(Next(decoding.decoder.Get(), 300).written, 300);
  // Frame 100 of the first block, read before.
  const Read read = Target(decoding.decoder.Get(), 100 * kTicks / kRate, 0, 5);
  EXPECT_EQ(read.result, S_OK);
  EXPECT_EQ(read.values, (std::vector<std::uint16_t>{100, 101, 102, 103, 104}));
}

// Reaching the second block means dropping the first one with its 480 frames. A budget of 479 is
// therefore too small and 480 just enough.
TEST(AudioDecoderQueueTest, DroppedBlocksCountAgainstTheBudget) {
  struct Case {
    INT64 budget;
    HRESULT result;
  };
  for (const Case& c : {Case{0, E_FAIL}, Case{kPacketFrames - 1, E_FAIL}, Case{kPacketFrames, S_OK}}) {
    const auto decoding = Decode({Packet(0, 0), Packet(kPacketTicks, 5000)});
    const Read read = Target(decoding.decoder.Get(), kPacketTicks, c.budget, 1);
    EXPECT_EQ(read.result, c.result) << c.budget;
    if (c.result == S_OK) {
      EXPECT_EQ(read.values[0], 5000);
    }
  }
}

// A failing read still reports the 480 frames it delivered, so a caller must use the count before
// it gives up on the result.
TEST(AudioDecoderQueueTest, EndOfTheStreamFailsWithWhatWasDelivered) {
  const auto decoding = Decode({Packet(0, 0)});
  const Read read = Next(decoding.decoder.Get(), 1000);
  EXPECT_EQ(read.result, E_FAIL);
  EXPECT_EQ(read.written, kPacketFrames);
}

// Ten frames of the first block are read and the other 470 dropped. Flush does not move the source
// back, so the next sample is the first of the second packet.
TEST(AudioDecoderQueueTest, FlushDropsWhatWasDecoded) {
  const auto decoding = Decode({Packet(0, 0), Packet(kPacketTicks, 5000)});
  EXPECT_EQ(Next(decoding.decoder.Get(), 10).written, 10);
  decoding.decoder->Flush();
  const Read read = Next(decoding.decoder.Get(), 1);
  EXPECT_EQ(read.values[0], 5000);
}

// The stream info is fetched once, before anything is decoded, and must show the later rate: the
// decoder updates the object it has already handed out.
TEST(AudioDecoderQueueTest, UpdateBitrateStoresTheNominalRateOfWhatWasDecoded) {
  const auto decoding = Decode({Packet(0, 0), Packet(kPacketTicks, 5000)});
  ComPtr<IRovaAudioStreamInfo> stream;
  ASSERT_EQ(decoding.decoder->GetAudioStreamInfo(stream.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(decoding.decoder->UpdateBitrate(), S_OK);
  EXPECT_EQ(stream->GetBitrate(), 0);  // nothing decoded yet
  Next(decoding.decoder.Get(), 960);
  EXPECT_EQ(decoding.decoder->UpdateBitrate(), S_OK);
  // 16-bit mono at 48 kHz is 768 kbit/s exactly, on the step below 776 kbit/s.
  EXPECT_EQ(stream->GetBitrate(), 768000);
  EXPECT_EQ(stream->GetFormatCode(), static_cast<INT>(RovaAudio_Pcm));
}

}  // namespace
