// The section reader over in-memory sources: the frame and audio windows it
// derives, what it asks of its source for a read, and what it passes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "PictureListReader.h"
#include "RovaReader/bridge/CReaderBridge.h"
#include "RovaReader/bridge/CSectionFileReader.h"
#include "platform/text/Utf.h"
#include "support/InterfaceLayout.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

// A frame of this rate lasts 27,000,000 * 1001 / 30000 = 900,900 ticks, which the audio figures
// below build on.
constexpr UINT64 k2997 = RovaMakePair(30000, 1001);
constexpr INT kProgressive = 2;
constexpr INT kWidth = 16;
constexpr INT kHeight = 8;
constexpr INT kBlockAlign = 4;  // the source's 16-bit stereo
// As a duration this asks for all that is left of the source; as an offset it tests sums that
// don't fit an INT.
constexpr INT kMaxFrames = std::numeric_limits<INT>::max();

// Passes the section's creation result through unchanged, so tests can check refusals; whatever
// out held before is released first.
HRESULT Cut(IRovaFileReader* source, INT offset, INT duration, ComPtr<IRovaFileReader>& out,
            IRovaLogger* logger = nullptr) {
  return CSectionFileReader::CreateInstance(out.ReleaseAndGetAddressOf(), offset, duration, source, logger);
}

// The source claims this many frames but holds no pictures, which is enough for tests that only
// look at windows. It has no sound until a test sets audioLength.
ComPtr<PictureListReader> SourceOf(INT frames, UINT64 rate = k2997) {
  const auto source = PictureListReader::Create(rate, kProgressive, kWidth, kHeight, {});
  source->totalFrames = frames;
  return source;
}

ComPtr<IRovaSectionFileReader> WindowOf(IRovaFileReader* section) {
  return platform::QueryAs<IRovaSectionFileReader>(section);
}

// The offset and the duration are each turned into ticks and then into sample frames. Two frames
// in is 1,801,800 ticks, or 3203.2 and so 3203; three frames last 2,702,700 ticks, or 4804.8 and
// so 4804. The length is then cut to what the source has left: 150000 - 144144 = 5856 when the
// audio ends first, and 0, not a negative number, when the offset lies past its end.
TEST(SectionFileReader, DerivesItsFrameAndAudioWindows) {
  struct Case {
    const char* name;
    INT sourceFrames;
    UINT64 rate;
    INT samplesPerSec;
    INT64 sourceAudio;
    INT offset;
    INT duration;
    INT frames;
    INT64 audioOffset;
    INT64 audioLength;
  };
  // At 29.97 a frame lasts 900900 ticks of 27 MHz, 1601.6 sample frames of
  // 48 kHz; both steps truncate.
  const Case cases[] = {
      {"whole source", 300, k2997, 48000, 480480, 0, 300, 300, 0, 480480},
      {"first frame", 300, k2997, 48000, 480480, 0, 1, 1, 0, 1601},
      {"one frame in", 300, k2997, 48000, 480480, 1, 1, 1, 1601, 1601},
      {"two frames in", 300, k2997, 48000, 480480, 2, 3, 3, 3203, 4804},
      {"one second in", 300, k2997, 48000, 480480, 30, 60, 60, 48048, 96096},
      {"long recording", 40000, k2997, 48000, 70'000'000, 30000, 100, 100, 48'048'000, 160160},
      // The video stops at the source's end; the audio spans the duration
      // asked for, as far as the source's audio goes.
      {"past the end", 100, k2997, 48000, 480480, 90, 50, 10, 144144, 80080},
      {"audio ends first", 100, k2997, 48000, 150000, 90, 10, 10, 144144, 5856},
      {"audio ended", 100, k2997, 48000, 100000, 90, 10, 10, 144144, 0},
      {"rest of the file", 300, k2997, 48000, 480480, 100, kMaxFrames, 200, 160160, 320320},
      {"empty", 300, k2997, 48000, 480480, 10, 0, 0, 16016, 0},
      {"25 fps at 44.1 kHz", 100, RovaMakePair(25, 1), 44100, 176400, 25, 50, 50, 44100, 88200},
      {"59.94 fps", 600, RovaMakePair(60000, 1001), 48000, 480480, 1, 2, 2, 800, 1601},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = SourceOf(c.sourceFrames, c.rate);
    source->samplesPerSec = c.samplesPerSec;
    source->audioLength = c.sourceAudio;
    ComPtr<IRovaFileReader> section;
    ASSERT_EQ(Cut(source.Get(), c.offset, c.duration, section), S_OK);
    // The getters' results start at -1, a value no case expects, so a getter that returns S_OK
    // without writing is caught.
    INT frames = -1;
    EXPECT_EQ(section->GetTotalFrames(&frames), S_OK);
    EXPECT_EQ(frames, c.frames);
    INT64 length = -1;
    EXPECT_EQ(section->GetAudioLength(&length), S_OK);
    EXPECT_EQ(length, c.audioLength);
    const auto window = WindowOf(section.Get());
    INT offset = -1;
    EXPECT_EQ(window->GetOffsetFrame(&offset), S_OK);
    EXPECT_EQ(offset, c.offset);
    INT64 audioOffset = -1;
    EXPECT_EQ(window->GetAudioOffset(&audioOffset), S_OK);
    EXPECT_EQ(audioOffset, c.audioOffset);
    // The source's full sizes stay available beside the cut ones, even where the window is
    // shorter.
    EXPECT_EQ(window->GetSourceTotalFrames(&frames), S_OK);
    EXPECT_EQ(frames, c.sourceFrames);
    EXPECT_EQ(window->GetSourceAudioLength(&length), S_OK);
    EXPECT_EQ(length, c.sourceAudio);
  }
}

