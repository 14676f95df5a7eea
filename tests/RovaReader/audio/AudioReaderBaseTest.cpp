// The audio reader base over a format class of the test's own: the
// placeholder video and its length, the open sequence's refusals, the
// stream formats, the silence and channel mapping of a short read, and the
// channel map's own identity.

#include <gtest/gtest.h>

#include <cstring>

#include "RovaReader/audio/CAudioReaderBase.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

// The base has to report this value in its stream format, which shows that it asks the format
// class for the container.
constexpr UINT kFakeContainer = 0x40000077;

// 16-bit stereo whose frame i holds (i, -i); it has `available` frames.
class FakeAudioReader final : public CAudioReaderBase {
 public:
  FakeAudioReader(IRovaLogger* logger, INT samplesPerSec, INT64 available)
      : CAudioReaderBase(logger), samplesPerSec_(samplesPerSec), available_(available) {}
  // Closing has to happen while this class is still whole: once the base's destructor runs, a
  // virtual call no longer reaches the CloseAudioFile override.
  ~FakeAudioReader() override { Close(); }

  int closes = 0;

 private:
  // Stands in for parsing a file: the path is ignored, and the format, the stream and the length
  // come from the constructor's values. A length of 0 is no error here, so refusing such a file is
  // left to the base.
  HRESULT OpenAudioFile(const wchar_t*, UINT, platform::Event*) override {
    HRESULT hr = SetAudioFormat(samplesPerSec_, 16, 2);
    if (SUCCEEDED(hr)) hr = SetAudioStream(RovaAudio_Pcm, 1000);
    SetAudioLength(available_);
    return hr;
  }
  void CloseAudioFile() override { ++closes; }
  // Frames are counted by incrementing *delivered, so the caller must set it to zero first. Each
  // frame is 4 bytes, two 16-bit samples. At the end of the sound the loop just stops and still
  // returns S_OK, leaving the rest of the buffer untouched; the silence and the S_FALSE of a short
  // read have to come from the base.
  HRESULT ReadAudio(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) override {
    for (INT64 i = position; i < position + count && i < available_; ++i, buffer += 4, ++*delivered) {
      const auto left = static_cast<std::int16_t>(i);
      const auto right = static_cast<std::int16_t>(-i);
      std::memcpy(buffer, &left, 2);
      std::memcpy(buffer + 2, &right, 2);
    }
    return S_OK;
  }
  UINT GetContainerFormat() const override { return kFakeContainer; }

  const INT samplesPerSec_;
  const INT64 available_;
};

ComPtr<IRovaFileReader> MakeReader(INT samplesPerSec, INT64 available, IRovaLogger* logger = nullptr) {
  ComPtr<IRovaFileReader> reader;
  EXPECT_EQ(platform::CreateComObject<FakeAudioReader>(reader.ReleaseAndGetAddressOf(), platform::NoInit{}, logger,
                                                       samplesPerSec, available),
            S_OK);
  return reader;
}

// The byte count must be even: the number of samples is rounded down, while the copy takes all the
// bytes.
std::vector<std::int16_t> Samples(const std::vector<BYTE>& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), bytes.size());
  return samples;
}

