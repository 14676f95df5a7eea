/*
 * Checks when MpegBuffer lets a picture go: once a P picture follows within the next three
 * samples, once three samples follow without one, or at the end of the stream. Put commits
 * numbered samples and Take consumes the oldest one that is ready, so each test reads as a
 * sequence of numbers and waits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SampleBufferFeeding.h"
#include "ZemMuxer/samplebuffer/MpegBuffer.h"

namespace {

class MpegBufferTest : public testing::Test {
 protected:
  void SetUp() override {
    UMC::MediaBufferParams params = BufferParams(1000, 8);
    ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);
  }

  void Put(std::int32_t frameType) {
    const std::vector<std::uint8_t> bytes(50, static_cast<std::uint8_t>(put));
    // The running number serves as start and end time, so Take can name the sample it received.
    ASSERT_EQ(CommitSample(buffer, bytes, put, put, frameType), UMC::UMC_OK);
    ++put;
  }

  // The start time of the sample handed out, or the status.
  std::string Take() {
    std::optional<TakenSample> taken;
    const UMC::Status status = TakeSample(buffer, taken);
    if (status != UMC::UMC_OK) return std::to_string(status);
    // The mark keeps a sample number from being mistaken for a status, which is printed as a bare
    // number.
    std::string text = "#";
    text += std::to_string(static_cast<int>(taken->startTime));
    return text;
  }

  UMC::MpegBuffer buffer;
  int put = 0;
};

const std::string kWait = std::to_string(UMC::UMC_ERR_NOT_ENOUGH_DATA);

TEST_F(MpegBufferTest, HoldsAPictureUntilTheNextPPicture) {
  Put(UMC::I_PICTURE);
  EXPECT_EQ(Take(), kWait);
  Put(UMC::B_PICTURE);
  Put(UMC::B_PICTURE);
  EXPECT_EQ(Take(), kWait);
  Put(UMC::P_PICTURE);
  EXPECT_EQ(Take(), "#0");
  // The B pictures wait for a P picture too.
  EXPECT_EQ(Take(), "#1");  // B, B, P follow: P within three
  EXPECT_EQ(Take(), "#2");
  EXPECT_EQ(Take(), kWait);  // the P picture has nothing after it yet
}

TEST_F(MpegBufferTest, ReleasesAfterThreeSamplesWithoutAPPicture) {
  Put(UMC::I_PICTURE);
  Put(UMC::B_PICTURE);
  Put(UMC::B_PICTURE);
  EXPECT_EQ(Take(), kWait);
  Put(UMC::B_PICTURE);
  EXPECT_EQ(Take(), "#0");
}

TEST_F(MpegBufferTest, NeverHoldsASampleOfType8) {
  // Nothing follows this sample and the stream has not ended, so its type alone lets it through.
  Put(8);
  EXPECT_EQ(Take(), "#0");
}

TEST_F(MpegBufferTest, HandsOutTheHeldSamplesAfterTheEndOfTheStream) {
  Put(UMC::I_PICTURE);
  Put(UMC::B_PICTURE);
  // A null sample with this status marks the end. Both samples come out with no P picture behind
  // them, and the empty buffer then reports the end instead of kWait.
  ASSERT_EQ(buffer.UnLockInputBuffer(nullptr, UMC::UMC_ERR_END_OF_STREAM), UMC::UMC_OK);
  EXPECT_EQ(Take(), "#0");
  EXPECT_EQ(Take(), "#1");
  EXPECT_EQ(Take(), std::to_string(UMC::UMC_ERR_END_OF_STREAM));
}

}  // namespace
