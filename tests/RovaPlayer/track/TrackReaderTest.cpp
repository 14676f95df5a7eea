#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../FramePixels.h"
#include "RovaPlayer/track/CTrackReader.h"
#include "RovaReader.h"
#include "RovaVideoFrame.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

constexpr UINT kNV12 = RovaFourCC("NV12");
// Must agree with size=64x48 in TrackFiles::Make, because Frame() allocates at this size and whole
// pictures are compared byte by byte. In NV12 that is 64 * 48 * 3 / 2 = 4608 bytes.
constexpr INT kWidth = 64;
constexpr INT kHeight = 48;

// Files made once for the whole suite with the ffmpeg tool, each frame a
// different picture.
class TrackFiles {
 public:
  // A file of frames frames at rate, kept by name.
  std::string Make(const std::string& name, int frames, const std::string& rate,
                   const std::vector<std::string>& extra = {}) {
    // The name alone is the key. A second call with the same name but another length, rate or
    // encoding gets the first file back, so tests sharing a name must pass the same arguments.
    const auto found = made_.find(name);
    if (found != made_.end()) return found->second;
    const std::string path = folder_.File(name).string();
    // The test source has no end of its own; -frames:v is what stops ffmpeg after the wanted
    // count.
    std::vector<std::string> arguments{
        "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=" + rate, "-frames:v", std::to_string(frames)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // Extra options replace these defaults instead of adding to them, so a caller that passes some
    // must name its codec too. A group of 12 frames makes most frames depend on earlier ones, so
    // jumps in a file test real seeking.
    if (extra.empty()) arguments.insert(arguments.end(), {"-c:v", "mpeg4", "-q:v", "2", "-g", "12"});
    // The output path comes last because ffmpeg applies options to the file named after them.
    arguments.push_back(path);
    EXPECT_TRUE(MakeWithFfmpeg(arguments)) << name;
    // Remembered even when ffmpeg failed: the test is marked as failed, yet the path is returned
    // and later calls with this name do not try again.
    made_[name] = path;
    return path;
  }

 private:
  TemporaryFolder folder_;
  std::map<std::string, std::string> made_;
};

// A function static is built at the first call and lives until the program ends, which lets tests
// reuse one another's files.
TrackFiles& Files() {
  static TrackFiles files;
  return files;
}

// Counts the decodes a real reader is asked for, passing everything on; or
// reports the file's format with a frame rate of no frames.
class CountingReader final : public platform::ComObject<IRovaFileReader> {
 public:
  // Callers pass the pointer of a temporary ComPtr, so the member has to hold its own reference
  // for the wrapped reader to outlive that statement.
  explicit CountingReader(IRovaFileReader* reader) : reader_(reader) {}

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override {
    return reader_->Open(path, flags, device, cancel);
  }
  HRESULT Close() noexcept override { return reader_->Close(); }
  HRESULT GetPath(const wchar_t** path) noexcept override { return reader_->GetPath(path); }
  HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept override { return reader_->GetStreamFormat(format); }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    if (!zeroRate) return reader_->GetVideoInfo(out);
    ComPtr<IRovaVideoInfo> format;
    const HRESULT hr = reader_->GetVideoInfo(format.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    if (const HRESULT cloned = format->Clone(out); FAILED(cloned)) return cloned;
    return (*out)->SetFrameRate(RovaMakePair(0, 1));
  }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override { return reader_->GetVideoStreamInfo(out); }
  HRESULT GetTotalFrames(INT* frames) noexcept override { return reader_->GetTotalFrames(frames); }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override { return reader_->GetAudioInfo(out); }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override { return reader_->GetAudioStreamInfo(out); }
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override { return reader_->GetAudioLength(sampleFrames); }
  HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override {
    ++decodes;
    if (frame <= lastAsked.exchange(frame)) ++backward;
    if (++inside > 1) overlapped = true;
    // A slow decode widens the moment another could come beside it.
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const HRESULT hr = reader_->GetVideoBuffer(frame, fourCC, destination, flags);
    --inside;
    return hr;
  }
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override {
    return reader_->GetAudioBuffer(position, buffer, count, delivered, option);
  }
  HRESULT Activate(INT active) noexcept override { return reader_->Activate(active); }
  HRESULT GetUserData(IRovaUserData** out) noexcept override { return reader_->GetUserData(out); }

