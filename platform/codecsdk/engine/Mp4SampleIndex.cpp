#include "platform/codecsdk/engine/Mp4SampleIndex.h"

#include <algorithm>

namespace platform::codecsdk {

namespace {

constexpr AVRational kTicks27MHz{1, 27'000'000};

}  // namespace

std::int64_t Mp4TimeShift(const AVFormatContext& format) {
  std::int64_t earliest = 0;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream& stream = *format.streams[i];
    // Sound hidden before its start is an encoder's priming, which the
    // sound's own start time already accounts for.
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    // A hidden picture is decoded no later than it is shown.
    const int entries = avformat_index_get_entries_count(&stream);
    for (int entry = 0; entry < entries; ++entry) {
      const AVIndexEntry* found = avformat_index_get_entry(const_cast<AVStream*>(&stream), entry);
      if (!(found->flags & AVINDEX_DISCARD_FRAME)) break;
      earliest = std::min(earliest, av_rescale_q(found->timestamp, stream.time_base, kTicks27MHz));
    }
  }
  return -earliest;
}

std::uint32_t Mp4ShownSampleCount(const AVStream& stream, std::int64_t fileSize) {
  const int entries = avformat_index_get_entries_count(&stream);
  std::uint32_t shown = 0;
  for (int entry = 0; entry < entries; ++entry) {
    const AVIndexEntry& found = *avformat_index_get_entry(const_cast<AVStream*>(&stream), entry);
    if (!(found.flags & AVINDEX_DISCARD_FRAME) && Mp4SampleHeld(found, fileSize)) ++shown;
  }
  return shown;
}

}  // namespace platform::codecsdk
