#pragma once
// What the stand-ins read from the sample index of an MP4/QuickTime file
// that FFmpeg's mov demuxer built: which samples the file holds and shows, and what the hidden pictures move every
// time stamp by.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>

#include "platform/codecsdk/records/Mp4StreamRecords.h"

namespace platform::codecsdk {

// Whether the file holds a sample's bytes: a recording cut off while it
// was written may list samples in a header written before them that never
// reached the file. Without a size every sample counts.
inline bool Mp4SampleHeld(const AVIndexEntry& entry, std::int64_t fileSize) {
  return fileSize < 0 || entry.pos + entry.size <= fileSize;
}

// What every time stamp of the file is moved by, in 27 MHz ticks: the
// pictures an edit list hides before the video's start are still decoded,
// and FFmpeg stamps them before time zero, where no seek result may lie.
std::int64_t Mp4TimeShift(const AVFormatContext& format);
// The samples of a stream that are shown: those an edit list hides are not,
// nor those whose bytes lie beyond the end of a file of fileSize bytes
// (negative: unknown).
std::uint32_t Mp4ShownSampleCount(const AVStream& stream, std::int64_t fileSize);

}  // namespace platform::codecsdk