// The offset must name an existing frame, so 100 of 100 is refused, and 101 is refused even with
// nothing to read. The largest INT plus 1 would wrap if offset and duration were added unchecked,
// and 5 with -5 shows that a harmless sum doesn't excuse a negative duration.
TEST(SectionFileReader, RefusesAWindowOutsideItsSource) {
  struct Case {
    INT offset;
    INT duration;
  };
  const Case cases[] = {{100, 10}, {101, 0}, {kMaxFrames, 1}, {-1, 10}, {std::numeric_limits<INT>::min(), 10},
                        {0, -1},   {5, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << ", " << c.duration);
    const auto source = SourceOf(100);
    source->audioLength = 48000;
    ComPtr<IRovaFileReader> section;
    EXPECT_EQ(Cut(source.Get(), c.offset, c.duration, section), E_INVALIDARG);
    EXPECT_FALSE(section);
    // Release returns the count that is left, so this pair reads the count without changing it: 1
    // means that only the local pointer holds the source.
    source->AddRef();
    EXPECT_EQ(source->Release(), 1u) << "the source is still held";
  }
  const auto logger = RecordingLogger::Create();
  ComPtr<IRovaFileReader> section;
  // The unnamed source lives until the end of this statement, long enough for the call. The text
  // matched below has two spaces before "total".
  EXPECT_EQ(Cut(SourceOf(100).Get(), 100, 10, section, logger.Get()), E_INVALIDARG);
  EXPECT_TRUE(logger->Contains(Level::Error, L"offset frame is larger than  total frame(100)"));
}

// Offset 90 of 100 frames leaves 10 of the 50 asked for, so frames 0 to 9 are valid and map to
// source frames 90 to 99. The first byte tells the pictures apart: source picture 99 carries 100
// and picture 90 carries 91.
TEST(SectionFileReader, ReadsFramesOfItsWindowOnly) {
  const auto logger = RecordingLogger::Create();
  const auto source =
      PictureListReader::Create(k2997, kProgressive, kWidth, kHeight, NumberedPictures(100, kWidth, kHeight));
  ComPtr<IRovaFileReader> section;
  ASSERT_EQ(Cut(source.Get(), 90, 50, section, logger.Get()), S_OK);
  const auto frame = MakeI420Frame(kWidth, kHeight);

  ASSERT_EQ(section->GetVideoBuffer(9, VideoFourCC_I420, frame.Get(), ROVA_READ_APPLY_MASKS), S_OK);
  EXPECT_EQ(PackedPlanes(frame.Get()).front(), 100);
  // A format of 0 and no flags have to reach the source as they are, as the recorded requests
  // below confirm.
  ASSERT_EQ(section->GetVideoBuffer(0, 0, frame.Get(), 0), S_OK);
  EXPECT_EQ(PackedPlanes(frame.Get()).front(), 91);
  EXPECT_EQ(source->pictureRequests,
            (std::vector<PictureRequest>{{99, VideoFourCC_I420, ROVA_READ_APPLY_MASKS}, {90, 0, 0}}));

  // Forgetting the two good reads lets the empty list below prove that none of the refused ones
  // reached the source.
  source->pictureRequests.clear();
  // The first frame past the window gives S_FALSE, which SUCCEEDED accepts, so callers must
  // compare with S_OK to know that they got a picture.
  EXPECT_EQ(section->GetVideoBuffer(10, VideoFourCC_I420, frame.Get(), 0), S_FALSE);
  EXPECT_TRUE(logger->Contains(Level::Warn, L"10 frame is out of duration. total duration is 10"));
  // A negative frame would reach the source's frames before the window.
  EXPECT_EQ(section->GetVideoBuffer(-1, VideoFourCC_I420, frame.Get(), 0), E_INVALIDARG);
  EXPECT_EQ(section->GetVideoBuffer(std::numeric_limits<INT>::min(), VideoFourCC_I420, frame.Get(), 0), E_INVALIDARG);
  EXPECT_TRUE(source->pictureRequests.empty());
  // The frame still holds the picture of the last good read, so refused reads leave it untouched.
  EXPECT_EQ(PackedPlanes(frame.Get()).front(), 91);
}

