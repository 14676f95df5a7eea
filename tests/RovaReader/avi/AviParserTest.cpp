// The AVI parser over files put together chunk by chunk: every index form,
// dropped frames, audio across chunks and spans, the chunks of the
// system's own kind, and counts and sizes that claim more than the file
// holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "AudioFixtures.h"
#include "AviRiffWriter.h"
#include "RovaReader/avi/CAviParser.h"
#include "platform/text/Path.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingLogger::Level;

// Byte i is frame * 31 + i, cut to eight bits. Frames 0 to 4 start with 0, 31, 62, 93 and 124, so
// a frame served in place of another shows up in the comparison.
Bytes FrameBytes(int frame, std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(frame * 31 + static_cast<int>(i));
  return bytes;
}

// Audio of 4-byte blocks (16-bit stereo) whose blocks count up.
Bytes AudioBlocks(std::uint32_t first, std::uint32_t count) {
  Bytes bytes;
  // Each block holds its own number, so a read from position 5 must equal AudioBlocks(5, n)
  // whatever chunks it came from.
  for (std::uint32_t i = 0; i < count; ++i) PutLe(bytes, first + i, 4);
  return bytes;
}

// Gives a test one parser and one logger. Tests that call Open several times reuse the same
// parser, so they also need a new Open to replace what the last one left.
class AviParserTest : public ::testing::Test {
 protected:
  // Opens bytes written to a file; the parser's status.
  HRESULT Open(const Bytes& bytes) {
    const auto path = folder_.File("test.avi");
    WriteBytes(path, bytes);
    return parser_.Open(platform::WideFromPath(path).c_str());
  }

  // Returns the frame's bytes, or nothing when the read fails. The 4096-byte buffer is well above
  // the largest frame written here, 300 bytes.
  Bytes ReadFrame(INT64 frame, HRESULT* result = nullptr) {
    Bytes buffer(4096, 0);
    INT bytes = 0;
    const HRESULT hr = parser_.ReadVideoFrame(frame, buffer.data(), static_cast<INT>(buffer.size()), &bytes);
    if (result) *result = hr;
    // The count is used only on success, because a failed read can report the size it would have
    // needed instead.
    buffer.resize(SUCCEEDED(hr) ? static_cast<std::size_t>(bytes) : 0);
    return buffer;
  }

  // Assumes blocks of 4 bytes, so it fits the 16-bit stereo files alone. read must not be null;
  // the returned bytes are cut to the count it receives, also after a failure.
  Bytes ReadAudio(INT64 position, INT count, INT* read, HRESULT* result = nullptr) {
    Bytes buffer(static_cast<std::size_t>(count) * 4, 0);
    const HRESULT hr = parser_.ReadAudioSamples(position, buffer.data(), count, read);
    if (result) *result = hr;
    buffer.resize(static_cast<std::size_t>(*read) * 4);
    return buffer;
  }

  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
  // Declared after logger_ because members are initialized in that order and the parser is given
  // the logger's pointer.
  CAviParser parser_{logger_.Get()};
};

// Five frames and 60 audio blocks in chunks of 10, 20 and 30 blocks.
AviRiffWriter StandardFile() {
  AviRiffWriter writer({});
  // 60 is the sum of the three audio chunks below: 10, 20 and 30 blocks.
  writer.Audio(FormatRecord(1, 2, 48000, 16), 60);
  writer.Frame(FrameBytes(0, 100)).AudioChunk(AudioBlocks(0, 10));
  // Frame 1 has 57 bytes and frame 3 a single one. Such odd chunks are followed by a pad byte in
  // RIFF, so an offset or size that ignores it would spoil what comes next.
  writer.Frame(FrameBytes(1, 57)).AudioChunk(AudioBlocks(10, 20));
  writer.Frame(FrameBytes(2, 100)).Frame(FrameBytes(3, 1)).AudioChunk(AudioBlocks(30, 30));
  writer.Frame(FrameBytes(4, 300));
  return writer;
}

// The position of the first occurrence of text in bytes.
std::size_t Find(const Bytes& bytes, const char* text) {
  // Without a match the result is bytes.size(), so a caller that patches at the result relies on
  // the text being there.
  const auto at = std::search(bytes.begin(), bytes.end(), text, text + std::strlen(text));
  return static_cast<std::size_t>(at - bytes.begin());
}

struct IndexCase {
  const char* name;
  AviIndexKind kind;
  int spans;
  // What IsOpenDml must answer once the file is open.
  bool openDml;
};

