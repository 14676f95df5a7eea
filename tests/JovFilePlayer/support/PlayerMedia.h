#pragma once
// Small movies for the player core's tests, made with ffmpeg: a moving test
// picture (64x48, 30 fps) with a tone, as MPEG-4 video and AAC in MP4.

#include <string>

#include "support/TemporaryFolder.h"

// frames at 30 fps; an empty path when ffmpeg failed.
std::string MakePlayerMovie(const TemporaryFolder& folder, const std::string& name, int frames = 30);

// The number of this process's threads, leaving out the idle workers of
// Qt's shared pool, which end on their own half a minute after their work.
int ThreadCount();
// How many of this process's open descriptors name the file.
int OpenDescriptorsOf(const std::string& path);