TEST(SectionFileReader, ReadsAudioOfItsWindowOnly) {
  // Offset 30 frames at 29.97 is 48048 sample frames in; 60 frames last 96096.
  constexpr INT64 kOffset = 48048;
  constexpr INT64 kLength = 96096;
  struct Case {
    INT64 position;
    INT count;
    HRESULT result;
    // Positions here are the source's, so the window's audio offset is already added.
    std::optional<SoundRequest> asked;  // none: the source is not asked
    INT sounding;                       // leading sample frames the source filled
  };
  // A read that crosses the end is shortened for the source: 10 of 100 sample frames are asked for
  // and the other 90 become silence. Exactly at the end the source is still asked, for 0; one
  // further it isn't, and the result turns to S_FALSE.
  const Case cases[] = {
      {0, 100, S_OK, SoundRequest{kOffset, 100}, 100},
      {5000, 1, S_OK, SoundRequest{kOffset + 5000, 1}, 1},
      {kLength - 10, 100, S_OK, SoundRequest{kOffset + kLength - 10, 10}, 10},
      {kLength, 100, S_OK, SoundRequest{kOffset + kLength, 0}, 0},
      {kLength + 1, 100, S_FALSE, std::nullopt, 0},
      {-1, 100, E_INVALIDARG, std::nullopt, 0},
      {0, -1, E_INVALIDARG, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " x " << c.count);
    const auto source = SourceOf(300);
    source->audioLength = 480480;
    ComPtr<IRovaFileReader> section;
    ASSERT_EQ(Cut(source.Get(), 30, 60, section), S_OK);
    // The filler is not zero, so a tail the section failed to silence shows up. The maximum keeps
    // a count of -1 from becoming a huge size.
    std::vector<BYTE> buffer(static_cast<std::size_t>(std::max(c.count, 0) * kBlockAlign), 0xEE);
    INT delivered = -1;
    EXPECT_EQ(section->GetAudioBuffer(c.position, buffer.data(), c.count, &delivered, 0), c.result);
    if (c.asked)
      EXPECT_EQ(source->soundRequests, std::vector<SoundRequest>{*c.asked});
    else
      EXPECT_TRUE(source->soundRequests.empty());
    // A refused read promises nothing about the buffer or the delivered count, so neither is
    // checked. S_FALSE is no failure and goes on: its buffer must be all silence.
    if (FAILED(c.result)) continue;
    // For the read that crosses the end this is 10 * 4 = 40 bytes in, with 360 bytes of silence
    // after it.
    const auto loud = buffer.begin() + c.sounding * kBlockAlign;
    EXPECT_TRUE(std::all_of(buffer.begin(), loud, [](BYTE b) { return b == PictureListReader::kSoundByte; }));
    EXPECT_TRUE(std::all_of(loud, buffer.end(), [](BYTE b) { return b == 0; }));
    // Only sample frames from the source count as delivered, not the silence that fills the rest.
    EXPECT_EQ(delivered, c.sounding);
  }
}

// A source without sound can still be cut: creation succeeds and notes the lack at info level, and
// the audio calls fail afterwards without asking the source.
TEST(SectionFileReader, WithoutSourceAudioHasNoAudioWindow) {
  const auto logger = RecordingLogger::Create();
  const auto source = SourceOf(100);
  ComPtr<IRovaFileReader> section;
  ASSERT_EQ(Cut(source.Get(), 10, 20, section, logger.Get()), S_OK);
  EXPECT_TRUE(logger->Contains(Level::Info, L"no audio info"));
  INT64 value = 0;
  EXPECT_EQ(section->GetAudioLength(&value), E_FAIL);
  EXPECT_EQ(WindowOf(section.Get())->GetAudioOffset(&value), E_FAIL);
  BYTE buffer[kBlockAlign] = {};
  EXPECT_EQ(section->GetAudioBuffer(0, buffer, 1, nullptr, 0), E_FAIL);
  EXPECT_TRUE(source->soundRequests.empty());
}

