/*
 * Fills an Mpeg2StreamTable from an opened FFmpeg input in two stages. DescribeMpeg2Streams comes
 * first and adds one entry per FFmpeg stream, in FFmpeg's order, with times from its estimate.
 * Then IndexMpeg2Streams reads the packets and replaces those times with measured ones, or,
 * without an index, MeasureMpeg2VideoEnds reads only the tail and lengthens video durations. Both
 * match packets to entries by FFmpeg's stream number, so table.streams must keep its order. Both
 * also pass video packets through FillMissingVideoTimes before working out where a stream ends.
 * Packet times stay in the stream's own time base; the format records get 27 MHz ticks.
 */
#include "platform/codecsdk/engine/Mpeg2StreamTable.h"

#include <algorithm>
#include <string_view>

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/FieldOrder.h"
#include "platform/codecsdk/engine/TsCutEnd.h"

namespace platform::codecsdk {

namespace {

constexpr AVRational kTicks27MHz{1, 27'000'000};
// The bytes at the end of a file read first for its last pictures, and
// the most read for them: a stream whose tail holds no key picture within
// them keeps FFmpeg's estimate.
constexpr std::int64_t kTailBytes = std::int64_t{1} << 20;
// The window doubles from 1 MiB, so at most six tails are read: 1, 2, 4, 8, 16 and 32 MiB.
constexpr std::int64_t kMaxTailBytes = std::int64_t{32} << 20;

std::int32_t MediaTypeOf(const AVCodecParameters& codec) {
  switch (codec.codec_id) {
    case AV_CODEC_ID_MPEG1VIDEO:
      return kMpeg2Mpeg1Video;
    case AV_CODEC_ID_MPEG2VIDEO:
      return kMpeg2Mpeg2Video;
    case AV_CODEC_ID_H264:
      return kMpeg2H264;
    case AV_CODEC_ID_HEVC:
      return kMpeg2Hevc;
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
      return kMpeg2MpegAudio;
    case AV_CODEC_ID_AAC:
      return kMpeg2Aac;
    case AV_CODEC_ID_AC3:
      return kMpeg2Ac3;
    case AV_CODEC_ID_PCM_DVD:
      return kMpeg2DvdLpcm;
    case AV_CODEC_ID_PCM_BLURAY:
      return kMpeg2HdmvLpcm;
    default:
      return codec.codec_type == AVMEDIA_TYPE_DATA ? kMpeg2PrivateData : kMpeg2Unknown;
  }
}

// FFmpeg marks an unknown profile or level with a negative number, which would wrap to a large
// value in the unsigned fields, so negatives become 0.
McVideoFormat VideoDetails(const AVStream& stream) {
  const AVCodecParameters& codec = *stream.codecpar;
  McVideoFormat video{};
  video.profile = static_cast<std::uint16_t>(std::max(codec.profile, 0));
  video.level = static_cast<std::uint16_t>(std::max(codec.level, 0));
  video.bitrate = static_cast<std::uint32_t>(std::max<std::int64_t>(codec.bit_rate, 0));
  AVRational rate = stream.avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream.r_frame_rate;
  // In 100 ns units, rounded to the nearest: 30000/1001 pictures a second give 333,667, and 25
  // give 400,000. With neither rate known it stays 0, and the stream's frameDuration then falls
  // back to 1.
  if (rate.num > 0 && rate.den > 0) video.averageTimePerFrame = av_rescale(10'000'000, rate.den, rate.num);
  video.width = codec.width;
  video.height = codec.height;
  // The SDK reports what the stream signals per sample.
  if (codec.sample_aspect_ratio.num > 0 && codec.sample_aspect_ratio.den > 0) {
    video.pictureAspectX = codec.sample_aspect_ratio.num;
    video.pictureAspectY = codec.sample_aspect_ratio.den;
  }
  video.interlaceFlags = InterlaceFlagsOf(codec.field_order);
  return video;
}

McAudioFormat AudioDetails(const AVCodecParameters& codec) {
  McAudioFormat audio{};
  audio.formatTag = 1;
  audio.channels = static_cast<std::uint16_t>(std::max(codec.ch_layout.nb_channels, 0));
  audio.samplesPerSec = static_cast<std::uint32_t>(std::max(codec.sample_rate, 0));
  audio.avgBytesPerSec = static_cast<std::uint32_t>(std::max<std::int64_t>(codec.bit_rate / 8, 0));
  // Compressed streams decode to 16-bit samples; PCM keeps its own size.
  int bits = 16;
  if (codec.codec_id == AV_CODEC_ID_PCM_BLURAY || codec.codec_id == AV_CODEC_ID_PCM_DVD) {
    // The raw size is the number of significant bits and the coded size that of the stored sample,
    // so the raw one is preferred. When both are 0 the 16 below applies.
    bits = codec.bits_per_raw_sample > 0 ? codec.bits_per_raw_sample : codec.bits_per_coded_sample;
  }
  audio.bitsPerSample = static_cast<std::uint32_t>(bits > 0 ? bits : 16);
  return audio;
}

// An unknown time becomes 0, so a caller that must tell the two apart tests for AV_NOPTS_VALUE
// first. At 90 kHz one unit is 300 ticks.
std::int64_t Ticks(std::int64_t time, AVRational timeBase) {
  return time == AV_NOPTS_VALUE ? 0 : av_rescale_q(time, timeBase, kTicks27MHz);
}

// A picture that shared its PES packet with an earlier one carries no
// presentation time. Without reordering it is shown when it is decoded;
// with reordering it is a reference picture, shown when the next picture
// that is not shown at once is decoded, and the last one after every
// other picture.
void FillMissingVideoTimes(std::vector<ImportPacketMark>& packets, std::int64_t frameDuration) {
  // One packet with two different times is enough to treat the whole list as reordered. The test
  // runs before any time is filled in, so only times the stream itself carried count.
  const bool reorders = std::any_of(packets.begin(), packets.end(), [](const ImportPacketMark& packet) {
    return packet.pts != AV_NOPTS_VALUE && packet.dts != AV_NOPTS_VALUE && packet.pts != packet.dts;
  });
  for (std::size_t i = 0; i < packets.size(); ++i) {
    ImportPacketMark& packet = packets[i];
    // Packets with neither time are left for the last pass below, which needs the times found
    // here.
    if (packet.pts != AV_NOPTS_VALUE || packet.dts == AV_NOPTS_VALUE) continue;
    if (!reorders) {
      packet.pts = packet.dts;
      continue;
    }
    for (std::size_t j = i + 1; j < packets.size(); ++j) {
      const ImportPacketMark& later = packets[j];
      // A later packet whose two times are equal is shown at once and is passed over; one without
      // a presentation time counts as a reference picture. With pictures 3600 apart, a reference
      // decoded at 3600 and followed by two such pictures at 7200 and 10800 is shown when the next
      // reference is decoded, at 14400.
      if (later.dts != AV_NOPTS_VALUE && (later.pts == AV_NOPTS_VALUE || later.pts != later.dts)) {
        packet.pts = later.dts;
        break;
      }
    }
    if (packet.pts != AV_NOPTS_VALUE) continue;
    // The pictures shown before it: those decoded after it, and those back
    // to the reference picture before it.
    std::int64_t shownBefore = AV_NOPTS_VALUE;
    // Takes the latest known time. Packets after this one may still lack theirs and are skipped,
    // while earlier ones have been through this loop already.
    const auto see = [&shownBefore](const ImportPacketMark& other) {
      if (other.pts != AV_NOPTS_VALUE)
        shownBefore = shownBefore == AV_NOPTS_VALUE ? other.pts : std::max(shownBefore, other.pts);
    };
    for (std::size_t j = i + 1; j < packets.size(); ++j) see(packets[j]);
    // The index is unsigned, so the test comes before the decrement: the loop visits i - 1 down to
    // 0 and does nothing when i is 0. It stops after the nearest picture with two different times,
    // which is itself counted.
    for (std::size_t j = i; j-- > 0;) {
      see(packets[j]);
      if (packets[j].pts != AV_NOPTS_VALUE && packets[j].dts != AV_NOPTS_VALUE && packets[j].pts != packets[j].dts)
        break;
    }
    // If the last reference is decoded at 3600 and the pictures after it are shown at 7200 and
    // 10800, it gets 10800 + 3600 = 14400.
    if (shownBefore != AV_NOPTS_VALUE) packet.pts = shownBefore + frameDuration;
  }
  // Whatever still lacks a time goes one frame after the latest time so far, or to 0 at the head
  // of the list. After this pass no packet is without a time, which EndBeforeAHole and the end
  // search in MeasureMpeg2VideoEnds rely on.
  std::int64_t latest = AV_NOPTS_VALUE;
  for (ImportPacketMark& packet : packets) {
    if (packet.pts == AV_NOPTS_VALUE) packet.pts = latest == AV_NOPTS_VALUE ? 0 : latest + frameDuration;
    latest = latest == AV_NOPTS_VALUE ? packet.pts : std::max(latest, packet.pts);
  }
}

// Where the pictures end that come before the first one the video lacks
// (DropPicturesPastAHole); every packet has its time.
std::int64_t EndBeforeAHole(const std::vector<ImportPacketMark>& packets, std::int64_t frameDuration,
                            std::int64_t oneSecond) {
  // Sorts indexes rather than packets, because the packets must stay in decoding order. Equal
  // times keep that order too. The list must not be empty, since the last element is read below.
  std::vector<std::int32_t> order(packets.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return packets[static_cast<std::size_t>(a)].pts < packets[static_cast<std::size_t>(b)].pts;
  });
  // The packets are const here, so the index keeps them whatever is dropped from the order; only
  // the reported end moves.
  DropPicturesPastAHole(packets, frameDuration, oneSecond, order);
  const ImportPacketMark& last = packets[static_cast<std::size_t>(order.back())];
  return last.pts + (last.duration > 0 ? last.duration : frameDuration);
}

// The index pass from the start of the file on one thread.
HRESULT ReadIndex(AVFormatContext* format, std::size_t maxPackets, Mpeg2StreamTable& table) {
  // Reads on from where format stands, without a seek, so format must still be at the start of the
  // file.
  for (const auto& stream : table.streams) stream->packets = std::make_shared<ImportPacketTable>();
  AvPacketPtr packet(av_packet_alloc());
  if (!packet) return E_OUTOFMEMORY;
  for (std::size_t count = 0;; ++count) {
    const int result = av_read_frame(format, packet.get());
    if (result == AVERROR_EXIT) return E_ABORT;
    // Any error other than a cancel ends the pass like the end of the file, and the packets read
    // so far are kept.
    if (result < 0) break;
    // Tested after a successful read, so a file of exactly maxPackets packets still passes. One
    // more drops the tables of all streams, so that none is left with a partial index.
    if (count == maxPackets) {
      for (const auto& stream : table.streams) stream->packets.reset();
      return S_FALSE;
    }
    // FFmpeg can find further streams while it reads a transport stream. These have no entry in
    // the table, and their packets are dropped.
    if (packet->stream_index >= 0 && static_cast<std::size_t>(packet->stream_index) < table.streams.size()) {
      table.streams[static_cast<std::size_t>(packet->stream_index)]->packets->Add(*packet);
    }
    av_packet_unref(packet.get());
  }
  return S_OK;
}

}  // namespace

