// A back end's own video thread and the encode thread's audio pushing into
// the transport-stream and WebM multiplexers while Close comes at a random
// point: no sanitizer report, and no push that starts after Close returned
// is taken.
#include <gtest/gtest.h>
#include <opus.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "EncodeTestMedia.h"
#include "McMuxJob.h"
#include "RovaTool.h"
#include "TeskEncEngine/aac/CMcAacEncoder.h"
#include "TeskEncEngine/mcmux/CMcMptsMultiplexer.h"
#include "TeskEncEngine/webm/CWebmMultiplexer.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "support/FormatOnlyEncoders.h"
#include "support/LibavVideoEncoder.h"
#include "support/RecordingMultiplexer.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

using Unit = RecordingMultiplexer::Unit;

// The bytes run through the picture and shift with index, so successive pictures differ. Values
// wrap at 256; byte 14 of picture 3 is 14 / 7 + 3 = 5.
ComPtr<IRovaVideoFrame> Picture(IRovaVideoInfo* format, int index) {
  return FilledPicture(format, [index](INT i) { return static_cast<BYTE>(i / 7 + index); });
}

// Encodes the pictures ahead of the race and returns the coded units, so that the video thread
// later spends its time only on pushes.
std::vector<Unit> VideoUnits(TeskCodecType codec, int frames) {
  const auto format = McMuxNv12(320, 240);
  ComPtr<ITeskVideoEncoder> encoder;
  EXPECT_EQ(CreateLibavVideoEncoder(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), codec, 500000), S_OK);
  const auto collector = RecordingMultiplexer::Create({.pictureTypes = true});
  EXPECT_EQ(encoder->SetMultiplexer(collector.Get()), S_OK);
  // Times count 27000000 ticks to the second, so at 25 pictures a second each one is 1080000 later
  // than the last.
  for (int i = 0; i < frames; ++i)
    EXPECT_EQ(encoder->SetVideoFrame(i * 27000000LL / 25, Picture(format.Get(), i).Get(), 0), S_OK);
  EXPECT_EQ(encoder->Flush(), S_OK);
  EXPECT_EQ(encoder->SetMultiplexer(nullptr), S_OK);
  return collector->Units();
}

// Makes interleaved 16-bit stereo, low byte first, four bytes a sample with the same value in both
// channels. The argument first is the position in the whole tone, so consecutive blocks join
// without a jump in phase.
std::vector<BYTE> Tone(std::size_t first, std::size_t samples) {
  std::vector<BYTE> block(samples * 4);
  for (std::size_t i = 0; i < samples; ++i) {
    const auto value = static_cast<std::int16_t>(4000 * std::sin(static_cast<double>(first + i) / 20));
    for (std::size_t c = 0; c < 2; ++c) {
      block[i * 4 + c * 2] = static_cast<BYTE>(value & 0xFF);
      block[i * 4 + c * 2 + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }
  }
  return block;
}

std::vector<Unit> AacUnits(int blocks) {
  TeskAacEncodeParam aac;
  aac.Bitrate = 128000;
  ComPtr<ITeskAudioEncoder> encoder;
  EXPECT_EQ(CMcAacEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, PcmFormat(2).Get(), &aac), S_OK);
  const auto collector = RecordingMultiplexer::Create();
  EXPECT_EQ(encoder->SetMultiplexer(collector.Get()), S_OK);
  EXPECT_EQ(encoder->Open(), S_OK);
  for (int i = 0; i < blocks; ++i) {
    // 1920 samples are 1/25 s at 48000 Hz, which matches the step of the times below; block 1
    // starts at sample 1920 with time 1080000.
    const auto block = Tone(static_cast<std::size_t>(i) * 1920, 1920);
    EXPECT_EQ(encoder->SetAudioBuffer(i * 27000000LL / 25, block.data(), static_cast<UINT>(block.size())), S_OK);
  }
  EXPECT_EQ(encoder->Flush(), S_OK);
  EXPECT_EQ(encoder->SetMultiplexer(nullptr), S_OK);
  return collector->Units();
}

std::vector<Unit> OpusUnits(int frames) {
  int error = 0;
  OpusEncoder* encoder = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &error);
  std::vector<Unit> units;
  for (int i = 0; i < frames; ++i) {
    // 960 samples are 20 ms at 48000 Hz, one Opus frame, and the time advances by 540000 to match.
    const auto block = Tone(static_cast<std::size_t>(i) * 960, 960);
    unsigned char packet[1500];
    const int bytes =
        opus_encode(encoder, reinterpret_cast<const opus_int16*>(block.data()), 960, packet, sizeof packet);
    const INT64 time = i * 27000000LL / 50;
    units.push_back({RecordingMultiplexer::Kind::Audio, 0, time, time, TeskPicture_Unknown,
                     std::vector<BYTE>(packet, packet + (bytes > 0 ? bytes : 0))});
  }
  opus_encoder_destroy(encoder);
  return units;
}

