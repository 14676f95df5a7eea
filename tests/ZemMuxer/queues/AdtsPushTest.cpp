/*
 * Feeds hand-made ADTS bytes to an audio CMuxStream and checks which frames arrive in its queue.
 * AdtsFrame builds frames with true length fields, Join strings them together with whatever lies
 * between, Push hands the bytes over as one sample, and Taken empties the queue into sizes and
 * start times. Splitting, timing, resynchronising, refusal and resuming after a full queue are all
 * seen through that one path, with SampleCount and the debug trace as further witnesses.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <iterator>

#include <cstdint>
#include <string>
#include <vector>

#include "ZemMuxer.h"
#include "ZemMuxer/queues/CMuxStream.h"
#include "platform/win/DebugOutput.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One ADTS frame of payload bytes: AAC LC, sampling index (3 = 48 kHz),
// stereo, the given number of raw data blocks less one.
Bytes AdtsFrame(std::size_t payload, std::uint8_t samplingIndex = 3, std::uint8_t blocksLessOne = 0,
                std::uint8_t fill = 0x21) {
  // The length counts the 7 header bytes too and is spread over three of them. For a payload of 30
  // it is 37: the top two bits are 0, 37 >> 3 = 4 fills the fifth byte, and the low three bits, 5,
  // give 0xBF in the sixth. The default fill of 0x21 can't be taken for the 0xFF that begins a
  // header.
  const auto length = static_cast<std::uint32_t>(payload + 7);
  const std::uint8_t header[] = {0xFF,
                                 0xF1,
                                 static_cast<std::uint8_t>(0x40 | (samplingIndex << 2)),
                                 static_cast<std::uint8_t>(0x80 | ((length >> 11) & 0x03)),
                                 static_cast<std::uint8_t>((length >> 3) & 0xFF),
                                 static_cast<std::uint8_t>(((length & 0x07) << 5) | 0x1F),
                                 static_cast<std::uint8_t>(0xFC | blocksLessOne)};
  Bytes frame(sizeof header + payload, fill);
  std::copy(std::begin(header), std::end(header), frame.begin());
  return frame;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

std::shared_ptr<CMuxStream> AdtsStream(std::uint32_t rate = 0) {
  tagZemAudioStreamInfo info{};
  info.Size = sizeof info;
  info.AudioType = kZemAudioTypeAdts;
  info.SamplingRate = rate;  // 0: the headers must tell the rate
  return CMuxStream::MakeAudio(info, 0);
}

// Makes a new MediaData on each call, so a repeated push shares just the bytes and the start time
// with the one before.
HRESULT Push(CMuxStream& stream, Bytes& bytes, double start) {
  UMC::MediaData sample;
  sample.AttachBuffer(bytes.data(), bytes.size());
  sample.SetDataSize(bytes.size());
  sample.SetTimes(start, 0);
  return stream.Push(&sample);
}

struct Frame {
  std::size_t size;
  double start;
};

// Reads size and time before unlocking, since the sample goes back to the queue there. A wait of 0
// ends the loop as soon as nothing is ready.
std::vector<Frame> Taken(CMuxStream& stream) {
  std::vector<Frame> frames;
  UMC::MediaData* sample = nullptr;
  while (stream.queue().LockData(&sample, 0) == S_OK) {
    frames.push_back({sample->DataSize(), sample->GetStartTime()});
    EXPECT_EQ(stream.queue().UnlockData(sample), S_OK);
  }
  return frames;
}

TEST(AdtsPush, EachFrameIsQueuedAloneAndTimedByTheRateItsHeaderNames) {
  // The step is the number of samples in a frame over the rate. Index 11 is 8 kHz, and
  // blocksLessOne = 1 means two blocks of 1024 samples, so the frames lie 2048 / 8000 = 0.256 s
  // apart.
  const struct {
    std::uint8_t samplingIndex;
    std::uint8_t blocksLessOne;
    double step;
  } cases[] = {{3, 0, 1024.0 / 48000}, {4, 0, 1024.0 / 44100}, {11, 1, 2048.0 / 8000}};
  for (const auto& each : cases) {
    const auto stream = AdtsStream();
    Bytes bytes = Join({AdtsFrame(100, each.samplingIndex, each.blocksLessOne),
                        AdtsFrame(50, each.samplingIndex, each.blocksLessOne)});
    ASSERT_EQ(Push(*stream, bytes, 10.0), S_OK);
    const auto frames = Taken(*stream);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size, 107u);
    EXPECT_EQ(frames[1].size, 57u);
    EXPECT_NEAR(frames[1].start - frames[0].start, each.step, 1e-9) << int{each.samplingIndex};
    EXPECT_EQ(stream->SampleCount(), 2u);
  }
}

TEST(AdtsPush, GarbageBetweenFramesIsSkippedByFindingTheNextHeader) {
  const auto stream = AdtsStream(48000);
  // The lone 0xFF is followed by 0x00 and so begins no header. The two bytes at the end yield no
  // frame and don't turn the result into an error.
  Bytes bytes = Join({AdtsFrame(30), Bytes{0x00, 0x13, 0xFF, 0x00, 0x77}, AdtsFrame(40), Bytes{0xAB, 0xCD}});
  ASSERT_EQ(Push(*stream, bytes, 1.0), S_OK);
  const auto frames = Taken(*stream);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].size, 47u);
}

TEST(AdtsPush, AFrameTooShortForItsHeaderIsTracedAsTheSearchFindsTheNext) {
  const auto stream = AdtsStream(48000);
  // A frame without payload has length 7, which makes its sixth byte (7 << 5) | 0x1F = 0xFF,
  // followed by 0xFC. The search therefore stops there first, with the next frame's 0xFF as third
  // byte, and then at the real header, FF F1 4C. Each stop leaves one trace line.
  Bytes bytes = Join({AdtsFrame(0), AdtsFrame(30)});
  std::vector<std::wstring> lines;
  const platform::DebugOutputSink previous =
      platform::SetDebugOutputSink([&](const std::wstring& line) { lines.push_back(line); });
  ASSERT_EQ(Push(*stream, bytes, 1.5), S_OK);
  platform::SetDebugOutputSink(previous);
  // The short header's last byte and the first of the next header look
  // like a header too.
  const std::wstring thread = platform::FormatWide(L"(%x): ", static_cast<int>(::gettid()));
  EXPECT_EQ(lines, (std::vector<std::wstring>{thread + L"found next adts packet. continue. at 1.500 [ff fc ff]\n",
                                              thread + L"found next adts packet. continue. at 1.500 [ff f1 4c]\n"}));
  const auto frames = Taken(*stream);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].size, 37u);
}

TEST(AdtsPush, AFrameThatRunsPastTheDataIsNotQueued) {
  const auto stream = AdtsStream(48000);
  Bytes cut = AdtsFrame(100);
  // The header still announces 107 bytes while 60 are left. The whole frame before it is queued,
  // and the push succeeds.
  cut.resize(60);
  Bytes bytes = Join({AdtsFrame(20), cut});
  ASSERT_EQ(Push(*stream, bytes, 1.0), S_OK);
  EXPECT_EQ(Taken(*stream).size(), 1u);
}

TEST(AdtsPush, DataWithoutAHeaderIsRefusedAndQueuesNothing) {
  const auto stream = AdtsStream(48000);
  // 0x55 throughout, so there is no 0xFF for the search to stop at.
  Bytes bytes(64, 0x55);
  EXPECT_EQ(Push(*stream, bytes, 1.0), E_INVALIDARG);
  EXPECT_TRUE(Taken(*stream).empty());
  EXPECT_EQ(stream->SampleCount(), 0u);
}

TEST(AdtsPush, AFullQueueIsReportedAndTheSameSampleResumesWithoutRepeats) {
  const auto stream = AdtsStream(48000);
  Bytes filler = AdtsFrame(10);
  // 198 frames leave two places free, so the next push gets its frames of 18 and 19 bytes in and
  // fails on the third.
  for (int put = 0; put < 198; ++put) ASSERT_EQ(Push(*stream, filler, put), S_OK);
  Bytes bytes = Join({AdtsFrame(11), AdtsFrame(12), AdtsFrame(13), AdtsFrame(14)});
  EXPECT_EQ(Push(*stream, bytes, 500.0), E_OUTOFMEMORY) << "two of four frames fit";
  UMC::MediaData* sample = nullptr;
  // Takes out exactly the filler and leaves the two frames from the failed push in place.
  for (int drained = 0; drained < 198; ++drained) {
    ASSERT_EQ(stream->queue().LockData(&sample, 0), S_OK);
    ASSERT_EQ(stream->queue().UnlockData(sample), S_OK);
  }
  ASSERT_EQ(Push(*stream, bytes, 500.0), S_OK);
  const auto frames = Taken(*stream);
  ASSERT_EQ(frames.size(), 4u);
  // Sizes 18, 19, 20 and 21, once each: the second push went on with the third frame. Starting
  // over would have given six.
  for (std::size_t index = 0; index < frames.size(); ++index) EXPECT_EQ(frames[index].size, 18 + index);
}

TEST(AdtsPush, TheEndOfAnAdtsStreamEndsItsQueue) {
  const auto stream = AdtsStream(48000);
  // Nothing was queued before, so the end shows at once.
  ASSERT_EQ(stream->Push(nullptr), S_OK);
  EXPECT_TRUE(stream->queue().IsEnded());
}

}  // namespace
