/*
 * Pushes pictures and sound into a source stream and takes them out again, on one thread and in
 * simulated time. The fixture prepares the stream for 64 x 48 NV12 and 8 kHz mono sound. A call
 * that has to wait sleeps on the test's clock, so minutes pass at once, and the clock's callback
 * can play the other side meanwhile. Pictures travel through a pool of 16 frames: a taken frame
 * stays in use until ReleaseVideoFrame returns it. Sound goes through a byte queue of four
 * seconds, whose size follows from the format given to PrepareStream.
 */
#include "TeskEncEngine/stream/CSourceStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <tuple>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "RovaTool.h"
#include "TeskEncodeResult.h"
#include "platform/gfx/HostD3D11Device.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"

namespace {

using Level = RecordingTeskLogger::Level;
using platform::ComPtr;

// Time that moves only by the stream's 1 ms sleeps; a test may act at a
// given moment (it runs on the sleeping thread).
class SteppedClock final : public PollingClock {
 public:
  ULONGLONG NowMs() override { return now_; }
  void SleepMs(DWORD ms) override {
    now_ += ms;
    if (onSleep) onSleep(now_);
  }
  // Called after the time has moved on, with the new time, and from inside the stream call that is
  // waiting. The callbacks here call back into the stream, so the stream must not sleep while it
  // holds a lock those calls would block on.
  std::function<void(ULONGLONG)> onSleep;

 private:
  ULONGLONG now_ = 0;
};

// A system-memory frame whose every byte is value.
ComPtr<IRovaVideoFrame> FilledFrame(IRovaVideoInfo* format, BYTE value) {
  return FilledPicture(format, [value](INT) { return value; });
}

// One byte is enough to tell pictures of FilledFrame apart. The frame has to be in system memory,
// as the stream's pool frames are here.
BYTE FirstByte(IRovaVideoFrame* frame) {
  return platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame)->GetBufferPointer()[0];
}

class SourceStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateSourceStream(stream_.ReleaseAndGetAddressOf(), clock_), S_OK);
    ASSERT_EQ(stream_->PrepareStream(logger_.Get(), format_.Get(), PcmFormat(1, 8000).Get()), S_OK);
  }

  // Shared with the stream, so a test reads from it how long the stream has waited.
  std::shared_ptr<SteppedClock> clock_ = std::make_shared<SteppedClock>();
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  ComPtr<IRovaVideoInfo> format_ = Nv12Format(64, 48);
  ComPtr<ITeskSourceStream> stream_;
};

TEST_F(SourceStreamTest, AFullPoolRefusesAtOnceOrTimesOutAfterThreeMinutesWithTwoWarnings) {
  // Sixteen pictures use up the pool, as nothing takes them out; the next push is the first that
  // has to wait.
  for (int i = 0; i < 16; ++i) ASSERT_EQ(stream_->SetVideoFrame(FilledFrame(format_.Get(), 1).Get(), 0), S_OK);
  EXPECT_EQ(stream_->GetQueuedFrameCount(), 16u);
  const ComPtr<IRovaVideoFrame> extra = FilledFrame(format_.Get(), 2);
  EXPECT_EQ(stream_->SetVideoFrame(extra.Get(), TESK_SOURCE_NO_WAIT), TESK_E_WOULD_WAIT);
  // The clock moves only by sleeps, so 0 shows that the refusal came without a single one.
  EXPECT_EQ(clock_->NowMs(), 0u);

  EXPECT_EQ(stream_->SetVideoFrame(extra.Get(), 0), TESK_E_TIMEOUT);
  // Three minutes are 180,000 ms. The margin of 5 ms leaves open which of the 1 ms polls notices
  // the limit.
  EXPECT_NEAR(static_cast<double>(clock_->NowMs()), 180000, 5);
  // The warnings come after one and two minutes; at the third minute the time-out line takes the
  // place of another "too slow".
  EXPECT_EQ(logger_->Texts(Level::Warn), (std::vector<std::wstring>{L"CSourceStream::SetVideoFrame() too slow. (1th)",
                                                                    L"CSourceStream::SetVideoFrame() too slow. (2th)",
                                                                    L"CSourceStream::SetVideoFrame() timeout"}));
}

