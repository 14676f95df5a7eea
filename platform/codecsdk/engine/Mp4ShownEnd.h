#pragma once
// Ends the shown stretch of a finished MP4's tracks earlier than the file
// says, in place: the last entry of a track's edit list is shortened so that
// the track is shown until its end, and the track's and the movie's header
// durations follow. libavformat's MP4 muxer ends every edit at the latest
// time a sample is shown, also when samples past the end are there only to
// decode those before it. A track without an edit list, or shown no longer
// than its end, stays as it is.

#include <cstdint>
#include <optional>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
}

namespace platform::codecsdk {

// ends: one per track, in the order of the file's track boxes, in 27 MHz
// ticks on the movie's time line. reader reads the file, writer writes it
// at the positions it is moved to. False when the file cannot be read as
// an MP4 or a write is refused.
[[nodiscard]] bool EndShownTracks(AVIOContext* reader, AVIOContext* writer,
                                  const std::vector<std::optional<std::int64_t>>& ends);

}  // namespace platform::codecsdk