TEST_F(AviParserTest, EveryIndexFormServesTheFramesAndAudioAcrossChunksAndSpans) {
  const IndexCase cases[] = {
      {"idx1 relative", AviIndexKind::Idx1Relative, 1, false},
      {"idx1 absolute", AviIndexKind::Idx1Absolute, 1, false},
      {"OpenDML", AviIndexKind::OpenDml, 1, true},
      {"OpenDML in three spans", AviIndexKind::OpenDml, 3, true},
  };
  const std::size_t sizes[] = {100, 57, 100, 1, 300};
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Accepts S_FALSE as well as S_OK, since an open may succeed with either.
    ASSERT_FALSE(FAILED(Open(StandardFile().Spans(c.spans).Finish(c.kind))));
    EXPECT_EQ(parser_.IsOpenDml(), c.openDml);
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(ReadFrame(frame), FrameBytes(frame, sizes[frame])) << frame;
    HRESULT result = S_OK;
    // Frames count from 0, so 5 is the first number past the end.
    ReadFrame(5, &result);
    EXPECT_EQ(result, E_FAIL);
    INT read = 0;
    // From the middle of the first chunk into the third.
    EXPECT_EQ(ReadAudio(5, 40, &read, &result), AudioBlocks(5, 40));
    EXPECT_EQ(read, 40);
    EXPECT_EQ(result, S_OK);
    // Past the last block the read stops quietly.
    EXPECT_EQ(ReadAudio(50, 20, &read), AudioBlocks(50, 10));
    EXPECT_EQ(read, 10);
    // Block 60 is exactly the end: no blocks and S_FALSE, which is still a success. A file without
    // an index answers the same kind of read with E_FAIL.
    ReadAudio(60, 5, &read, &result);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(result, S_FALSE);
  }
}

TEST_F(AviParserTest, ExtensionRiffsContributeTheirChunks) {
  // Frames 2 to 4 and the last audio chunk lie in an 'AVIX' RIFF.
  const Bytes bytes = StandardFile().Spans(2).ExtensionFrom(4).Finish(AviIndexKind::OpenDml);
  // Makes sure the writer really started an extension RIFF; without one, the reads below would
  // pass and say nothing about it.
  ASSERT_LT(Find(bytes, "AVIX"), bytes.size());
  ASSERT_EQ(Open(bytes), S_OK);
  const std::size_t sizes[] = {100, 57, 100, 1, 300};
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(ReadFrame(frame), FrameBytes(frame, sizes[frame])) << frame;
  INT read = 0;
  // One read over all 60 blocks has to cross from the first RIFF into the extension.
  EXPECT_EQ(ReadAudio(0, 60, &read), AudioBlocks(0, 60));
  EXPECT_EQ(read, 60);
}

TEST_F(AviParserTest, AnOpenDmlFileIgnoresItsIdx1) {
  Bytes bytes = StandardFile().Finish(AviIndexKind::OpenDmlWithIdx1);
  // Offsets in the classic index that would point nowhere.
  const std::size_t idx1 = Find(bytes, "idx1");
  // An idx1 entry has 16 bytes: id, flags, offset and size. Eight bytes of chunk header and eight
  // of id and flags lead to the first offset, and its highest byte is set. With idx1 at 1000, the
  // bytes changed are 1019, 1035 and so on.
  for (std::size_t at = idx1 + 8 + 8; at + 4 <= bytes.size(); at += 16) bytes[at + 3] = 0x7F;
  ASSERT_EQ(Open(bytes), S_OK);
  EXPECT_EQ(ReadFrame(1), FrameBytes(1, 57));
}

TEST_F(AviParserTest, AClassicIndexCountsOnlyWaveChunksAsAudio) {
  AviRiffWriter writer({});
  writer.Audio(FormatRecord(1, 2, 48000, 16));
  // A text chunk and a palette change before the first audio chunk.
  writer.OtherChunk("02tx", Bytes(6, 'x')).OtherChunk("00pc", Bytes(4, 0)).Frame(FrameBytes(0, 10));
  writer.AudioChunk(AudioBlocks(0, 8));
  ASSERT_FALSE(FAILED(Open(writer.Finish(AviIndexKind::Idx1Relative))));
  INT read = 0;
  // Were the text or palette chunk counted as audio, position 0 would fall into its bytes instead
  // of the first wave block.
  EXPECT_EQ(ReadAudio(0, 8, &read), AudioBlocks(0, 8));
  EXPECT_EQ(ReadFrame(0), FrameBytes(0, 10));
}

