/*
 * Drives the bridge reader over scripted inner readers and checks what it adds to them:
 * allowed-format lists, waking before a read, time code clearing, masks and overlays. Tests script
 * an inner reader by kind through the shared world, open a path on the bridge, then compare
 * results with the calls, live count and log lines recorded. Scripted formats must be set before
 * the open that checks them, while picture settings can change between reads. Call records are
 * cleared after setup, so a comparison sees just the reads under test. Masks and overlays belong
 * to one open file; the allowed lists belong to the bridge and survive a close.
 */
#include <ostream>
#include <thread>
#include <vector>

#include "BridgeFixture.h"

namespace {

using K = ReaderKind;
using platform::ComPtr;

// Makes a 16x8 NV12 frame in system memory. The checks are EXPECT because a GoogleTest ASSERT
// returns without a value and so cannot stand in a function that returns one.
ComPtr<IRovaVideoFrame> EmptyFrame() {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(VideoFourCC_NV12), S_OK);
  format->SetSize(RovaMakePair(16, 8));
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  return frame;
}

// Covers frames from 0 up to 0x7fffffff with a square of 1,048,576 pixels a side, larger than the
// pictures used here. The fields not set, x and y among them, stay zero, so the mask starts at the
// top left corner unless a test moves it.
MASK_INFO WholeFrameMask(BYTE red) {
  MASK_INFO mask{};
  mask.startFrame = 0;
  mask.endFrame = 0x7fffffff;
  mask.width = 1 << 20;
  mask.height = 1 << 20;
  mask.red = red;
  return mask;
}

// In an NV12 frame this byte is the luma of the top left pixel. The frame must still hold its
// storage, as the pointer is read unchecked.
BYTE FirstByte(IRovaVideoFrame* frame) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  return memory->GetBufferPointer()[0];
}

// --- Allowed formats --------------------------------------------------------

struct AllowedCase {
  // Becomes the last part of the test's name, so it must be unique and hold just letters, digits
  // and underscores.
  const char* name;
  // The extension counts as well as the reported container: the a.MOV row is refused although the
  // reader reports MP4 and MP4 is listed.
  const wchar_t* path;
  // What the scripted inner reader reports, which may disagree with the extension.
  RovaStreamFormat fileFormat;
  // An empty list puts no limit on its kind of format.
  std::vector<UINT> video, audio, containers;
  HRESULT expected;
  // Null in the rows that open, where no log line is checked.
  const wchar_t* message;  // the Info line of a refusal
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const AllowedCase& c, std::ostream* os) { *os << c.name; }

const RovaStreamFormat kH264AacMp4{RovaVideo_H264, RovaAudio_Aac, RovaContainer_Mp4};

// The container rows fix how extension and report combine. For example, a.m4v reporting MOV is
// refused with just MOV listed, so it needs MP4 listed, while a.mp4 reporting MOV opens with both
// listed.
const AllowedCase kAllowedCases[] = {
    {"NoListsAllowAnything", L"/m/a.mp4", kH264AacMp4, {}, {}, {}, S_OK, nullptr},
    {"VideoListed", L"/m/a.mp4", kH264AacMp4, {RovaVideo_Hevc, RovaVideo_H264}, {}, {}, S_OK, nullptr},
    {"VideoNotListed",
     L"/m/a.mp4",
     kH264AacMp4,
     {RovaVideo_Hevc},
     {},
     {},
     ROVA_E_FORMAT_NOT_ALLOWED,
     L"Video format specified but did not match the video format of the file. (10000002)"},
    {"AudioNotListed",
     L"/m/a.mp4",
     kH264AacMp4,
     {},
     {RovaAudio_Pcm},
     {},
     ROVA_E_FORMAT_NOT_ALLOWED,
     L"Audio format specified but did not match the audio format of the file. (20000002)"},
    {"ContainerNotListed",
     L"/m/a.mts",
     kH264AacMp4,
     {},
     {},
     {RovaContainer_MpegTs},
     ROVA_E_FORMAT_NOT_ALLOWED,
     L"Container format specified but did not match the container format of the file. (40000003)"},
    {"MovFileNeedsMovListed",
     L"/m/a.MOV",
     kH264AacMp4,
     {},
     {},
     {RovaContainer_Mp4},
     ROVA_E_FORMAT_NOT_ALLOWED,
     L"Container format specified but did not match the container format of the file. (40000007)"},
    {"Mp4FileReportingMov",
     L"/m/a.mp4",
     {RovaVideo_H264, RovaAudio_Aac, RovaContainer_Mov},
     {},
     {},
     {RovaContainer_Mp4, RovaContainer_Mov},
     S_OK,
     nullptr},
    {"M4vFileNeedsMp4Listed",
     L"/m/a.m4v",
     {RovaVideo_H264, RovaAudio_Aac, RovaContainer_Mov},
     {},
     {},
     {RovaContainer_Mov},
     ROVA_E_FORMAT_NOT_ALLOWED,
     L"Container format specified but did not match the container format of the file. (40000003)"},
    {"AllThreeListed", L"/m/a.mp4", kH264AacMp4, {RovaVideo_H264}, {RovaAudio_Aac}, {RovaContainer_Mp4}, S_OK, nullptr},
};