struct Pusher {
  std::atomic<bool>* closed;
  std::atomic<int> takenAfterClose{0};

  // A push that began after Close returned must not be taken.
  template <typename Push>
  void Run(const std::vector<Unit>& units, Push push) {
    for (const Unit& unit : units) {
      // Read before the push, because a push that overlaps Close may be taken or refused. Reading
      // it afterwards would also count pushes that began while the multiplexer was still open.
      const bool after = closed->load();
      if (push(unit) == S_OK && after) ++takenAfterClose;
    }
  }
};

void Race(ITeskMultiplexer* multiplexer, const std::vector<Unit>& video, const std::vector<Unit>& audio,
          std::mt19937& random) {
  std::atomic<bool> closed{false};
  Pusher videoPusher{&closed}, audioPusher{&closed};
  // The longer push is used when the multiplexer offers it, with the unit's one time given as both
  // presentation and decode time.
  const auto typed = platform::QueryAs<ITeskMultiplexer3>(multiplexer);
  std::thread videoThread([&] {
    videoPusher.Run(video, [&](const Unit& unit) {
      const auto length = static_cast<UINT>(unit.data.size());
      return typed ? typed->SetVideoEsBuffer(0, unit.time, unit.time, unit.pictureType, unit.data.data(), length)
                   : multiplexer->SetVideoEsBuffer(0, unit.time, unit.data.data(), length);
    });
  });
  std::thread audioThread([&] {
    audioPusher.Run(audio, [&](const Unit& unit) {
      return multiplexer->SetAudioEsBuffer(0, unit.time, unit.data.data(), static_cast<UINT>(unit.data.size()));
    });
  });
  // Up to 3 ms of delay moves Close to a varying point of the pushes from round to round.
  std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
  EXPECT_EQ(multiplexer->Close(), S_OK);
  // Set only once Close has returned. A push that slips in between goes uncounted, so the check
  // can miss one but never blames a push that began earlier.
  closed = true;
  // The threads use the locals of this function by reference, so both must end before it returns,
  // and the counts are final only then.
  videoThread.join();
  audioThread.join();
  EXPECT_EQ(videoPusher.takenAfterClose.load(), 0);
  EXPECT_EQ(audioPusher.takenAfterClose.load(), 0);
}

TEST(MultiplexerCloseRace, PushesRacingCloseAreEitherInTheFileOrRefused) {
  // The units are made once and only read by the races. Each source covers 2 s: 50 pictures or
  // audio blocks of 1/25 s, or 100 Opus packets of 1/50 s.
  const std::vector<Unit> h264 = VideoUnits(TeskCodec_H264, 50);
  const std::vector<Unit> vp9 = VideoUnits(TeskCodec_Vp9, 50);
  const std::vector<Unit> aac = AacUnits(50);
  const std::vector<Unit> opus = OpusUnits(100);
  // The fixed seed keeps the sequence of delays the same from run to run; the interleaving of the
  // threads still varies.
  std::mt19937 random(99);
  TemporaryFolder folder;
  for (int round = 0; round < 200; ++round) {
    {
      TeskMptsContainerParam container;
      // Even rounds run with bUseVBR 0 and odd ones with 1, 100 of each.
      container.bUseVBR = round % 2;
      ComPtr<ITeskMultiplexer> ts;
      ASSERT_EQ(
          CMcMptsMultiplexer::CreateInstance(ts.ReleaseAndGetAddressOf(), nullptr,
                                             platform::WideFromPath(folder.File("race.ts")).c_str(), 1, &container),
          S_OK);
      ComPtr<FormatOnlyVideoEncoder> video(new FormatOnlyVideoEncoder(TeskCodec_H264, McMuxNv12(320, 240).Get()));
      ComPtr<FormatOnlyAudioEncoder> audio(new FormatOnlyAudioEncoder(TeskCodec_Aac, PcmFormat(2).Get()));
      ASSERT_EQ(ts->Open(video.Get(), audio.Get()), S_OK);
      Race(ts.Get(), h264, aac, random);
    }
    {
      TeskWebmContainerParam container;
      ComPtr<ITeskMultiplexer> webm;
      ASSERT_EQ(
          CWebmMultiplexer::CreateInstance(webm.ReleaseAndGetAddressOf(), nullptr,
                                           platform::WideFromPath(folder.File("race.webm")).c_str(), 1, &container),
          S_OK);
      ComPtr<FormatOnlyVideoEncoder> video(new FormatOnlyVideoEncoder(TeskCodec_Vp9, McMuxNv12(320, 240).Get()));
      ComPtr<FormatOnlyAudioEncoder> audio(new FormatOnlyAudioEncoder(TeskCodec_Opus, PcmFormat(2).Get()));
      ASSERT_EQ(webm->Open(video.Get(), audio.Get()), S_OK);
      Race(webm.Get(), vp9, opus, random);
    }
  }
}

}  // namespace
