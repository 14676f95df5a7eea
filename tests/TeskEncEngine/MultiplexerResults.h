#pragma once
// What a multiplexer wrote, read back: a result file's path, and the
// picture checksums ffmpeg gives of a file's video.

#include <string>
#include <vector>

#include "TeskMultiplexer.h"

std::string ResultPath(ITeskMultiplexer* multiplexer, INT index);

// The picture checksums of a file's video (or an elementary stream in
// format), in order; no lines when ffmpeg cannot read it.
// copy: the checksums of the coded units as the container holds them;
// else of the decoded pictures.
std::vector<std::string> PictureSums(const std::string& path, bool copy = false, const char* format = nullptr);
