#pragma once
// The access units of a transport stream made with ffmpeg (H.264 with B
// frames, AAC), demuxed by libavformat in the test, in file order.

#include <cstdint>
#include <vector>

enum class UnitTrack { Video, Audio };

struct StreamUnit {
  UnitTrack track;
  std::vector<std::uint8_t> data;
  double presentationTime;  // seconds, -1 for none
  double decodingTime;      // seconds, -1 for none
};

// Four seconds at 320x240 and 25 fps, made once per test program; empty
// when ffmpeg could not make or read it.
const std::vector<StreamUnit>& GeneratedTransportStreamUnits();