void DescribeMpeg2Streams(const AVFormatContext& format, Mpeg2StreamTable& table) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream& av = *format.streams[i];
    const AVCodecParameters& codec = *av.codecpar;
    auto stream = std::make_unique<Mpeg2DemuxStream>();
    stream->id = av.id;
    stream->timeBase = av.time_base;
    stream->format.type = MediaTypeOf(codec);
    stream->hdmv = codec.codec_id == AV_CODEC_ID_PCM_BLURAY;
    if (codec.codec_type == AVMEDIA_TYPE_VIDEO && codec.width > 0 && codec.height > 0) {
      stream->isVideo = true;
      stream->video = VideoDetails(av);
      // Points into the same heap object, which stays in place when the vector of pointers grows.
      // The entry must therefore not be copied or moved out of its unique_ptr.
      stream->format.video = &stream->video;
      stream->frameDuration = stream->video.averageTimePerFrame > 0
                                  ? av_rescale_q(stream->video.averageTimePerFrame, {1, 10'000'000}, av.time_base)
                                  : 1;
    } else if (codec.codec_type == AVMEDIA_TYPE_AUDIO && codec.sample_rate > 0 && codec.ch_layout.nb_channels > 0) {
      stream->audio = AudioDetails(codec);
      stream->format.audio = &stream->audio;
    }
    if (codec.extradata && codec.extradata_size > 0)
      stream->config.assign(codec.extradata, codec.extradata + codec.extradata_size);
    // The record borrows the bytes of config, so config must not change afterwards.
    stream->format.decoderConfig = stream->config.empty() ? nullptr : stream->config.data();
    stream->format.decoderConfigLength = static_cast<std::uint32_t>(stream->config.size());
    if (av.start_time != AV_NOPTS_VALUE) stream->format.firstTime = Ticks(av.start_time, av.time_base);
    if (av.duration != AV_NOPTS_VALUE) {
      stream->format.duration = Ticks(av.duration, av.time_base);
    } else if (format.duration != AV_NOPTS_VALUE) {
      stream->format.duration = av_rescale_q(format.duration, AV_TIME_BASE_Q, kTicks27MHz);
    }
    table.streams.push_back(std::move(stream));
  }
  for (unsigned p = 0; p < format.nb_programs; ++p) {
    const AVProgram& program = *format.programs[p];
    std::vector<std::size_t> members;
    for (unsigned s = 0; s < program.nb_stream_indexes; ++s) {
      // Leaves out numbers without an entry, so that members can index table.streams directly.
      if (program.stream_index[s] < table.streams.size()) members.push_back(program.stream_index[s]);
    }
    table.programs.push_back(std::move(members));
  }
  if (table.programs.empty()) {
    std::vector<std::size_t> all(table.streams.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    table.programs.push_back(std::move(all));
  }
}

