#pragma once
// Short H.264 and HEVC elementary streams made by the ffmpeg tool with
// libx264 and libx265, and the syntax elements ffmpeg's trace_headers
// filter reads from their first sequence parameter set.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FfmpegPictures.h"

// Two frames of a 320 x 240 test pattern encoded with the given output
// options (codec, profile, colour flags...), as an Annex-B stream of format
// ("h264" or "hevc"); none when ffmpeg fails.
std::optional<Bytes> EncodeStream(const std::vector<std::string>& options, const std::string& format);

// Element name to value of the first sequence parameter set, as
// trace_headers prints it; empty when ffmpeg fails.
std::map<std::string, int> TraceFirstSequenceParameterSet(const Bytes& stream, const std::string& format);
