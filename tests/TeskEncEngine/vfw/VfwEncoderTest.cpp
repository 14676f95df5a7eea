/*
 * Drives the Video for Windows encoder on its own, between compressors that the tests install
 * under a handler code and a multiplexer that records what reaches it. Make creates the encoder
 * and connects the multiplexer; Open then starts the compressor session, and SetVideoFrame
 * converts a picture to YUY2, compresses it and pushes the result with its time. An installed
 * compressor stays in place for the life of its object, follows a script of answers and sizes, and
 * keeps a journal of sessions and pictures. The tests compare that journal with the recorded units
 * and the log.
 */
#include "TeskEncEngine/vfw/CVfwEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TeskEncodeResult.h"
#include "qsv/QsvTestMedia.h"
#include "support/RecordingMultiplexer.h"
#include "support/RecordingTeskLogger.h"
#include "vfw/VfwTestCompressor.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;
namespace mf = platform::mf;

// The codec numbers 0 to 3 of the encode record lead to these four handlers in this order, apart
// from the large sizes where HQ gives way to HQX.
constexpr DWORD kDv = mf::MakeFourCC('C', 'D', 'V', 'C');
constexpr DWORD kHq = mf::MakeFourCC('C', 'U', 'V', 'C');
constexpr DWORD kHqx = mf::MakeFourCC('C', 'H', 'Q', 'X');
constexpr DWORD kLossless = mf::MakeFourCC('C', 'L', 'L', 'C');

// The other fields stay zero, so a test depends on nothing but the codec number.
TeskVfwEncodeParam WithCodec(INT codec) {
  TeskVfwEncodeParam record{};
  record.Codec = codec;
  return record;
}

// Keeps the log and the multiplexer next to the encoder they serve, so that a test can read them
// even after a failed creation or once the encoder is gone.
struct Made {
  HRESULT created = E_FAIL;
  ComPtr<ITeskVideoEncoder> encoder;
  ComPtr<RecordingTeskLogger> log = RecordingTeskLogger::Create();
  ComPtr<RecordingMultiplexer> multiplexer = RecordingMultiplexer::Create();
};

// The creation result is returned unchecked, because some tests want it to fail. The multiplexer
// is connected here, before Open, which refuses to start without one.
Made Make(TeskVfwEncodeParam record, INT width, INT height, UINT fourCC = VideoFourCC_NV12) {
  Made made;
  const auto format = MakeFormat(fourCC, width, height);
  made.created =
      CVfwEncoder::CreateInstance(made.encoder.ReleaseAndGetAddressOf(), made.log.Get(), format.Get(), &record);
  if (made.encoder) {
    EXPECT_EQ(made.encoder->SetMultiplexer(made.multiplexer.Get()), S_OK);
  }
  return made;
}

// A picture of format in one colour: NV12 or YUY2 with luma y and chroma u, v.
ComPtr<IRovaVideoFrame> FlatPicture(IRovaVideoInfo* format, BYTE y, BYTE u, BYTE v) {
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();
  std::vector<BYTE> bytes;
  if (format->GetFourCC() == VideoFourCC_YUY2) {
    // Four bytes stand for two pixels, so the loop runs once for each pair.
    for (INT i = 0; i < width * height / 2; ++i) bytes.insert(bytes.end(), {y, u, y, v});
  } else {
    bytes.assign(static_cast<std::size_t>(width * height), y);
    // One pair of chroma bytes serves a block of 2 x 2 pixels, which needs an even width and
    // height.
    for (INT i = 0; i < width * height / 4; ++i) bytes.insert(bytes.end(), {u, v});
  }
  return FrameOfBytes(format, bytes);
}

