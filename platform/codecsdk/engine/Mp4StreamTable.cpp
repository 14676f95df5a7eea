#include "platform/codecsdk/engine/Mp4StreamTable.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/FieldOrder.h"
#include "platform/codecsdk/engine/Mp4SampleIndex.h"

namespace platform::codecsdk {

namespace {

constexpr AVRational kTicks27MHz{1, 27'000'000};
constexpr AVRational k100ns{1, 10'000'000};

std::int32_t MediaTypeOf(AVCodecID codec) {
  switch (codec) {
    case AV_CODEC_ID_MPEG1VIDEO:
      return kMp4Mpeg1Video;
    case AV_CODEC_ID_MPEG2VIDEO:
      return kMp4Mpeg2Video;
    case AV_CODEC_ID_MPEG4:
      return kMp4Mpeg4Video;
    case AV_CODEC_ID_H264:
      return kMp4H264;
    case AV_CODEC_ID_HEVC:
      return kMp4Hevc;
    case AV_CODEC_ID_MJPEG:
      return kMp4MotionJpeg;
    case AV_CODEC_ID_AV1:
      return kMp4Av1;
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
      return kMp4MpegAudio;
    case AV_CODEC_ID_AAC:
      return kMp4Aac;
    case AV_CODEC_ID_AC3:
      return kMp4Ac3;
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_U8:
      return kMp4Pcm;
    // QuickTime's own IMA blocks ('ima4') are laid out otherwise.
    case AV_CODEC_ID_ADPCM_IMA_WAV:
      return kMp4ImaAdpcm;
    default:
      return kMp4Unknown;
  }
}

// FFmpeg keeps a sample entry's tag with its first character lowest.
std::uint32_t SdkFourCC(std::uint32_t tag) {
  return (tag & 0xFFu) << 24 | (tag & 0xFF00u) << 8 | (tag >> 8 & 0xFF00u) | tag >> 24;
}

McVideoFormat VideoDetails(const AVStream& stream) {
  const AVCodecParameters& codec = *stream.codecpar;
  McVideoFormat video{};
  video.profile = static_cast<std::uint16_t>(codec.profile < 0 ? 0 : codec.profile);
  video.level = static_cast<std::uint16_t>(codec.level < 0 ? 0 : codec.level);
  video.bitrate = static_cast<std::uint32_t>(codec.bit_rate);
  if (stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0)
    video.averageTimePerFrame = av_rescale_q(1, av_inv_q(stream.avg_frame_rate), k100ns);
  video.width = codec.width;
  video.height = codec.height;
  if (codec.sample_aspect_ratio.num > 0 && codec.sample_aspect_ratio.den > 0) {
    int x = 0;
    int y = 0;
    av_reduce(&x, &y, std::int64_t{codec.width} * codec.sample_aspect_ratio.num,
              std::int64_t{codec.height} * codec.sample_aspect_ratio.den, 1 << 16);
    video.pictureAspectX = x;
    video.pictureAspectY = y;
  }
  video.interlaceFlags = InterlaceFlagsOf(codec.field_order);
  return video;
}

McAudioFormat AudioDetails(const AVCodecParameters& codec) {
  McAudioFormat audio{};
  audio.channels = static_cast<std::uint16_t>(codec.ch_layout.nb_channels);
  audio.samplesPerSec = static_cast<std::uint32_t>(codec.sample_rate);
  audio.avgBytesPerSec = static_cast<std::uint32_t>(codec.bit_rate / 8);
  // Compressed streams decode to 16-bit samples.
  audio.bitsPerSample = codec.bits_per_coded_sample > 0 ? static_cast<std::uint32_t>(codec.bits_per_coded_sample) : 16;
  return audio;
}

// How long the samples the file holds of a stream that lists more last: from
// the first decoding time to the last one held and a sample's mean length on.
// The last leftOut samples held count as not held.
std::optional<double> HeldDurationSeconds(const AVStream& stream, std::int64_t fileSize, int leftOut) {
  auto* indexed = const_cast<AVStream*>(&stream);
  const int entries = avformat_index_get_entries_count(indexed);
  int held = 0;
  while (held < entries && Mp4SampleHeld(*avformat_index_get_entry(indexed, held), fileSize)) ++held;
  if (held == entries) return std::nullopt;
  held -= leftOut;
  if (held < 2) return std::nullopt;
  const std::int64_t first = avformat_index_get_entry(indexed, 0)->timestamp;
  const std::int64_t span = avformat_index_get_entry(indexed, held - 1)->timestamp - first;
  return static_cast<double>(span + span / (held - 1)) * av_q2d(stream.time_base);
}

double DurationSeconds(const AVStream& stream, const AVFormatContext& format, std::int64_t fileSize, int leftOut) {
  if (const std::optional<double> held = HeldDurationSeconds(stream, fileSize, leftOut)) return *held;
  if (stream.duration != AV_NOPTS_VALUE) {
    // FFmpeg gives a fragmented stream's end as its duration, however late
    // the fragments' clock starts (seconds since 1970 for some cameras),
    // and other streams' length: the reading nearer to what the samples
    // span is the length.
    std::int64_t duration = stream.duration;
    auto* indexed = const_cast<AVStream*>(&stream);
    const int entries = avformat_index_get_entries_count(indexed);
    if (entries > 0) {
      const std::int64_t first = avformat_index_get_entry(indexed, 0)->timestamp;
      const std::int64_t span = avformat_index_get_entry(indexed, entries - 1)->timestamp - first;
      const auto distance = [span](std::int64_t length) { return length > span ? length - span : span - length; };
      if (first > 0 && duration > first && distance(duration - first) < distance(duration)) duration -= first;
    }
    return static_cast<double>(duration) * av_q2d(stream.time_base);
  }
  if (format.duration != AV_NOPTS_VALUE) return static_cast<double>(format.duration) / AV_TIME_BASE;
  return 0;
}

// How many of the samples a cut file holds of a video stream are pictures
// shown after one it lacks: those coded after the cut but shown before a
// picture it holds leave a hole the frame numbers cannot bridge. The
// held samples from the last sync sample on are read for their times;
// the pictures past the hole are taken to be the last ones decoded.
int PicturesPastAHole(Mp4SharedInput& input, const void* reader, AVStream& stream, std::int64_t fileSize) {
  const int entries = avformat_index_get_entries_count(&stream);
  int held = 0;
  while (held < entries && Mp4SampleHeld(*avformat_index_get_entry(&stream, held), fileSize)) ++held;
  if (held == entries || held < 2) return 0;
  int sync = held - 1;
  while (sync > 0 && !(avformat_index_get_entry(&stream, sync)->flags & AVINDEX_KEYFRAME)) --sync;
  const std::int64_t from = avformat_index_get_entry(&stream, sync)->timestamp;
  // The readers of packets find the input moved by this read.
  const std::lock_guard hold(input.Lock());
  input.TakeTurn(reader, stream.index);
  AVFormatContext& format = *input.Format();
  if (av_seek_frame(&format, stream.index, from, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0) return 0;
  AvPacketPtr packet(av_packet_alloc());
  if (!packet) return 0;
  std::vector<std::int64_t> shown;
  for (int read = sync; read < held && av_read_frame(&format, packet.get()) >= 0; av_packet_unref(packet.get())) {
    if (packet->stream_index != stream.index || packet->dts < from) continue;
    ++read;
    if (!(packet->flags & AV_PKT_FLAG_DISCARD) && packet->pts != AV_NOPTS_VALUE) shown.push_back(packet->pts);
  }
  std::sort(shown.begin(), shown.end());
  // One period of the stream's rate, else the closest two pictures read.
  AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
  std::int64_t period = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), stream.time_base) : INT64_MAX;
  for (std::size_t i = 1; i < shown.size(); ++i)
    if (shown[i] > shown[i - 1]) period = std::min(period, shown[i] - shown[i - 1]);
  if (period <= 0 || period == INT64_MAX) return 0;
  for (std::size_t i = 1; i < shown.size(); ++i)
    if ((shown[i] - shown[i - 1]) * 2 > period * 3) return static_cast<int>(shown.size() - i);
  return 0;
}

}  // namespace