TEST_F(SourceStreamTest, WithoutATimeLimitAProducerWaitsUntilTheJobFails) {
  for (int i = 0; i < 16; ++i) ASSERT_EQ(stream_->SetVideoFrame(FilledFrame(format_.Get(), 1).Get(), 0), S_OK);
  clock_->onSleep = [this](ULONGLONG now) {
    // The comparison with one exact time works because the stream sleeps 1 ms at a time, so the
    // clock passes through each value. With longer sleeps it could step over 400,000 and the push
    // would wait forever.
    if (now == 400000) stream_->SetErrorStatus(E_ABORT);
  };
  EXPECT_EQ(stream_->SetVideoFrame(FilledFrame(format_.Get(), 2).Get(), TESK_SOURCE_NO_TIMEOUT), E_ABORT);
  EXPECT_EQ(clock_->NowMs(), 400000u);
  // 400 seconds contain six full minutes, hence six lines.
  EXPECT_EQ(logger_->Texts(Level::Warn).size(), 6u);  // one a minute, no time-out
  // A failed job refuses every later call before trying.
  EXPECT_EQ(stream_->SetAudioBuffer(reinterpret_cast<const BYTE*>("ab"), 2, 0), E_ABORT);
}

TEST_F(SourceStreamTest, FramesAreCopiedOrTheirBuffersExchanged) {
  const ComPtr<IRovaVideoFrame> copied = FilledFrame(format_.Get(), 7);
  ASSERT_EQ(stream_->SetVideoFrame(copied.Get(), 0), S_OK);
  EXPECT_EQ(FirstByte(copied.Get()), 7);  // the caller keeps its pixels

  const ComPtr<IRovaVideoFrame> exchanged = FilledFrame(format_.Get(), 9);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(exchanged.Get());
  BYTE* const callersPixels = memory->GetBufferPointer();
  const INT callersLength = memory->GetBufferSize();
  // With the exchange flag the two frames swap buffers instead of copying pixels. The caller ends
  // up with a buffer of the same size but other contents, so it must not rely on its picture or on
  // an old buffer pointer after this call.
  ASSERT_EQ(stream_->SetVideoFrame(exchanged.Get(), TESK_SOURCE_EXCHANGE), S_OK);
  EXPECT_NE(memory->GetBufferPointer(), callersPixels);  // the pool frame's former buffer
  EXPECT_EQ(memory->GetBufferSize(), callersLength);

  ComPtr<IRovaVideoFrame> first;
  ComPtr<IRovaVideoFrame> second;
  ASSERT_EQ(stream_->GetVideoFrame(first.ReleaseAndGetAddressOf(), 0, nullptr), S_OK);
  ASSERT_EQ(stream_->GetVideoFrame(second.ReleaseAndGetAddressOf(), 0, nullptr), S_OK);
  EXPECT_EQ(FirstByte(first.Get()), 7);
  // The very buffer the caller filled comes out of the queue, which proves that no copy was made
  // on the way.
  EXPECT_EQ(platform::QueryAs<IRovaSystemMemoryVideoFrame>(second.Get())->GetBufferPointer(), callersPixels);
  EXPECT_EQ(stream_->ReleaseVideoFrame(first.Get()), S_OK);
  // Releasing takes just frames that are handed out at the moment: a second release of the same
  // frame is refused, and so is a frame that was never the pool's, like copied below.
  EXPECT_EQ(stream_->ReleaseVideoFrame(first.Get()), E_FAIL);  // not in use any more
  EXPECT_EQ(stream_->ReleaseVideoFrame(copied.Get()), E_FAIL);
}