TEST_F(AviParserTest, ADroppedFrameShowsTheFrameBeforeIt) {
  AviRiffWriter writer({});
  // Two drops in a row: frame 2 has to go back past frame 1, which has no data either, to reach
  // frame 0.
  writer.Frame(FrameBytes(0, 20)).DroppedFrame().DroppedFrame().Frame(FrameBytes(3, 20));
  ASSERT_EQ(Open(writer.Finish(AviIndexKind::OpenDml)), S_OK);
  EXPECT_EQ(ReadFrame(1), FrameBytes(0, 20));
  EXPECT_EQ(ReadFrame(2), FrameBytes(0, 20));
  EXPECT_EQ(ReadFrame(3), FrameBytes(3, 20));

  // A chunk of no bytes repeats the frame before it, as a dropped one does.
  AviRiffWriter empty({});
  empty.Frame(FrameBytes(0, 20)).Frame({}).Frame(FrameBytes(2, 20));
  ASSERT_FALSE(FAILED(Open(empty.Finish(AviIndexKind::Idx1Relative))));
  EXPECT_EQ(ReadFrame(1), FrameBytes(0, 20));
  EXPECT_EQ(ReadFrame(2), FrameBytes(2, 20));

  AviRiffWriter first({});
  // Nothing precedes the dropped frame here, so there is no picture to repeat and the read has to
  // fail.
  first.DroppedFrame().Frame(FrameBytes(1, 20));
  ASSERT_EQ(Open(first.Finish(AviIndexKind::OpenDml)), S_OK);
  HRESULT result = S_OK;
  ReadFrame(0, &result);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Error, L"ChunkSize is 0, but no keyframes were found"));
}

TEST_F(AviParserTest, AFrameLargerThanTheBufferFailsAndTellsItsSize) {
  AviRiffWriter writer({});
  writer.Frame(FrameBytes(0, 300));
  ASSERT_FALSE(FAILED(Open(writer.Finish(AviIndexKind::Idx1Relative))));
  // One byte less than the frame. The failed read still reports 300, which tells a caller how
  // large the next buffer must be.
  Bytes buffer(299);
  INT bytes = 0;
  EXPECT_EQ(parser_.ReadVideoFrame(0, buffer.data(), 299, &bytes), E_FAIL);
  EXPECT_EQ(bytes, 300);
}

// format is the stream's format record as written to the file; kept says whether the parser must
// offer the audio.
struct AudioFormatCase {
  const char* name;
  Bytes format;
  bool kept;
};

TEST_F(AviParserTest, OnlyPcmAndFloatAudioIsKept) {
  const AudioFormatCase cases[] = {
      {"16-bit PCM", FormatRecord(1, 2, 48000, 16), true},
      {"32-bit float", FormatRecord(3, 2, 48000, 32), true},
      {"extensible PCM", ExtensibleRecord(2, 48000, 16, 1), true},
      {"4-bit PCM", FormatRecord(1, 2, 48000, 4, 1), false},
      {"compressed storing 0 bits", FormatRecord(0x55, 2, 48000, 0, 1), false},
      {"compressed storing 16 bits", FormatRecord(0x55, 2, 48000, 16), false},
      {"block align 0", FormatRecord(1, 2, 48000, 16, 0), false},
      {"block align not whole samples", FormatRecord(1, 2, 48000, 16, 3), false},
      {"extensible of another sub-format", ExtensibleRecord(2, 48000, 16, 0x55), false},
  };
  for (const AudioFormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    AviRiffWriter writer({});
    writer.Audio(c.format).Frame(FrameBytes(0, 10)).AudioChunk(AudioBlocks(0, 8));
    // Refused audio does not refuse the file: Open succeeds in each case, and the frame is read at
    // the end of each round.
    ASSERT_FALSE(FAILED(Open(writer.Finish(AviIndexKind::Idx1Relative))));
    EXPECT_EQ(parser_.AudioFormat().has_value(), c.kept);
    EXPECT_EQ(parser_.AudioStreamHeader().has_value(), c.kept);
    INT read = 0;
    // Eight blocks of the widest kept format, 32-bit stereo at 8 bytes a block, take 64 bytes.
    Bytes buffer(64);
    EXPECT_EQ(SUCCEEDED(parser_.ReadAudioSamples(0, buffer.data(), 8, &read)), c.kept);
    EXPECT_EQ(ReadFrame(0), FrameBytes(0, 10));
  }
  EXPECT_TRUE(logger_->Contains(Level::Warn, L"PCM smaller than 8bit is not supported"));
}

