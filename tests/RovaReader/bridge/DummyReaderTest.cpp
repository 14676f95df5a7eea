// The placeholder reader: a fixed format and no media, before and after
// Open, with no argument of Open looked at.

#include <gtest/gtest.h>

#include "RovaReader/bridge/CDummyReader.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

// Returns the three codes as one tuple, so a single comparison shows them together. The struct
// starts zeroed, so if the call fails without writing, the caller's comparison prints zeros and
// not stray memory.
std::tuple<UINT, UINT, UINT> StreamFormat(IRovaFileReader* reader) {
  RovaStreamFormat format{};
  EXPECT_EQ(reader->GetStreamFormat(&format), S_OK);
  return {format.video, format.audio, format.container};
}

class DummyReaderTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use reader_
  // without checking it for null.
  void SetUp() override { ASSERT_EQ(CDummyReader::CreateInstance(reader_.ReleaseAndGetAddressOf(), nullptr), S_OK); }

  ComPtr<IRovaFileReader> reader_;
};

TEST_F(DummyReaderTest, BeforeOpenItHasNoFormat) {
  // The video code differs from the one after Open, 0x10000100 here against 0x10000000 there,
  // while the audio and container codes stay the same.
  EXPECT_EQ(StreamFormat(reader_.Get()), std::make_tuple(0x10000100u, 0x20001000u, 0x40000000u));
  ComPtr<IRovaVideoInfo> info;
  // The refusals differ by getter: E_INVALIDARG for the video info, E_FAIL for the stream info and
  // the user data.
  EXPECT_EQ(reader_->GetVideoInfo(info.ReleaseAndGetAddressOf()), E_INVALIDARG);
  ComPtr<IRovaVideoStreamInfo> stream;
  EXPECT_EQ(reader_->GetVideoStreamInfo(stream.ReleaseAndGetAddressOf()), E_FAIL);
  ComPtr<IRovaUserData> data;
  EXPECT_EQ(reader_->GetUserData(data.ReleaseAndGetAddressOf()), E_FAIL);
}

TEST_F(DummyReaderTest, OpenWithoutAFileDescribesTheFixedFormat) {
  EXPECT_EQ(reader_->Open(nullptr, 0, nullptr, nullptr), S_OK);
  EXPECT_EQ(StreamFormat(reader_.Get()), std::make_tuple(0x10000000u, 0x20001000u, 0x40000000u));
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader_->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFourCC(), static_cast<UINT>(VideoFourCC_YUY2));
  EXPECT_EQ(info->GetSize(), RovaMakePair(1920, 1080));
  EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(16, 9));
  // 60000 / 1001 is about 59.94 frames a second.
  EXPECT_EQ(info->GetFrameRate(), RovaMakePair(60000, 1001));
  EXPECT_EQ(info->GetFieldOrder(), 2);
  ComPtr<IRovaVideoStreamInfo> stream;
  ASSERT_EQ(reader_->GetVideoStreamInfo(stream.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(stream->GetFormatCode(), 0x10000000);
  EXPECT_EQ(stream->GetBitrate(), 0);
  ComPtr<IRovaUserData> data;
  EXPECT_EQ(reader_->GetUserData(data.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(data);

  // A second Open makes new records of the same values.
  EXPECT_EQ(reader_->Open(L"/no/such/file.mp4", 0xffff, nullptr, nullptr), S_OK);
  // info still holds the first record here, so its address cannot be reused and differing pointers
  // do prove a new object.
  ComPtr<IRovaVideoInfo> again;
  ASSERT_EQ(reader_->GetVideoInfo(again.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_NE(again.Get(), info.Get());
  EXPECT_TRUE(again->IsEqual(info.Get()));

  EXPECT_EQ(reader_->Close(), S_OK);
  // Close takes the reader back to the refusal it gave before Open.
  EXPECT_EQ(reader_->GetVideoInfo(again.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

TEST_F(DummyReaderTest, ItHasNoMedia) {
  ASSERT_EQ(reader_->Open(nullptr, 0, nullptr, nullptr), S_OK);
  // Starts at -1 so that the 0 below must have been written by the call.
  INT frames = -1;
  EXPECT_EQ(reader_->GetTotalFrames(&frames), S_OK);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(reader_->GetTotalFrames(nullptr), E_INVALIDARG);
  INT64 samples = -1;
  EXPECT_EQ(reader_->GetAudioLength(&samples), S_OK);
  EXPECT_EQ(samples, 0);
  EXPECT_EQ(reader_->GetAudioLength(nullptr), E_INVALIDARG);
  ComPtr<IRovaAudioInfo> audio;
  EXPECT_EQ(reader_->GetAudioInfo(audio.ReleaseAndGetAddressOf()), E_INVALIDARG);
  ComPtr<IRovaAudioStreamInfo> audioStream;
  EXPECT_EQ(reader_->GetAudioStreamInfo(audioStream.ReleaseAndGetAddressOf()), E_INVALIDARG);
  // The destination is never touched.
  auto* untouched = reinterpret_cast<IRovaVideoFrame*>(0x10);
  EXPECT_EQ(reader_->GetVideoBuffer(0, 0, untouched, 0), E_INVALIDARG);
  BYTE buffer[4]{1, 2, 3, 4};
  // A value the reader would not deliver by chance, so an untouched count can be told from a
  // written zero.
  INT delivered = 7;
  EXPECT_EQ(reader_->GetAudioBuffer(0, buffer, 1, &delivered, 0), E_INVALIDARG);
  EXPECT_EQ(delivered, 7);
  EXPECT_EQ(buffer[0], 1);
  // Null at first: the checks below show that an empty string is handed out although the call
  // returns an error.
  const wchar_t* path = nullptr;
  EXPECT_EQ(reader_->GetPath(&path), E_INVALIDARG);
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path, L"");
  EXPECT_EQ(reader_->Activate(0), S_OK);
}

TEST_F(DummyReaderTest, AnswersOnlyTheReaderInterfaces) {
  // The fresh reader reports itself active with neither Open nor Activate called.
  const auto second = platform::QueryAs<IRovaFileReader2>(reader_.Get());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->IsActive(), 1);
  EXPECT_FALSE(platform::QueryAs<IRovaFileReader3>(reader_.Get()));
}

}  // namespace