TEST_F(SourceStreamTest, AfterTheStopEveryQueuedFrameIsStillHandedOut) {
  for (BYTE value = 1; value <= 3; ++value)
    ASSERT_EQ(stream_->SetVideoFrame(FilledFrame(format_.Get(), value).Get(), 0), S_OK);
  // The event is set from the start and resets by hand, so it stays set for all the calls below.
  // An automatic reset could let the first wait on it use up the stop.
  platform::Event stop(platform::Event::ResetMode::Manual, true);
  for (BYTE value = 1; value <= 3; ++value) {
    ComPtr<IRovaVideoFrame> frame;
    // Queued pictures take precedence over the stop, so the end of a job loses none of them. The
    // values 1 to 3 also show that they leave in the order they came.
    ASSERT_EQ(stream_->GetVideoFrame(frame.ReleaseAndGetAddressOf(), 0, &stop), S_OK);
    EXPECT_EQ(FirstByte(frame.Get()), value);
    EXPECT_EQ(stream_->ReleaseVideoFrame(frame.Get()), S_OK);
  }
  ComPtr<IRovaVideoFrame> none;
  // On an empty queue a call that doesn't want to wait gets its usual answer even when the stop is
  // set; the waiting call after it is the one that reports the abort.
  EXPECT_EQ(stream_->GetVideoFrame(none.ReleaseAndGetAddressOf(), TESK_SOURCE_NO_WAIT_FOR_DATA, &stop),
            TESK_E_WOULD_WAIT);
  EXPECT_EQ(stream_->GetVideoFrame(none.ReleaseAndGetAddressOf(), 0, &stop), E_ABORT);
  EXPECT_FALSE(none);
  std::vector<BYTE> sink(16);
  // Starts at a value the call can't produce by chance, so the 0 below shows that count is written
  // on an abort too.
  UINT count = 99;
  EXPECT_EQ(stream_->GetAudioBuffer(sink.data(), 16, &count, 0, &stop), E_ABORT);
  EXPECT_EQ(count, 0u);
  // Two lines for three calls on empty queues: the call that would not wait logs nothing.
  EXPECT_EQ(logger_->Texts(Level::Info),
            (std::vector<std::wstring>{L"thread break command detected in GetVideoFrame()",
                                       L"thread break command detected in GetAudioBuffer()"}));
}

TEST_F(SourceStreamTest, AudioComesOutInOrderThroughCompaction) {
  // 8 kHz mono 16-bit: four seconds are 64,000 bytes.
  std::vector<BYTE> sent(70000);
  std::iota(sent.begin(), sent.end(), BYTE{0});
  // The term i / 251 shifts the pattern as it goes on. With i * 7 alone it would repeat after 256
  // bytes, and a block moved by such a distance would go unnoticed.
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<BYTE>(i * 7 + i / 251);
  std::vector<BYTE> received;
  // Takes at most capacity bytes without waiting and appends just the count that was delivered,
  // since the rest of part is filler.
  auto take = [&](UINT capacity) {
    std::vector<BYTE> part(capacity);
    UINT count = 0;
    EXPECT_EQ(stream_->GetAudioBuffer(part.data(), capacity, &count, TESK_SOURCE_NO_WAIT_FOR_DATA, nullptr), S_OK);
    received.insert(received.end(), part.begin(), part.begin() + count);
  };
  // 40,000 bytes go in and 30,000 come out, which leaves 10,000 unread in the middle of the queue.
  ASSERT_EQ(stream_->SetAudioBuffer(sent.data(), 40000, TESK_SOURCE_NO_WAIT), S_OK);
  take(30000);
  // 24,000 bytes left behind the write position, 54,000 once the read ones go.
  ASSERT_EQ(stream_->SetAudioBuffer(sent.data() + 40000, 30000, TESK_SOURCE_NO_WAIT), S_OK);
  // The queue holds 10,000 + 30,000 bytes now. The first call takes 4,800 of them, and the second
  // asks for more than the remaining 35,200 and gets just those.
  take(4800);
  take(100000);
  EXPECT_EQ(received, sent);

  ASSERT_EQ(stream_->SetAudioBuffer(sent.data(), 10, 0), S_OK);
  std::vector<BYTE> part(4800);
  UINT count = 0;
  // A waiting read returns as soon as there is something: 10 bytes for a request of 4,800, with
  // S_OK. The caller has to go by count, not by the size it asked for.
  EXPECT_EQ(stream_->GetAudioBuffer(part.data(), 4800, &count, 0, nullptr), S_OK);
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(stream_->GetAudioBuffer(part.data(), 4800, &count, TESK_SOURCE_NO_WAIT_FOR_DATA, nullptr),
            TESK_E_WOULD_WAIT);
}

