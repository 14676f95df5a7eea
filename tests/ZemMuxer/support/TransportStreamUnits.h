#pragma once
// The access units of a transport stream made with ffmpeg (H.264 with B
// frames, AAC), demuxed by libavformat in the test, in file order.

#include <cstdint>
#include <string>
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

// Runs ffmpeg quietly with these arguments after "-y"; true when it succeeded.
bool RunFfmpeg(const std::vector<std::string>& arguments);
// The packets of the first video and audio streams of a media file, in file
// order; empty when it cannot be read.
std::vector<StreamUnit> DemuxUnits(const std::string& path);
// The codec's extradata of the first stream of that kind.
std::vector<std::uint8_t> StreamExtradata(const std::string& path, UnitTrack track);