TEST(AudioReaderBaseTest, PlaceholderVideoLastsAtLeastAsLongAsTheAudio) {
  struct Case {
    INT rate;
    INT64 frames;
    INT videoFrames;
  };
  // (seconds * 30000 + 1000) / 1001, truncated.
  for (const Case& c : {Case{48000, 480000, 300}, Case{44100, 44100, 30}, Case{8000, 1, 1}, Case{48000, 47999, 30}}) {
    // Ten seconds give 301000 / 1001 = 300 pictures, which last 300 * 1001 / 30000 = 10.01
    // seconds. Adding 1000 before the division rounds a partial picture up, so a single sample at
    // 8000 Hz still gets one picture: 1003.75 / 1001 = 1.
    const auto reader = MakeReader(c.rate, c.frames);
    ASSERT_EQ(reader->Open(L"x", RovaOpen_AudioOnly, nullptr, nullptr), S_OK);
    INT frames = 0;
    ASSERT_EQ(reader->GetTotalFrames(&frames), S_OK);
    EXPECT_EQ(frames, c.videoFrames) << c.frames;
    ComPtr<IRovaVideoInfo> video;
    ASSERT_EQ(reader->GetVideoInfo(video.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(video->GetFourCC(), static_cast<UINT>(VideoFourCC_NV12));
    EXPECT_EQ(video->GetWidth(), 1920);
    EXPECT_EQ(video->GetHeight(), 1080);
    EXPECT_EQ(video->GetFrameRate(), RovaMakePair(30000, 1001));
    EXPECT_EQ(video->GetFieldOrder(), 2);
  }
}

TEST(AudioReaderBaseTest, OpenFailsWithoutPlaceholderVideo) {
  struct Case {
    const char* name;
    UINT flags;
    INT64 frames;
    const wchar_t* logLine;
  };
  // The two cases fail for different reasons: without the flag there is no placeholder video at
  // all, while with it a sound of length 0 gives a placeholder of 0 pictures, which is refused as
  // invalid.
  for (const Case& c :
       {Case{"NoAudioOnlyFlag", 0, 48000, L"no video info"},
        Case{"NoAudio", RovaOpen_AudioOnly, 0,
             L"invalid video. total frame : 0, width : 1920, height : 1080, frame rate : 30000 / 1001"}}) {
    SCOPED_TRACE(c.name);
    const auto logger = RecordingLogger::Create();
    const auto reader = MakeReader(48000, c.frames, logger.Get());
    EXPECT_EQ(reader->Open(L"x", c.flags, nullptr, nullptr), E_FAIL);
    EXPECT_TRUE(logger->Contains(Level::Error, c.logLine));
    RovaStreamFormat format{};
    ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
    // The format class sets PCM while it opens, so Unknown here means that a refused open leaves
    // nothing of it visible.
    EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_Unknown));
    EXPECT_EQ(platform::QueryAs<IRovaFileReader2>(reader.Get())->IsActive(), 0);
  }
}

TEST(AudioReaderBaseTest, StreamFormatOfClosedAndOpenReader) {
  const auto reader = MakeReader(48000, 48000);
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_Unknown));
  EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_Unknown));
  // The container is known even before Open, because it depends on the format class and not on a
  // file.
  EXPECT_EQ(format.container, kFakeContainer);
  ASSERT_EQ(reader->Open(L"fake.path", RovaOpen_AudioOnly, nullptr, nullptr), S_OK);
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  // The placeholder is not reported as a stream: an open reader answers None for video, where a
  // closed one answers Unknown.
  EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_None));
  EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_Pcm));
  const wchar_t* path = nullptr;
  ASSERT_EQ(reader->GetPath(&path), S_OK);
  EXPECT_STREQ(path, L"fake.path");
  EXPECT_EQ(platform::QueryAs<IRovaFileReader2>(reader.Get())->IsActive(), 1);
  ASSERT_EQ(reader->Activate(0), S_OK);
  EXPECT_EQ(platform::QueryAs<IRovaFileReader2>(reader.Get())->IsActive(), 0);
  ASSERT_EQ(reader->Close(), S_OK);
  // The path is asked for again after Close instead of reading through the earlier pointer, which
  // need not outlive the open file.
  ASSERT_EQ(reader->GetPath(&path), S_OK);
  EXPECT_STREQ(path, L"");
  INT64 length = -1;
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  EXPECT_EQ(length, 0);
}

TEST(AudioReaderBaseTest, VideoReadsGiveBlackNv12FramesWhateverTheFrameNumber) {
  const auto reader = MakeReader(48000, 48000);
  ASSERT_EQ(reader->Open(L"x", RovaOpen_AudioOnly, nullptr, nullptr), S_OK);
  ComPtr<IRovaVideoInfo> small;
  ASSERT_EQ(CreateRovaVideoInfo(small.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(small->SetFourCC(VideoFourCC_NV12), S_OK);
  // The frame is deliberately smaller than the placeholder; the layout checks below expect the
  // read to have given it the 1920 by 1080 format.
  small->SetSize(RovaMakePair(16, 16));
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), small.Get(), nullptr), S_OK);
  // One second of sound has only 30 placeholder pictures, so this number is far past the end and
  // must still succeed.
  ASSERT_EQ(reader->GetVideoBuffer(123456, 0, frame.Get(), 0), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  INT width = 0;
  INT stride = 0;
  INT height = 0;
  ASSERT_EQ(memory->GetPlaneLayout(0, &width, &stride, &height), S_OK);
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(height, 1080);
  BYTE* luma = nullptr;
  BYTE* chroma = nullptr;
  ASSERT_EQ(memory->GetPlanePointer(0, &luma), S_OK);
  ASSERT_EQ(memory->GetPlanePointer(1, &chroma), S_OK);
  // Luma 16 and chroma 128 are black in limited-range video.
  EXPECT_EQ(luma[0], 16);
  // The last visible sample, row 1079 and column 1919, is found through the stride because rows
  // may carry padding.
  EXPECT_EQ(luma[static_cast<size_t>(stride) * 1079 + 1919], 16);
  EXPECT_EQ(chroma[0], 128);
}