class AllowedFormats : public BridgeTest, public ::testing::WithParamInterface<AllowedCase> {};

TEST_P(AllowedFormats, RefusedFileIsClosedAndUnreadable) {
  const AllowedCase& c = GetParam();
  // Has to come before Open, which compares this format with the lists.
  world_.Script(K::SdkImportFrame).format = c.fileFormat;
  const auto lists = BridgeAs<IRovaFileReader4>();
  // An empty vector may give a null pointer with a count of 0; that call must succeed and leave
  // the kind unrestricted.
  ASSERT_EQ(lists->AddAllowedVideoFormats(c.video.data(), static_cast<INT>(c.video.size())), S_OK);
  ASSERT_EQ(lists->AddAllowedAudioFormats(c.audio.data(), static_cast<INT>(c.audio.size())), S_OK);
  ASSERT_EQ(lists->AddAllowedContainerFormats(c.containers.data(), static_cast<INT>(c.containers.size())), S_OK);

  EXPECT_EQ(bridge_->Open(c.path, 0, nullptr, nullptr), c.expected);
  if (c.message) {
    EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Info, c.message));
  }
  INT frames = 0;
  const auto frame = EmptyFrame();
  if (SUCCEEDED(c.expected)) {
    EXPECT_EQ(bridge_->GetTotalFrames(&frames), S_OK);
    // An allowed row ends here; the checks below describe a refusal.
    return;
  }
  // The refused inner reader must be gone by the time Open returns, not kept until the next Open
  // or Close.
  EXPECT_EQ(world_.alive, 0);
  EXPECT_EQ(world_.calls.back(), L"Destroyed");
  EXPECT_EQ(bridge_->GetTotalFrames(&frames), E_FAIL);
  EXPECT_EQ(bridge_->GetVideoBuffer(0, 0, frame.Get(), 0), E_FAIL);
  // This interface comes from the inner reader, so its absence shows that none is left behind the
  // bridge.
  EXPECT_FALSE(BridgeAs<IRovaFileReader5>());
}

INSTANTIATE_TEST_SUITE_P(ReaderBridge, AllowedFormats, ::testing::ValuesIn(kAllowedCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A format that cannot be read counts as not allowed when a list is set: the caller gets the
// refusal code, not the inner reader's E_UNEXPECTED.
TEST_F(BridgeTest, UnreadableStreamFormatIsRefused) {
  world_.Script(K::SdkImportFrame).streamFormatResult = E_UNEXPECTED;
  const UINT h264 = RovaVideo_H264;
  ASSERT_EQ(BridgeAs<IRovaFileReader4>()->AddAllowedVideoFormats(&h264, 1), S_OK);
  EXPECT_EQ(bridge_->Open(L"/m/a.mp4", 0, nullptr, nullptr), ROVA_E_FORMAT_NOT_ALLOWED);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Info, L"cannot get stream format."));
  EXPECT_EQ(world_.alive, 0);
}

TEST_F(BridgeTest, AllowedListsOutliveFilesUntilCleared) {
  const auto lists = BridgeAs<IRovaFileReader4>();
  const UINT hevc = RovaVideo_Hevc;
  ASSERT_EQ(lists->AddAllowedVideoFormats(&hevc, 1), S_OK);
  // A null array with count 0 and a negative count both succeed without changing the list. Had
  // either emptied it, the next open would succeed, as the one after the clear does.
  ASSERT_EQ(lists->AddAllowedVideoFormats(nullptr, 0), S_OK);
  ASSERT_EQ(lists->AddAllowedVideoFormats(&hevc, -1), S_OK);
  EXPECT_EQ(bridge_->Open(L"/m/a.mp4", 0, nullptr, nullptr), ROVA_E_FORMAT_NOT_ALLOWED);
  ASSERT_EQ(bridge_->Close(), S_OK);
  EXPECT_EQ(bridge_->Open(L"/m/b.mp4", 0, nullptr, nullptr), ROVA_E_FORMAT_NOT_ALLOWED);
  ASSERT_EQ(lists->ClearAllowedVideoFormats(), S_OK);
  EXPECT_EQ(bridge_->Open(L"/m/b.mp4", 0, nullptr, nullptr), S_OK);
}

