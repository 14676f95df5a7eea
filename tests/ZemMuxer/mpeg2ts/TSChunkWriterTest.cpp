/*
 * Checks the bytes that the transport stream writers produce, packet by packet, in a block of
 * memory. The fixture owns the block, 400 packets of 188 bytes, and a sink that writes into it. A
 * test sets up a writer from Params, queues units with Put, lets Drain cut them into packets, then
 * reads the block through Packet or has PES packets rebuilt from it. Init has to come before Put,
 * and a chunk time has to be set before the packet whose PCR is checked. The longest test writes
 * 384 packets, so the block is large enough for it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "PesPackets.h"
#include "ZemMuxer/mpeg2ts/MPEG2TSChunkWriter.h"
#include "ZemMuxer/writers/CMemWriter.h"
#include "common/media/MediaData.h"

namespace {

class TSChunkWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    UMC::CMemWriterParams memory;
    memory.block = output_.data();
    memory.size = static_cast<std::int64_t>(output_.size());
    ASSERT_EQ(sink_.Init(&memory), UMC::UMC_OK);
  }

  // Stream type 0x1B gets 0xE0 as both stream id and PID, any other type 0xC0. The result points
  // at sink_, so calling sink_.Init again redirects a writer that is already set up.
  UMC::MPEG2TSChunkWriterParams Params(std::uint32_t streamType, bool pcr) {
    UMC::MPEG2TSChunkWriterParams params;
    params.bufferSize = 400000;
    // Has to stay above the largest unit put in one piece, which is 70000 bytes.
    params.inputSize = 100000;
    params.descriptorCount = 4;
    params.dataWriter = &sink_;
    params.streamType = streamType;
    params.frameRate = 25;
    params.bitrate = 128000;
    params.streamId = streamType == 0x1B ? 0xE0 : 0xC0;
    params.pid = streamType == 0x1B ? 0xE0 : 0xC0;
    params.pcrCarrier = pcr;
    return params;
  }

  // Fills the unit with its own offsets modulo 256, so a payload byte tells where in the unit it
  // came from: byte 99 of a unit is 99, byte 256 is 0 again. A refused lock is returned before
  // anything is written.
  static UMC::Status Put(UMC::MPEG2ChunkWriter& writer, std::uint32_t size, double pts, double dts = UMC::kNoTime) {
    UMC::MediaData room;
    const UMC::Status locked = writer.LockInputBuffer(&room);
    if (locked != UMC::UMC_OK) return locked;
    for (std::uint32_t at = 0; at < size; ++at) room.BufferStart()[at] = static_cast<std::uint8_t>(at);
    room.SetDataSize(size);
    room.SetTimes(pts, dts);
    return writer.UnLockInputBuffer(&room, UMC::UMC_OK);
  }

  // Writes packets until the writer waits for data; their count.
  static int Drain(UMC::MPEG2ChunkWriter& writer) {
    // Any status other than UMC_OK ends the loop, a failed write included; the count covers the
    // successful calls alone.
    int packets = 0;
    while (writer.WriteChunk() == UMC::UMC_OK) ++packets;
    return packets;
  }

  // Counts in packets of 188 bytes, so the test with the 4-byte prefix reads output_ directly.
  const std::uint8_t* Packet(int index) const { return output_.data() + 188 * index; }

  std::vector<std::uint8_t> output_ = std::vector<std::uint8_t>(188 * 400);
  UMC::CMemWriter sink_;
};

TEST_F(TSChunkWriter, AHundredByteAudioFrameFillsOnePacket) {
  UMC::MPEG2TSChunkWriter writer;
  UMC::MPEG2TSChunkWriterParams params = Params(0x0F, false);
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(Put(writer, 100, 1.0), UMC::UMC_OK);
  ASSERT_EQ(Drain(writer), 1);
  const std::uint8_t* packet = Packet(0);
  // 0x40 marks the start of a PES packet, 0x30 says adaptation field plus payload with counter 0.
  // The field pads the packet: 188 - 4 header - 1 length byte - 14 PES header - 100 data = 69,
  // made of one flags byte and 68 bytes of 0xFF at 6 to 73.
  EXPECT_EQ((std::vector<std::uint8_t>(packet, packet + 6)),
            (std::vector<std::uint8_t>{0x47, 0x40, 0xC0, 0x30, 69, 0}));
  EXPECT_EQ(packet[6], 0xFF);
  EXPECT_EQ(packet[73], 0xFF);
  // PES header at 74: 14 bytes, length 100 + 8, PTS of 90000.
  EXPECT_EQ((std::vector<std::uint8_t>(packet + 74, packet + 88)),
            (std::vector<std::uint8_t>{0, 0, 1, 0xC0, 0, 108, 0x80, 0x80, 5, 0x21, 0x00, 0x05, 0xBF, 0x21}));
  EXPECT_EQ(packet[88], 0);
  EXPECT_EQ(packet[187], 99);
}

TEST_F(TSChunkWriter, VideoUnitsStartTheirOwnPesWithThePcrAndLongOnesHaveNoLength) {
  UMC::MPEG2TSChunkWriter writer;
  UMC::MPEG2TSChunkWriterParams params = Params(0x1B, true);
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(Put(writer, 70000, 10.08, 10.0), UMC::UMC_OK);
  ASSERT_EQ(Put(writer, 500, 10.2, 10.04), UMC::UMC_OK);
  writer.SetChunkTime(9.7);
  // 70000 bytes: 157 in the first packet (after PCR and 19-byte PES
  // header), then 379 packets of 184 and the rest of 163 in one more;
  // 500 bytes: 157, 184 and 159.
  const int packets = Drain(writer);
  ASSERT_EQ(packets, 381 + 3);
  const std::uint8_t* first = Packet(0);
  // With a PCR the adaptation field is 7 bytes, one of flags (0x10) and six of PCR, so the PES
  // header starts at 4 + 1 + 7 = 12 and its length field lies at 16.
  EXPECT_EQ((std::vector<std::uint8_t>(first, first + 6)),
            (std::vector<std::uint8_t>{0x47, 0x40, 0xE0, 0x30, 7, 0x10}));
  // The length field has 16 bits and ends at 65535, so a unit of 70000 bytes can't state its
  // length.
  EXPECT_EQ(first[16], 0);  // PES_packet_length 0 for 70000 bytes
  EXPECT_EQ(first[17], 0);
  EXPECT_EQ(first[19], 0xC0);  // PTS and DTS
  // Both units are written under the one chunk time of 9.7, and the PCR of the second reads one 27
  // MHz tick above it.
  EXPECT_DOUBLE_EQ(writer.LastPcr(), 9.7 + 1.0 / 27000000.0);
  for (int index = 1; index < 381; ++index) ASSERT_EQ(Packet(index)[1] & 0x40, 0) << index;
  // The next unit starts a PES of its own, with a PCR again.
  const std::uint8_t* next = Packet(381);
  EXPECT_EQ(next[1], 0x40);
  EXPECT_EQ(next[5], 0x10);
  // The counter has four bits and runs on across the border between the two units; a restart at
  // packet 381 would show here.
  for (int index = 0; index < packets; ++index) ASSERT_EQ(Packet(index)[3] & 0x0F, index % 16) << index;
}

TEST_F(TSChunkWriter, PcrPacketsCarryNoPayloadAndRepeatTheCounter) {
  UMC::MPEG2TTSChunkWriter writer(false);
  UMC::MPEG2TSChunkWriterParams params = Params(0x1B, true);
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  writer.SetChunkTime(1.0);
  ASSERT_EQ(writer.WritePcrPacket(), UMC::UMC_OK);
  const std::uint8_t* packet = output_.data();
  // 27,000,000 ticks before the packet, then PCR base 90000.
  EXPECT_EQ((std::vector<std::uint8_t>(packet, packet + 16)),
            (std::vector<std::uint8_t>{0x01, 0x9B, 0xFC, 0xC0, 0x47, 0x00, 0xE0, 0x2F, 183, 0x10, 0x00, 0x00, 0xAF,
                                       0xC8, 0x7E, 0x00}));
  EXPECT_EQ(packet[191], 0xFF);
  EXPECT_DOUBLE_EQ(writer.LastPcr(), 1.0);
}

TEST_F(TSChunkWriter, LpcmUnitsCarryTheSubHeaderAndWholeBigEndianSamples) {
  UMC::MPEG2TSChunkWriter writer;
  UMC::MPEG2TSChunkWriterParams params = Params(0x83, false);
  // Replaces the stream id alone; the PID stays 0xC0, which is what PesPacketsOf is asked for
  // below.
  params.streamId = 0xBD;
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  // Without a PTS the first packet's room is odd and needs a stuffing byte;
  // the odd unit loses its last byte, half a sample.
  struct Unit {
    std::uint32_t size;
    double pts;
    std::uint8_t frames;
    std::uint16_t pointer;
    std::uint8_t frameNumber;
  };
  // The expected values follow from frames of 320 bytes counted across units. Unit two covers
  // bytes 1000 to 1999, where frames 4, 5 and 6 start at 1280, 1600 and 1920: three frames, the
  // first 280 bytes in, and the pointer adds 4. The last unit holds no frame start, so its count
  // and pointer are 0.
  const Unit units[] = {
      {1000, 1.0, 4, 4, 0}, {1001, UMC::kNoTime, 3, 284, 4}, {400, 1.2, 1, 244, 7}, {2, 1.3, 0, 0, 8}};
  for (const Unit& unit : units) ASSERT_EQ(Put(writer, unit.size, unit.pts), UMC::UMC_OK);
  const int packets = Drain(writer);
  const std::vector<std::uint8_t> stream(output_.begin(), output_.begin() + 188 * packets);
  const std::vector<std::vector<std::uint8_t>> pes = PesPacketsOf(stream, 0xC0);
  ASSERT_EQ(pes.size(), std::size(units));
  for (std::size_t index = 0; index < pes.size(); ++index) {
    const LpcmPes lpcm = ReadLpcmPes(pes[index]);
    ASSERT_EQ(lpcm.fault, "") << index;
    EXPECT_EQ(lpcm.pts, units[index].pts) << index;
    EXPECT_EQ(lpcm.frames, units[index].frames) << index;
    EXPECT_EQ(lpcm.firstUnitPointer, units[index].pointer) << index;
    EXPECT_EQ(lpcm.frameNumber, units[index].frameNumber) << index;
    EXPECT_EQ(lpcm.format, 0x09) << index;
    EXPECT_EQ(lpcm.dynamicRange, 0x80) << index;
    // Clearing the lowest bit rounds down to whole 16-bit samples, 1001 to 1000.
    std::vector<std::uint8_t> expected(units[index].size & ~1u);
    for (std::uint32_t at = 0; at < expected.size(); ++at) expected[at] = static_cast<std::uint8_t>(at);
    EXPECT_EQ(lpcm.samples, expected) << index;
  }
  for (int index = 0; index < packets; ++index) ASSERT_EQ(Packet(index)[3] & 0x0F, index % 16) << index;
}

TEST_F(TSChunkWriter, AFailedLpcmPacketLeavesTheSubHeaderCountsAsTheyWere) {
  UMC::MPEG2TSChunkWriter writer;
  UMC::MPEG2TSChunkWriterParams params = Params(0x83, false);
  params.streamId = 0xBD;
  // Room for the six packets of the first unit only.
  UMC::CMemWriterParams memory;
  memory.block = output_.data();
  memory.size = 188 * 6;
  ASSERT_EQ(sink_.Init(&memory), UMC::UMC_OK);
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(Put(writer, 1000, 1.0), UMC::UMC_OK);
  ASSERT_EQ(Put(writer, 600, 1.1), UMC::UMC_OK);
  // Drain has already run into the full sink once when it returns, so the call below is a second
  // failed attempt at the same packet.
  ASSERT_EQ(Drain(writer), 6);
  EXPECT_EQ(writer.WriteChunk(), UMC::UMC_ERR_FAILED);
  // The new block begins right behind the six packets written, so output_ still reads as one
  // unbroken stream.
  memory.block = output_.data() + 188 * 6;
  memory.size = static_cast<std::int64_t>(output_.size()) - 188 * 6;
  ASSERT_EQ(sink_.Init(&memory), UMC::UMC_OK);
  const int packets = 6 + Drain(writer);
  const std::vector<std::uint8_t> stream(output_.begin(), output_.begin() + 188 * packets);
  const std::vector<std::vector<std::uint8_t>> pes = PesPacketsOf(stream, 0xC0);
  ASSERT_EQ(pes.size(), 2u);
  const LpcmPes second = ReadLpcmPes(pes[1]);
  ASSERT_EQ(second.fault, "");
  // Bytes 1000 to 1599 hold one frame start, at 1280. Had either failed attempt moved the counts
  // on, the pointer and frame number would differ.
  EXPECT_EQ(second.frames, 1);
  EXPECT_EQ(second.firstUnitPointer, 284);
  EXPECT_EQ(second.frameNumber, 4);
  EXPECT_EQ(second.samples.size(), 600u);
  for (int index = 0; index < packets; ++index) ASSERT_EQ(Packet(index)[3] & 0x0F, index % 16) << index;
}

}  // namespace
