/*
 * Drives the PAT and PMT table writers into a memory sink and compares the transport packets with
 * bytes worked out by hand. A test fills a params struct that points at the sink and at arrays of
 * its own or of the fixture, calls Init, then WriteChunk once per packet, and reads the result
 * from the output array or from Packet(). Init has to succeed before WriteChunk. Params from
 * PmtParams borrow the fixture's vectors, so the next PmtParams call changes what earlier ones
 * point to.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ZemMuxer/mpeg2ts/PATTableWriter.h"
#include "ZemMuxer/mpeg2ts/PMTTableWriter.h"
#include "ZemMuxer/writers/CMemWriter.h"
#include "platform/ipp/Crc32Mpeg2.h"

namespace {

class TableWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    UMC::CMemWriterParams memory;
    memory.block = output_.data();
    memory.size = static_cast<std::int64_t>(output_.size());
    ASSERT_EQ(sink_.Init(&memory), UMC::UMC_OK);
  }

  UMC::PMTTableWriterParams PmtParams(std::uint32_t streams) {
    types_.assign(streams, 0x1B);
    pids_.clear();
    for (std::uint32_t index = 0; index < streams; ++index) pids_.push_back(0x100 + index);
    UMC::PMTTableWriterParams params;
    params.dataWriter = &sink_;
    params.pmtPid = 256;
    params.programNumber = 1;
    params.streamCount = streams;
    params.streamTypes = types_.data();
    params.pids = pids_.data();
    params.pcrPid = 0x101;
    return params;
  }

  std::uint32_t Written() {
    std::uint32_t position = 0;
    EXPECT_EQ(sink_.GetPosition(&position, nullptr), UMC::UMC_OK);
    return position;
  }

  // The length is 12 bits: the low nibble of byte 6 and all of byte 7. Bytes 0 to 3 are the packet
  // header, byte 4 is the pointer field, and the section starts at byte 5.
  static std::uint32_t SectionLength(const std::uint8_t* packet) {
    return static_cast<std::uint32_t>((packet[6] & 0x0F) << 8 | packet[7]);
  }

  // The section from table_id through its CRC checks to 0.
  static bool CrcHolds(const std::uint8_t* packet) {
    // The length counts from after its own field, so 3 is added for table_id and the two length
    // bytes: a PAT with length 13 is checked over 16 bytes.
    return platform::Crc32Mpeg2(packet + 5, SectionLength(packet) + 3) == 0;
  }

  std::array<std::uint8_t, 4096> output_{};
  UMC::CMemWriter sink_;
  std::vector<std::uint32_t> types_;
  std::vector<std::uint32_t> pids_;
};

TEST_F(TableWriter, PatOfOneProgramWithItsCounterRunningAndWrapping) {
  const UMC::PATProgram program{256, 1};
  UMC::PATTableWriterParams params;
  params.dataWriter = &sink_;
  params.programCount = 1;
  params.programs = &program;
  params.transportStreamId = 7;
  UMC::PATTableWriter pat;
  ASSERT_EQ(pat.Init(&params), UMC::UMC_OK);
  // The continuity counter has four bits, so a 17th packet is needed to see it return from 0x1F to
  // 0x10. The 17 packets take 3196 of the 4096 bytes.
  for (int packet = 0; packet < 17; ++packet) ASSERT_EQ(pat.WriteChunk(), UMC::UMC_OK);
  const std::uint8_t* first = output_.data();
  // Length 13 is 5 fixed bytes, 4 for the program and 4 of CRC. The comparison stops just before
  // the CRC, which CrcHolds covers.
  EXPECT_EQ((std::vector<std::uint8_t>(first, first + 17)),
            (std::vector<std::uint8_t>{0x47, 0x40, 0x00, 0x10, 0x00, 0x00, 0xB0, 13, 0x00, 7, 0xC1, 0, 0, 0x00, 0x01,
                                       0xE1, 0x00}));
  EXPECT_EQ(SectionLength(first), 13u);
  EXPECT_TRUE(CrcHolds(first));
  EXPECT_EQ(first[187], 0xFF);
  for (int packet = 0; packet < 17; ++packet) EXPECT_EQ(output_[188 * packet + 3], 0x10 | (packet % 16)) << packet;
}

TEST_F(TableWriter, PmtListsEveryStreamAndThePcrPid) {
  UMC::PMTTableWriterParams params = PmtParams(2);
  // This still reaches Init, because params.streamTypes points into types_.
  types_[1] = 0x0F;
  UMC::PMTTableWriter pmt;
  ASSERT_EQ(pmt.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(pmt.WriteChunk(), UMC::UMC_OK);
  const std::uint8_t* packet = output_.data();
  // Length 23 is 9 fixed bytes, 5 for each of the two streams and 4 of CRC.
  EXPECT_EQ(
      (std::vector<std::uint8_t>(packet, packet + 27)),
      (std::vector<std::uint8_t>{0x47, 0x41, 0x00, 0x10, 0x00, 0x02, 0xB0, 23,   0x00, 0x01, 0xC1, 0,    0,   0xE1,
                                 0x01, 0xF0, 0x00, 0x1B, 0xE1, 0x00, 0xF0, 0x00, 0x0F, 0xE1, 0x01, 0xF0, 0x00}));
  EXPECT_TRUE(CrcHolds(packet));
}

TEST_F(TableWriter, APmtTakesAtMostThirtyThreeStreams) {
  UMC::PMTTableWriter pmt;
  // With 33 streams the length is 13 + 33 * 5 = 178, and 8 bytes lie before the counted part: 186
  // of 188. One more stream would need 191.
  UMC::PMTTableWriterParams full = PmtParams(33);
  ASSERT_EQ(pmt.Init(&full), UMC::UMC_OK);
  EXPECT_TRUE(CrcHolds(pmt.Packet().data()));
  UMC::PMTTableWriterParams tooMany = PmtParams(34);
  EXPECT_EQ(pmt.Init(&tooMany), UMC::UMC_ERR_INVALID_PARAMS);
  UMC::PMTTableWriterParams none = PmtParams(0);
  EXPECT_EQ(pmt.Init(&none), UMC::UMC_ERR_INVALID_PARAMS);
  // The refused Init calls also undo the earlier successful one, so the writer no longer writes.
  EXPECT_EQ(pmt.WriteChunk(), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(Written(), 0u);
  UMC::PMTTableWriterParams noPids = PmtParams(1);
  noPids.pids = nullptr;
  EXPECT_EQ(pmt.Init(&noPids), UMC::UMC_ERR_NULL_PTR);
  UMC::PATTableWriterParams pat;
  EXPECT_EQ(pmt.Init(&pat), UMC::UMC_ERR_NULL_PTR);
}

TEST_F(TableWriter, TimeStampedTablesCarryTheClockOrZero) {
  UMC::PMTTableWriterParams params = PmtParams(1);
  UMC::TTSPMTTableWriter stamped(false);
  UMC::TTSPMTTableWriter zero(true);
  ASSERT_EQ(stamped.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(zero.Init(&params), UMC::UMC_OK);
  // 200 s of 27 MHz ticks is 5,400,000,000: its low 32 bits are 0x41CDB400.
  stamped.SetChunkTime(200.0);
  zero.SetChunkTime(200.0);
  ASSERT_EQ(stamped.WriteChunk(), UMC::UMC_OK);
  ASSERT_EQ(zero.WriteChunk(), UMC::UMC_OK);
  EXPECT_EQ(Written(), 384u);
  // 5,400,000,000 - 4,294,967,296 = 1,105,032,704, which is 0x41DD7600, stored high byte first
  // ahead of the sync byte. Each stamped packet is therefore 4 + 188 = 192 bytes.
  EXPECT_EQ((std::vector<std::uint8_t>(output_.begin(), output_.begin() + 5)),
            (std::vector<std::uint8_t>{0x41, 0xDD, 0x76, 0x00, 0x47}));
  EXPECT_EQ((std::vector<std::uint8_t>(output_.begin() + 192, output_.begin() + 197)),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0x47}));
}

TEST_F(TableWriter, AFailedWriteKeepsTheCounter) {
  UMC::CMemWriterParams small;
  small.block = output_.data();
  // Room for one packet of 188 bytes but not for two, so the second write must fail.
  small.size = 200;
  ASSERT_EQ(sink_.Init(&small), UMC::UMC_OK);
  UMC::PMTTableWriterParams params = PmtParams(1);
  UMC::PMTTableWriter pmt;
  ASSERT_EQ(pmt.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(pmt.WriteChunk(), UMC::UMC_OK);
  EXPECT_EQ(pmt.WriteChunk(), UMC::UMC_ERR_FAILED);
  // The first write moved the counter from 0 to 1. A counter that also moved on the failed write
  // would show 0x12 here.
  EXPECT_EQ(pmt.Packet()[3], 0x11);
}

}  // namespace