// --- Reads ------------------------------------------------------------------

TEST_F(BridgeTest, SleepingReaderIsWokenBeforeEachRead) {
  ASSERT_EQ(bridge_->Open(L"/m/a.avi", 0, nullptr, nullptr), S_OK);
  ASSERT_EQ(bridge_->Activate(0), S_OK);
  EXPECT_EQ(BridgeAs<IRovaFileReader2>()->IsActive(), 0);
  // Drops the records of the open and of Activate(0), so the comparison below starts at the read.
  world_.calls.clear();

  const auto frame = EmptyFrame();
  EXPECT_EQ(bridge_->GetVideoBuffer(7, 0, frame.Get(), 0x10), S_OK);
  // The wake-up has to come first, and the flags pass through unchanged: 0x10 is recorded as 16.
  EXPECT_EQ(world_.calls, (std::vector<std::wstring>{L"Activate(1)", L"GetVideoBuffer(7, 16)"}));

  // Put to sleep again because the picture read woke it; the sound read must wake it by itself.
  ASSERT_EQ(bridge_->Activate(0), S_OK);
  world_.calls.clear();
  BYTE samples[16] = {};
  INT delivered = -1;
  EXPECT_EQ(bridge_->GetAudioBuffer(0, samples, 4, &delivered, 0), S_OK);
  EXPECT_EQ(world_.calls, (std::vector<std::wstring>{L"Activate(1)", L"GetAudioBuffer"}));

  // The reader is still awake from the sound read, so the next read must record no Activate.
  world_.calls.clear();
  EXPECT_EQ(bridge_->GetVideoBuffer(8, 0, frame.Get(), 0), S_OK);
  EXPECT_EQ(world_.calls, (std::vector<std::wstring>{L"GetVideoBuffer(8, 0)"}));
}

// A picture's decode can take a while; the track's sound, read from the
// same file meanwhile, goes on.
TEST_F(BridgeTest, SoundReadDoesNotWaitForAPictureRead) {
  // Both events must outlive the threads, since the script keeps plain pointers to them.
  platform::Event pictureHeld(platform::Event::ResetMode::Manual);
  platform::Event releasePicture(platform::Event::ResetMode::Manual);
  world_.Script(K::Avi).videoReadHeld = &pictureHeld;
  world_.Script(K::Avi).releaseVideoRead = &releasePicture;
  ASSERT_EQ(bridge_->Open(L"/m/a.avi", 0, nullptr, nullptr), S_OK);
  world_.calls.clear();

  const auto frame = EmptyFrame();
  HRESULT pictureResult = E_FAIL;
  std::thread picture([&] { pictureResult = bridge_->GetVideoBuffer(3, 0, frame.Get(), 0); });
  // The sound read may start only once the picture read is inside the inner reader; otherwise the
  // two might simply run one after the other and prove nothing.
  ASSERT_EQ(pictureHeld.Wait(10000), WAIT_OBJECT_0);
  platform::Event soundDone(platform::Event::ResetMode::Manual);
  HRESULT soundResult = E_FAIL;
  std::thread sound([&] {
    BYTE samples[16] = {};
    INT delivered = -1;
    soundResult = bridge_->GetAudioBuffer(0, samples, 4, &delivered, 0);
    soundDone.Set();
  });
  // Kept for checking after the joins. Leaving the test here would destroy joinable threads, which
  // ends the process, and the picture read must be released whatever the outcome.
  const DWORD soundWait = soundDone.Wait(10000);
  releasePicture.Set();
  sound.join();
  picture.join();

  EXPECT_EQ(soundWait, WAIT_OBJECT_0) << "the sound read waited for the picture read";
  EXPECT_EQ(soundResult, S_OK);
  EXPECT_EQ(pictureResult, S_OK);
  // The picture call is recorded first although it finishes last, so the sound read really ran
  // during it.
  EXPECT_EQ(world_.calls, (std::vector<std::wstring>{L"GetVideoBuffer(3, 0)", L"GetAudioBuffer"}));
}

