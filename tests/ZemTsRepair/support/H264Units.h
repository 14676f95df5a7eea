#pragma once
// Parameter sets and SEI messages for the parser tests, with the fields the
// tests vary. Each function gives a whole NAL unit with its start code.

#include <cstdint>
#include <vector>

struct SpsFields {
  std::uint32_t profile = 66;
  std::uint32_t level = 40;
  std::uint32_t id = 0;
  std::uint32_t chromaFormat = 1;    // high profiles only
  std::uint32_t bitDepthMinus8 = 0;  // high profiles only
  std::uint32_t log2MaxFrameNumMinus4 = 0;
  std::uint32_t pocType = 2;
  std::uint32_t maxRefFrames = 1;
  std::uint32_t widthMbs = 10;
  std::uint32_t heightMbs = 8;
  std::uint32_t cropBottom = 0;  // frame_crop_bottom_offset (0: no cropping)
  bool vui = true;
  bool picStruct = true;
  std::int32_t nalHrdCpbCountMinus1 = -1;  // -1: no NAL HRD
  std::uint32_t timeScale = 50;
  std::uint32_t maxDecFrameBuffering = 4;  // with bitstream restriction
  bool cut = false;                        // stop right after the id
};

std::vector<std::uint8_t> MakeSps(const SpsFields& fields);

struct PpsFields {
  std::uint32_t id = 0;
  std::uint32_t spsId = 0;
  std::uint32_t sliceGroupsMinus1 = 0;
  std::uint32_t sliceGroupMapType = 0;
  std::uint32_t refIdxL0Minus1 = 0;
};

std::vector<std::uint8_t> MakePps(const PpsFields& fields);

// A picture-timing SEI for a set without HRD: pic_struct and one clock
// time stamp flag per NumClockTS, all clear. With cpbDelays, 24-bit
// removal and output delays first (a set with NAL HRD and default lengths).
std::vector<std::uint8_t> MakePicTimingSei(std::uint32_t picStruct, bool cpbDelays = false);
// A buffering-period SEI naming spsId with the given number of CPB
// entries of 24-bit delays.
std::vector<std::uint8_t> MakeBufferingPeriodSei(std::uint32_t spsId, std::uint32_t cpbCount);