  std::atomic<int> decodes{0};
  // Decodes of a frame not after the one asked before, which a reader
  // reaches by going back to the key frame before it.
  std::atomic<int> backward{0};
  std::atomic<INT> lastAsked{-1};
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  // Plain bools are enough here: the tests set them before handing the reader to the track, so no
  // decode runs while they change.
  bool zeroRate = false;
  bool slow = false;

 private:
  ComPtr<IRovaFileReader> reader_;
};

class TrackReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(library_.Load(L"RovaReader.dll"), S_OK);
    create_ = library_.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
    ASSERT_TRUE(create_);
    ASSERT_EQ(track.Initialize(), S_OK);
  }

  // Uses EXPECT because ASSERT returns without a value and compiles only in void functions. After
  // a failed open the reader is still returned, so the failures that follow in the test may be
  // mere consequences.
  ComPtr<IRovaFileReader> Open(const std::string& path) {
    ComPtr<IRovaFileReader> reader;
    EXPECT_EQ(create_(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    EXPECT_EQ(reader->Open(platform::Utf8ToWide(path).c_str(), 0, nullptr, nullptr), S_OK) << path;
    return reader;
  }

  ComPtr<IRovaVideoFrame> Frame() {
    ComPtr<IRovaVideoInfo> format;
    EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
    EXPECT_EQ(format->SetFourCC(kNV12), S_OK);
    format->SetSize(RovaMakePair(kWidth, kHeight));
    ComPtr<IRovaVideoFrame> frame;
    EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
    return frame;
  }

  // Each pair is a start frame and an end frame, the end not included: 40 frames from frame 0 give
  // {0, 40}.
  std::vector<std::pair<INT, INT>> Placement() {
    std::vector<std::pair<INT, INT>> placed;
    for (const auto& file : track.Files()) placed.emplace_back(file->startFrame, file->endFrame);
    return placed;
  }

  // Declared before the track because members are initialized in this order and the track's
  // initializer takes the logger's pointer.
  ComPtr<RecordingLogger> logger = RecordingLogger::Create();
  CTrackReader track{logger.Get(), nullptr, kNV12};

 private:
  platform::Module library_;
  decltype(&CreateRovaFileReader) create_ = nullptr;
};

TEST_F(TrackReaderTest, FilesArePlacedByTheirStartOrEndToEnd) {
  const std::string ntsc = Files().Make("ntsc.mp4", 40, "30000/1001");
  // A start of 27000000 is one second: 30000 / 1001 = 29.97 frames, rounded down to 29, and 29 +
  // 40 gives the end 69. The files overlap on frames 29 to 39, and neither is expected to be cut.
  ASSERT_EQ(track.AddTrackFile(27000000, Open(ntsc).Get()), S_OK);
  ASSERT_EQ(track.AddTrackFile(0, Open(ntsc).Get()), S_OK);
  track.FinishTrackFiles();
  // One second at 29.97 frames a second starts at frame 29; files added out
  // of time order are sorted.
  EXPECT_EQ(Placement(), (std::vector<std::pair<INT, INT>>{{0, 40}, {29, 69}}));

  CTrackReader sequential(nullptr, nullptr, kNV12);
  // With kFollowsPrevious no start time is given; a file begins at the end of the one before, so
  // 100 and 50 frames cover 0 to 99 and 100 to 149.
  ASSERT_EQ(sequential.AddTrackFile(CTrackReader::kFollowsPrevious, Open(Files().Make("hundred.mp4", 100, "25")).Get()),
            S_OK);
  ASSERT_EQ(sequential.AddTrackFile(CTrackReader::kFollowsPrevious, Open(Files().Make("fifty.mp4", 50, "25")).Get()),
            S_OK);
  sequential.FinishTrackFiles();
  ASSERT_EQ(sequential.Files().size(), 2u);
  EXPECT_EQ(sequential.Files()[0]->endFrame, 100);
  EXPECT_EQ(sequential.Files()[1]->startFrame, 100);
  EXPECT_EQ(sequential.Files()[1]->endFrame, 150);
  INT index = -1;
  INT frame = -1;
  INT64 inFile = -1;
  // Position 1925 is frame 120 plus 5 sixteenths. The second file starts at 100, so the answer is
  // its frame 20, and the position inside it keeps the fraction: 16 * 20 + 5 = 325.
  EXPECT_EQ(sequential.FindFile(16 * 120 + 5, &index, &frame, &inFile, nullptr), S_OK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(frame, 20);
  EXPECT_EQ(inFile, 16 * 20 + 5);
  // Frame 150 is the first one past the end. The failed lookup still writes the index: it goes to
  // 0 although the lookup before left 1 in it.
  EXPECT_EQ(sequential.FindFile(16 * 150, &index, &frame, &inFile, nullptr), E_FAIL);
  EXPECT_EQ(index, 0);
}

TEST_F(TrackReaderTest, FramesAreTheFilesPicturesAndGapsAreBlack) {
  const std::string first = Files().Make("first.mp4", 30, "25");
  // Negating the picture makes frame n of this file differ from frame n of the first, so a read
  // from the wrong file shows.
  const std::string second = Files().Make("second.mp4", 30, "25", {"-vf", "negate", "-c:v", "mpeg4", "-q:v", "2"});
  ASSERT_EQ(track.AddTrackFile(0, Open(first).Get()), S_OK);
  // Two seconds at 25 frames a second place this file at frame 50, while the first one ends at 30.
  ASSERT_EQ(track.AddTrackFile(27000000 * 2, Open(second).Get()), S_OK);
  track.FinishTrackFiles();
  ASSERT_EQ(track.BuildTrackFormat(), S_OK);
  EXPECT_EQ(track.TrackFormat()->GetFourCC(), kNV12);
  const ComPtr<IRovaVideoFrame> frame = Frame();
  // Position 16 * 29 + 9 lies inside the first file's last frame and must still show frame 29.
  // Track frame 63 is frame 63 - 50 = 13 of the second file.
  for (const auto& [position, path, n] : {std::tuple{16 * 7, first, 7}, std::tuple{16 * 29 + 9, first, 29},
                                          std::tuple{16 * 50, second, 0}, std::tuple{16 * 63, second, 13}}) {
    ASSERT_EQ(track.ReadFrame(position, kNV12, frame.Get(), 16, 0), S_OK) << position;
    EXPECT_EQ(Pixels(frame.Get()), FramePicture(path, n, "nv12")) << position;
  }
  // Frames 30 to 49 lie between the files.
  EXPECT_EQ(track.ReadFrame(16 * 40, kNV12, frame.Get(), 16, 0), E_FAIL);
  // A read in a gap reports failure yet still fills the target, so the buffer is checked after
  // E_FAIL. Black is 16 in the first 64 * 48 = 3072 luma bytes and 128 in the chroma after them.
  const std::vector<BYTE> black = Pixels(frame.Get());
  for (size_t i = 0; i < black.size(); ++i) ASSERT_EQ(black[i], i < kWidth * kHeight ? 16 : 128) << i;
  // Frame 7 does have a picture, so the failure here comes from the null target.
  EXPECT_EQ(track.ReadFrame(16 * 7, kNV12, nullptr, 16, 0), E_FAIL);
}

TEST_F(TrackReaderTest, SectionAndRateConvertingReadersServeTheirFrames) {
  const std::string source = Files().Make("source.mp4", 30, "30000/1001");
  // The fixture exports only the plain reader's creator and keeps its module private, so this test
  // loads the library itself to reach the other two.
  const auto library = [] {
    auto module = std::make_unique<platform::Module>();
    EXPECT_EQ(module->Load(L"RovaReader.dll"), S_OK);
    return module;
  }();
  const auto section = library->Export<decltype(&CreateRovaSectionFileReader)>("CreateRovaSectionFileReader");
  const auto convert = library->Export<decltype(&CreateRovaFrameRateConvertReader)>("CreateRovaFrameRateConvertReader");
  ASSERT_TRUE(section && convert);
  ComPtr<IRovaFileReader> part;
  // Takes 10 frames from frame 5 on, which is why the placement below must be 0 to 10.
  ASSERT_EQ(section(part.ReleaseAndGetAddressOf(), 5, 10, Open(source).Get(), nullptr), S_OK);
  ComPtr<IRovaFileReader> doubled;
  ASSERT_EQ(convert(doubled.ReleaseAndGetAddressOf(), RovaMakePair(60000, 1001), 2, Open(source).Get(), nullptr), S_OK);
  ASSERT_EQ(track.AddTrackFile(CTrackReader::kFollowsPrevious, part.Get()), S_OK);
  ASSERT_EQ(track.AddTrackFile(CTrackReader::kFollowsPrevious, doubled.Get()), S_OK);
  track.FinishTrackFiles();
  ASSERT_EQ(Placement().at(0), std::make_pair(0, 10));
  const INT doubledStart = Placement().at(1).first;
  EXPECT_EQ(doubledStart, 10);
  const ComPtr<IRovaVideoFrame> frame = Frame();
  // The section's frame k is the file's frame 5 + k.
  for (const INT k : {0, 4, 9}) {
    ASSERT_EQ(track.ReadFrame(16 * k, kNV12, frame.Get(), 16, 0), S_OK) << k;
    EXPECT_EQ(Pixels(frame.Get()), FramePicture(source, 5 + k, "nv12")) << k;
  }
  // At twice the rate, frame 2m shows the file's frame m.
  for (const INT m : {0, 7, 20}) {
    // For m = 7 this reads track frame 10 + 14 = 24 and expects frame 7 of the source.
    ASSERT_EQ(track.ReadFrame(16 * (doubledStart + 2 * m), kNV12, frame.Get(), 16, 0), S_OK) << m;
    EXPECT_EQ(Pixels(frame.Get()), FramePicture(source, m, "nv12")) << m;
  }
}

TEST_F(TrackReaderTest, AtMostFourReadersOfATrackAreSwitchedOn) {
  const std::string path = Files().Make("short.mp4", 10, "25");
  std::vector<ComPtr<IRovaFileReader>> readers;
  // Five files of ten frames each, so file i covers frames 10 * i to 10 * i + 9. The test keeps
  // its own references in order to ask each reader for its state later.
  for (int i = 0; i < 5; ++i) {
    readers.push_back(Open(path));
    ASSERT_EQ(track.AddTrackFile(CTrackReader::kFollowsPrevious, readers.back().Get()), S_OK);
  }
  track.FinishTrackFiles();
  const ComPtr<IRovaVideoFrame> frame = Frame();
  const auto active = [&](int i) {
    ComPtr<IRovaFileReader2> state;
    EXPECT_EQ(readers[static_cast<size_t>(i)]->QueryInterface(IID_IRovaFileReader2, state.ReleaseAndGetVoidAddress()),
              S_OK);
    return state->IsActive();
  };
  // Reads frames 1, 11, 21 and 31, one in each of the first four files, which fills the limit
  // without passing it.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(track.ReadFrame(16 * (10 * i + 1), kNV12, frame.Get(), 16, 0), S_OK);
  for (int i = 0; i < 4; ++i) EXPECT_NE(active(i), 0) << i;
  // Frame 41 needs the fifth reader, so one of the four must be switched off. File 0 is expected
  // to go; it is the one read longest ago.
  ASSERT_EQ(track.ReadFrame(16 * 41, kNV12, frame.Get(), 16, 0), S_OK);
  EXPECT_EQ(active(0), 0);
  for (int i = 1; i < 5; ++i) EXPECT_NE(active(i), 0) << i;
}

TEST_F(TrackReaderTest, SlowSpeedsDecodeEachFrameOnceAndNormalSpeedDecodesEveryTime) {
  const std::string path = Files().Make("slow.mp4", 20, "25");
  ComPtr<CountingReader> reader(new CountingReader(Open(path).Get()));
  ASSERT_EQ(track.AddTrackFile(0, reader.Get()), S_OK);
  track.FinishTrackFiles();
  const ComPtr<IRovaVideoFrame> frame = Frame();
  // A quarter speed: four positions of frame 5, one decode.
  for (INT64 position = 16 * 5; position < 16 * 6; position += 4) {
    // With a step of 4 the loop reads positions 80, 84, 88 and 92, all inside frame 5. The first
    // read decodes and the other three must be answered from the kept picture.
    ASSERT_EQ(track.ReadFrame(position, kNV12, frame.Get(), 4, 0), S_OK);
    EXPECT_EQ(Pixels(frame.Get()), FramePicture(path, 5, "nv12")) << position;
  }
  EXPECT_EQ(reader->decodes, 1);
  // At 1x nothing is kept.
  ASSERT_EQ(track.ReadFrame(16 * 6, kNV12, frame.Get(), 16, 0), S_OK);
  // The same frame is read twice at normal speed and decoded both times, taking the count from 1
  // to 3.
  ASSERT_EQ(track.ReadFrame(16 * 6, kNV12, frame.Get(), 16, 0), S_OK);
  EXPECT_EQ(reader->decodes, 3);
  // Another decode mode is another picture.
  ASSERT_EQ(track.ReadFrame(16 * 7, kNV12, frame.Get(), 4, 0), S_OK);
  // Same frame and same step as the read before, but other flags, so the kept picture must not be
  // used: decodes four and five.
  ASSERT_EQ(track.ReadFrame(16 * 7 + 4, kNV12, frame.Get(), 4, ROVA_READ_APPLY_MASKS), S_OK);
  EXPECT_EQ(reader->decodes, 5);
  ASSERT_EQ(track.ReleaseCachedFrame(), S_OK);
  // Without the release before it, this read would match the kept picture in frame and flags; the
  // sixth decode proves that it was dropped.
  ASSERT_EQ(track.ReadFrame(16 * 7 + 8, kNV12, frame.Get(), 4, ROVA_READ_APPLY_MASKS), S_OK);
  EXPECT_EQ(reader->decodes, 6);
}

// A play reads ahead of the frame it asks for; each answer must still be the
// file's own picture with its time, into whichever frame it is read, through
// jumps, speeds, file ends and the other reads of the track in between.
// A read that is not the play's decodes on the reader itself, which must
// never run beside a decode ahead on it: a reader may take one at a time.
TEST_F(TrackReaderTest, AnOutsideReadNeverDecodesBesideTheReadAhead) {
  ComPtr<CountingReader> reader(new CountingReader(Open(Files().Make("ahead.mp4", 40, "25")).Get()));
  // Set before the reader joins the track, so decodes on both threads take long enough to collide
  // if nothing keeps them apart.
  reader->slow = true;
  ASSERT_EQ(track.AddTrackFile(CTrackReader::kFollowsPrevious, reader.Get()), S_OK);
  track.FinishTrackFiles();
  const ComPtr<IRovaVideoFrame> frame = Frame();
  for (int round = 0; round < 5; ++round) {
    // The last argument marks this read as the play's, which sets off decodes ahead. The read of
    // frame 30 follows at once, while those are likely still running; timing decides, hence
    // several rounds.
    ASSERT_EQ(track.ReadFrame(16 * round, kNV12, frame.Get(), 16, 0, true), S_OK);
    ASSERT_EQ(track.ReadFrame(16 * 30, kNV12, frame.Get(), 16, 0, false), S_OK);
  }
  EXPECT_FALSE(reader->overlapped);
}

TEST_F(TrackReaderTest, APlayGetsEachFramesPictureWhateverItReadAhead) {
  const std::string first = Files().Make("ahead.mp4", 40, "25");
  const std::string second = Files().Make("second.mp4", 30, "25", {"-vf", "negate", "-c:v", "mpeg4", "-q:v", "2"});
  ComPtr<CountingReader> reader(new CountingReader(Open(first).Get()));
  ASSERT_EQ(track.AddTrackFile(CTrackReader::kFollowsPrevious, reader.Get()), S_OK);
  ASSERT_EQ(track.AddTrackFile(CTrackReader::kFollowsPrevious, Open(second).Get()), S_OK);
  track.FinishTrackFiles();
  // Its pictures are decoded ahead of the play, on a thread of their own.
  const ComPtr<IRovaVideoFrame> first0 = Frame();
  ASSERT_EQ(track.ReadFrame(0, kNV12, first0.Get(), 16, 0, true), S_OK);
  (void)WaitFor([&] { return reader->decodes >= 1 + static_cast<int>(TrackReadAhead::kDepth); });
  EXPECT_EQ(reader->decodes, 1 + static_cast<int>(TrackReadAhead::kDepth));

  // The picture's time, when its reader gives one.
  const auto timeOf = [](IRovaVideoFrame* frame) {
    ComPtr<IRovaUserData> data;
    UINT64 time = 0;
    EXPECT_EQ(frame->GetUserData(data.ReleaseAndGetAddressOf()), S_OK);
    const HRESULT found = data->GetValue(ROVA_USERDATA_PRESENTATION_TIME, &time);
    return std::make_pair(found, time);
  };
  const ComPtr<IRovaFileReader> direct = Open(first);
  struct Read {
    INT frame;
    INT step;
    bool playing;
  };
  const std::vector<Read> reads{
      {1, 16, true},   {2, 16, true},  {3, 16, true},  {4, 16, true},  {5, 16, true},  {6, 16, true},
      {20, 16, false}, {7, 16, true},  {8, 16, true},  {30, 16, true}, {31, 16, true}, {33, 32, true},
      {35, 32, true},  {37, 32, true}, {38, 16, true}, {39, 16, true}, {40, 16, true}, {41, 16, true},
      {10, 8, true},   {11, 16, true}, {12, 16, true}, {36, 48, true}, {39, 48, true}, {42, 48, true},
  };
  std::vector<ComPtr<IRovaVideoFrame>> frames{Frame(), Frame(), Frame()};
  for (size_t i = 0; i < reads.size(); ++i) {
    const Read& read = reads[i];
    SCOPED_TRACE(testing::Message() << "read " << i << ", frame " << read.frame);
    IRovaVideoFrame* frame = frames[i % frames.size()].Get();
    ComPtr<IRovaUserData> data;
    ASSERT_EQ(frame->GetUserData(data.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(data->SetValue(77, i), S_OK);
    ASSERT_EQ(track.ReadFrame(16 * read.frame, kNV12, frame, read.step, 0, read.playing), S_OK);
    const bool inFirst = read.frame < 40;
    EXPECT_EQ(Pixels(frame), FramePicture(inFirst ? first : second, inFirst ? read.frame : read.frame - 40, "nv12"));
    // What the frame held beside the picture stays, as after any decode.
    UINT64 kept = 0;
    EXPECT_EQ(data->GetValue(77, &kept), S_OK);
    EXPECT_EQ(kept, i);
    if (inFirst) {
      const ComPtr<IRovaVideoFrame> expected = Frame();
      ASSERT_EQ(direct->GetVideoBuffer(read.frame, kNV12, expected.Get(), 0), S_OK);
      EXPECT_EQ(timeOf(frame), timeOf(expected.Get()));
    }
  }
}

// A play that passes over frames, as one dropping late pictures does, takes
// the frames further on from what it read ahead, and the reader never goes
// back in the file for them.
TEST_F(TrackReaderTest, APlayPassingOverFramesTakesThemFromTheReadAhead) {
  const std::string path = Files().Make("skips.mp4", 40, "25");
  ComPtr<CountingReader> reader(new CountingReader(Open(path).Get()));
  ASSERT_EQ(track.AddTrackFile(CTrackReader::kFollowsPrevious, reader.Get()), S_OK);
  track.FinishTrackFiles();
  const ComPtr<IRovaVideoFrame> frame = Frame();
  int read = 0;
  for (const INT position : {0, 2, 3, 6, 7, 11, 12}) {
    SCOPED_TRACE(testing::Message() << "frame " << position);
    ASSERT_EQ(track.ReadFrame(16 * position, kNV12, frame.Get(), 16, 0, true), S_OK);
    EXPECT_EQ(Pixels(frame.Get()), FramePicture(path, position, "nv12"));
    // The read-ahead holds its full depth before the next frame is asked.
    read = position + 1 + static_cast<int>(TrackReadAhead::kDepth);
    (void)WaitFor([&] { return reader->lastAsked >= read - 1; });
    EXPECT_EQ(reader->lastAsked, read - 1);
  }
  EXPECT_EQ(reader->backward, 0);
}

TEST_F(TrackReaderTest, SlowSpeedsShowInterlacedPicturesFieldByFieldInTheirOrder) {
  // The last two numbers index the pictures array built below: top field first must show field 1
  // then 2, bottom field first 2 then 1, and a progressive picture is shown whole both times.
  const struct {
    const char* name;
    std::vector<std::string> encoding;
    INT fieldOrder;
    INT firstHalf, secondHalf;  // the field shown, 0 for the whole picture
  } cases[] = {
      {"tff.mpg", {"-vf", "setfield=tff", "-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1"}, 0, 1, 2},
      {"bff.mpg", {"-vf", "setfield=bff", "-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "0"}, 1, 2, 1},
      {"progressive.mp4", {}, 2, 0, 0},
  };
  ComPtr<IRovaStretch> stretch;
  ASSERT_EQ(CreateRovaStretch(stretch.ReleaseAndGetAddressOf(), nullptr), S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Files().Make(c.name, 10, "25", c.encoding);
    // A new track for each case, so no picture kept from the previous file can answer a read.
    CTrackReader slow(nullptr, nullptr, kNV12);
    ASSERT_EQ(slow.Initialize(), S_OK);
    ASSERT_EQ(slow.AddTrackFile(0, Open(path).Get()), S_OK);
    slow.FinishTrackFiles();
    // The whole picture and each field of it, as the scaler's field copy makes them.
    const ComPtr<IRovaVideoFrame> whole = Frame();
    ASSERT_EQ(Open(path)->GetVideoBuffer(4, kNV12, whole.Get(), 0), S_OK);
    ComPtr<IRovaVideoInfo> format;
    ASSERT_EQ(whole->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    // Confirms that the decoded frame reports the field order the case relies on, before the
    // halves are judged by it.
    ASSERT_EQ(format->GetFieldOrder(), c.fieldOrder);
    // Entry 0 is the whole picture; the loop fills entries 1 and 2 by field number.
    std::vector<BYTE> pictures[3] = {Pixels(whole.Get())};
    for (INT field = 1; field <= 2; ++field) {
      const ComPtr<IRovaVideoFrame> copy = Frame();
      ASSERT_EQ(stretch->DeinterlaceFrame(whole.Get(), copy.Get(), field), S_OK);
      pictures[field] = Pixels(copy.Get());
    }
    if (c.fieldOrder != 2) {
      // If both fields gave the same picture, the checks below would pass in either order and
      // prove nothing.
      ASSERT_NE(pictures[1], pictures[2]);
    }
    // Half speed: the first half of the frame's time, then the second.
    const ComPtr<IRovaVideoFrame> frame = Frame();
    // Frame 4 covers positions 64 to 79. A step of 8 reads it at 64 and at 72, one read for each
    // half.
    ASSERT_EQ(slow.ReadFrame(16 * 4, kNV12, frame.Get(), 8, 0), S_OK);
    EXPECT_EQ(Pixels(frame.Get()), pictures[c.firstHalf]);
    ASSERT_EQ(slow.ReadFrame(16 * 4 + 8, kNV12, frame.Get(), 8, 0), S_OK);
    EXPECT_EQ(Pixels(frame.Get()), pictures[c.secondHalf]);
  }
}

TEST_F(TrackReaderTest, AFileWhoseFramesCannotBeCountedOrPlacedIsRefused) {
  ComPtr<IRovaFileReader> reader = Open(Files().Make("short.mp4", 10, "25"));
  // A closed reader cannot give its frame count, which makes the track refuse it and log the
  // reason.
  ASSERT_EQ(reader->Close(), S_OK);
  EXPECT_TRUE(FAILED(track.AddTrackFile(0, reader.Get())));
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"cannot get total frame"));
  EXPECT_TRUE(track.Files().empty());
  // With no file accepted the track is empty, and an empty track has no format to build.
  EXPECT_EQ(track.BuildTrackFormat(), E_FAIL);
  // A rate of no frames cannot place the file.
  ComPtr<CountingReader> noRate(new CountingReader(Open(Files().Make("short.mp4", 10, "25")).Get()));
  noRate->zeroRate = true;
  // The wrapper still counts frames normally, so the rate is the only thing changed that can cause
  // this refusal. The refused file must not stay in the list.
  EXPECT_EQ(track.AddTrackFile(27000000, noRate.Get()), E_INVALIDARG);
  EXPECT_TRUE(track.Files().empty());
}

}  // namespace
