/*
 * Feeds CAudioStream the way its callers do, bytes first and then a record that closes the unit,
 * and checks what reaches a recording multiplexer. On the way the stream compares sizes, shifts
 * valid times by the offset and puts an ADTS header before raw AAC. Units it cannot frame and
 * multiplexer failures show in ErrorStatus, while a record of the wrong size is logged as a
 * warning.
 */
#include <gtest/gtest.h>

#include "RecordingRemuxMultiplexer.h"
#include "StreamFeed.h"
#include "TeskRemuxer/streams/CAudioStream.h"
#include "support/RecordingTeskLogger.h"

namespace {

using Level = RecordingTeskLogger::Level;
constexpr INT AAC = 143;

class AudioStreamTest : public ::testing::Test {
 protected:
  AudioStreamTest() {
    info.channels = 2;
    info.samplesPerSec = 48000;
  }
  void InitStream() { ASSERT_EQ(stream.Init(AAC, &info, mux.Get()), S_OK); }
  // The bytes must come before the record, whose cbSize has to equal the number of bytes
  // collected.
  void Feed(std::vector<std::uint8_t> bytes, SAMPLE_INFO sample) {
    WriteBytes(stream, std::move(bytes));
    EXPECT_EQ(WriteRecord(stream, AUX_SAMPLE_INFO, sample), 0u);
  }

