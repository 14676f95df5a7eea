#pragma once
// What the stand-ins read from an MP4/QuickTime file's boxes themselves,
// because FFmpeg keeps no record of it: whether the movie is fragmented
// (its samples are described in fragments after the movie box) and the
// average bitrate a video track's sample entry declares in its 'btrt' box.
// Only the movie box is read, through the external I/O record.

#include <cstdint>
#include <map>

#include "platform/codecsdk/records/ExternalIo.h"

namespace platform::codecsdk {

struct Mp4BoxFacts {
  bool fragmented = false;
  // Bits per second, by track ID; a track without the box is not listed.
  std::map<std::uint32_t, std::uint32_t> declaredVideoBitrates;
};

// The facts of the file; a file without a movie box, or one that cannot be
// read, gives none.
Mp4BoxFacts ReadMp4BoxFacts(const ExternalIo& io, const wchar_t* path);

}  // namespace platform::codecsdk
