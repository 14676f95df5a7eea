#pragma once
// H.264 elementary streams for the repair tests, made with ffmpeg's libx264
// (160x128, 25 frames at 25 fps, no B pictures, an access unit delimiter
// before each picture and picture timing with pic_struct), and the edits
// the tests make on them.

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

// False when ffmpeg failed. topFieldFirst codes interlaced pictures.
bool MakeTestH264(const std::filesystem::path& path, bool topFieldFirst);

// The access units, each from its delimiter's start code on.
std::vector<std::vector<std::uint8_t>> SplitAccessUnits(const std::vector<std::uint8_t>& stream);

// Rewrites pic_struct in the unit's picture timing (of a set without HRD);
// false when it has none.
bool SetPicStruct(std::vector<std::uint8_t>& unit, std::uint32_t picStruct);

// One access unit as two fields' PES data: up to and with its picture
// timing, marked top field; then that SEI again marked bottom field and
// the rest of the unit.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> SplitIntoFields(const std::vector<std::uint8_t>& unit);
