// The codec SDK's multiplexer stand-ins through their C-style API, as the
// engines drive them: FIFO pairs announced unit by unit, the output into a
// buffer stream; and the decode times derived for reordered video.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "McMuxFeed.h"
#include "platform/codecsdk/Mp4Mux.h"
#include "platform/codecsdk/Mpeg2Mux.h"
#include "platform/codecsdk/engine/McMuxDecodeTimes.h"

namespace {

using platform::codecsdk::McMuxUnitInfo;

// One MPEG-1 layer II frame header of 48 kHz stereo at 192 kbit/s, padded
// to its 576 bytes with silence.
std::vector<std::uint8_t> Mp2Frame() {
  std::vector<std::uint8_t> frame(576, 0);
  frame[0] = 0xFF;
  frame[1] = 0xFD;
  frame[2] = 0xA4;
  frame[3] = 0x04;
  return frame;
}

TEST(McMuxDecodeTimes, ReorderedPicturesAreDecodedInRisingOrderBeforeTheyAreShown) {
  const struct {
    const char* name;
    std::vector<std::int64_t> shown;  // presentation times in decode order
    bool timesKept;
  } cases[] = {
      {"in order", {0, 1, 2, 3, 4, 5}, true},
      {"one B picture", {0, 2, 1, 4, 3, 6, 5}, true},
      {"a pyramid", {0, 8, 4, 2, 1, 3, 6, 5, 7, 16, 12, 10, 9, 11, 14, 13, 15}, true},
      // A cut left 19 out: the reference shown after it is decoded before 18 and 17.
      {"a picture left out at the end", {0, 4, 2, 1, 3, 8, 6, 5, 7, 12, 10, 9, 11, 16, 14, 13, 15, 20, 18, 17}, true},
      // 1 comes after the window has let 2 and 3 go: it is shown when it can be decoded.
      {"deeper than the window", {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 20}, false},
  };
  for (const auto& c : cases) {
    platform::codecsdk::McMuxDecodeTimes order(16);
    std::vector<platform::codecsdk::AvPacketPtr> out;
    for (const std::int64_t shown : c.shown) {
      platform::codecsdk::AvPacketPtr packet(av_packet_alloc());
      packet->pts = shown;
      order.Add(std::move(packet));
      while (auto ready = order.Take(false)) out.push_back(std::move(ready));
    }
    while (auto ready = order.Take(true)) out.push_back(std::move(ready));
    ASSERT_EQ(out.size(), c.shown.size()) << c.name;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_LE(out[i]->dts, out[i]->pts) << c.name << " " << i;
      if (c.timesKept) {
        EXPECT_EQ(out[i]->pts, c.shown[i]) << c.name << " " << i;
      }
      if (i > 0) {
        EXPECT_GT(out[i]->dts, out[i - 1]->dts) << c.name << " " << i;
      }
      EXPECT_GT(out[i]->duration, 0) << c.name << " " << i;
    }
    // The shortest step seen: the last picture is shown as long as the others.
    EXPECT_EQ(out.back()->duration, 1) << c.name;
  }
}

TEST(McMux, UnitsThatAreNotThereOrStreamsTheContainerCannotCarryAreRefused) {
  platform::codecsdk::Mpeg2MuxSettings settings{};
  mpegOutMP2MuxDefaults(&settings, platform::codecsdk::Mpeg2MuxPreset_ProgramStream);
  auto* mux = mpegOutMP2MuxNew(nullptr, 0, &settings);
  ASSERT_NE(mux, nullptr);
  MemoryOutput output;
  ASSERT_EQ(mpegOutMP2MuxInitStream(mux, 0, &output.stream), 0);
  Fifo hevc(new_fifo_buf(0x10000, 0x2000));
  platform::codecsdk::Mpeg2MuxStreamSettings stream{};
  stream.streamType = platform::codecsdk::McMuxStream_Hevc;
  stream.streamKind = platform::codecsdk::Mpeg2MuxStreamKind_Video;
  EXPECT_NE(mpegOutMP2MuxCheckConnect(nullptr, &stream, settings.preset, 0), 0);
  EXPECT_NE(mpegOutMP2MuxAddStream(mux, &stream, &hevc->read), 0);
  EXPECT_NE(mpegOutMP2MuxAddProgram(mux, nullptr), 0);

  Fifo audio(new_fifo_buf(0x10000, 0x2000));
  stream.streamType = platform::codecsdk::McMuxStream_MpegAudio;
  stream.streamKind = platform::codecsdk::Mpeg2MuxStreamKind_Audio;
  ASSERT_EQ(mpegOutMP2MuxAddStream(mux, &stream, &audio->read), 0);
  // An announcement whose bytes never came.
  McMuxUnitInfo missing{};
  missing.length = 100;
  EXPECT_NE(audio->write.auxInfo(&audio->write, 0, platform::codecsdk::McMuxUnitCode, &missing, sizeof missing), 0u);
  // The first refusal fails the multiplexer for good.
  EXPECT_NE(Push(audio.get(), 0, Mp2Frame()), 0u);
  EXPECT_NE(mpegOutMP2MuxDone(mux, 0), 0);
  mpegOutMP2MuxFree(mux);
  // The FIFO is the caller's again: announcements reach no one.
  EXPECT_EQ(Push(audio.get(), 0, Mp2Frame()), 0u);
}