TEST_F(SourceStreamTest, PreparingAgainStartsAnEmptyAudioQueue) {
  // These 60,000 bytes are left unread on purpose. They would not even fit the smaller queue of
  // the second preparation, and one of them in the result below would mean that old sound or old
  // positions had survived.
  const std::vector<BYTE> earlier(60000, 1);
  ASSERT_EQ(stream_->SetAudioBuffer(earlier.data(), 60000, 0), S_OK);
  // Half the rate: four seconds are now 32,000 bytes.
  ASSERT_EQ(stream_->PrepareStream(logger_.Get(), nullptr, PcmFormat(1, 4000).Get()), S_OK);
  const BYTE later[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(stream_->SetAudioBuffer(later, 10, TESK_SOURCE_NO_WAIT), S_OK);
  std::vector<BYTE> part(100);
  UINT count = 0;
  ASSERT_EQ(stream_->GetAudioBuffer(part.data(), 100, &count, TESK_SOURCE_NO_WAIT_FOR_DATA, nullptr), S_OK);
  EXPECT_EQ(std::vector<BYTE>(part.begin(), part.begin() + count),
            std::vector<BYTE>(std::begin(later), std::end(later)));
}

TEST_F(SourceStreamTest, ABlockLargerThanTheQueueGoesInPieces) {
  // 128,100 bytes are twice the queue and 100 more, so the push can't finish before a reader has
  // taken at least 64,100 of them.
  std::vector<BYTE> sent(64000 * 2 + 100);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<BYTE>(i % 253);
  std::vector<BYTE> received;
  // The reader runs in the sleeps of the waiting push and takes up to 3,000 bytes a time, so the
  // push needs at least 22 sleeps. Without the reader the push would run into its time limit.
  clock_->onSleep = [&](ULONGLONG) {
    std::vector<BYTE> part(3000);
    UINT count = 0;
    EXPECT_EQ(stream_->GetAudioBuffer(part.data(), 3000, &count, TESK_SOURCE_NO_WAIT_FOR_DATA, nullptr), S_OK);
    received.insert(received.end(), part.begin(), part.begin() + count);
  };
  ASSERT_EQ(stream_->SetAudioBuffer(sent.data(), static_cast<UINT>(sent.size()), 0), S_OK);
  // The push returns once its last piece is queued, not once it is read. The callback is called by
  // hand to empty the rest; it ignores the time it is given.
  clock_->onSleep(0);
  while (received.size() < sent.size()) clock_->onSleep(0);
  EXPECT_EQ(received, sent);
}

TEST_F(SourceStreamTest, AFrameThatCannotBeCopiedIsRefusedAndItsPoolFrameKept) {
  const ComPtr<IRovaVideoFrame> source = FilledFrame(format_.Get(), 5);
  ComPtr<IRovaVideoInfo> sourceFormat;
  ASSERT_EQ(source->GetVideoInfo(sourceFormat.ReleaseAndGetAddressOf()), S_OK);
  // The format object is the frame's own, so the frame now claims this size while its buffer stays
  // small. In NV12 that would be 5.4 billion bytes, more than 32 bits can count, and the stream
  // has to notice before it reads a pixel.
  sourceFormat->SetSize(RovaMakePair(60000, 60000));  // more than a pool frame may hold
  EXPECT_EQ(stream_->SetVideoFrame(source.Get(), 0), E_OUTOFMEMORY);
  EXPECT_EQ(stream_->SetVideoFrame(nullptr, 0), E_POINTER);
  EXPECT_EQ(stream_->SetAudioBuffer(nullptr, 4, 0), E_POINTER);
  const auto errors = logger_->Texts(Level::Error);
  // Each refusal leaves exactly one error line; two would mean that it was reported at more than
  // one level.
  for (const wchar_t* line :
       {L"CSourceStream::SetVideoFrame() frame copy failed. hr : 0x8007000e",
        L"CSourceStream::SetVideoFrame() null frame", L"CSourceStream::SetAudioBuffer() null data"})
    EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << platform::WideToUtf8(line);
  EXPECT_EQ(stream_->GetQueuedFrameCount(), 0u);
  // The refused copy had already claimed a pool frame. If that frame were not given back, the last
  // of these 16 pushes would answer TESK_E_WOULD_WAIT.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(stream_->SetVideoFrame(FilledFrame(format_.Get(), 1).Get(), TESK_SOURCE_NO_WAIT), S_OK) << i;
}

TEST_F(SourceStreamTest, AStreamWithoutAFormatRefusesThatKindAtOnce) {
  // Preparing with null formats replaces the fixture's preparation and leaves the stream with
  // neither pictures nor sound.
  ASSERT_EQ(stream_->PrepareStream(logger_.Get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(stream_->SetVideoFrame(FilledFrame(format_.Get(), 1).Get(), 0), E_FAIL);
  EXPECT_EQ(stream_->SetAudioBuffer(reinterpret_cast<const BYTE*>("ab"), 2, 0), E_FAIL);
  // Flag 0 would allow a wait, but waiting can't bring a format, so the answer comes without a
  // sleep.
  EXPECT_EQ(clock_->NowMs(), 0u);
}

TEST_F(SourceStreamTest, ATextureFrameIsCopiedPlaneByPlane) {
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> texture;
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(texture.ReleaseAndGetAddressOf(), format_.Get(), device.Get(), nullptr),
            S_OK);
  // The picture is the top-left part of a larger texture.
  ASSERT_EQ(
      platform::QueryAs<IRovaD3D11TextureVideoFrame>(texture.Get())->CreateTexture(RovaFourCC("NV12"), 64, 48, 80, 64),
      S_OK);
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(texture.Get());
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  // Each row is filled with its own number over the full pitch. The texture has 64 luma rows
  // followed by 32 chroma rows, so the numbers run to 95 and fit a byte, and a pixel in the copy
  // tells which texture row it came from.
  for (int row = 0; row < 64 + 32; ++row) std::fill_n(pixels + row * pitch, pitch, static_cast<BYTE>(row));
  // The mapping has to end before the stream reads the texture on its own.
  raw->Unlock();

  ASSERT_EQ(stream_->SetVideoFrame(texture.Get(), 0), S_OK);
  ComPtr<IRovaVideoFrame> queued;
  ASSERT_EQ(stream_->GetVideoFrame(queued.ReleaseAndGetAddressOf(), 0, nullptr), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(queued.Get());
  // Chroma begins at texture row 64, below the full height of the texture, and not at row 48 where
  // the picture ends. A copy that went by the picture's height would bring luma rows 48 to 71 into
  // the chroma plane.
  for (const auto& [plane, rows, firstTextureRow] : {std::tuple{0, 48, 0}, std::tuple{1, 24, 64}}) {
    BYTE* planePixels = nullptr;
    INT stride = 0;
    ASSERT_EQ(memory->GetPlanePointer(plane, &planePixels), S_OK);
    ASSERT_EQ(memory->GetPlaneLayout(plane, nullptr, &stride, nullptr), S_OK);
    for (int row = 0; row < rows; ++row)
      ASSERT_EQ(planePixels[row * stride + 10], firstTextureRow + row) << plane << ", " << row;
  }
}

}  // namespace
