/*
 * Checks the arithmetic behind the estimated file size: how bytes become text, how a bitrate and a
 * duration become bytes, how source files stand in when there is no bitrate, and how long a
 * channel's selection lasts. The estimates start from an ExportSelection, which joins a player,
 * the checked channel numbers and one list of in/out ranges per channel. The selected frames are
 * counted first and then turned into seconds, bytes or milliseconds.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "JovExEncode/presetdetails/SizeEstimate.h"
#include "RovaFileReader.h"
#include "TeskEncodeParam.h"
#include "TestTimeline.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingLogWriter::Level;

// The selection holds a plain pointer, so the caller keeps the player alive for as long as the
// selection is used.
ExportSelection Selection(IRovaTimeLineFilePlayer* player, std::vector<INT> channels, ChannelInOutLists inOuts) {
  return {player, std::move(channels), std::move(inOuts)};
}

// Bytes, KB and whole MB are cut, so 0xfffff bytes give 1023KB. One decimal is shown from 1MB to
// below 100MB and again from 1GB, and that one is rounded: one byte short of 100 MB reads 100.0MB,
// while exactly 100 MB reads 100MB.
TEST(SizeEstimate, SizesShowInTheirUnitAtEachBoundary) {
  const struct {
    std::uint64_t bytes;
    const wchar_t* text;
  } cases[] = {
      {0, L"0B"},
      {1023, L"1023B"},
      {1024, L"1KB"},
      {0xfffff, L"1023KB"},
      {0x100000, L"1.0MB"},
      {2611000, L"2.5MB"},
      {100 * 0x100000 - 1, L"100.0MB"},
      {100 * 0x100000, L"100MB"},
      {0x3fffffff, L"1023MB"},
      {0x40000000, L"1.0GB"},
      {0x180000000, L"6.0GB"},
      {0xffffffffffULL, L"1024.0GB"},
      {0x10000000000ULL, L"1.0TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(EstimatedSizeText(c.bytes), c.text) << c.bytes;
}

TEST(SizeEstimate, TheBitrateEstimateCountsWholeSecondsOfTheCheckedChannelsWithTheContainersOverhead) {
  // Channel 0: 1800 frames at 30 fps in two files, cut by two ranges to
  // 1799 frames (59.97 s); channel 1: 600 frames, not checked.
  auto player = MakeTimeline(
      {{{0, 1000, ScriptedFileReader::Create(L"/a.mp4")}, {1000, 1800, ScriptedFileReader::Create(L"/b.mp4")}},
       {{0, 600, ScriptedFileReader::Create(L"/c.mp4")}}});
  // An in point of -1 is the start and the out point is not included, so the ranges give 900 + 899
  // = 1799 frames. Channel 1 adds its 600 only when it is asked for.
  const ExportSelection selection = Selection(player.Get(), {0}, {{{-1, 900}, {900, 1799}}, {{-1, -1}}});
  EXPECT_EQ(SelectedFrames(selection, {0}), 1799);
  EXPECT_EQ(SelectedFrames(selection, {0, 1}), 2399);

  TeskMptsContainerParam constantRate;
  TeskMptsContainerParam variableRate;
  variableRate.bUseVBR = 1;
  // 1799 frames last 59.97 s, of which 59 whole seconds count. With the factor 1.05 that is just
  // under 61.95 MiB, hence 61.9MB and not 62.0MB.
  const std::uint32_t bitrate = 8 * 1024 * 1024;  // 1 MiB a second: 59 MiB in 59 s
  const struct {
    INT video;
    INT container;
    const void* record;
    INT h264Encoder;
    const wchar_t* text;
  } cases[] = {
      {RovaVideo_H264, RovaContainer_Mp4, nullptr, 0, L"61.9MB"},           // x 1.05
      {RovaVideo_H264, RovaContainer_MpegTs, &variableRate, 2, L"64.9MB"},  // x 1.1
      {RovaVideo_H264, RovaContainer_MpegTs, &constantRate, 0, L"76.7MB"},  // x 1.3
      {RovaVideo_H264, RovaContainer_MpegTs, &constantRate, 2, L"177MB"},   // x 3
      {RovaVideo_H264, RovaContainer_MpegTs, &constantRate, 3, L"177MB"},   // x 3
      {RovaVideo_Hevc, RovaContainer_MpegTs, &constantRate, 2, L"100MB"},   // x 1.7
      {RovaVideo_Hevc, RovaContainer_MpegTs, &constantRate, 1, L"206MB"},   // x 3.5
      {RovaVideo_H264, RovaContainer_MpegTs, &constantRate, 1, L"76.7MB"},  // x 1.3
      {RovaVideo_Mpeg, RovaContainer_MpegTs, &constantRate, 3, L"76.7MB"},  // x 1.3
  };
  // The encoder number changes the factor only for constant rate MPEG TS, and differently for
  // H.264 and HEVC: encoder 1 gives 1.3 for the first and 3.5 for the second.
  for (const auto& c : cases)
    EXPECT_EQ(EstimateFromBitrate(selection, bitrate, c.video, c.container, c.record, c.h264Encoder), c.text)
        << std::hex << c.video << " " << c.container << " " << c.h264Encoder;

  // Range lists are found by channel number, not by position among the checked channels, which is
  // why channel 0 keeps an empty list in the next call. There the out point 1800 is cut to the
  // channel's 600 frames, giving the 20 s.
  EXPECT_EQ(EstimateFromBitrate(Selection(player.Get(), {}, {{{-1, -1}}, {{-1, -1}}}), bitrate, RovaVideo_H264,
                                RovaContainer_Mp4, nullptr, 0),
            L"0B")
      << "no checked channel";
  // 0xFFFFFFFF bits a second for 20 s: more bytes than 32 bits hold.
  EXPECT_EQ(EstimateFromBitrate(Selection(player.Get(), {1}, {{}, {{-1, 1800}}}), 0xFFFFFFFFu, RovaVideo_H264,
                                RovaContainer_Mp4, nullptr, 0),
            L"10.5GB");
  // This changes the player that the selection already points to, so it has to stay the last step
  // of the test.
  player->videoInfo = VideoInfoAtRate(0, 1);
  EXPECT_EQ(EstimateFromBitrate(selection, bitrate, RovaVideo_H264, RovaContainer_Mp4, nullptr, 0), L"")
      << "no estimate without a frame rate";
}

TEST(SizeEstimate, TheSourceEstimateTakesEachStretchAtItsFilesBytesAFrame) {
  TemporaryFolder folder;
  // The stream is a temporary that closes at the end of its statement, so the file has its full
  // size on disk before the path is returned.
  const auto write = [&](const char* name, size_t bytes) {
    std::ofstream(folder.File(name), std::ios::binary) << std::string(bytes, 'x');
    return platform::WideFromPath(folder.File(name));
  };
  auto a = ScriptedFileReader::Create(write("a.ts", 10000));
  a->totalFrames = 1000;
  auto proxy = ScriptedFileReader::Create(write("proxy.mp4", 10));
  // The proxy itself has 10 bytes and its original 300000, so a size taken from the wrong file
  // would show at once.
  proxy->originalPath = write("original.mxf", 300000);
  proxy->totalFrames = 300;
  auto missing = ScriptedFileReader::Create(platform::WideFromPath(folder.File("gone.ts")));
  missing->totalFrames = 100;
  auto player = MakeTimeline({{{0, 1000, a}, {1000, 1300, proxy}, {1300, 1400, missing}}});

  // 500 frames of a at 10 bytes, 150 of the proxy's original at 1000.
  EXPECT_EQ(EstimateFromSources(Selection(player.Get(), {0}, {{{500, 1150}}})), L"151KB");
  EXPECT_EQ(EstimateFromSources(Selection(player.Get(), {0}, {{{1300, 1400}}})), L"0B") << "a file that is gone";
  EXPECT_EQ(EstimateFromSources(Selection(player.Get(), {}, {{{-1, -1}}})), L"0B");
}

TEST(SizeEstimate, AChannelsDurationIsItsSelectedFramesInMillisecondsAndIsLogged) {
  auto player = MakeTimeline(
      {{{0, 1800, ScriptedFileReader::Create(L"/a.mp4")}}, {{100, 90000, ScriptedFileReader::Create(L"/b.mp4")}}},
      30000, 1001);
  const ExportSelection selection = Selection(player.Get(), {0, 1}, {{{-1, 1799}}, {{-1, -1}}});
  auto writer = RecordingLogWriter::Create();
  const CJovLog log(writer.Get());
  // The exact value is 60026.63 ms, and the fraction is dropped.
  EXPECT_EQ(GetChannelDurationMs(selection, 0, log), 60026);  // 1799 x 1001 / 30
  // The channel's first file starts at frame 100, and the empty stretch before it does not count:
  // 89900 x 1001 / 30 = 2999663.
  EXPECT_EQ(GetChannelDurationMs(selection, 1, log), 2999663);
  EXPECT_EQ(writer->Count(Level::Info, L"timeline in/out section - in : -1, out : 1799"), 1);
  EXPECT_EQ(writer->Count(Level::Info, L"track 1 : total : 0:49:59 (2999663ms)"), 1);
  EXPECT_EQ(GetChannelDurationMs(selection, 4, log), 0) << "no such channel";
}

}  // namespace