// A frame reused by the caller may carry the time code of an earlier picture. The bridge must
// clear it when the inner reader sets none.
TEST_F(BridgeTest, ReadLeavesNoStaleTimeCode) {
  ASSERT_EQ(bridge_->Open(L"/m/a.avi", 0, nullptr, nullptr), S_OK);
  const auto frame = EmptyFrame();
  const RovaTimeCode stale{0, 25, 10, 20, 30, 12};
  ASSERT_EQ(frame->SetTimeCode(&stale), S_OK);
  ASSERT_EQ(bridge_->GetVideoBuffer(0, 0, frame.Get(), 0), S_OK);
  const RovaTimeCode none = frame->GetTimeCode();
  EXPECT_EQ(none.flags, ROVA_TIMECODE_NONE);
  EXPECT_EQ(none.timeBase, 0);
  EXPECT_EQ(none.hours + none.minutes + none.seconds + none.frames, 0);

  // From here the inner reader writes its own time code. Its 3 seconds survive only if the bridge
  // clears the frame before the inner read, not after it.
  world_.Script(K::Avi).setsTimeCode = true;
  ASSERT_EQ(bridge_->GetVideoBuffer(1, 0, frame.Get(), 0), S_OK);
  EXPECT_EQ(frame->GetTimeCode().seconds, 3);
}

TEST_F(BridgeTest, MasksArePaintedOnlyWhenTheReadAsks) {
  world_.Script(K::Avi).pictureFourCC = VideoFourCC_NV12;
  ASSERT_EQ(bridge_->Open(L"/m/a.avi", 0, nullptr, nullptr), S_OK);
  const auto masks = BridgeAs<IRovaFileReaderMaskControl>();
  ASSERT_TRUE(masks);
  const MASK_INFO red = WholeFrameMask(255);
  ASSERT_EQ(masks->AddMask(&red, 0), S_OK);

  const auto frame = EmptyFrame();
  ASSERT_EQ(bridge_->GetVideoBuffer(0, 0, frame.Get(), 0), S_OK);
  EXPECT_EQ(FirstByte(frame.Get()), 0);
  // Same index and same frame as the read above, so the flag alone makes the difference.
  ASSERT_EQ(bridge_->GetVideoBuffer(0, 0, frame.Get(), ROVA_READ_APPLY_MASKS), S_OK);
  // 0.2126 x 255 is 54.2, stored as 54, so the luma is full range; the limited range would give
  // about 63.
  EXPECT_EQ(FirstByte(frame.Get()), 54);  // the luma of red under the BT.709 weights
}

TEST_F(BridgeTest, ReadFailsWhenACoveringMaskCannotBePainted) {
  ASSERT_EQ(bridge_->Open(L"/m/a.avi", 0, nullptr, nullptr), S_OK);
  const MASK_INFO mask = WholeFrameMask(0);
  ASSERT_EQ(BridgeAs<IRovaFileReaderMaskControl>()->AddMask(&mask, 0), S_OK);
  // A frame that gave its storage away cannot be locked.
  const auto frame = EmptyFrame();
  ComPtr<IRovaBuffer> storage;
  // Passing null takes the buffer out of the frame and puts nothing in its place.
  ASSERT_EQ(platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get())
                ->ExchangeBuffer(nullptr, storage.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_TRUE(FAILED(bridge_->GetVideoBuffer(0, 0, frame.Get(), ROVA_READ_APPLY_MASKS)));
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Error, L"ApplyMasks() failed"));
  // Without the mask flag the same read succeeds.
  EXPECT_EQ(bridge_->GetVideoBuffer(0, 0, frame.Get(), 0), S_OK);
}

