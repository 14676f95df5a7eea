/*
 * Drives a frame rate converter that queues pushed pictures and converts them on a thread of its
 * own, from about 30 to about 60 frames a second. Pictures go in through QueuePushFrame, the
 * convert thread calls Record for each output, and the test reads the recorder once WaitDrained,
 * Flush or the release of the converter has returned. That order matters, because the recorded
 * thread names have no lock. Calls that could block forever run under a time limit.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "FrameRateTestPictures.h"
#include "support/RecordingLogger.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

// A rate is a pair of numerator and denominator: 30000 / 1001 is about 29.97 and 60000 / 1001
// about 59.94, exactly double.
constexpr UINT64 kRate30 = RovaMakePair(30000, 1001);
constexpr UINT64 kRate60 = RovaMakePair(60000, 1001);
constexpr INT kProgressive = 2;
// An I420 picture of 16 x 8 has 8 rows of luma and two 8 x 4 chroma planes. Those 64 chroma bytes
// count as 4 more rows of 16, which makes 12.
constexpr INT kWidth = 16, kHeight = 8, kRows = 12, kRowBytes = 16;

// Runs call on a thread of its own; a call that waits for a wake that never
// comes fails the test instead of hanging it.
template <class Call>
void ReturnsInTime(const char* what, Call call) {
  auto returned = std::async(std::launch::async, std::move(call));
  if (returned.wait_for(kWaitCap) != std::future_status::ready) {
    ADD_FAILURE() << what;
    // A future from std::async waits for its thread when destroyed, so leaving the function
    // normally would hang on the stuck call.
    std::abort();
  }
  // Passes on an exception that the call threw.
  returned.get();
}

// Each test gets a converter of its own. The fixture is the callback's context, so the converter
// has to be gone before the fixture is.
class AsyncFrameRateConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight, kRate30, kProgressive);
    ASSERT_EQ(CreateRovaAsyncFrameRateConverter(converter_.ReleaseAndGetAddressOf(), source_.Get(), kRate60,
                                                kProgressive, &Record, this, logger_.Get()),
              S_OK);
  }

  void TearDown() override {
    // Does nothing in the test that has already released the converter.
    ReturnsInTime("the convert thread was not told to stop", [this] { converter_ = nullptr; });
  }

  // Static because the library takes a plain function pointer; the fixture comes back through
  // context.
  static HRESULT Record(UINT64 index, IRovaVideoFrame* picture, UINT64 value, void* context) {
    auto& self = *static_cast<AsyncFrameRateConverterTest*>(context);
    // Linux thread names have at most 15 characters and a terminating zero, so 16 bytes hold any
    // of them.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    self.callbackThreads_.push_back(name);
    return OutputRecorder::Callback(index, picture, value, &self.recorder_);
  }

  ComPtr<IRovaVideoFrame> Picture(int value) {
    return MakeBytePicture(source_.Get(), kRows, kRowBytes, [value](INT) { return BYTE(value); });
  }

  // The outputs of pictures 0, 10, 20, ... at 30 to 60: copies and blends.
  void ExpectRamp(std::size_t pictures) {
    const auto outputs = recorder_.Outputs();
    // Each picture but the last is followed by a blend with its successor, so 16 pictures give 31
    // outputs. The ramp rises by 5 per output: 0, 5, 10 and so on. Only Flush delivers what comes
    // after the last picture.
    ASSERT_EQ(outputs.size(), 2 * pictures - 1);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      ASSERT_EQ(outputs[i].index, i);
      ASSERT_EQ(outputs[i].rows, Flat(int(5 * i), kRows)) << "output " << i;
    }
  }

  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
  OutputRecorder recorder_{kRows, kRowBytes};
  // Written on the convert thread only; read after WaitDrained.
  std::vector<std::string> callbackThreads_;
  ComPtr<IRovaVideoInfo> source_;
  ComPtr<IRovaAsyncFrameRateConverter> converter_;
};

TEST_F(AsyncFrameRateConverterTest, WaitDrainedReturnsAfterEveryQueuedPictureIsDelivered) {
  // The temporary picture is released right after each push, so the converter cannot depend on the
  // caller keeping it.
  for (int k = 0; k < 16; ++k) ASSERT_EQ(converter_->QueuePushFrame(Picture(10 * k).Get(), k, 0), S_OK);
  ReturnsInTime("the convert thread or the drain still waits for pictures queued",
                [this] { EXPECT_EQ(converter_->WaitDrained(), S_OK); });
  ExpectRamp(16);
  // One name for each of the 2 * 16 - 1 callbacks, cut to the 15 characters that a thread name can
  // have.
  EXPECT_EQ(callbackThreads_, std::vector<std::string>(31, "FrameRateConver"));
}

// More pictures than the queue holds: each push waits for a free one.
TEST_F(AsyncFrameRateConverterTest, QueueingPastSixteenPicturesWaitsAndLosesNothing) {
  ReturnsInTime("a push still waits for a picture the convert thread gave back", [this] {
    // A failed ASSERT leaves only the lambda; the ramp check after it then reports the missing
    // outputs.
    for (int k = 0; k < 25; ++k) ASSERT_EQ(converter_->QueuePushFrame(Picture(10 * k).Get(), k, 0), S_OK);
    EXPECT_EQ(converter_->WaitDrained(), S_OK);
  });
  ExpectRamp(25);
}

TEST_F(AsyncFrameRateConverterTest, ExchangeHandsTheFrameAQueueBufferInsteadOfCopying) {
  auto frame = Picture(40);
  auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  ComPtr<IRovaBuffer> before;
  ASSERT_EQ(memory->GetBuffer(before.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(converter_->QueuePushFrame(frame.Get(), 7, ROVA_QUEUE_PUSH_EXCHANGE_BUFFER), S_OK);
  ASSERT_EQ(converter_->WaitDrained(), S_OK);

  ComPtr<IRovaBuffer> after;
  ASSERT_EQ(memory->GetBuffer(after.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_NE(after.Get(), before.Get());
  // The buffer received in exchange must be long enough for the caller to fill the same frame
  // again.
  EXPECT_GE(after->GetLength(), before->GetLength());
  const auto outputs = recorder_.Outputs();
  // A single picture has no successor to blend with, so it gives one output.
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].rows, Flat(40, kRows));
  // The value given with the push arrives unchanged at the callback.
  EXPECT_EQ(outputs[0].value, 7u);
}

TEST_F(AsyncFrameRateConverterTest, RefusesAPictureOfAnotherSizeBeforeQueueingIt) {
  // Twice the height, so the picture has 24 rows of 16 bytes where the converter expects 12.
  auto larger = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight * 2, kRate30, kProgressive);
  auto frame = MakeBytePicture(larger.Get(), kRows, kRowBytes, [](INT) { return 1; });
  EXPECT_EQ(converter_->QueuePushFrame(frame.Get(), 0, ROVA_QUEUE_PUSH_EXCHANGE_BUFFER), E_INVALIDARG);
  ASSERT_EQ(converter_->WaitDrained(), S_OK);
  EXPECT_EQ(recorder_.Count(), 0u);
}

TEST_F(AsyncFrameRateConverterTest, FlushWaitsForTheQueueThenDeliversTheRest) {
  for (int k = 0; k < 3; ++k) ASSERT_EQ(converter_->QueuePushFrame(Picture(10 * k).Get(), k, 0), S_OK);
  ComPtr<IRovaFrameRateConverter> pusher;
  ASSERT_EQ(converter_.As(pusher), S_OK);
  ASSERT_EQ(pusher->Flush(), S_OK);
  const auto outputs = recorder_.Outputs();
  // Three pictures give 5 outputs by themselves; Flush adds the sixth, which repeats the last
  // picture.
  ASSERT_EQ(outputs.size(), 6u);
  EXPECT_EQ(outputs[5].rows, Flat(20, kRows));
}

// Release converts what is queued before the thread stops.
TEST_F(AsyncFrameRateConverterTest, ReleaseDrainsTheQueueAndStopsTheThread) {
  for (int k = 0; k < 16; ++k) ASSERT_EQ(converter_->QueuePushFrame(Picture(10 * k).Get(), k, 0), S_OK);
  // There is no WaitDrained before this: the outputs and log lines checked below are complete only
  // if the release waits for the thread to end.
  ReturnsInTime("the convert thread was not told to stop", [this] { converter_ = nullptr; });
  ExpectRamp(16);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Info, L"CRovaFrameRateConverter::ConvertThread() begin"));
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Info, L"thread break event detected"));
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Info, L"CRovaFrameRateConverter::ConvertThread() end"));
}

}  // namespace