// Without the compressor a codec names, creation fails as on a machine
// without it; with test compressors in place the HQ choice falls back to
// HQX above 1920 x 1080 and then reports HQX, which names the stream.
TEST(VfwEncoder, EachCodecOpensItsCompressorAndReportsWhatItCompresses) {
  const struct {
    const char* name;
    INT codec;
    INT width, height;
    bool testCompressors;
    HRESULT created;
    TeskCodecType type;
    DWORD opened;  // the handler whose compressor began, 0 for none
    bool hqWarning;
  } cases[] = {
      {"DV is installed", 0, 720, 480, false, S_OK, TeskCodec_GrassValleyDv, kDv, false},
      {"HQ is not", 1, 720, 480, false, TESK_E_LIBRARY_NOT_FOUND, TeskCodec_UnknownVideo, 0, false},
      {"HQX is not", 2, 720, 480, false, TESK_E_LIBRARY_NOT_FOUND, TeskCodec_UnknownVideo, 0, false},
      {"Lossless is not", 3, 720, 480, false, TESK_E_LIBRARY_NOT_FOUND, TeskCodec_UnknownVideo, 0, false},
      {"HQ at 1920 x 1080", 1, 1920, 1080, true, S_OK, TeskCodec_GrassValleyHq, kHq, false},
      {"HQ too wide", 1, 1922, 1080, true, S_OK, TeskCodec_GrassValleyHqx, kHqx, true},
      {"HQ at 3840 x 2160", 1, 3840, 2160, true, S_OK, TeskCodec_GrassValleyHqx, kHqx, true},
      {"HQX", 2, 1920, 1080, true, S_OK, TeskCodec_GrassValleyHqx, kHqx, false},
      {"Lossless", 3, 640, 360, true, S_OK, TeskCodec_GrassValleyLossless, kLossless, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared ahead of made, so they are destroyed after it: the encoder is closed before its
    // compressors are removed. Both are gone before the next case, which may rely on their
    // absence.
    std::unique_ptr<InstalledTestCompressor> hq, hqx, lossless;
    if (c.testCompressors) {
      hq = std::make_unique<InstalledTestCompressor>(kHq);
      hqx = std::make_unique<InstalledTestCompressor>(kHqx);
      lossless = std::make_unique<InstalledTestCompressor>(kLossless);
    }
    Made made = Make(WithCodec(c.codec), c.width, c.height);
    ASSERT_EQ(made.created, c.created);
    if (FAILED(c.created)) {
      EXPECT_FALSE(made.encoder);
      EXPECT_TRUE(made.log->Contains(Level::Error, L"vfw codec not supported"));
      continue;
    }
    EXPECT_EQ(made.encoder->GetCodecType(), c.type);
    ASSERT_EQ(made.encoder->Open(), S_OK);
    if (c.testCompressors) {
      for (const auto* installed : {hq.get(), hqx.get(), lossless.get()}) {
        // The three test compressors are installed together, so it isn't enough that the right one
        // began; the other two must show no begin. For HQ at 1922 x 1080 that means one begin for
        // HQX and none for HQ.
        const bool opened = installed == (c.opened == kHq ? hq.get() : c.opened == kHqx ? hqx.get() : lossless.get());
        EXPECT_EQ(installed->Journal().begins, opened ? 1 : 0);
      }
    }
    const std::wstring warning = L"indicated codec is GrassValley HQ. but frame size(" + std::to_wstring(c.width) +
                                 L", " + std::to_wstring(c.height) +
                                 L") is not supported. use GrassValley HQX "
                                 L"instead of HQ";
    // Once when the compressor is chosen at creation, again at Open.
    const auto warnings = made.log->Texts(Level::Warn);
    // The whole text is compared, with the size in it. A width two pixels over the limit is enough
    // for the warning, while exactly 1920 x 1080 must stay quiet.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), c.hqWarning ? 2 : 0);
  }
}

TEST(VfwEncoder, AnUnknownCodecLooksForCompressorZeroAndReportsTheUnknownType) {
  // No compressor is installed under handler 0 at this point, so a codec number outside the list
  // fails like a codec whose compressor is missing.
  Made missing = Make(WithCodec(5), 640, 360);
  EXPECT_EQ(missing.created, TESK_E_LIBRARY_NOT_FOUND);
  EXPECT_TRUE(missing.log->Contains(Level::Warn, L"unknown codec : 5"));

  // With a compressor under handler 0 the same number is accepted, but the type it reports stays
  // unknown.
  InstalledTestCompressor zero(0);
  Made made = Make(WithCodec(5), 640, 360);
  ASSERT_EQ(made.created, S_OK);
  EXPECT_EQ(made.encoder->GetCodecType(), TeskCodec_UnknownVideo);
  EXPECT_TRUE(made.log->Contains(Level::Info, L"unknown codec : 5"));
  EXPECT_TRUE(made.log->Contains(Level::Info, L"CVfwEncoder::Init() - codec : 5"));
}

// Each source FourCC of the list reaches the compressor as YUY2 of the
// source's size; the converted bytes are the pictures' own.
TEST(VfwEncoder, FramesAreConvertedToYuy2AndHandedOnWithTheirTimes) {
  // The scripted size is that of a full YUY2 picture, 6,144 bytes, so a recorded unit has room for
  // the whole converted input and its first bytes can be compared with it.
  InstalledTestCompressor dv(kDv, {.imageSize = 64 * 48 * 2, .lengths = {64 * 48 * 2}});
  for (const UINT fourCC : {VideoFourCC_NV12, VideoFourCC_YUY2}) {
    SCOPED_TRACE(fourCC);
    Made made = Make(WithCodec(0), 64, 48, fourCC);
    ASSERT_EQ(made.created, S_OK);
    ASSERT_EQ(made.encoder->Open(), S_OK);
    EXPECT_EQ(dv.Journal().lastInput.biCompression, VideoFourCC_YUY2);
    EXPECT_EQ(dv.Journal().lastInput.biBitCount, 16);
    EXPECT_EQ(dv.Journal().lastInput.biSizeImage, 64u * 48 * 2);
    const auto format = MakeFormat(fourCC, 64, 48);
    // The luma rises by one with each picture, which ties a recorded unit to its source, and the
    // start time of 1000 shows that times are passed on rather than counted from zero.
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(made.encoder->SetVideoFrame(1000 + i * kFrameTicks,
                                            FlatPicture(format.Get(), static_cast<BYTE>(60 + i), 100, 150).Get(), 0),
                S_OK);
    EXPECT_EQ(made.encoder->Flush(), S_OK);
    const auto units = made.multiplexer->Units();
    ASSERT_EQ(units.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(units[i].time, 1000 + i * kFrameTicks);
      const BYTE y = static_cast<BYTE>(60 + i);
      // Two groups of Y U Y V. As the picture has one colour, the conversion from NV12 has nothing
      // to interpolate and the bytes must match exactly.
      EXPECT_EQ(std::vector<BYTE>(units[i].data.begin(), units[i].data.begin() + 8),
                (std::vector<BYTE>{y, 100, y, 150, y, 100, y, 150}));
    }
    EXPECT_EQ(made.encoder->Close(), S_OK);
  }
}

// A picture that cannot be compressed as asked is refused, so the job
// fails rather than losing or repeating a picture in the file.
TEST(VfwEncoder, PicturesThatCannotBeCompressedAsAskedAreRefused) {
  // The script counts pictures from 0, so the flat picture below succeeds and the next one that
  // reaches the compressor fails. The first two refusals end before the compressor, which leaves
  // that failure to the third.
  InstalledTestCompressor dv(kDv, {.failingPicture = 1});
  Made made = Make(WithCodec(0), 64, 48);
  ASSERT_EQ(made.created, S_OK);
  ASSERT_EQ(made.encoder->Open(), S_OK);
  const auto nv12 = MakeFormat(VideoFourCC_NV12, 64, 48);
  ASSERT_EQ(made.encoder->SetVideoFrame(0, FlatPicture(nv12.Get(), 50, 128, 128).Get(), 0), S_OK);

  const struct {
    const char* name;
    ComPtr<IRovaVideoFrame> frame;
    HRESULT expected;
  } refusals[] = {
      // The converter takes 4:4:4, but the back end's list does not.
      {"FourCC outside the list", MovingPicture(MakeFormat(VideoFourCC_I444, 64, 48).Get(), 0), E_FAIL},
      {"no frame", nullptr, E_FAIL},
      {"compression fails", MovingPicture(nv12.Get(), 1), TESK_E_ENCODER_RESOURCES},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    EXPECT_EQ(made.encoder->SetVideoFrame(kFrameTicks, refusal.frame.Get(), 0), refusal.expected);
    // Still the one unit from before the loop: a refused picture pushes nothing, not even a repeat
    // of the last one.
    EXPECT_EQ(made.multiplexer->Units().size(), 1u);
  }
  // The number is the FourCC in hexadecimal with its last character first: 34 34 34 49 is "444I",
  // that is I444.
  EXPECT_TRUE(made.log->Contains(Level::Error, L"frame format 34343449 is not supported"));
  EXPECT_TRUE(made.log->Contains(Level::Error, L"ICCompress() error : -4"));
  // The journal counts the compressed pictures, so the failed attempt is not in it.
  EXPECT_EQ(dv.Journal().pictures, 1);
  // The next picture goes through again.
  EXPECT_EQ(made.encoder->SetVideoFrame(2 * kFrameTicks, MovingPicture(nv12.Get(), 2).Get(), 0), S_OK);
  EXPECT_EQ(made.multiplexer->Units().size(), 2u);
}

TEST(VfwEncoder, ARefusedPictureEndsTheCallWithTheMultiplexersAnswer) {
  InstalledTestCompressor dv(kDv);
  Made made = Make(WithCodec(0), 64, 48);
  ASSERT_EQ(made.encoder->Open(), S_OK);
  made.multiplexer->AnswerPushesWith(TESK_E_DISK_FULL);
  const auto nv12 = MakeFormat(VideoFourCC_NV12, 64, 48);
  // The compression itself succeeds here; the answer of the push has to come back unchanged, so
  // that the job ends with the true cause and not with a general error.
  EXPECT_EQ(made.encoder->SetVideoFrame(0, MovingPicture(nv12.Get(), 0).Get(), 0), TESK_E_DISK_FULL);
}

// The average of the last 10 compressed sizes at the source's frame rate.
TEST(VfwEncoder, BitrateFollowsTheLastTenPictures) {
  // The last scripted length repeats once the list is used up: 100,000 bytes for the first picture
  // and 200,000 for those after it.
  InstalledTestCompressor dv(kDv, {.imageSize = 1000, .largest = 300000, .lengths = {100000, 200000}});
  Made made = Make(WithCodec(0), 64, 48);
  ASSERT_EQ(made.encoder->Open(), S_OK);
  EXPECT_EQ(made.encoder->GetBitrate(), 0);
  const auto nv12 = MakeFormat(VideoFourCC_NV12, 64, 48);
  ASSERT_EQ(made.encoder->SetVideoFrame(0, MovingPicture(nv12.Get(), 0).Get(), 0), S_OK);
  // The division is rounded down before the step from bytes to bits: 100,000 * 30000 / 1001 is
  // 2,997,002, times 8 is 23,976,016. Multiplying by 8 first would give a slightly different
  // number.
  EXPECT_EQ(made.encoder->GetBitrate(), 100000LL * 30000 / 1001 * 8);
  ASSERT_EQ(made.encoder->SetVideoFrame(0, MovingPicture(nv12.Get(), 1).Get(), 0), S_OK);
  // The average of the two sizes is 150,000 bytes; 150,000 * 30000 / 1001 is 4,495,504, times 8 is
  // the value here. Both pictures carry time 0, so the rate must come from the format and not from
  // the times.
  EXPECT_EQ(made.encoder->GetBitrate(), 35964032);
  // Nine more of 200,000 bytes: the first picture leaves the history.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(made.encoder->SetVideoFrame(0, MovingPicture(nv12.Get(), i).Get(), 0), S_OK);
  EXPECT_EQ(made.encoder->GetBitrate(), 200000LL * 30000 / 1001 * 8);
  EXPECT_EQ(made.multiplexer->Units().back().data.size(), 200000u);
  EXPECT_EQ(made.encoder->Close(), S_OK);
  // Close empties the history, so a later session doesn't start with the bitrate of the last one.
  EXPECT_EQ(made.encoder->GetBitrate(), 0);
}

TEST(VfwEncoder, OpenFailsWithTheCompressorsRefusalsLogged) {
  // Each script makes one step of Open fail while the steps before it succeed: the size of the
  // output format, the format itself, then the begin. The last case has an empty script and shows
  // that the setup opens when nothing is refused.
  const struct {
    const char* name;
    VfwCompressorScript script;
    bool multiplexer;
    HRESULT expected;
    const wchar_t* line;  // an Info line
  } cases[] = {
      {"no format size", {.formatSize = 0}, true, TESK_E_INVALID_PARAMETER, L"ICCompressGetFormat() error"},
      {"bad input format",
       {.formatSize = mf::ICERR_BADFORMAT},
       true,
       TESK_E_INVALID_PARAMETER,
       L"ICCompressGetFormat() error : -2"},
      {"format not given",
       {.formatAnswer = mf::ICERR_INTERNAL},
       true,
       TESK_E_INVALID_PARAMETER,
       L"ICCompressGetFormat() error : -4"},
      {"cannot begin",
       {.beginAnswer = mf::ICERR_MEMORY},
       true,
       TESK_E_INVALID_PARAMETER,
       L"ICCompressBegin() error : -3"},
      {"no multiplexer", {}, false, TESK_E_INVALID_PARAMETER, nullptr},
      {"opens", {}, true, S_OK, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledTestCompressor dv(kDv, c.script);
    Made made = Make(WithCodec(0), 64, 48);
    ASSERT_EQ(made.created, S_OK);
    if (!c.multiplexer) {
      // Takes away the multiplexer that Make connected.
      ASSERT_EQ(made.encoder->SetMultiplexer(nullptr), S_OK);
    }
    EXPECT_EQ(made.encoder->Open(), c.expected);
    if (c.line) {
      EXPECT_TRUE(made.log->Contains(Level::Info, c.line));
    }
    const auto nv12 = MakeFormat(VideoFourCC_NV12, 64, 48);
    // After a failed Open a picture must be refused too, whatever the error; after a good one it
    // must go through.
    EXPECT_EQ(made.encoder->SetVideoFrame(0, MovingPicture(nv12.Get(), 0).Get(), 0) == S_OK, c.expected == S_OK);
    // The encoder has to be destroyed before the journal is read, since a session left open by a
    // failed Open may be closed as late as that.
    made.encoder.Reset();
    // Whatever Open reached is closed with the back end.
    EXPECT_EQ(dv.Journal().closed, dv.Journal().sessions);
  }

  // A compressor gone between creation and Open.
  Made made;
  {
    // The block removes the compressor while the encoder created with it lives on. Open looks for
    // the compressor again, so a successful creation is no promise that it will open.
    InstalledTestCompressor dv(kHq);
    made = Make(WithCodec(1), 64, 48);
    ASSERT_EQ(made.created, S_OK);
  }
  EXPECT_EQ(made.encoder->Open(), TESK_E_LIBRARY_NOT_FOUND);
  EXPECT_TRUE(made.log->Contains(Level::Info, L"ICOpen error"));
}

// Every output file starts with a new compressor session; Close may be
// called again and leaves the kept record for the next Reopen.
TEST(VfwEncoder, ReopenStartsANewCompressorSession) {
  InstalledTestCompressor dv(kDv);
  Made made = Make(WithCodec(0), 64, 48);
  ASSERT_EQ(made.encoder->Open(), S_OK);
  const auto nv12 = MakeFormat(VideoFourCC_NV12, 64, 48);
  ASSERT_EQ(made.encoder->SetVideoFrame(0, MovingPicture(nv12.Get(), 0).Get(), 0), S_OK);
  ASSERT_EQ(made.encoder->Reopen(), S_OK);
  // Reopen has ended the first session, and the Open that follows begins the second. A caller
  // needs both calls before the next picture.
  EXPECT_EQ(dv.Journal().ends, 1);
  ASSERT_EQ(made.encoder->Open(), S_OK);
  EXPECT_EQ(dv.Journal().begins, 2);
  ASSERT_EQ(made.encoder->SetVideoFrame(kFrameTicks, MovingPicture(nv12.Get(), 1).Get(), 0), S_OK);
  EXPECT_EQ(made.encoder->Close(), S_OK);
  // A second Close succeeds without doing its work again: the number of ends stays at 2, one for
  // each begin.
  EXPECT_EQ(made.encoder->Close(), S_OK);
  EXPECT_EQ(dv.Journal().ends, 2);
  // After Close a picture is refused before it reaches the multiplexer, so the units stay at the
  // two from the open sessions.
  EXPECT_EQ(made.encoder->SetVideoFrame(0, MovingPicture(nv12.Get(), 2).Get(), 0), TESK_E_INVALID_PARAMETER);
  EXPECT_EQ(made.multiplexer->Units().size(), 2u);
  // Reopen works on a closed encoder as well, and the codec type is still known because the record
  // outlives Close.
  EXPECT_EQ(made.encoder->Reopen(), S_OK);
  EXPECT_EQ(made.encoder->GetCodecType(), TeskCodec_GrassValleyDv);
}

}  // namespace