// Painting must be bounded by the storage, not by the size the frame claims. In rows of 4000
// four-byte pixels, a mask starting at 3000,3000 would begin 48,012,000 bytes in, far past the end
// of a buffer made for a small picture.
TEST_F(BridgeTest, ReadFailsWhenAFrameClaimsMorePixelsThanItHolds) {
  world_.Script(K::Avi).pictureFourCC = VideoFourCC_BGRA;
  ASSERT_EQ(bridge_->Open(L"/m/a.avi", 0, nullptr, nullptr), S_OK);
  MASK_INFO mask = WholeFrameMask(0);
  mask.x = 3000;
  mask.y = 3000;
  ASSERT_EQ(BridgeAs<IRovaFileReaderMaskControl>()->AddMask(&mask, 0), S_OK);
  const auto frame = EmptyFrame();
  ASSERT_EQ(bridge_->GetVideoBuffer(0, 0, frame.Get(), 0), S_OK);
  ComPtr<IRovaVideoInfo> own;
  ASSERT_EQ(frame->GetVideoInfo(own.ReleaseAndGetAddressOf()), S_OK);
  // Relies on GetVideoInfo handing out the frame's own description, so this enlarges the claim
  // while the storage stays as it was.
  own->SetSize(RovaMakePair(4000, 4000));
  // Keeps the scripted reader from delivering a new BGRA picture, which could replace the false
  // size before the masks are applied.
  world_.Script(K::Avi).pictureFourCC = 0;
  EXPECT_EQ(bridge_->GetVideoBuffer(0, 0, frame.Get(), ROVA_READ_APPLY_MASKS), E_FAIL);
}

// Lists the frame's overlays in order by the tag that Overlay() stores in x. An entry that cannot
// be read gives 0, so tags must not be 0.
std::vector<UINT64> OverlayIds(IRovaVideoFrame* frame) {
  const auto list = platform::QueryAs<IRovaVideoFrameOverlayControl>(frame);
  std::vector<UINT64> ids;
  for (INT i = 0; i < list->GetCount(); ++i) {
    ComPtr<IRovaImageOverlay> overlay;
    const RovaImageOverlayParam* param = nullptr;
    ids.push_back(SUCCEEDED(list->GetAt(i, overlay.ReleaseAndGetAddressOf())) && SUCCEEDED(overlay->GetParam(&param))
                      ? static_cast<UINT64>(param->x)
                      : 0);
  }
  return ids;
}

ComPtr<IRovaImageOverlay> Overlay(INT tag) {
  ComPtr<IRovaImageOverlay> overlay;
  EXPECT_EQ(CreateRovaImageOverlay(overlay.ReleaseAndGetAddressOf(), nullptr), S_OK);
  RovaImageOverlayParam param{};
  param.x = tag;
  EXPECT_EQ(overlay->SetParam(&param), S_OK);
  return overlay;
}

TEST_F(BridgeTest, FrameGetsExactlyTheOverlaysCoveringIt) {
  ASSERT_EQ(bridge_->Open(L"/m/a.avi", 0, nullptr, nullptr), S_OK);
  const auto overlays = BridgeAs<IRovaFileReaderImageOverlayControl>();
  ASSERT_TRUE(overlays);
  // The temporary overlay drops its reference at the end of this statement, so the bridge has to
  // hold one of its own. The range is 10 to 19, as the end is exclusive; -1 leaves a side open.
  ASSERT_EQ(overlays->AddOverlay(10, 20, Overlay(1).Get(), 1), S_OK);
  ASSERT_EQ(overlays->AddOverlay(-1, -1, Overlay(2).Get(), 2), S_OK);
  ASSERT_EQ(overlays->AddOverlay(-1, 15, Overlay(3).Get(), 3), S_OK);
  ASSERT_EQ(overlays->AddOverlay(15, -1, Overlay(4).Get(), 4), S_OK);

  const auto frame = EmptyFrame();
  const auto list = platform::QueryAs<IRovaVideoFrameOverlayControl>(frame.Get());
  // Tag 99 appears in no expected list: overlays already on a frame must be removed by the read.
  // The same frame also serves every index below, so leftovers of one read would show in the next.
  ASSERT_EQ(list->Add(Overlay(99).Get()), S_OK);
  // At frame 15, overlay 1 still covers (10 to 19), overlay 3 has just ended and overlay 4 begins,
  // which gives 1, 2, 4 in the order they were added.
  const std::pair<INT, std::vector<UINT64>> expected[] = {
      {0, {2, 3}},     {10, {1, 2, 3}}, {14, {1, 2, 3}},      {15, {1, 2, 4}},
      {19, {1, 2, 4}}, {20, {2, 4}},    {0x7ffffffe, {2, 4}},
  };
  for (const auto& [index, ids] : expected) {
    ASSERT_EQ(bridge_->GetVideoBuffer(index, 0, frame.Get(), 0), S_OK);
    EXPECT_EQ(OverlayIds(frame.Get()), ids) << "frame " << index;
  }
}

// --- Identity and forwarding ------------------------------------------------