TEST(SectionFileReader, RefusesASourceWithoutVideo) {
  const auto logger = RecordingLogger::Create();
  const auto source = SourceOf(100);
  source->videoInfoResult = E_NOTIMPL;
  ComPtr<IRovaFileReader> section;
  // The source's own error code comes back, not a general one, so a caller can tell why the cut
  // failed.
  EXPECT_EQ(Cut(source.Get(), 0, 10, section, logger.Get()), E_NOTIMPL);
  EXPECT_TRUE(logger->Contains(Level::Error, L"no video info"));
  // A null source is told apart from one without video by its own code.
  EXPECT_EQ(Cut(nullptr, 0, 10, section), E_POINTER);
}

// The first line shows the 50 frames asked for and the second the 10 that exist. The audio figure
// follows the request: 50 * 1601.6 = 80080, not the 16016 of 10 frames.
TEST(SectionFileReader, LogsTheWindowItDerived) {
  const auto logger = RecordingLogger::Create();
  const auto source = SourceOf(100);
  source->audioLength = 480480;
  ComPtr<IRovaFileReader> section;
  ASSERT_EQ(Cut(source.Get(), 90, 50, section, logger.Get()), S_OK);
  for (const wchar_t* line :
       {L"create SectionFileReader. offset : 90, duration : 50", L"calculated duration frame is 10",
        L"calculated offset sample : 144144, sample duration is 80080"})
    EXPECT_TRUE(logger->Contains(Level::Info, line)) << line;
}