// Moves format to the file's tail and does not move it back. When the size is unknown or the seek
// fails it returns S_OK, and FFmpeg's estimate stands.
HRESULT MeasureMpeg2VideoEnds(AVFormatContext* format, Mpeg2StreamTable& table) {
  const std::int64_t size = avio_size(format->pb);
  if (size <= 0) return S_OK;
  AvPacketPtr packet(av_packet_alloc());
  if (!packet) return E_OUTOFMEMORY;
  std::vector<ImportPacketTable> tails(table.streams.size());
  // Further back each time until the tail holds a key picture of every
  // video stream.
  for (std::int64_t window = kTailBytes; window <= kMaxTailBytes; window *= 2) {
    const std::int64_t from = std::max<std::int64_t>(size - window, 0);
    if (av_seek_frame(format, -1, from, AVSEEK_FLAG_BYTE) < 0) return S_OK;
    // Each larger window covers the bytes of the one before it again, so packets kept from there
    // would be counted twice.
    for (ImportPacketTable& tail : tails) tail.Packets().clear();
    for (;;) {
      const int result = av_read_frame(format, packet.get());
      if (result == AVERROR_EXIT) return E_ABORT;
      if (result < 0) break;
      const auto stream = static_cast<std::size_t>(packet->stream_index);
      if (packet->stream_index >= 0 && stream < tails.size() && table.streams[stream]->isVideo)
        tails[stream].Add(*packet);
      av_packet_unref(packet.get());
    }
    bool complete = true;
    for (std::size_t i = 0; i < tails.size(); ++i) {
      const std::vector<ImportPacketMark>& packets = tails[i].Packets();
      if (table.streams[i]->isVideo &&
          std::none_of(packets.begin(), packets.end(), [](const ImportPacketMark& mark) { return mark.key; }))
        complete = false;
    }
    // At offset 0 the whole file has been read, and a larger window would bring nothing new.
    if (complete || from == 0) break;
  }
  for (std::size_t i = 0; i < tails.size(); ++i) {
    Mpeg2DemuxStream& stream = *table.streams[i];
    const std::int64_t start = format->streams[i]->start_time;
    std::vector<ImportPacketMark>& packets = tails[i].Packets();
    const auto key =
        std::find_if(packets.begin(), packets.end(), [](const ImportPacketMark& mark) { return mark.key; });
    if (!stream.isVideo || start == AV_NOPTS_VALUE || key == packets.end()) continue;
    // The read begins at an arbitrary byte, so the pictures ahead of the first key picture may
    // belong to a group whose start was not read. Erasing them keeps their times out of the
    // filling below.
    packets.erase(packets.begin(), key);
    FillMissingVideoTimes(packets, stream.frameDuration);
    // AV_NOPTS_VALUE is the smallest 64-bit value, so the first real end replaces it in std::max.
    // The maximum is needed because the packet decoded last need not be shown last.
    std::int64_t end = AV_NOPTS_VALUE;
    for (const ImportPacketMark& mark : packets)
      end = std::max(end, mark.pts + (mark.duration > 0 ? mark.duration : stream.frameDuration));
    // Pictures whose data cannot be parsed still end where their time
    // stamps put them, as the estimate has it.
    if (end > start)
      stream.format.duration =
          std::max(stream.format.duration, Ticks(end, stream.timeBase) - Ticks(start, stream.timeBase));
  }
  return S_OK;
}

