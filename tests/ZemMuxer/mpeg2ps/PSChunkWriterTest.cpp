/*
 * Checks byte by byte the MPEG program stream packs that a chunk writer appends to an in-memory
 * sink. A test initialises a writer from Params, queues data with Put, and calls WriteChunk or
 * Drain, each successful call adding one pack of 2048 bytes. The expectations rest on one sum: 14
 * bytes of pack header, 9 bytes of fixed PES header, then stamps, stuffing, any sub-stream header
 * and payload must fill the pack exactly. Whatever one part gains, the payload loses.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MuxerOutput.h"
#include "ZemMuxer/mpeg2ps/MPEG2PSChunkWriter.h"
#include "common/media/MediaData.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Pack() finds a pack by multiplying with this size, so a single pack of another length would
// shift all those after it.
constexpr std::size_t kPack = 2048;

class PSChunkWriter : public ::testing::Test {
 protected:
  // The writers keep a pointer to sink_, which is a member of the fixture and so outlives the
  // writers local to a test.
  UMC::MPEG2PSChunkWriterParams Params(std::uint32_t streamType) {
    UMC::MPEG2PSChunkWriterParams params;
    params.bufferSize = 400000;
    params.inputSize = 100000;
    params.descriptorCount = 4;
    params.dataWriter = &sink_;
    params.streamType = streamType;
    params.frameRate = 25;
    params.bitrate = 1536000;
    const bool video = streamType == 0x02;
    const bool isPrivate = streamType == UMC::kStreamTypeLpcm || streamType == UMC::kStreamTypeAc3;
    // LPCM and AC-3 share one stream id and are told apart by the sub-stream id in front of their
    // payload.
    params.streamId = video ? 0xE0 : isPrivate ? UMC::kPrivateStream1 : 0xC0;
    params.subStreamId = streamType == UMC::kStreamTypeLpcm ? 0xA0 : 0x80;
    return params;
  }

  static UMC::Status Put(UMC::MPEG2ChunkWriter& writer, const Bytes& data, double pts, double dts = UMC::kNoTime) {
    UMC::MediaData room;
    const UMC::Status locked = writer.LockInputBuffer(&room);
    if (locked != UMC::UMC_OK) return locked;
    std::copy(data.begin(), data.end(), room.BufferStart());
    room.SetDataSize(data.size());
    room.SetTimes(pts, dts);
    return writer.UnLockInputBuffer(&room, UMC::UMC_OK);
  }

  // Stops at the first status other than OK, whether that is a lack of data, the end of the stream
  // or a failure, so tests compare the count.
  static int Drain(UMC::MPEG2ChunkWriter& writer) {
    int packs = 0;
    while (writer.WriteChunk() == UMC::UMC_OK) ++packs;
    return packs;
  }

  // Points into the vector, so fetch it after the last write: a growing vector may move its bytes.
  const std::uint8_t* Pack(std::size_t index) const { return sink_.bytes.data() + kPack * index; }
  static int PesLength(const std::uint8_t* pes) { return pes[4] << 8 | pes[5]; }

  VectorWriter sink_;
};

// A picture of coding type I whose start code stands at offset.
Bytes Picture(std::size_t size, std::size_t offset) {
  // The filler contains no zero bytes and so cannot be taken for a start code. The six header
  // bytes must fit behind offset.
  Bytes data(size, 0xAA);
  const std::uint8_t header[] = {0, 0, 1, 0x00, 0x00, 1 << 3};
  std::copy(std::begin(header), std::end(header), data.begin() + static_cast<std::ptrdiff_t>(offset));
  return data;
}

TEST_F(PSChunkWriter, APackWithBothStampsCarriesTheirBytesAndAPackWithoutThePictureStuffsThem) {
  UMC::MPEG2PSChunkWriter writer;
  UMC::MPEG2PSChunkWriterParams params = Params(0x02);
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  // The picture starts 2020 bytes in: wanted by the first pack's 2025
  // bytes, but beyond its 2015 once the stamps take their room.
  ASSERT_EQ(Put(writer, Picture(6000, 2020), 1.2, 1.1), UMC::UMC_OK);
  // Without stamps the payload is 2048 - 14 - 9 = 2025 bytes, which reaches the picture at 2020.
  // Two stamps of 5 bytes cut it to 2015, which does not. The writer settles this by keeping the
  // 10 bytes but filling them with stuffing, and leaves the stamps to the next pack.
  ASSERT_EQ(writer.WriteChunk(), UMC::UMC_OK);
  ASSERT_EQ(writer.WriteChunk(), UMC::UMC_OK);
  ASSERT_EQ(sink_.bytes.size(), 2 * kPack);
  EXPECT_EQ(Bytes(Pack(0), Pack(0) + 4), (Bytes{0, 0, 1, 0xBA}));
  const std::uint8_t* pes = Pack(0) + 14;
  EXPECT_EQ(Bytes(pes, pes + 4), (Bytes{0, 0, 1, 0xE0}));
  // The length counts what follows its own field: 2048 - 14 - 6 = 2028.
  EXPECT_EQ(PesLength(pes), 2028);
  EXPECT_EQ(pes[7], 0x00);  // no stamps here
  EXPECT_EQ(pes[8], 10);
  EXPECT_EQ(Bytes(pes + 9, pes + 19), Bytes(10, 0xFF));
  EXPECT_EQ(pes[19], 0xAA);
  // The next pack has the picture 5 bytes in, and its stamps.
  pes = Pack(1) + 14;
  EXPECT_EQ(PesLength(pes), 2028);
  EXPECT_EQ(pes[7], 0xC0);
  EXPECT_EQ(pes[8], 10);
  // The first pack took 2015 bytes, so the picture comes 2020 - 2015 = 5 bytes into this payload.
  EXPECT_EQ(Bytes(pes + 19 + 5, pes + 19 + 9), (Bytes{0, 0, 1, 0}));
}

TEST_F(PSChunkWriter, TheLastPackIsFilledByStuffingOrAPaddingPacket) {
  const struct {
    std::size_t size;
    int stuffing;
    int padding;
  } cases[] = {{2020, 0, 0}, {2017, 3, 0}, {2014, 6, 0}, {2013, 0, 7}, {10, 0, 2010}};
  // One PTS takes 5 bytes and leaves 2020 for payload. A gap of up to 6 bytes becomes stuffing
  // inside the PES header; from 7 on a padding packet follows, whose own header takes 6 bytes. For
  // 2013 bytes the gap is 7, giving a padding packet with a single byte of content.
  for (const auto& each : cases) {
    // The sink is shared by the cases, so it has to be emptied for Pack(0) to be the pack of this
    // case.
    sink_.bytes.clear();
    UMC::MPEG2PSChunkWriter writer;
    UMC::MPEG2PSChunkWriterParams params = Params(0x03);
    ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
    ASSERT_EQ(Put(writer, Bytes(each.size, 0x11), 2.0), UMC::UMC_OK);
    // Less than a pack waits for more until the stream ends.
    if (each.size < 2020) {
      EXPECT_EQ(writer.WriteChunk(), UMC::UMC_ERR_NOT_ENOUGH_DATA);
    }
    ASSERT_EQ(writer.UnLockInputBuffer(nullptr, UMC::UMC_ERR_END_OF_STREAM), UMC::UMC_OK);
    ASSERT_EQ(Drain(writer), 1) << each.size;
    EXPECT_EQ(writer.WriteChunk(), UMC::UMC_ERR_END_OF_STREAM);
    ASSERT_EQ(sink_.bytes.size(), kPack) << each.size;
    const std::uint8_t* pes = Pack(0) + 14;
    EXPECT_EQ(pes[8], 5 + each.stuffing) << each.size;
    // Stuffing belongs to the PES packet and leaves its length at 2028, while a padding packet is
    // a packet of its own and is subtracted.
    EXPECT_EQ(PesLength(pes), 2028 - each.padding) << each.size;
    const std::uint8_t* data = pes + 9 + pes[8];
    if (each.stuffing > 0) {
      EXPECT_EQ(data[-1], 0xFF) << each.size;
    }
    EXPECT_EQ(data[each.size - 1], 0x11) << each.size;
    if (each.padding > 0) {
      const std::uint8_t* padding = data + each.size;
      EXPECT_EQ(Bytes(padding, padding + 4), (Bytes{0, 0, 1, 0xBE})) << each.size;
      EXPECT_EQ(PesLength(padding), each.padding - 6) << each.size;
      EXPECT_EQ(Pack(0)[kPack - 1], 0xFF) << each.size;
    }
  }
}

TEST_F(PSChunkWriter, APtsOfZeroIsWritten) {
  UMC::MPEG2PSChunkWriter writer;
  UMC::MPEG2PSChunkWriterParams params = Params(0x03);
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(Put(writer, Bytes(3000, 0x11), 0.0), UMC::UMC_OK);
  ASSERT_EQ(writer.WriteChunk(), UMC::UMC_OK);
  const std::uint8_t* pes = Pack(0) + 14;
  // Flags for a PTS alone, 5 bytes of header data, then the stamp. With a time of 0 only its
  // prefix and marker bits are set, which tells it from a missing stamp.
  EXPECT_EQ(Bytes(pes + 7, pes + 14), (Bytes{0x80, 5, 0x21, 0, 1, 0, 1}));
}

TEST_F(PSChunkWriter, TheSystemHeaderComesWhenDueAndListsItsStreams) {
  UMC::MPEG2PSChunkWriter writer;
  UMC::MPEG2PSChunkWriterParams params = Params(0x03);
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  UMC::SystemHeaderFields fields;
  fields.rateBound = 540000;
  fields.audioBound = 1;
  fields.videoBound = 1;
  fields.streams = {{0xE0, 500000}, {0xC0, 16000}, {0xBD, 24000}};
  // Setting the fields writes nothing by itself; the header goes into the next pack after it is
  // marked as due.
  ASSERT_EQ(writer.SetSystemHeader(fields), UMC::UMC_OK);
  writer.SetSystemHeaderDue();
  writer.SetChunkTime(1.5);
  writer.SetMuxRate(540000);
  ASSERT_EQ(Put(writer, Bytes(9000, 0x11), 2.0), UMC::UMC_OK);
  ASSERT_EQ(writer.WriteChunk(), UMC::UMC_OK);
  ASSERT_EQ(writer.WriteChunk(), UMC::UMC_OK);
  // SCR 1.5 s = 135000 at 90 kHz, mux rate 10800 units of 50 bytes.
  EXPECT_EQ(Bytes(Pack(0), Pack(0) + 14),
            (Bytes{0, 0, 1, 0xBA, 0x44, 0x00, 0x24, 0x7A, 0xC4, 0x01, 0x00, 0xA8, 0xC3, 0xF8}));
  const std::uint8_t* header = Pack(0) + 14;
  // The length of 15 is 6 fixed bytes plus 3 for each of the three streams. The rate 540000 / 50 =
  // 10800 is stored between marker bits as 80 54 61. The audio buffer of 16000 bytes is given as
  // 125 units of 128, hence 7D.
  EXPECT_EQ(Bytes(header, header + 21), (Bytes{0,    0,    1,    0xBB, 0,    15,   0x80, 0x54, 0x61, 1 << 2, 0x21,
                                               0x7F, 0xE0, 0xE1, 0xE8, 0xC0, 0xC0, 0x7D, 0xBD, 0xE0, 0x17}));
  // The 21 bytes of system header come out of the payload, so the pack keeps its size.
  EXPECT_EQ(PesLength(header + 21), 2048 - 14 - 21 - 6);
  // Once written, it is no longer due.
  EXPECT_EQ(Bytes(Pack(1) + 14, Pack(1) + 18), (Bytes{0, 0, 1, 0xC0}));
}

// Little-endian samples 0x0100, 0x0302, ... and so on.
Bytes Samples(std::size_t size) {
  // A byte's value is its offset modulo 256, so a swapped or misplaced sample can be seen.
  Bytes data(size);
  for (std::size_t at = 0; at < size; ++at) data[at] = static_cast<std::uint8_t>(at);
  return data;
}

TEST_F(PSChunkWriter, LpcmPacksCountTheirFramesAndCarryBigEndianSamples) {
  UMC::MPEG2PSChunkWriter writer;
  UMC::MPEG2PSChunkWriterParams params = Params(UMC::kStreamTypeLpcm);
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  const Bytes samples = Samples(6000);
  ASSERT_EQ(Put(writer, samples, 1.0), UMC::UMC_OK);
  // The packs take 2012 + 2018 = 4030 bytes. The 1970 left do not fill a third, and the stream has
  // not ended.
  ASSERT_EQ(Drain(writer), 2);
  // 2048 - 14 - 6 - 7 - 3 - 5 = 2013 bytes, odd: 2012 and one stuffing byte.
  const std::uint8_t* pes = Pack(0) + 14;
  EXPECT_EQ(Bytes(pes, pes + 4), (Bytes{0, 0, 1, 0xBD}));
  EXPECT_EQ(pes[8], 6);
  EXPECT_EQ(pes[14], 0xFF);
  const std::uint8_t* sub = pes + 15;
  // Seven frames of 320 bytes begin here, at 0 to 1920. The next two bytes point to the first of
  // them, with 4 added to its offset, and the 0 after them is the number of frames begun in
  // earlier packs.
  EXPECT_EQ(Bytes(sub, sub + 7), (Bytes{0xA0, 7, 0, 4, 0, 0x09, 0x80}));
  EXPECT_EQ(Bytes(sub + 7, sub + 11), (Bytes{1, 0, 3, 2}));
  // The last byte of the pack. The payload is kept even so that no 16-bit sample is split between
  // packs.
  EXPECT_EQ(sub[7 + 2011], samples[2010]);
  // 2018 bytes: frames begin at 7 * 320 - 2012 = 228 and every 320 after.
  sub = Pack(1) + 14 + 9;
  EXPECT_EQ(Bytes(sub, sub + 7), (Bytes{0xA0, 6, 0, 228 + 4, 7, 0x09, 0x80}));
  EXPECT_EQ(Bytes(sub + 7, sub + 9), (Bytes{samples[2013], samples[2012]}));
}

// AC-3 sync frames of 256 bytes (48 kHz, 64 kbit/s).
Bytes Ac3Frames(int count) {
  // The code 0x08 must agree with the 256 bytes built here, since a reader steps from frame to
  // frame by the size it yields.
  Bytes data;
  for (int frame = 0; frame < count; ++frame) {
    Bytes one(256, static_cast<std::uint8_t>(frame));
    one[0] = 0x0B;
    one[1] = 0x77;
    one[4] = 0x08;
    data.insert(data.end(), one.begin(), one.end());
  }
  return data;
}

TEST_F(PSChunkWriter, Ac3PacksCountTheFramesThatBeginInThem) {
  UMC::MPEG2PSChunkWriter writer;
  UMC::MPEG2PSChunkWriterParams params = Params(UMC::kStreamTypeAc3);
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(Put(writer, Ac3Frames(20), 1.0), UMC::UMC_OK);
  ASSERT_EQ(writer.UnLockInputBuffer(nullptr, UMC::UMC_ERR_END_OF_STREAM), UMC::UMC_OK);
  ASSERT_EQ(Drain(writer), 3);
  // 2016 bytes: frames at 0 to 1792; the next begins 32 bytes into pack 2.
  EXPECT_EQ(Bytes(Pack(0) + 14 + 14, Pack(0) + 14 + 18), (Bytes{0x80, 8, 0, 1}));
  // 2021 bytes: frames at 32 to 1824; the next at 2080 - 2021 = 59.
  EXPECT_EQ(Bytes(Pack(1) + 14 + 9, Pack(1) + 14 + 13), (Bytes{0x80, 8, 0, 33}));
  // 5120 - 2016 - 2021 = 1083 bytes remain, with frames at 59, 315, 571 and 827. The pointer is
  // the offset plus 1, hence 60.
  EXPECT_EQ(Bytes(Pack(2) + 14 + 9, Pack(2) + 14 + 13), (Bytes{0x80, 4, 0, 60}));
}

TEST_F(PSChunkWriter, AFailedWriteLeavesNothingAndTheSamePackComesAgain) {
  UMC::MPEG2PSChunkWriterParams params = Params(UMC::kStreamTypeLpcm);
  // An undisturbed run supplies the reference. LPCM makes the comparison strict, as a retry that
  // swapped bytes twice or counted frames twice would differ.
  UMC::MPEG2PSChunkWriter clean;
  ASSERT_EQ(clean.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(Put(clean, Samples(6000), 1.0), UMC::UMC_OK);
  ASSERT_EQ(Drain(clean), 2);
  const Bytes expected = sink_.bytes;

  sink_.bytes.clear();
  // Lets the first pack through and breaks the second one part of the way in.
  sink_.failFrom = kPack + 100;
  UMC::MPEG2PSChunkWriter writer;
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(Put(writer, Samples(6000), 1.0), UMC::UMC_OK);
  ASSERT_EQ(writer.WriteChunk(), UMC::UMC_OK);
  EXPECT_EQ(writer.WriteChunk(), UMC::UMC_ERR_FAILED);
  // Exactly one pack: no part of the failed one may stay behind, or the retry would follow a
  // fragment.
  EXPECT_EQ(sink_.bytes.size(), kPack);
  sink_.failFrom = INT64_MAX;
  ASSERT_EQ(writer.WriteChunk(), UMC::UMC_OK);
  EXPECT_EQ(sink_.bytes, expected);
}

TEST_F(PSChunkWriter, RefusesForeignParameters) {
  UMC::MPEG2PSChunkWriter writer;
  UMC::MPEG2ChunkWriterParams plain;
  // The sizes are non-zero, so it is the parameter type that gets refused.
  plain.bufferSize = plain.inputSize = plain.descriptorCount = 1;
  plain.dataWriter = &sink_;
  EXPECT_EQ(writer.Init(&plain), UMC::UMC_ERR_NULL_PTR);
  // After a refused Init the writer stays unusable, and each call reports that with its own
  // status.
  EXPECT_EQ(writer.WriteChunk(), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(writer.SetSystemHeader(UMC::SystemHeaderFields{}), UMC::UMC_ERR_NULL_PTR);
}

}  // namespace
