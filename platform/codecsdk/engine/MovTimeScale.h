#pragma once
// A track of an MP4 or QuickTime file whose media header gives a time scale
// of zero: libavformat counts its times in seconds instead, which puts its
// pictures minutes apart. Such a track is timed by the movie header, which
// states how long the file lasts in a time scale of its own.

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::codecsdk {

// Whether a video stream of an open MP4 or QuickTime input is timed in
// whole seconds, as libavformat times a track of time scale zero.
bool HasZeroMovTimeScale(const AVFormatContext& format);

// Gives each video stream of an open MP4 or QuickTime input whose time base
// is whole seconds the time scale that spreads its duration over the
// movie's, and its mean frame rate with it. Call before the stream's
// packets are read.
void RepairZeroMovTimeScale(AVFormatContext& format);

}  // namespace platform::codecsdk
