/*
 * Runs MP4Chapters through Enable, Add and Build, then checks what Build leaves behind: the sample
 * bytes, the chapter list and the track's tables. Chapter times go in as seconds and come out as
 * milliseconds, and the chunk offsets count from a base of 1000 that the helper passes to Build.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZemMuxer/mp4muxer/MP4Chapters.h"

namespace {

using UMC::MP4Chapters;

std::string Built(MP4Chapters& chapters, double seconds, std::vector<UMC::MP4ChapterListEntry>& list,
                  UMC::MP4TrackBoxes& track) {
  std::vector<std::uint8_t> data;
  // A Build that returns false becomes an empty string, so a test can ask for "nothing written" by
  // comparing with "".
  if (!chapters.Build(seconds, 1000, track, data, list)) return {};
  return std::string(data.begin(), data.end());
}

TEST(MP4Chapters, InsertsAChapterAtZeroAndNamesTheUntitled) {
  MP4Chapters chapters;
  chapters.Enable(3, true);
  chapters.Add(10, L"Titel");
  chapters.Add(70, L"");
  chapters.Add(10, L"ignored: the time is taken");
  std::vector<UMC::MP4ChapterListEntry> list;
  UMC::MP4TrackBoxes track;
  const std::string data = Built(chapters, 100, list, track);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].title, "Chapter 1");
  EXPECT_EQ(list[1].title, "Titel");
  EXPECT_EQ(list[2].title, "Chapter 3");
  EXPECT_EQ(list[2].startMs, 70000u);
  ASSERT_EQ(track.timeToSample.size(), 3u);
  // The starts are 0, 10 and 70 s of a 100 s file, so the durations are 10, 60 and 30 s.
  EXPECT_EQ(track.timeToSample[0].delta, 10000u);
  EXPECT_EQ(track.timeToSample[1].delta, 60000u);
  EXPECT_EQ(track.timeToSample[2].delta, 30000u);
  // Sample data: an mdat of 8 + (9 + 14) + (5 + 14) + (9 + 14) bytes; offsets from base 1000.
  EXPECT_EQ(data.size(), 73u);
  EXPECT_EQ(data.substr(4, 4), "mdat");
  EXPECT_EQ(track.chunkOffsets, (std::vector<std::uint64_t>{1008, 1031, 1050}));
  // The explicit length 11 keeps the leading zero byte, which would otherwise end the string. The
  // literal is split because the C of "Chapter" is a hex digit and would join the \x09 escape.
  EXPECT_EQ(data.substr(8, 11), std::string("\0\x09"
                                            "Chapter 1",
                                            11));
}

TEST(MP4Chapters, CutsLongTitlesAtACharacterBoundary) {
  MP4Chapters chapters;
  chapters.Enable(2, true);
  std::wstring title(600, L'ü');  // 1200 bytes of UTF-8, two a character
  chapters.Add(0, title);
  std::vector<UMC::MP4ChapterListEntry> list;
  UMC::MP4TrackBoxes track;
  Built(chapters, 10, list, track);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].title.size(), 254u);         // 127 whole characters, not 255 bytes
  EXPECT_EQ(track.sampleSizes[0], 1022u + 14u);  // the sample keeps 1022 of at most 1023 bytes
  // Each ü is C3 BC in UTF-8, so a C3 at every even position shows that no character was cut in
  // half.
  for (std::size_t at = 0; at < list[0].title.size(); at += 2) {
    EXPECT_EQ(static_cast<unsigned char>(list[0].title[at]), 0xC3u);
  }
}

TEST(MP4Chapters, WritesNothingWithoutChapters) {
  MP4Chapters off;
  off.Enable(0, false);
  off.Add(1, L"ignored");
  std::vector<UMC::MP4ChapterListEntry> list;
  UMC::MP4TrackBoxes track;
  EXPECT_EQ(Built(off, 10, list, track), "");
  MP4Chapters none;
  none.Enable(2, true);
  EXPECT_EQ(Built(none, 10, list, track), "");
  EXPECT_EQ(none.TrackId(), 0u);  // switched off
}

}  // namespace
