#pragma once
// Test media for the movie importer, made once per program with the ffmpeg
// tool and copied where a test needs them.

#include <filesystem>
#include <string>

enum class MovieMedia {
  H264Mp4,   // 2 s of H.264 in MP4, 25 fps
  Long30s,   // 900 frames of H.264 at 30000/1001 in MP4
  AudioM4a,  // AAC only
  Mpeg2Ps,   // MPEG-2 video in a program stream
  HevcTs,    // HEVC in a transport stream
  Mpeg4Avi,  // MPEG-4 Part 2 in AVI, which the engine has no decoder for
  MjpegAvi,  // Motion JPEG in AVI
  Jpeg,      // one still picture
};

// The made file (the test fails when ffmpeg could not make it).
const std::filesystem::path& MediaFile(MovieMedia media);

// Copies the media to path, making folders.
void PutMedia(MovieMedia media, const std::filesystem::path& path);
// A file of bytes (a pattern from seed), making folders.
void PutBytes(const std::filesystem::path& path, std::size_t size, unsigned seed = 1);
