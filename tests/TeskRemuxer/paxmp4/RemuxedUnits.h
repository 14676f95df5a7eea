#pragma once
// The access units of a media file made with ffmpeg, demuxed by libavformat
// in the test, in file order, with 27 MHz times and key-frame flags.

#include <cstdint>
#include <string>
#include <vector>

struct RemuxedUnit {
  bool video;
  bool key;
  std::vector<std::uint8_t> data;
  std::int64_t start;  // 27 MHz, -1 for none
  std::int64_t stop;
};

// Runs ffmpeg quietly with these arguments after "-y"; true when it succeeded.
bool RunFfmpegQuietly(const std::vector<std::string>& arguments);
// The packets of the first video and audio streams; empty when unreadable.
std::vector<RemuxedUnit> DemuxRemuxedUnits(const std::string& path);
