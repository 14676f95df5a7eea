#pragma once
// Test media made at test time with the ffmpeg tool.

#include <string>

#include "support/TemporaryFolder.h"

// Two seconds of MPEG-4 video (160x120, 25 fps) and AAC audio in an MP4
// file at path; false when the ffmpeg tool failed.
bool MakeTestMp4(const std::string& path);