  platform::ComPtr<RecordingTeskLogger> logger = RecordingTeskLogger::Create();
  platform::ComPtr<RecordingRemuxMultiplexer> mux = RecordingRemuxMultiplexer::Create();
  RemuxAudioInfo info{};
  // Declared last, so it is built after the logger it is given and destroyed before the logger and
  // the multiplexer.
  CAudioStream stream{logger.Get()};
};

TEST_F(AudioStreamTest, AdtsFramesPassUnchangedAndRawOnesGetAHeader) {
  InitStream();
  EXPECT_EQ(mux->audioTypes, std::vector<INT>{AAC});
  EXPECT_EQ(mux->audioInfo.samplesPerSec, 48000u);
  // The offset is subtracted from valid times: 1000 to 2000 becomes 900 to 1900.
  stream.SetTimeOffset(100);
  Feed({0xFF, 0xF1, 0x50, 0x80}, MakeSample(1000, 2000, 4, true));
  Feed({0x21, 0x10, 0x05}, MakeSample(2000, 3000, 3, true));
  Feed({0x21}, MakeSample(3000, 4000, 1, false));
  ASSERT_EQ(mux->audio.size(), 3u);
  EXPECT_EQ(mux->audio[0].bytes, (std::vector<std::uint8_t>{0xFF, 0xF1, 0x50, 0x80}));
  EXPECT_EQ(mux->audio[0].sample.rtStart, 900);
  EXPECT_EQ(mux->audio[0].sample.rtStop, 1900);

  // Seven header bytes and the three of the frame. The length field lies across 0x80, 0x01 and
  // 0x5F: 0 + (1 << 3) + (0x5F >> 5) = 8 + 2 = 10.
  const std::vector<std::uint8_t> framed = {0xFF, 0xF1, 0x4C, 0x80, 0x01, 0x5F, 0xFC, 0x21, 0x10, 0x05};
  EXPECT_EQ(mux->audio[1].bytes, framed);
  EXPECT_EQ(mux->audio[1].sample.cbSize, 10u);
  // The rest of the record must survive although cbSize was rewritten from 3 to 10.
  EXPECT_EQ(mux->audio[1].sample.reserved22[0], 0x5A);
  // One byte is too short to tell and goes as it is; invalid times stay.
  EXPECT_EQ(mux->audio[2].bytes, std::vector<std::uint8_t>{0x21});
  EXPECT_EQ(mux->audio[2].sample.rtStart, 3000);
  // The current time follows the last unit's start even though that unit's times were marked
  // invalid.
  EXPECT_EQ(stream.CurrentTime(), 3000);
  EXPECT_TRUE(logger->Lines().empty());
}

TEST_F(AudioStreamTest, AMismatchedRecordDropsTheUnitWithAWarning) {
  InitStream();
  WriteBytes(stream, {1, 2, 3});
  // The record claims 4 bytes where 3 were collected. Those 3 must be discarded with it, or the 2
  // bytes written next would make 5 and fail their own record.
  WriteRecord(stream, AUX_SAMPLE_INFO, MakeSample(0, 1, 4, true));
  EXPECT_TRUE(logger->Contains(
      Level::Warn,
      L"CAudioStream::AuxInfoCallback() - SAMPLE_INFO - InfoSize : 72, p->cbSize : 4, m_EsFilledSize : 3"));
  // Chunk records mean nothing to audio and collected bytes stay.
  WriteBytes(stream, {0xFF, 0xF1});
  WriteRecord(stream, AUX_DMUX_CHUNK_INFO, MakeChunk(0, 0));
  WriteRecord(stream, AUX_SAMPLE_INFO, MakeSample(5, 6, 2, true));
  ASSERT_EQ(mux->audio.size(), 1u);
  EXPECT_EQ(mux->audio[0].bytes, (std::vector<std::uint8_t>{0xFF, 0xF1}));
  EXPECT_EQ(stream.CurrentTime(), 5);
}

TEST_F(AudioStreamTest, RawFramesAdtsCannotDescribeFailTheRunUnsent) {
  const struct {
    std::uint32_t rate;
    std::uint16_t channels;
    // One case for each limit: a rate without an index, too many channels, and 8185 + 7 = 8192
    // bytes, one more than the length field holds.
    std::size_t size;
  } cases[] = {{47952, 2, 100}, {48000, 8, 100}, {48000, 2, 8185}};
  for (const auto& c : cases) {
    info.samplesPerSec = c.rate;
    info.channels = c.channels;
    // Each case has its own sink and stream, as a stream keeps its first failure.
    auto sink = RecordingRemuxMultiplexer::Create();
    CAudioStream audio(logger.Get());
    ASSERT_EQ(audio.Init(AAC, &info, sink.Get()), S_OK);
    // Filled with 0x21, the frame has no sync word and so needs a header.
    WriteBytes(audio, std::vector<std::uint8_t>(c.size, 0x21));
    WriteRecord(audio, AUX_SAMPLE_INFO, MakeSample(0, 1, static_cast<std::uint32_t>(c.size), true));
    EXPECT_TRUE(sink->audio.empty()) << c.rate;
    EXPECT_EQ(audio.ErrorStatus(), TESK_REMUX_E_AUDIO_DECODE) << c.rate;
    // The next unit starts clean.
    WriteBytes(audio, {0xFF, 0xF1, 0});
    // This unit brings its own sync word, so it passes although no header could be made for the
    // rate or channels.
    WriteRecord(audio, AUX_SAMPLE_INFO, MakeSample(1, 2, 3, true));
    EXPECT_EQ(sink->audio.size(), 1u);
  }
}

TEST_F(AudioStreamTest, OnlyAacIsPassedThrough) {
  for (INT type : {131, 132, 150, 230, 232}) {
    CAudioStream audio(logger.Get());
    EXPECT_EQ(audio.Init(type, &info, mux.Get()), TESK_REMUX_E_AUDIO_DECODE) << type;
  }
  // The refused types must be turned away before the multiplexer is asked to add a track.
  EXPECT_TRUE(mux->audioTypes.empty());
  EXPECT_TRUE(logger->Contains(Level::Warn, L"media type 230 cannot be passed through"));
  for (INT type : {140, 141, 142, 143}) {
    CAudioStream audio(logger.Get());
    EXPECT_EQ(audio.Init(type, &info, mux.Get()), S_OK) << type;
  }
}

TEST_F(AudioStreamTest, MultiplexerRefusalsFailInitAndLaterUnitsKeepTheFirstFailure) {
  mux->addResult = TESK_REMUX_E_MUXER_SETUP;
  EXPECT_EQ(stream.Init(AAC, &info, mux.Get()), TESK_REMUX_E_MUXER_SETUP);
  EXPECT_EQ(stream.WriteFace(), nullptr);

  mux->addResult = S_OK;
  // The same stream can be initialised again after a refused Init.
  InitStream();
  mux->unitResult = TESK_REMUX_E_WRITE;
  Feed({0xFF, 0xF1}, MakeSample(0, 1, 2, true));
  mux->unitResult = E_FAIL;
  Feed({0xFF, 0xF1}, MakeSample(1, 2, 2, true));
  // The second unit failed with E_FAIL, but the status still tells the first cause.
  EXPECT_EQ(stream.ErrorStatus(), TESK_REMUX_E_WRITE);
}

}  // namespace
