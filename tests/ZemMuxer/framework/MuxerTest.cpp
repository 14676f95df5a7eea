/*
 * Tests the multiplexer base class through a small subclass that only buffers. Parameters are
 * copied first, a sample buffer is then built for each track, and samples put by track number or
 * by type and number can be read back from those buffers. The tests cover the copied parameters
 * and their defaults, track lookup, class matching between parameter types, and what a put reports
 * for a full ring, an oversized sample or an unknown track.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "ZemMuxer/framework/Muxer.h"
#include "ZemMuxer/samplebuffer/SampleBuffer.h"

namespace {

using UMC::MediaData;
using UMC::MuxerParams;
using UMC::TrackParams;

// A multiplexer whose tracks are plain sample buffers and that writes
// nothing: what the base does with samples shows in the buffers.
class BufferingMuxer final : public UMC::Muxer {
 public:
  // The parameters must be copied first, because the track count and the buffer sizes used in the
  // loop come from that copy.
  UMC::Status Init(MuxerParams* params) override {
    if (const UMC::Status status = CopyMuxerParams(params); status != UMC::UMC_OK) return status;
    for (std::int32_t track = 0; track < trackCount_; ++track) {
      auto& buffer = buffers_[static_cast<std::size_t>(track)];
      buffer = std::make_unique<UMC::SampleBuffer>();
      if (const UMC::Status status = buffer->Init(&tracks_[track].bufferParams); status != UMC::UMC_OK) return status;
    }
    return UMC::UMC_OK;
  }
  UMC::Status Flush() override { return UMC::UMC_OK; }
  UMC::Status GetOutputTime(std::int32_t, double&) override { return UMC::UMC_ERR_NOT_IMPLEMENTED; }

  // Valid only after a successful Init and for an existing track, since the pointer is
  // dereferenced unchecked.
  UMC::MediaBuffer& Buffer(std::int32_t track) { return *buffers_[static_cast<std::size_t>(track)]; }
  const TrackParams& Track(std::int32_t track) const { return tracks_[track]; }
};

// Builds a parameter record for the given track types. Its pointers lead into the object itself,
// so a copy would still point at the original's members. Tracks of one kind share a single
// description.
struct Tracks {
  UMC::sVideoStreamInfo video;
  UMC::sAudioStreamInfo audio;
  std::vector<TrackParams> tracks;
  MuxerParams params;

  explicit Tracks(std::vector<std::int32_t> types) {
    for (const std::int32_t type : types) {
      TrackParams& track = tracks.emplace_back();
      track.type = type;
      if (type == UMC::VIDEO_TRACK) track.videoInfo = &video;
      if (type == UMC::AUDIO_TRACK) track.audioInfo = &audio;
    }
    // Taken after the loop, because adding tracks can move the vector's elements.
    params.trackCount = static_cast<std::int32_t>(tracks.size());
    params.tracks = tracks.data();
  }
};

// The number counts from zero within one type: in audio, video, audio, the audio track numbered 1
// sits at index 2. A number past the last match, or a negative one, gives -1.
TEST(Muxer, FindsTheNthTrackOfAType) {
  Tracks given({UMC::AUDIO_TRACK, UMC::VIDEO_TRACK, UMC::AUDIO_TRACK});
  BufferingMuxer muxer;
  ASSERT_EQ(muxer.CopyMuxerParams(&given.params), UMC::UMC_OK);
  struct Case {
    std::int32_t type;
    std::int32_t n;
    std::int32_t index;
  };
  for (const Case& c : {Case{UMC::AUDIO_TRACK, 0, 0}, Case{UMC::AUDIO_TRACK, 1, 2}, Case{UMC::AUDIO_TRACK, 2, -1},
                        Case{UMC::VIDEO_TRACK, 0, 1}, Case{UMC::VIDEO_TRACK, 1, -1}, Case{UMC::DATA_TRACK, 0, -1},
                        Case{UMC::AUDIO_TRACK, -1, -1}}) {
    EXPECT_EQ(muxer.GetTrackIndex(c.type, c.n), c.index) << c.type << " #" << c.n;
  }
  BufferingMuxer empty;
  EXPECT_EQ(empty.GetTrackIndex(UMC::AUDIO_TRACK, 0), -1);
}

// An unset input size becomes one second of the stream, the bit rate divided by 8: 8000000 gives
// 1000000 bytes and 256000 gives 32000. Without a bit rate, video falls back to 500000 bytes and
// audio to 12500. An unset frame count becomes 5, and values that the caller did set are kept.
TEST(Muxer, CopyMuxerParamsFillsBufferSizesFromTheBitRate) {
  struct Case {
    const char* name;
    std::int32_t type;
    std::uint32_t bitrate;
    std::uint64_t inputSize;
    std::uint32_t frames;
    UMC::Status expected;
    std::uint64_t expectedInput;
    std::uint32_t expectedFrames;
  };
  const Case cases[] = {
      {"video without bit rate", UMC::VIDEO_TRACK, 0, 0, 0, UMC::UMC_OK, 500000, 5},
      {"video at 8 Mbit/s", UMC::VIDEO_TRACK, 8000000, 0, 0, UMC::UMC_OK, 1000000, 5},
      {"audio without bit rate", UMC::AUDIO_TRACK, 0, 0, 0, UMC::UMC_OK, 12500, 5},
      {"audio at 256 kbit/s", UMC::AUDIO_TRACK, 256000, 0, 3, UMC::UMC_OK, 32000, 3},
      {"a size of its own", UMC::VIDEO_TRACK, 8000000, 4096, 0, UMC::UMC_OK, 4096, 5},
      {"data without size", UMC::DATA_TRACK, 0, 0, 0, UMC::UMC_ERR_INVALID_PARAMS, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tracks given({c.type});
    given.video.bitrate = given.audio.bitrate = c.bitrate;
    given.tracks[0].bufferParams.preferredInputSize = c.inputSize;
    given.tracks[0].bufferParams.numberOfFrames = c.frames;
    // The data track gets a description as well, so that its refusal comes from the missing size
    // and not from a missing description.
    if (c.type == UMC::DATA_TRACK) given.tracks[0].videoInfo = &given.video;
    BufferingMuxer muxer;
    ASSERT_EQ(muxer.CopyMuxerParams(&given.params), c.expected);
    if (c.expected != UMC::UMC_OK) continue;
    const UMC::MediaBufferParams& sizes = muxer.Track(0).bufferParams;
    EXPECT_EQ(sizes.preferredInputSize, c.expectedInput);
    // The output size follows the input size, whether that was given or derived.
    EXPECT_EQ(sizes.preferredOutputSize, c.expectedInput);
    EXPECT_EQ(sizes.numberOfFrames, c.expectedFrames);
    // The caller's record is left as it was.
    EXPECT_EQ(given.tracks[0].bufferParams.preferredInputSize, c.inputSize);
  }
}

TEST(Muxer, CopyMuxerParamsKeepsCopiesOfItsOwn) {
  Tracks given({UMC::VIDEO_TRACK, UMC::AUDIO_TRACK});
  given.video.codedWidth = 1920;
  given.audio.channels = 2;
  BufferingMuxer muxer;
  ASSERT_EQ(muxer.CopyMuxerParams(&given.params), UMC::UMC_OK);
  // Altering the descriptions and destroying the track records shows that the copy holds no
  // pointers into the caller's memory.
  given.video.codedWidth = 1;
  given.audio.channels = 1;
  given.tracks.clear();
  EXPECT_EQ(muxer.Track(0).videoInfo->codedWidth, 1920);
  EXPECT_EQ(muxer.Track(1).audioInfo->channels, 2);
}

TEST(Muxer, CopyMuxerParamsRefusesMissingPieces) {
  BufferingMuxer muxer;
  EXPECT_EQ(muxer.CopyMuxerParams(nullptr), UMC::UMC_ERR_NULL_PTR);

  Tracks withoutArray({UMC::VIDEO_TRACK});
  withoutArray.params.tracks = nullptr;
  EXPECT_EQ(muxer.CopyMuxerParams(&withoutArray.params), UMC::UMC_ERR_NULL_PTR);

  Tracks withoutDescription({UMC::VIDEO_TRACK, UMC::AUDIO_TRACK});
  // A description of the other kind does not stand in for the missing one, even though the track
  // has a non-null pointer.
  withoutDescription.tracks[1].audioInfo = nullptr;
  withoutDescription.tracks[1].videoInfo = &withoutDescription.video;  // the wrong kind
  EXPECT_EQ(muxer.CopyMuxerParams(&withoutDescription.params), UMC::UMC_ERR_NULL_PTR);

  Tracks none({UMC::VIDEO_TRACK});
  // No tracks at all is a valid setup; every lookup then finds nothing.
  none.params.trackCount = 0;
  EXPECT_EQ(muxer.CopyMuxerParams(&none.params), UMC::UMC_OK);
  EXPECT_EQ(muxer.GetTrackIndex(UMC::VIDEO_TRACK, 0), -1);
}

TEST(Muxer, ParameterClassesKnowTheirBases) {
  UMC::MPEG2MuxerParams mpeg2;
  EXPECT_TRUE(mpeg2.TryCast(&UMC::MuxerParams::ClassName));
  EXPECT_TRUE(mpeg2.TryCast(&UMC::MediaReceiverParams::ClassName));
  EXPECT_FALSE(mpeg2.TryCast(&UMC::MediaBufferParams::ClassName));
  // The plus turns the lambda into a plain function pointer. Its address is new, so only the text
  // can match.
  EXPECT_TRUE(mpeg2.IsKindOf(+[] { return "MuxerParams"; }));
  EXPECT_FALSE(mpeg2.IsKindOf(+[] { return "MediaBufferParams"; }));
  EXPECT_EQ(mpeg2.packSize, 2048);
  EXPECT_EQ(mpeg2.pmtPid, 16);
  EXPECT_DOUBLE_EQ(mpeg2.systemClockDelay, 0.3);

  // A buffer takes parameters made by another library, known by name only.
  class ForeignBufferParams final : public UMC::MediaBufferParams {
   public:
    // Refusing every cast by address leaves Init nothing but the class name to go by.
    bool TryCast(UMC::ClassNameFunction) const override { return false; }
  } foreign;
  foreign.preferredInputSize = 1000;
  foreign.numberOfFrames = 3;
  UMC::SampleBuffer buffer;
  EXPECT_EQ(buffer.Init(&foreign), UMC::UMC_OK);
  // Parameters of an unrelated class are refused with the same status as a null pointer.
  EXPECT_EQ(buffer.Init(&mpeg2), UMC::UMC_ERR_NULL_PTR);
}

// Gives the tests a video track 0 and an audio track 1 with small rings, so that a few samples are
// enough to fill one.
class MuxerPutData : public testing::Test {
 protected:
  void SetUp() override {
    given.tracks[0].bufferParams.preferredInputSize = 1000;
    given.tracks[0].bufferParams.numberOfFrames = 3;
    given.tracks[1].bufferParams.preferredInputSize = 500;
    given.tracks[1].bufferParams.numberOfFrames = 3;
    ASSERT_EQ(muxer.Init(&given.params), UMC::UMC_OK);
  }

  // Attaches the bytes without copying them, so the vector must outlive the sample. The second
  // time lies 0.04 s before the first, so 2.5 is paired with 2.46.
  static void Fill(MediaData& sample, std::vector<std::uint8_t>& bytes, double time) {
    sample.AttachBuffer(bytes.data(), bytes.size());
    sample.SetDataSize(bytes.size());
    sample.SetTimes(time, time - 0.04);
  }

  Tracks given{{UMC::VIDEO_TRACK, UMC::AUDIO_TRACK}};
  BufferingMuxer muxer;
};

TEST_F(MuxerPutData, CopiesTheSampleWithItsTimesAndType) {
  std::vector<std::uint8_t> bytes(700);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  MediaData sample;
  Fill(sample, bytes, 2.5);
  sample.SetFrameType(UMC::B_PICTURE);
  ASSERT_EQ(muxer.PutVideoData(&sample, 0), UMC::UMC_OK);

  MediaData out;
  ASSERT_EQ(muxer.Buffer(0).LockOutputBuffer(&out), UMC::UMC_OK);
  ASSERT_EQ(out.DataSize(), bytes.size());
  EXPECT_EQ(std::vector<std::uint8_t>(out.DataStart(), out.DataStart() + out.DataSize()), bytes);
  double start = 0;
  double end = 0;
  out.GetTimes(start, end);
  EXPECT_EQ(start, 2.5);
  EXPECT_DOUBLE_EQ(end, 2.46);
  EXPECT_EQ(out.GetFrameType(), UMC::B_PICTURE);
  // The audio buffer must still be empty, which shows that the sample went to its own track only.
  MediaData nothingInAudio;
  EXPECT_EQ(muxer.Buffer(1).LockOutputBuffer(&nothingInAudio), UMC::UMC_ERR_NOT_ENOUGH_DATA);
}

TEST_F(MuxerPutData, AFullTrackAsksForLaterAndAnOversizedSampleFails) {
  // The video ring holds (1000 + 184) x 3 bytes.
  std::vector<std::uint8_t> bytes(1100, 0x5A);
  MediaData sample;
  Fill(sample, bytes, 0);
  UMC::Status status = UMC::UMC_OK;
  int accepted = 0;
  while ((status = muxer.PutData(&sample, 0)) == UMC::UMC_OK) ++accepted;
  EXPECT_EQ(status, UMC::UMC_ERR_NOT_ENOUGH_BUFFER);
  // Three samples take 3300 of the 3552 bytes before anything the ring adds to each, so only two
  // are demanded.
  EXPECT_GE(accepted, 2);

  for (int taken = 0; taken < 2; ++taken) {
    MediaData out;
    ASSERT_EQ(muxer.Buffer(0).LockOutputBuffer(&out), UMC::UMC_OK);
    // Advancing over the whole sample before unlocking marks it as consumed, which frees its room
    // in the ring.
    out.AdvanceData(static_cast<std::int64_t>(out.DataSize()));
    ASSERT_EQ(muxer.Buffer(0).UnLockOutputBuffer(&out), UMC::UMC_OK);
  }
  EXPECT_EQ(muxer.PutData(&sample, 0), UMC::UMC_OK);  // room again

  // The audio ring holds (500 + 184) x 3 bytes: this never fits.
  std::vector<std::uint8_t> huge(3600, 0x11);
  MediaData oversized;
  Fill(oversized, huge, 0);
  EXPECT_EQ(muxer.PutData(&oversized, 1), UMC::UMC_ERR_ALLOC);
}

TEST_F(MuxerPutData, RefusesUnknownTracksAndEndsStreams) {
  std::vector<std::uint8_t> bytes(10, 1);
  MediaData sample;
  Fill(sample, bytes, 1);
  EXPECT_EQ(muxer.PutData(nullptr, 0), UMC::UMC_ERR_NULL_PTR);
  EXPECT_EQ(muxer.PutData(&sample, 2), UMC::UMC_ERR_INVALID_PARAMS);
  EXPECT_EQ(muxer.PutData(&sample, -1), UMC::UMC_ERR_INVALID_PARAMS);
  // The number here counts video tracks, and there is just one, although PutData would accept 1 as
  // a track index.
  EXPECT_EQ(muxer.PutVideoData(&sample, 1), UMC::UMC_ERR_INVALID_PARAMS);
  EXPECT_EQ(muxer.PutEndOfStream(5), UMC::UMC_ERR_INVALID_PARAMS);

  // Audio number 0 is track 1, which is why the calls below use index 1.
  ASSERT_EQ(muxer.PutAudioData(&sample, 0), UMC::UMC_OK);
  ASSERT_EQ(muxer.PutEndOfStream(1), UMC::UMC_OK);
  MediaData out;
  ASSERT_EQ(muxer.Buffer(1).LockOutputBuffer(&out), UMC::UMC_OK);
  out.AdvanceData(10);
  ASSERT_EQ(muxer.Buffer(1).UnLockOutputBuffer(&out), UMC::UMC_OK);
  // The end of the stream is reported only after the sample queued before it has been taken.
  EXPECT_EQ(muxer.Buffer(1).LockOutputBuffer(&out), UMC::UMC_ERR_END_OF_STREAM);

  // Before Init, ending a stream reports the missing setup, while locking a buffer treats the
  // track number as unknown.
  BufferingMuxer uninitialised;
  EXPECT_EQ(uninitialised.PutEndOfStream(0), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(uninitialised.LockBuffer(&sample, 0), UMC::UMC_ERR_INVALID_PARAMS);
}

}  // namespace