namespace {

// Frames after the shown samples' decoding times, which follow their
// presentation order's steps.
PictureGrid ShownGrid(const AVStream& stream, std::int64_t fileSize) {
  const int entries = avformat_index_get_entries_count(&stream);
  std::vector<std::int64_t> times;
  times.reserve(static_cast<std::size_t>(std::max(entries, 0)));
  for (int entry = 0; entry < entries; ++entry) {
    const AVIndexEntry& found = *avformat_index_get_entry(const_cast<AVStream*>(&stream), entry);
    if (!(found.flags & AVINDEX_DISCARD_FRAME) && Mp4SampleHeld(found, fileSize)) times.push_back(found.timestamp);
  }
  return PictureGrid(times, av_rescale_q(1, {1, 1}, stream.time_base));
}

}  // namespace

std::vector<std::unique_ptr<Mp4StreamDetails>> ReadMp4Streams(Mp4SharedInput& input, const void* reader) {
  std::vector<std::unique_ptr<Mp4StreamDetails>> streams;
  AVFormatContext& format = *input.Format();
  const std::int64_t shift = Mp4TimeShift(format);
  const std::int64_t fileSize = avio_size(format.pb);
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    AVStream& stream = *format.streams[i];
    const AVCodecParameters& codec = *stream.codecpar;
    const int leftOut = codec.codec_type == AVMEDIA_TYPE_VIDEO ? PicturesPastAHole(input, reader, stream, fileSize) : 0;
    auto details = std::make_unique<Mp4StreamDetails>();
    Mp4StreamFormat& table = details->format;
    table.type = MediaTypeOf(codec.codec_id);
    if (codec.codec_type == AVMEDIA_TYPE_VIDEO) {
      details->video = VideoDetails(stream);
      table.video = &details->video;
      details->grid = ShownGrid(stream, fileSize);
      // The mean rate counts a gap's time for the pictures around it.
      if (details->grid.HasGaps())
        details->video.averageTimePerFrame = av_rescale_q(details->grid.Period(), stream.time_base, k100ns);
    } else if (codec.codec_type == AVMEDIA_TYPE_AUDIO) {
      details->audio = AudioDetails(codec);
      table.audio = &details->audio;
    }
    table.decoderConfig = codec.extradata;
    table.decoderConfigLength = static_cast<std::uint32_t>(codec.extradata_size);
    if (codec.block_align > 0) table.blockAlign = static_cast<std::uint32_t>(codec.block_align);
    const std::uint32_t shown = Mp4ShownSampleCount(stream, fileSize);
    table.sampleCount = shown - std::min(shown, static_cast<std::uint32_t>(leftOut));
    table.durationSeconds = DurationSeconds(stream, format, fileSize, leftOut);
    table.startTime = shift;
    if (stream.start_time != AV_NOPTS_VALUE)
      table.startTime += av_rescale_q(stream.start_time, stream.time_base, kTicks27MHz);
    table.fourCC = SdkFourCC(codec.codec_tag);
    streams.push_back(std::move(details));
  }
  return streams;
}

