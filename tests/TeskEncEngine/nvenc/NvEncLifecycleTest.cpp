/*
 * Exercises the H.264 and HEVC NVENC encoders through opening, feeding, flushing, reopening and
 * closing, including wrong orders, bad frames, failing or stalled sessions and racing threads. The
 * usual course is SetMultiplexer, Open, SetVideoFrame and then Flush or Reopen, where Reopen
 * readies the encoder for another file and Close ends it for good. Since encoding runs on its own
 * thread, errors may surface in a later call than the one that caused them. The tests therefore
 * compare return codes, log lines and the number of units the multiplexer received.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "NvEncTestSupport.h"
#include "TeskEncEngine/nvenc/CNvEncAvcEncoder.h"
#include "TeskEncEngine/nvenc/CNvEncHevcEncoder.h"
#include "TeskEncodeResult.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "qsv/QsvTestMedia.h"
#include "support/RecordingTeskLogger.h"
#include "support/StressRounds.h"

namespace {

using platform::ComPtr;
using platform::hw::EmulatedNvencSettings;
using Level = RecordingTeskLogger::Level;

// A failed creation is only recorded, as ASSERT cannot be used in a function returning a value;
// callers would then get an empty pointer.
ComPtr<ITeskVideoEncoder> MakeAvc(IRovaVideoInfo* format, ITeskLogger* logger) {
  TeskAvcEncodeParam record = NvAvcSettings();
  ComPtr<ITeskVideoEncoder> encoder;
  EXPECT_EQ(CNvEncAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger, format, &record), S_OK);
  return encoder;
}

// The cast is unchecked, so it may be used only on encoders made by MakeAvc.
CNvEncAvcEncoder& BackEnd(ITeskVideoEncoder* encoder) { return *static_cast<CNvEncAvcEncoder*>(encoder); }

TEST(NvEncLifecycle, CloseAndReopenInAnyOrderAnswerAsTheyShould) {
  ScopedEmulatedNvenc device;
  const auto format = MakeFormat(VideoFourCC_NV12, 160, 120);
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  // The steps run in order on one encoder, so each starts in the state the previous one left. The
  // lambdas capture nothing and can therefore be stored as plain function pointers.
  struct Step {
    const char* name;
    HRESULT (*run)(ITeskVideoEncoder&, RecordingMultiplexer&);
    HRESULT result;
  };
  const Step steps[] = {
      {"Open without multiplexer", [](ITeskVideoEncoder& e, RecordingMultiplexer&) { return e.Open(); },
       TESK_E_INVALID_PARAMETER},
      {"Close without Open", [](ITeskVideoEncoder& e, RecordingMultiplexer&) { return e.Close(); }, S_OK},
      {"Close twice", [](ITeskVideoEncoder& e, RecordingMultiplexer&) { return e.Close(); }, S_OK},
      {"Open after Close",
       [](ITeskVideoEncoder& e, RecordingMultiplexer& m) {
         // With a multiplexer in place, the E_FAIL that follows can come only from the earlier
         // Close and not from the missing multiplexer, which has its own code in the first step.
         EXPECT_EQ(e.SetMultiplexer(&m), S_OK);
         return e.Open();
       },
       E_FAIL},
      {"Reopen after Close", [](ITeskVideoEncoder& e, RecordingMultiplexer&) { return e.Reopen(); }, E_FAIL},
  };
  const auto encoder = MakeAvc(format.Get(), nullptr);
  for (const Step& step : steps) EXPECT_EQ(step.run(*encoder, *multiplexer), step.result) << step.name;

  // Reopen then Open starts a new file: a new encoder, pool and thread.
  const auto again = MakeAvc(format.Get(), nullptr);
  for (int file = 0; file < 3; ++file) {
    // A new multiplexer per file keeps the counts apart: each must hold exactly its own 20 units
    // and begin with an IDR picture.
    const auto output = RecordingMultiplexer::Create({.pictureTypes = true});
    ASSERT_EQ(again->SetMultiplexer(output.Get()), S_OK);
    ASSERT_EQ(again->Open(), S_OK);
    // The refused second Open must leave the running file intact, as the 20 frames below still
    // have to go through.
    EXPECT_EQ(again->Open(), E_FAIL) << "open twice";
    for (int i = 0; i < 20; ++i)
      ASSERT_EQ(again->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK);
    // Reopen ends the file with every queued picture and the drain.
    ASSERT_EQ(file < 2 ? again->Reopen() : again->Flush(), S_OK);
    const auto units = output->Units();
    ASSERT_EQ(units.size(), 20u) << file;
    EXPECT_EQ(units.front().pictureType, TeskPicture_Idr) << file;
  }
}

TEST(NvEncLifecycle, HevcReopenConfiguresTheChangedProfileAgain) {
  EmulatedNvencSettings settings;
  settings.yuv422 = 0;
  ScopedEmulatedNvenc device(settings);
  const auto format = MakeFormat(VideoFourCC_NV12, 160, 120);
  const auto logger = RecordingTeskLogger::Create();
  TeskHevcEncodeParam record = NvHevcSettings();
  record.Profile = 14;
  record.BitDepth = 10;
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(CNvEncHevcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), &record),
            S_OK);
  ASSERT_EQ(encoder->Reopen(), S_OK);
  EXPECT_EQ(logger->Texts(Level::Info).size() > 0, true);
  std::size_t main10 = 0;
  // Creation logs this line once and Reopen once more, hence two. The " @" after the name ties the
  // match to the full profile name.
  for (const auto& line : logger->Texts(Level::Info)) main10 += line.rfind(L"profile and level : Main 10 @", 0) == 0;
  EXPECT_EQ(main10, 2u);
}

struct BadFrameCase {
  const char* name;
  UINT fourCC;
  INT width;
  INT height;
  const wchar_t* line;
};

TEST(NvEncLifecycle, FramesOfAnotherSizeOrFormatAreRefusedAndThePictureStaysFree) {
  ScopedEmulatedNvenc device;
  const auto format = MakeFormat(VideoFourCC_NV12, 160, 120);
  const auto logger = RecordingTeskLogger::Create();
  const auto encoder = MakeAvc(format.Get(), logger.Get());
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  // Smaller frames are refused just like larger ones. The unknown FourCC comes in the right size,
  // so it passes the size check and fails at the conversion.
  const BadFrameCase cases[] = {
      {"larger", VideoFourCC_NV12, 320, 240,
       L"CNvEncBaseEncoder::SetVideoFrameImpl() - frame size (320, 240) differs from the encoder's (160, 120)"},
      {"smaller", VideoFourCC_NV12, 96, 64,
       L"CNvEncBaseEncoder::SetVideoFrameImpl() - frame size (96, 64) differs from the encoder's (160, 120)"},
      {"unknown FourCC", RovaFourCC("ABCD"), 160, 120,
       L"CNvEncBaseEncoder::SetVideoFrameImpl() - the frame cannot be converted"},
  };
  // Far more refusals than pictures: none of them keeps a picture.
  for (int round = 0; round < 10; ++round) {
    for (const BadFrameCase& bad : cases) {
      const auto other = MakeFormat(bad.fourCC, bad.width, bad.height);
      EXPECT_EQ(encoder->SetVideoFrame(0, MovingPicture(other.Get(), 0).Get(), 0), E_FAIL) << bad.name;
      EXPECT_TRUE(logger->Contains(Level::Error, bad.line)) << bad.name;
    }
  }
  EXPECT_EQ(encoder->SetVideoFrame(0, nullptr, 0), E_FAIL);
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0), S_OK) << i;
  ASSERT_EQ(encoder->Flush(), S_OK);
  EXPECT_EQ(multiplexer->Units().size(), 20u);
}

TEST(NvEncLifecycle, EncodeAndDeliveryErrorsReachSetVideoFrameAndFlush) {
  // failFromPicture makes the session fail and refusal is what the multiplexer answers; each row
  // uses just one of them, with -1 and S_OK switching the other off.
  struct Case {
    const char* name;
    int failFromPicture;
    HRESULT refusal;
    HRESULT result;
    const wchar_t* line;
  };
  const Case cases[] = {
      {"session fails mid-stream", 5, S_OK, E_FAIL, L"NVEnc encode error detected"},
      {"multiplexer refuses", -1, TESK_E_WRITE_FILE, TESK_E_WRITE_FILE,
       L"m_pMultiplexer->SetVideoEsBuffer() failed 80040506"},
  };
  for (const Case& c : cases) {
    EmulatedNvencSettings settings;
    settings.failFromPicture = c.failFromPicture;
    ScopedEmulatedNvenc device(settings);
    const auto format = MakeFormat(VideoFourCC_NV12, 160, 120);
    const auto logger = RecordingTeskLogger::Create();
    const auto encoder = MakeAvc(format.Get(), logger.Get());
    const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
    multiplexer->AnswerPushesWith(c.refusal);
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    HRESULT hr = S_OK;
    // The error arises while earlier frames are being encoded or delivered, so it may take several
    // calls to show. The loop stops at the first failure, and 200 keeps it finite if none comes.
    for (int i = 0; i < 200 && SUCCEEDED(hr); ++i)
      hr = encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0);
    EXPECT_EQ(hr, c.result) << c.name;
    // The error is kept: Flush reports the same code again, while Close below still succeeds.
    EXPECT_EQ(encoder->Flush(), c.result) << c.name;
    EXPECT_TRUE(logger->Contains(Level::Error, c.line)) << c.name;
    EXPECT_TRUE(logger->Contains(Level::Error, L"NVEnc encode error detected")) << c.name;
    EXPECT_EQ(encoder->Close(), S_OK);
  }
}

TEST(NvEncLifecycle, AStalledSessionEndsInTheBoundedWait) {
  EmulatedNvencSettings settings;
  settings.stallMs = 250;
  ScopedEmulatedNvenc device(settings);
  const auto format = MakeFormat(VideoFourCC_NV12, 160, 120);
  const auto logger = RecordingTeskLogger::Create();
  const auto encoder = MakeAvc(format.Get(), logger.Get());
  // 20 ms is far below the 250 ms stall, so the wait for a free picture runs out while the session
  // is still held.
  BackEnd(encoder.Get()).SetFreePictureLimit(20);
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  std::vector<ComPtr<IRovaVideoFrame>> frames;
  // The <= makes one frame more than there are pictures, so not every call can succeed. Building
  // them beforehand keeps that work from using up the stall.
  for (int i = 0; i <= CNvEncBaseEncoder::kPictureCount; ++i) frames.push_back(MovingPicture(format.Get(), i));
  // The stalled session holds the device and, at the latest after sixteen
  // pictures, every picture: SetVideoFrame gives up after the limit.
  std::size_t accepted = 0;
  HRESULT hr = S_OK;
  for (const auto& frame : frames) {
    // The time comes from the count of accepted frames, so it rises by one frame with each
    // success.
    hr = encoder->SetVideoFrame(static_cast<INT64>(accepted) * kFrameTicks, frame.Get(), 0);
    if (FAILED(hr)) break;
    ++accepted;
  }
  EXPECT_EQ(hr, TESK_E_TIMEOUT);
  EXPECT_LE(accepted, static_cast<std::size_t>(CNvEncBaseEncoder::kPictureCount));
  const auto texts = logger->Texts(Level::Error);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::wstring& line) {
    return line.find(L"timed out. (20ms)") != std::wstring::npos;
  }));
  ASSERT_EQ(encoder->Close(), S_OK);
  // Nothing reaches the multiplexer after Close, however late the session.
  const std::size_t delivered = multiplexer->Units().size();
  // A timeout loses nothing that was accepted: Close waits for the stalled session and delivers
  // those pictures.
  EXPECT_EQ(delivered, accepted);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(multiplexer->Units().size(), delivered);
}

TEST(NvEncLifecycle, FlushRacingSetVideoFrameNeitherHangsNorDeliversAfterwards) {
  ScopedEmulatedNvenc device;
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 64);
  const auto encoder = MakeAvc(format.Get(), nullptr);
  const auto frame = MovingPicture(format.Get(), 1);
  // One encoder serves every round, so a state left wrong by one race would show in the next.
  for (int round = 0; round < StressRounds(1000); ++round) {
    const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK) << round;
    std::atomic<int> accepted{0};
    std::thread feeder([&] {
      // Refusals are expected once Flush has begun, so only successes are counted and no frame has
      // to be accepted.
      for (int i = 0; i < 4; ++i)
        if (encoder->SetVideoFrame(i * kFrameTicks, frame.Get(), 0) == S_OK) ++accepted;
    });
    // Runs while the feeder may still be calling. It is an EXPECT because an early return would
    // destroy a joinable thread and end the whole program.
    EXPECT_EQ(encoder->Flush(), S_OK);
    feeder.join();
    const std::size_t delivered = multiplexer->Units().size();
    // Read after the join, so accepted is final. Fewer units than accepted frames are allowed, but
    // never more.
    EXPECT_LE(delivered, static_cast<std::size_t>(accepted.load())) << round;
    // Needed before the next round can open again; it must not push any late unit into this
    // round's multiplexer.
    ASSERT_EQ(encoder->Reopen(), S_OK) << round;
    EXPECT_EQ(multiplexer->Units().size(), delivered) << round;
  }
}

}  // namespace