TEST_F(AviParserTest, OwnChunksAreKeptFromTheirLeastSize) {
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole" : "a byte short");
    AviRiffWriter writer({});
    // 20 bytes are enough for PrmA and 196 for CtsI. One byte less and the parser reports the
    // chunk as empty, while the file opens and its frame reads as before.
    writer.RiffChunk("PrmA", PrmAPayload(40, 33, whole ? 20 : 19));
    writer.RiffChunk("CtsI", CtsIPayload(0, whole ? 196 : 195));
    writer.Frame(FrameBytes(0, 10));
    ASSERT_FALSE(FAILED(Open(writer.Finish(AviIndexKind::Idx1Relative))));
    EXPECT_EQ(parser_.PrmA().size(), whole ? 20u : 0u);
    EXPECT_EQ(parser_.CtsI().size(), whole ? 196u : 0u);
    EXPECT_EQ(ReadFrame(0), FrameBytes(0, 10));
  }
}

TEST_F(AviParserTest, TheLastVideoStreamListGivesTheHeadersAndTheFirstVideoIdTheFrames) {
  AviRiffWriter writer({});
  AviVideoStream second;
  second.width = 64;
  writer.ExtraVideoStream(second).Frame(FrameBytes(0, 10));
  ASSERT_FALSE(FAILED(Open(writer.Finish(AviIndexKind::Idx1Relative))));
  // 64 is the width given to the second stream, while the frame read below is the one the writer
  // stored: headers and pictures come from different rules when a file has two video streams.
  EXPECT_EQ(parser_.VideoFormat()->width, 64);
  EXPECT_EQ(ReadFrame(0), FrameBytes(0, 10));
}

TEST_F(AviParserTest, AnInterleavedDvStreamHasNoBitmapHeader) {
  AviVideoStream video;
  video.streamType = "iavs";
  video.fourCC = "dvsd";
  AviRiffWriter writer(video);
  writer.Frame(FrameBytes(0, 10));
  ASSERT_FALSE(FAILED(Open(writer.Finish(AviIndexKind::Idx1Relative))));
  EXPECT_TRUE(parser_.VideoStreamHeader().has_value());
  // For this stream type the format chunk is taken as DV information, so the stream header is
  // present while no bitmap header is.
  EXPECT_FALSE(parser_.VideoFormat().has_value());
  EXPECT_TRUE(logger_->Contains(Level::Info, L"parse DVINFO"));
}

TEST_F(AviParserTest, AFileWithoutAnIndexOpensButReadsNothing) {
  AviRiffWriter writer({});
  writer.Audio(FormatRecord(1, 2, 48000, 16)).Frame(FrameBytes(0, 10)).AudioChunk(AudioBlocks(0, 4));
  // Opening does not depend on an index. The reads do, and both end in E_FAIL with no audio blocks
  // counted.
  ASSERT_FALSE(FAILED(Open(writer.Finish(AviIndexKind::None))));
  HRESULT result = S_OK;
  ReadFrame(0, &result);
  EXPECT_EQ(result, E_FAIL);
  INT read = 0;
  ReadAudio(0, 4, &read, &result);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(read, 0);
}

TEST_F(AviParserTest, AFileWithoutAviFails) {
  // A proper RIFF file, but of another form. The empty file and the missing path below must fail
  // on the same parser too.
  EXPECT_EQ(Open(RiffWaveWriter().Chunk("fmt ", FormatRecord(1, 2, 48000, 16)).Finish()), E_FAIL);
  EXPECT_EQ(Open(Bytes{}), E_FAIL);
  EXPECT_FALSE(SUCCEEDED(parser_.Open(platform::WideFromPath(folder_.File("missing.avi")).c_str())));
}

TEST_F(AviParserTest, IndexCountsAreHeldToTheirChunk) {
  // Standard indexes that claim far more entries than they hold.
  Bytes claimed = StandardFile().ClaimEntries(0x0FFFFFFF).Finish(AviIndexKind::OpenDml);
  // The claimed 0x0FFFFFFF entries must be cut to what the index chunk has room for. All five real
  // frames stay readable, and frame 5 is refused although the claim covers it.
  ASSERT_EQ(Open(claimed), S_OK);
  EXPECT_EQ(ReadFrame(4), FrameBytes(4, 300));
  HRESULT result = S_OK;
  ReadFrame(5, &result);
  EXPECT_EQ(result, E_FAIL);

  // A super index that claims more entries than it holds.
  Bytes super = StandardFile().Finish(AviIndexKind::OpenDml);
  const std::size_t indx = Find(super, "indx");
  // The count of used entries lies 12 bytes behind the id: 8 of chunk header and 4 of other
  // fields. Setting its highest byte turns a count of 1 into 0x7F000001.
  super[indx + 12 + 3] = 0x7F;
  ASSERT_FALSE(FAILED(Open(super)));
  EXPECT_EQ(ReadFrame(0), FrameBytes(0, 100));
}

