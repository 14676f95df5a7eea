#pragma once
// The stream table behind Mp4Demux.h, read from an opened MP4/QuickTime
// file's sample index and first samples: each stream's media type, format
// details, the samples the file holds and shows, its duration, start and
// the grid its frames fall on; and the sample timings the demuxer answers.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecsdk/engine/Mp4SharedInput.h"
#include "platform/codecsdk/formats/PictureGrid.h"
#include "platform/codecsdk/records/Mp4StreamRecords.h"

namespace platform::codecsdk {

// One stream's entry; its format points at the details beside it.
struct Mp4StreamDetails {
  Mp4StreamFormat format;
  McVideoFormat video{};
  McAudioFormat audio{};
  PictureGrid grid;
};

// The streams of the input's file, whose stream information was found.
// Reads the last pictures of a cut-off video on the input, as the reader.
std::vector<std::unique_ptr<Mp4StreamDetails>> ReadMp4Streams(Mp4SharedInput& input, const void* reader);
// The durations of the first count samples in decode order, in 27 MHz
// ticks (fewer when the stream has fewer samples).
std::vector<std::int64_t> Mp4SampleDurations(AVStream& stream, std::size_t count);
// Whether the stream's samples are decoded at evenly spaced times.
bool Mp4EvenlyDecoded(AVStream& stream);

}  // namespace platform::codecsdk