TEST(McMux, AStreamWithoutUnitsByTheHeaderIsLeftOutAndItsLaterUnitsRefused) {
  platform::codecsdk::Mpeg2MuxSettings settings{};
  mpegOutMP2MuxDefaults(&settings, platform::codecsdk::Mpeg2MuxPreset_TransportStream);
  auto* mux = mpegOutMP2MuxNew(nullptr, 0, &settings);
  ASSERT_NE(mux, nullptr);
  MemoryOutput output;
  ASSERT_EQ(mpegOutMP2MuxInitStream(mux, 0, &output.stream), 0);
  Fifo first(new_fifo_buf(0x10000, 0x2000));
  Fifo second(new_fifo_buf(0x10000, 0x2000));
  platform::codecsdk::Mpeg2MuxStreamSettings stream{};
  stream.streamType = platform::codecsdk::McMuxStream_MpegAudio;
  stream.streamKind = platform::codecsdk::Mpeg2MuxStreamKind_Audio;
  ASSERT_EQ(mpegOutMP2MuxAddStream(mux, &stream, &first->read), 0);
  ASSERT_EQ(mpegOutMP2MuxAddStream(mux, &stream, &second->read), 0);
  // 4096 units wait for the second stream, then the header goes without it.
  std::uint32_t refused = 0;
  for (int i = 0; i < 4200 && refused == 0; ++i) refused = Push(first.get(), i * 648000LL, Mp2Frame());
  EXPECT_EQ(refused, 0u);
  EXPECT_FALSE(output.bytes.empty());
  EXPECT_NE(Push(second.get(), 0, Mp2Frame()), 0u);
  EXPECT_EQ(Push(first.get(), 4200 * 648000LL, Mp2Frame()), 0u);
  EXPECT_EQ(mpegOutMP2MuxDone(mux, 0), 0);
  mpegOutMP2MuxFree(mux);
  // Transport-stream packets of 188 bytes.
  ASSERT_EQ(output.bytes.size() % 188, 0u);
  for (std::size_t at = 0; at < output.bytes.size(); at += 188) ASSERT_EQ(output.bytes[at], 0x47) << at;
}

// The same frames announced through the FIFO and announced where they lie,
// with nothing in the FIFO: the same file, in each container.
TEST(McMux, AUnitAnnouncedWhereItLiesIsWrittenAsFromTheFifo) {
  for (const auto preset :
       {platform::codecsdk::Mpeg2MuxPreset_ProgramStream, platform::codecsdk::Mpeg2MuxPreset_TransportStream}) {
    SCOPED_TRACE(preset);
    std::string written[2];
    for (const bool whereItLies : {false, true}) {
      platform::codecsdk::Mpeg2MuxSettings settings{};
      mpegOutMP2MuxDefaults(&settings, preset);
      auto* mux = mpegOutMP2MuxNew(nullptr, 0, &settings);
      ASSERT_NE(mux, nullptr);
      MemoryOutput output;
      ASSERT_EQ(mpegOutMP2MuxInitStream(mux, 0, &output.stream), 0);
      Fifo audio(new_fifo_buf(0x10000, 0x2000));
      platform::codecsdk::Mpeg2MuxStreamSettings stream{};
      stream.streamType = platform::codecsdk::McMuxStream_MpegAudio;
      stream.streamKind = platform::codecsdk::Mpeg2MuxStreamKind_Audio;
      ASSERT_EQ(mpegOutMP2MuxAddStream(mux, &stream, &audio->read), 0);
      for (int i = 0; i < 50; ++i) {
        std::vector<std::uint8_t> frame = Mp2Frame();
        frame[100] = static_cast<std::uint8_t>(i);
        if (!whereItLies) {
          ASSERT_EQ(Push(audio.get(), i * 648000LL, frame), 0u) << i;
          continue;
        }
        McMuxUnitInfo info{};
        info.start = i * 648000LL;
        info.length = static_cast<std::uint32_t>(frame.size());
        info.timeValid = 1;
        info.data = frame.data();
        ASSERT_EQ(audio->write.auxInfo(&audio->write, 0, platform::codecsdk::McMuxUnitCode, &info, sizeof info), 0u)
            << i;
      }
      EXPECT_EQ(mpegOutMP2MuxDone(mux, 0), 0);
      mpegOutMP2MuxFree(mux);
      written[whereItLies ? 1 : 0] = output.bytes;
    }
    EXPECT_GT(written[0].size(), 50u * 576u);
    EXPECT_TRUE(written[0] == written[1]);
  }
}

TEST(McMux, DoneWithoutUnitsWritesNothing) {
  platform::codecsdk::Mp4MuxSettings settings{};
  mp4MuxDefaults(&settings, 0);
  EXPECT_EQ(settings.syncMode, 2);
  auto* mux = mp4MuxNew(nullptr, 0, &settings);
  ASSERT_NE(mux, nullptr);
  MemoryOutput output;
  ASSERT_EQ(mp4MuxInitStream(mux, 0, &output.stream), 0);
  Fifo audio(new_fifo_buf(0x10000, 0x2000));
  platform::codecsdk::Mp4MuxStreamSettings stream{};
  stream.streamType = platform::codecsdk::McMuxStream_Aac;
  ASSERT_EQ(mp4MuxAddStream(mux, &stream, &audio->read), 0);
  EXPECT_EQ(mp4MuxDone(mux, 0), 0);
  EXPECT_NE(mp4MuxDone(mux, 0), 0);
  mp4MuxFree(mux);
  EXPECT_TRUE(output.bytes.empty());
}

}  // namespace