TEST_F(AviParserTest, SizesPastTheFileAreNotAllocated) {
  // The super index says its standard index is nearly 4 GiB long.
  Bytes super = StandardFile().Finish(AviIndexKind::OpenDml);
  const std::size_t indx = Find(super, "indx");
  // Super index entries start 32 bytes after the id. Each has 16 bytes: an 8-byte offset, a 4-byte
  // size and a 4-byte duration; plus 8 is the size.
  for (int i = 0; i < 4; ++i) super[indx + 32 + 8 + static_cast<std::size_t>(i)] = 0xFF;
  ASSERT_EQ(Open(super), S_OK);
  EXPECT_EQ(ReadFrame(2), FrameBytes(2, 100));

  // The classic index says it is nearly 4 GiB long.
  Bytes idx1 = StandardFile().Finish(AviIndexKind::Idx1Relative);
  const std::size_t at = Find(idx1, "idx1");
  // The four bytes behind the id are the chunk's size. The index must be read as far as the file
  // goes, which still covers the frames.
  for (int i = 0; i < 4; ++i) idx1[at + 4 + static_cast<std::size_t>(i)] = 0xFF;
  ASSERT_FALSE(FAILED(Open(idx1)));
  EXPECT_EQ(ReadFrame(2), FrameBytes(2, 100));

  // A super index entry past the end of the file.
  AviRiffWriter videoOnly({});
  videoOnly.Frame(FrameBytes(0, 100));
  Bytes beyond = videoOnly.Finish(AviIndexKind::OpenDml);
  const std::size_t entry = Find(beyond, "indx") + 32;
  // Byte 5 of the 64-bit offset, so 0x7F times 2^40 is added. A size that is too large still
  // leaves an index to read, but a start past the end leaves none, and Open fails.
  beyond[entry + 5] = 0x7F;
  EXPECT_EQ(Open(beyond), E_FAIL);
}

TEST_F(AviParserTest, StandardIndexesTogetherAreNoLargerThanTheFile) {
  AviRiffWriter writer({});
  writer.Spans(3).Frame(FrameBytes(0, 100)).Frame(FrameBytes(1, 100)).Frame(FrameBytes(2, 100));
  Bytes bytes = writer.Finish(AviIndexKind::OpenDml);
  ASSERT_EQ(Open(bytes), S_OK);
  // Every span of the super index made to cover the whole file.
  const std::size_t entries = Find(bytes, "indx") + 32;
  for (std::size_t span = 0; span < 3; ++span) {
    // Bytes 0 to 7 set the offset to 0 and bytes 8 to 11 the size to 0xFFFFFFFF; the duration
    // stays. Even held to the file's length, three such indexes together ask for three times the
    // file.
    for (std::size_t i = 0; i < 12; ++i) bytes[entries + span * 16 + i] = i < 8 ? 0 : 0xFF;
  }
  EXPECT_EQ(Open(bytes), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Error, L"OpenDML index larger than the file"));
}

TEST_F(AviParserTest, SpanStartsCountPast32Bits) {
  // Three audio spans of which the first two claim 2^31 blocks each: the
  // third starts at block 2^32.
  Bytes bytes = StandardFile().Spans(3).Finish(AviIndexKind::OpenDml);
  // The first indx belongs to the video stream. The search for the audio one starts 4 bytes later,
  // so it cannot find the same id again, and the skipped length is added back.
  const std::size_t videoIndx = Find(bytes, "indx");
  const std::size_t audioIndx =
      videoIndx + 4 + Find(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(videoIndx) + 4, bytes.end()), "indx");
  for (int span = 0; span < 2; ++span) {
    const std::size_t duration = audioIndx + 32 + static_cast<std::size_t>(span) * 16 + 12;
    // Little-endian 00 00 00 80 is 0x80000000, or 2^31 blocks. Two such spans put the start of the
    // third at 2^32.
    for (int i = 0; i < 4; ++i) bytes[duration + static_cast<std::size_t>(i)] = i == 3 ? 0x80 : 0;
  }
  ASSERT_EQ(Open(bytes), S_OK);
  INT read = 0;
  // The third span holds the last chunk, blocks 30 to 59. A sum kept in 32 bits would wrap to 0
  // and lose this position.
  EXPECT_EQ(ReadAudio(INT64{1} << 32, 30, &read), AudioBlocks(30, 30));
  EXPECT_EQ(read, 30);
}

}  // namespace