TEST(SectionFileReader, PassesEverythingElseToItsSource) {
  auto source = SourceOf(100);
  // A plain pointer that holds no reference: after the Reset below it is valid only because the
  // section keeps the source alive.
  PictureListReader* held = source.Get();
  ComPtr<IRovaFileReader> section;
  ASSERT_EQ(Cut(source.Get(), 10, 20, section), S_OK);
  source.Reset();  // the section keeps its source

  const wchar_t* path = nullptr;
  EXPECT_EQ(section->GetPath(&path), S_OK);
  EXPECT_STREQ(path, L"/media/source.mp4");
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(section->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  // The pointers are equal, so the section hands out the source's format object itself and not a
  // copy.
  EXPECT_EQ(format.Get(), held->format.Get());
  EXPECT_EQ(section->Activate(0), S_OK);
  EXPECT_EQ(held->active, 0);
  EXPECT_EQ(platform::QueryAs<IRovaFileReader2>(section.Get())->IsActive(), 0);
  // A query for this interface gives the source's own pointer, so calls made through it bypass the
  // window and count frames from the source's start.
  EXPECT_EQ(platform::QueryAs<IRovaFileReader5>(section.Get()).Get(), static_cast<IRovaFileReader5*>(held));
  EXPECT_FALSE(platform::QueryAs<IRovaFrameRateConvertReader>(section.Get()));

  // Its user data is its own, dropped by Close; the window stays readable.
  ComPtr<IRovaUserData> userData;
  EXPECT_EQ(section->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(userData);
  // Open and Close answer S_FALSE: a section gets its source and window at creation and can't be
  // pointed at another file.
  EXPECT_EQ(section->Open(L"/other.mp4", 0, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(section->Close(), S_FALSE);
  EXPECT_EQ(section->GetUserData(userData.ReleaseAndGetAddressOf()), E_FAIL);
  INT frames = 0;
  EXPECT_EQ(section->GetTotalFrames(&frames), S_OK);
  EXPECT_EQ(frames, 20);
}

// A window of a 29.97 recording with 48 kHz sound, read through the engine's
// own MP4 reader: its pictures are the recording's from the offset on, and
// its sound is the recording's from 1001/30000 s times the offset on.
TEST(SectionFileReader, WindowsARecordingsPicturesAndSound) {
  // Declared first and so destroyed last, after the readers that have the recording open.
  const TemporaryFolder folder;
  const std::string mp4 = folder.File("recording.mp4").string();
  const ProgramResult made = RunProgram({"ffmpeg",
                                         "-nostdin",
                                         "-loglevel",
                                         "error",
                                         "-y",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "testsrc2=size=96x64:rate=30000/1001",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "sine=frequency=440:sample_rate=48000",
                                         "-t",
                                         "4",
                                         "-c:v",
                                         "libx264",
                                         "-pix_fmt",
                                         "yuv420p",
                                         "-g",
                                         "15",
                                         "-c:a",
                                         "aac",
                                         "-ac",
                                         "2",
                                         mp4});
  // Stops here with ffmpeg's own messages, as without the recording the later failures would say
  // little.
  ASSERT_EQ(made.exitCode, 0) << made.errors;
  ComPtr<IRovaFileReader> source;
  ASSERT_EQ(platform::CreateComObject<CReaderBridge>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                     EngineReaderFactories(), nullptr),
            S_OK);
  const std::wstring path = platform::Utf8ToWide(mp4);
  ASSERT_EQ(source->Open(path.c_str(), RovaOpen_LowLevelFirst, nullptr, nullptr), S_OK);
  // The encoded sound's exact length isn't assumed but asked for, and the expected window is
  // worked out from it.
  INT64 sourceSound = 0;
  ASSERT_EQ(source->GetAudioLength(&sourceSound), S_OK);

  ComPtr<IRovaFileReader> section;
  // Four seconds hold about 120 frames, so frames 30 to 89 lie well inside the recording and the
  // video needs no cut.
  ASSERT_EQ(Cut(source.Get(), 30, 60, section), S_OK);
  INT frames = 0;
  ASSERT_EQ(section->GetTotalFrames(&frames), S_OK);
  EXPECT_EQ(frames, 60);
  INT64 sound = 0;
  ASSERT_EQ(section->GetAudioLength(&sound), S_OK);
  // 60 frames last 60 * 1601.6 = 96096 sample frames, less only if the source's sound ends sooner
  // than that after sample frame 48048.
  EXPECT_EQ(sound, std::min<INT64>(96096, sourceSound - 48048));

  const auto ours = MakeI420Frame(96, 64);
  const auto theirs = MakeI420Frame(96, 64);
  // The window's first and last frames, 30 and 89 of the source, would both show an offset that is
  // wrong by one.
  for (const INT k : {0, 59}) {
    ASSERT_EQ(section->GetVideoBuffer(k, VideoFourCC_I420, ours.Get(), 0), S_OK);
    ASSERT_EQ(source->GetVideoBuffer(30 + k, VideoFourCC_I420, theirs.Get(), 0), S_OK);
    EXPECT_EQ(PackedPlanes(ours.Get()), PackedPlanes(theirs.Get())) << k;
  }
  constexpr INT kCount = 2000;
  std::vector<BYTE> windowed(kCount * kBlockAlign);
  std::vector<BYTE> direct(kCount * kBlockAlign);
  // The second position ends exactly at the window's end, so both reads must deliver the full
  // count with no silence added.
  for (const INT64 position : {INT64{0}, sound - kCount}) {
    INT fromWindow = 0;
    INT fromSource = 0;
    ASSERT_EQ(section->GetAudioBuffer(position, windowed.data(), kCount, &fromWindow, 0), S_OK);
    ASSERT_EQ(source->GetAudioBuffer(48048 + position, direct.data(), kCount, &fromSource, 0), S_OK);
    EXPECT_EQ(fromWindow, kCount);
    EXPECT_EQ(fromSource, kCount);
    // Two silent buffers would be equal whatever the offset, so at least one byte of the source's
    // sound must differ from zero.
    EXPECT_NE(std::count(direct.begin(), direct.end(), 0), kCount * kBlockAlign) << "silence proves nothing";
    EXPECT_EQ(windowed, direct) << position;
  }
}

// The name and the member pointer come from the same word, so a reported slot can't carry another
// method's name.
#define SLOT(Interface, Method) Slot(#Method, &Interface::Method)

// COM callers reach methods by their position in the table, so moving one would break programs
// built against the old order. The three IUnknown methods come first.
TEST(SectionFileReader, InterfaceMethodsSitInTheirSlots) {
  using S = IRovaSectionFileReader;
  ExpectSlotsInOrder({{"IRovaSectionFileReader",
                       {SLOT(S, QueryInterface), SLOT(S, AddRef), SLOT(S, Release), SLOT(S, GetOffsetFrame),
                        SLOT(S, GetSourceTotalFrames), SLOT(S, GetAudioOffset), SLOT(S, GetSourceAudioLength)}}});
}

}  // namespace