TEST_F(BridgeTest, ControlsBelongToOneOpenFile) {
  EXPECT_FALSE(BridgeAs<IRovaFileReaderMaskControl>());
  EXPECT_FALSE(BridgeAs<IRovaFileReaderImageOverlayControl>());
  ASSERT_EQ(bridge_->Open(L"/m/a.avi", 0, nullptr, nullptr), S_OK);
  // Held across the next open so that the old object stays alive; its address then cannot be
  // reused and the pointer comparison below means something.
  const auto masks = BridgeAs<IRovaFileReaderMaskControl>();
  const MASK_INFO mask = WholeFrameMask(0);
  ASSERT_EQ(masks->AddMask(&mask, 0), S_OK);
  ASSERT_EQ(BridgeAs<IRovaFileReaderImageOverlayControl>()->AddOverlay(-1, -1, nullptr, 1), S_OK);

  // Opened without a Close first: replacing the file must also replace its masks and overlays.
  ASSERT_EQ(bridge_->Open(L"/m/b.avi", 0, nullptr, nullptr), S_OK);
  EXPECT_NE(BridgeAs<IRovaFileReaderMaskControl>().Get(), masks.Get());
  EXPECT_EQ(BridgeAs<IRovaFileReaderMaskControl>()->GetMaskCount(), 0);
  EXPECT_EQ(BridgeAs<IRovaFileReaderImageOverlayControl>()->GetOverlayCount(), 0);
  ASSERT_EQ(bridge_->Close(), S_OK);
  EXPECT_FALSE(BridgeAs<IRovaFileReaderMaskControl>());
}

TEST_F(BridgeTest, OtherInterfacesComeFromTheInnerReader) {
  EXPECT_FALSE(BridgeAs<IRovaFileReader5>());
  EXPECT_TRUE(BridgeAs<IRovaFileReader4>());
  ASSERT_EQ(bridge_->Open(L"/m/a.avi", 0, nullptr, nullptr), S_OK);
  const auto extended = BridgeAs<IRovaFileReader5>();
  ASSERT_TRUE(extended);
  // Going from the inner reader's interface to IRovaFileReader4 gives the inner reader's own
  // object, not the bridge's, so calls made that way do not pass through the bridge.
  EXPECT_NE(platform::QueryAs<IRovaFileReader4>(extended.Get()).Get(), BridgeAs<IRovaFileReader4>().Get());
  EXPECT_FALSE(BridgeAs<IRovaProxyFileInfo>());
}

TEST_F(BridgeTest, EveryOperationFailsWithoutAFile) {
  const wchar_t* path = nullptr;
  RovaStreamFormat format{};
  ComPtr<IRovaVideoInfo> videoInfo;
  ComPtr<IRovaVideoStreamInfo> videoStream;
  ComPtr<IRovaAudioInfo> audioInfo;
  ComPtr<IRovaAudioStreamInfo> audioStream;
  ComPtr<IRovaUserData> userData;
  INT frames = 0;
  INT64 length = 0;
  BYTE samples[4] = {};
  const auto frame = EmptyFrame();
  EXPECT_EQ(bridge_->GetPath(&path), E_FAIL);
  EXPECT_EQ(bridge_->GetStreamFormat(&format), E_FAIL);
  EXPECT_EQ(bridge_->GetVideoInfo(videoInfo.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_EQ(bridge_->GetVideoStreamInfo(videoStream.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_EQ(bridge_->GetTotalFrames(&frames), E_FAIL);
  EXPECT_EQ(bridge_->GetAudioInfo(audioInfo.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_EQ(bridge_->GetAudioStreamInfo(audioStream.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_EQ(bridge_->GetAudioLength(&length), E_FAIL);
  EXPECT_EQ(bridge_->GetVideoBuffer(0, 0, frame.Get(), 0), E_FAIL);
  EXPECT_EQ(bridge_->GetAudioBuffer(0, samples, 1, nullptr, 0), E_FAIL);
  EXPECT_EQ(bridge_->Activate(1), E_FAIL);
  EXPECT_EQ(bridge_->GetUserData(userData.ReleaseAndGetAddressOf()), E_FAIL);
  // Being without a file is no error for these last two: IsActive answers 0, and Close succeeds
  // with nothing to close.
  EXPECT_EQ(BridgeAs<IRovaFileReader2>()->IsActive(), 0);
  EXPECT_EQ(bridge_->Close(), S_OK);
}

}  // namespace