TEST(AudioReaderBaseTest, ShortReadLeavesSilenceAndMapsOnlyDeliveredFrames) {
  const auto reader = MakeReader(48000, 100);
  ASSERT_EQ(reader->Open(L"x", RovaOpen_AudioOnly, nullptr, nullptr), S_OK);
  const auto map = platform::QueryAs<IRovaFileReaderAudioChannelMap>(reader.Get());
  ASSERT_TRUE(map);
  // Mode 1 with two channels: the first output takes source bit 1 and the second takes bit 0,
  // which swaps left and right.
  const AUDIO_CHANNEL_MAP swap{1, 2, {0x02, 0x01}};
  ASSERT_EQ(map->SetChannelMap(&swap), S_OK);
  // The fill is neither silence nor a sample the reader makes, so zeros after the read must have
  // been written by it.
  std::vector<BYTE> buffer(10 * 4, 0xCD);
  INT delivered = -1;
  // The sound has 100 frames, so a read of 10 from 95 finds only 95 to 99. Frame 95 is made as
  // (95, -95) and arrives swapped as (-95, 95).
  ASSERT_EQ(reader->GetAudioBuffer(95, buffer.data(), 10, &delivered, 0), S_FALSE);
  EXPECT_EQ(delivered, 5);
  const auto samples = Samples(buffer);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(samples[2 * i], -(95 + i));
    EXPECT_EQ(samples[2 * i + 1], 95 + i);
  }
  // The index counts samples, not frames: 10 to 19 are the five stereo frames that were not
  // delivered.
  for (int i = 10; i < 20; ++i) EXPECT_EQ(samples[i], 0);
  EXPECT_EQ(reader->GetAudioBuffer(-1, buffer.data(), 1, &delivered, 0), E_INVALIDARG);
}

TEST(AudioReaderBaseTest, ChannelMapIsItsOwnObjectAndOnlyWhileOpen) {
  const auto reader = MakeReader(48000, 48000);
  ComPtr<IRovaFileReaderAudioChannelMap> map;
  // Asked directly rather than through QueryAs, so that the exact result can be checked: a reader
  // that is not open has no map to offer.
  EXPECT_EQ(reader->QueryInterface(IID_IRovaFileReaderAudioChannelMap,
                                   reinterpret_cast<void**>(map.ReleaseAndGetAddressOf())),
            E_NOINTERFACE);
  ASSERT_EQ(reader->Open(L"x", RovaOpen_AudioOnly, nullptr, nullptr), S_OK);
  ASSERT_EQ(reader->QueryInterface(IID_IRovaFileReaderAudioChannelMap,
                                   reinterpret_cast<void**>(map.ReleaseAndGetAddressOf())),
            S_OK);
  // The map does not lead back to the reader it came from, so it is an object with its own
  // identity and not another interface of the reader.
  EXPECT_FALSE(platform::QueryAs<IRovaFileReader>(map.Get()));
  AUDIO_CHANNEL_MAP record{};
  ASSERT_EQ(map->GetChannelMap(&record), S_OK);
  EXPECT_EQ(record.channelCount, 2);
  // The map outlives the reader's Close for its holder, with its own count.
  ASSERT_EQ(reader->Close(), S_OK);
  EXPECT_EQ(map->GetChannelMap(&record), S_OK);
  // AddRef giving 2 shows that the test's pointer is the only reference left, so the closed reader
  // has let go of its own.
  EXPECT_EQ(map->AddRef(), 2u);
  EXPECT_EQ(map->Release(), 1u);
}

TEST(AudioReaderBaseTest, ReadsBeforeOpenFail) {
  const auto reader = MakeReader(48000, 48000);
  std::vector<BYTE> buffer(4);
  // Starting from -1 shows that the failing read itself sets the count to 0.
  INT delivered = -1;
  EXPECT_EQ(reader->GetAudioBuffer(0, buffer.data(), 1, &delivered, 0), E_FAIL);
  EXPECT_EQ(delivered, 0);
  ComPtr<IRovaUserData> userData;
  EXPECT_EQ(reader->GetUserData(userData.ReleaseAndGetAddressOf()), E_FAIL);
  ComPtr<IRovaAudioStreamInfo> stream;
  EXPECT_EQ(reader->GetAudioStreamInfo(stream.ReleaseAndGetAddressOf()), E_FAIL);
}

}  // namespace