std::vector<std::int64_t> Mp4SampleDurations(AVStream& stream, std::size_t count) {
  std::vector<std::int64_t> durations;
  AVStream* found = &stream;
  const int entries = avformat_index_get_entries_count(found);
  if (entries <= 0) return durations;
  const auto wanted = std::min(count, static_cast<std::size_t>(entries));
  durations.reserve(wanted);
  // The index gives where each sample starts. The last one ends where the
  // stream's duration ends, unless priming samples before the start make
  // that end fall short: then it lasts as long as the one before.
  const std::int64_t first = avformat_index_get_entry(found, 0)->timestamp;
  const std::int64_t end = found->duration != AV_NOPTS_VALUE ? first + found->duration : AV_NOPTS_VALUE;
  std::int64_t previous = 0;
  for (std::size_t i = 0; i < wanted; ++i) {
    const std::int64_t start = avformat_index_get_entry(found, static_cast<int>(i))->timestamp;
    std::int64_t duration = previous;
    if (i + 1 < static_cast<std::size_t>(entries)) {
      duration = avformat_index_get_entry(found, static_cast<int>(i + 1))->timestamp - start;
    } else if (end != AV_NOPTS_VALUE && end > start) {
      duration = end - start;
    }
    durations.push_back(av_rescale_q(duration, found->time_base, kTicks27MHz));
    previous = duration;
  }
  return durations;
}

bool Mp4EvenlyDecoded(AVStream& stream) {
  AVStream* found = &stream;
  const int entries = avformat_index_get_entries_count(found);
  if (entries < 3) return true;
  const std::int64_t step =
      avformat_index_get_entry(found, 1)->timestamp - avformat_index_get_entry(found, 0)->timestamp;
  for (int i = 2; i < entries; ++i) {
    if (avformat_index_get_entry(found, i)->timestamp - avformat_index_get_entry(found, i - 1)->timestamp != step)
      return false;
  }
  return true;
}

}  // namespace platform::codecsdk