HRESULT IndexMpeg2Streams(AVFormatContext* format, Mpeg2IndexSource source, std::uint64_t rangeBytes,
                          std::size_t maxPackets, Mpeg2StreamTable& table) {
  // The ids go in table order, which is what lets tables[i] be given to streams[i] below. source
  // is a copy, so the caller's list does not grow.
  for (const auto& stream : table.streams) source.streamIds.push_back(stream->id);
  std::vector<ImportPacketTable> tables;
  if (ReadIndexInRanges(source, rangeBytes, maxPackets, tables) == S_OK) {
    for (std::size_t i = 0; i < table.streams.size(); ++i)
      table.streams[i]->packets = std::make_shared<ImportPacketTable>(std::move(tables[i]));
  } else {
    const HRESULT hr = ReadIndex(format, maxPackets, table);
    if (hr != S_OK) return hr;
  }
  // Catches a cancel that no read reported, before the times are worked out.
  if (source.interrupt.callback && source.interrupt.callback(source.interrupt.opaque)) return E_ABORT;

  const bool transport = std::string_view(format->iformat->name) == "mpegts";
  // The last picture of a file cut off inside a packet is cut short too.
  if (EndsInsideTransportPacket(*format))
    for (const auto& stream : table.streams)
      if (stream->isVideo && !stream->packets->Packets().empty()) stream->packets->Packets().pop_back();
  std::vector<const ImportPacketTable*> indexed;
  for (const auto& stream : table.streams) indexed.push_back(stream->packets.get());
  // The 33-bit clock of these streams starts again after about 26.5 hours. The offsets are applied
  // before missing times are filled, because filling compares the times of neighbouring packets.
  const std::vector<std::int64_t> offsets = ClockWrapOffsets(*format, indexed);
  for (std::size_t i = 0; i < table.streams.size(); ++i) table.streams[i]->packets->Move(offsets[i]);
  for (const auto& stream : table.streams) {
    std::vector<ImportPacketMark>& packets = stream->packets->Packets();
    if (stream->isVideo) FillMissingVideoTimes(packets, stream->frameDuration);
    stream->packets->RemoveTimeJumps(stream->timeBase, stream->isVideo ? stream->frameDuration : 0);
    std::int64_t first = AV_NOPTS_VALUE;
    std::int64_t end = AV_NOPTS_VALUE;
    std::int64_t next = AV_NOPTS_VALUE;
    for (ImportPacketMark& mark : packets) {
      // An audio packet without a time follows the one before it.
      if (mark.pts == AV_NOPTS_VALUE) mark.pts = next;
      if (mark.pts == AV_NOPTS_VALUE) continue;
      const std::int64_t length = stream->isVideo && mark.duration <= 0 ? stream->frameDuration : mark.duration;
      // The time given to a following packet that has none: after one at 9000 lasting 2160 it is
      // 11160. Packets ahead of the first known time stay without one and do not count towards the
      // first time or the end.
      next = mark.pts + std::max<std::int64_t>(length, 0);
      first = first == AV_NOPTS_VALUE ? mark.pts : std::min(first, mark.pts);
      end = end == AV_NOPTS_VALUE ? next : std::max(end, next);
    }
    stream->packets->Finish();
    // A stream without a single known time keeps the times that DescribeMpeg2Streams gave it.
    if (first == AV_NOPTS_VALUE) continue;
    // A transport stream still being written ends where one of its packets
    // ends, part-way into a picture, with nothing to tell: its end is taken
    // for a cut.
    if (stream->isVideo && transport)
      end = std::min(end, EndBeforeAHole(packets, stream->frameDuration, av_rescale_q(1, {1, 1}, stream->timeBase)));
    stream->format.firstTime = Ticks(first, stream->timeBase);
    stream->format.duration = Ticks(end - first, stream->timeBase);
  }
  return S_OK;
}

}  // namespace platform::codecsdk
