/*
 * Finds video streams that libavformat times in whole seconds and works out a time scale for them
 * from their index entries and the file's duration. A true answer from HasZeroMovTimeScale does
 * not promise a repair, which also needs a known duration and at least two index entries with
 * rising times.
 */
#include "platform/codecsdk/engine/MovTimeScale.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace platform::codecsdk {

namespace {

bool TimedInSeconds(const AVStream& stream) {
  return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && stream.time_base.num == 1 && stream.time_base.den == 1;
}

bool IsMov(const AVFormatContext& format) {
  // The demuxer's name is a comma-separated list that begins with mov, so the prefix is enough.
  return format.iformat && std::strncmp(format.iformat->name, "mov,", 4) == 0;
}

}  // namespace

bool HasZeroMovTimeScale(const AVFormatContext& format) {
  if (!IsMov(format)) return false;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    if (TimedInSeconds(*format.streams[i])) return true;
  }
  return false;
}

void RepairZeroMovTimeScale(AVFormatContext& format) {
  if (!IsMov(format) || format.duration <= 0 || format.duration == AV_NOPTS_VALUE) return;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    AVStream& stream = *format.streams[i];
    if (!TimedInSeconds(stream)) continue;
    // The samples' own durations are in the track's units.
    const int count = avformat_index_get_entries_count(&stream);
    if (count < 2) continue;
    const AVIndexEntry* first = avformat_index_get_entry(&stream, 0);
    const AVIndexEntry* last = avformat_index_get_entry(&stream, count - 1);
    if (!first || !last || last->timestamp <= first->timestamp) continue;
    const std::int64_t span = last->timestamp - first->timestamp;
    // The index holds start times, so the last sample is given the mean step. Entries 0 to 100000
    // in 100 steps give 101000 units; over 4.04 seconds that is a scale of 25000.
    const std::int64_t units = span + span / (count - 1);
    const double scale = std::round(static_cast<double>(units) * AV_TIME_BASE / static_cast<double>(format.duration));
    // A scale of 1 would change nothing, and a larger one than int holds does not fit the time
    // base.
    if (scale < 2 || scale > std::numeric_limits<int>::max()) continue;
    stream.time_base = {1, static_cast<int>(scale)};
    stream.duration = units;
    // The rates were counted per unit, as if the units were seconds.
    const AVRational perUnit{static_cast<int>(scale), 1};
    if (stream.avg_frame_rate.num > 0) stream.avg_frame_rate = av_mul_q(stream.avg_frame_rate, perUnit);
    if (stream.r_frame_rate.num > 0) stream.r_frame_rate = av_mul_q(stream.r_frame_rate, perUnit);
  }
}

}  // namespace platform::codecsdk
