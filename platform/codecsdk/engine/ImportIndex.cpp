#include "platform/codecsdk/engine/ImportIndex.h"

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/FieldOrder.h"
#include "platform/codecsdk/engine/ImportPictureOrder.h"
#include "platform/codecsdk/engine/ImportReadBound.h"
#include "platform/codecsdk/engine/TsCutEnd.h"

namespace platform::codecsdk {
namespace {

// The most a raw video stream may be read while no packet comes out: far
// more than any one picture, far less than a recording.
constexpr std::uint64_t kMaxBytesWithoutPacket = std::uint64_t{32} << 20;
// More channels than any recording carries: a sound entry that claims more
// is damaged, and its sample frames would not fit the readers' buffers.
constexpr int kMostAudioChannels = 64;

ImportContainerType ContainerOf(const char* name) {
  if (std::strcmp(name, "mpeg") == 0) return kImportMpegPs;
  if (std::strcmp(name, "mpegts") == 0) return kImportMpegTs;
  if (std::strcmp(name, "mxf") == 0) return kImportMxf;
  if (std::strncmp(name, "mov,", 4) == 0) return kImportMp4;
  if (std::strncmp(name, "matroska", 8) == 0) return kImportMatroska;
  return kImportOtherContainer;
}

ImportStreamType TypeOf(const AVCodecParameters& codec) {
  switch (codec.codec_id) {
    case AV_CODEC_ID_MPEG1VIDEO:
      return kImportMpeg1Video;
    case AV_CODEC_ID_MPEG2VIDEO:
      return kImportMpeg2Video;
    case AV_CODEC_ID_H264:
      return kImportH264;
    case AV_CODEC_ID_HEVC:
      return kImportHevc;
    case AV_CODEC_ID_PRORES:
      return kImportProRes;
    case AV_CODEC_ID_MJPEG:
      return kImportMotionJpeg;
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
      return kImportMpegAudio;
    case AV_CODEC_ID_AAC:
      return kImportAac;
    case AV_CODEC_ID_AC3:
      return kImportAc3;
    default:
      break;
  }
  if (codec.codec_type == AVMEDIA_TYPE_VIDEO) return kImportOtherVideo;
  if (codec.codec_type != AVMEDIA_TYPE_AUDIO) return kImportUnknownStream;
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec.codec_id);
  const bool pcm = descriptor && std::strncmp(descriptor->name, "pcm_", 4) == 0;
  return pcm ? kImportPcm : kImportOtherAudio;
}

// 24-bit PCM keeps its 24 bits; everything else is delivered as 16-bit.
int OutputBits(const AVCodecParameters& codec) {
  switch (codec.codec_id) {
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_S24DAUD:
      return 24;
    default:
      return 16;
  }
}

McVideoFormat VideoFormatOf(const AVStream& stream) {
  const AVCodecParameters& codec = *stream.codecpar;
  McVideoFormat format{};
  format.profile = static_cast<std::uint16_t>(std::max(codec.profile, 0));
  format.level = static_cast<std::uint16_t>(std::max(codec.level, 0));
  format.bitrate = static_cast<std::uint32_t>(std::max<std::int64_t>(codec.bit_rate, 0));
  AVRational rate = stream.avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream.r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    format.averageTimePerFrame = av_rescale(10000000, rate.den, rate.num);
  }
  format.width = codec.width;
  format.height = codec.height;
  const AVRational sample = codec.sample_aspect_ratio;
  if (sample.num > 0 && sample.den > 0) {
    const std::int64_t x = std::int64_t{codec.width} * sample.num;
    const std::int64_t y = std::int64_t{codec.height} * sample.den;
    const std::int64_t divisor = std::gcd(x, y);
    if (divisor > 0) {
      format.pictureAspectX = static_cast<std::int32_t>(x / divisor);
      format.pictureAspectY = static_cast<std::int32_t>(y / divisor);
    }
  }
  format.interlaceFlags = InterlaceFlagsOf(codec.field_order);
  return format;
}

ImportColourInfo ColourOf(const AVCodecParameters& codec) {
  ImportColourInfo colour;
  if (const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(codec.format))) {
    colour.bitDepth = pixels->comp[0].depth;
    colour.chromaFormat = pixels->log2_chroma_w == 0 ? 3 : (pixels->log2_chroma_h == 0 ? 2 : 1);
  }
  colour.described = codec.color_primaries != AVCOL_PRI_UNSPECIFIED || codec.color_trc != AVCOL_TRC_UNSPECIFIED ||
                     codec.color_space != AVCOL_SPC_UNSPECIFIED;
  colour.primaries = codec.color_primaries;
  colour.transfer = codec.color_trc;
  colour.matrix = codec.color_space;
  colour.rangeGiven = codec.color_range != AVCOL_RANGE_UNSPECIFIED;
  colour.fullRange = codec.color_range == AVCOL_RANGE_JPEG;
  return colour;
}

std::int64_t Ticks(std::int64_t value, AVRational timeBase) { return av_rescale_q(value, timeBase, kImportTicks); }

ImportStreamEntry DescribeStream(const AVFormatContext& format, int index) {
  const AVStream& stream = *format.streams[index];
  const AVCodecParameters& codec = *stream.codecpar;
  ImportStreamEntry entry;
  entry.avIndex = index;
  entry.timeBase = stream.time_base;
  entry.info.type = TypeOf(codec);
  entry.parameters.reset(avcodec_parameters_alloc(), [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
  if (!entry.parameters || avcodec_parameters_copy(entry.parameters.get(), &codec) < 0) {
    entry.info.type = kImportUnknownStream;
    return entry;
  }
  // AV1 is decoded by the system's own decoder behind the low-level reader,
  // never by the codec SDK: its streams are listed but not decodable here.
  const bool decoder = avcodec_find_decoder(codec.codec_id) != nullptr && codec.codec_id != AV_CODEC_ID_AV1;
  entry.info.bitrate = static_cast<std::uint32_t>(std::max<std::int64_t>(codec.bit_rate, 0));
  if (codec.codec_type == AVMEDIA_TYPE_VIDEO) {
    entry.info.video = VideoFormatOf(stream);
    entry.info.colour = ColourOf(codec);
    entry.info.decodable = decoder && codec.width > 0 && codec.height > 0;
  } else if (codec.codec_type == AVMEDIA_TYPE_AUDIO) {
    entry.audio.outputBits = OutputBits(codec);
    McAudioFormat& audio = entry.info.audio;
    audio.formatTag = 1;
    audio.channels = static_cast<std::uint16_t>(codec.ch_layout.nb_channels);
    audio.samplesPerSec = static_cast<std::uint32_t>(std::max(codec.sample_rate, 0));
    audio.bitsPerSample = static_cast<std::uint32_t>(entry.audio.outputBits);
    audio.avgBytesPerSec = audio.samplesPerSec * audio.channels * audio.bitsPerSample / 8;
    entry.info.decodable =
        decoder && audio.channels > 0 && audio.channels <= kMostAudioChannels && audio.samplesPerSec > 0;
  }
  return entry;
}

void AddVideoPacket(ImportVideoTrack& track, const AVPacket& packet) {
  track.packets.Add(packet);
  track.endsCut = (packet.flags & AV_PKT_FLAG_CORRUPT) != 0;
}

// Packets that shared their PES packet with an earlier picture carry no
// time stamp of their own. Without reordering a picture is shown when it
// is decoded; with reordering such a packet is a reference picture (the
// others are shown at once and got one), shown when the next reference
// picture is decoded.
void FillMissingTimes(ImportVideoTrack& track) {
  std::vector<ImportPacketMark>& packets = track.packets.Packets();
  const auto reordered = [](const ImportPacketMark& packet) {
    return packet.pts == AV_NOPTS_VALUE || packet.pts != packet.dts;
  };
  const bool reorders = std::any_of(packets.begin(), packets.end(), [](const ImportPacketMark& packet) {
    return packet.pts != AV_NOPTS_VALUE && packet.dts != AV_NOPTS_VALUE && packet.pts != packet.dts;
  });
  for (std::size_t i = 0; i < packets.size(); ++i) {
    ImportPacketMark& packet = packets[i];
    if (packet.pts != AV_NOPTS_VALUE || packet.dts == AV_NOPTS_VALUE) continue;
    packet.pts = packet.dts;
    if (!reorders) continue;
    // The last reference pictures are shown after everything decoded so far.
    packet.pts = AV_NOPTS_VALUE;
    for (std::size_t j = i + 1; j < packets.size() && packet.pts == AV_NOPTS_VALUE; ++j) {
      if (reordered(packets[j]) && packets[j].dts != AV_NOPTS_VALUE) packet.pts = packets[j].dts;
    }
  }
  std::int64_t latest = AV_NOPTS_VALUE;
  for (const ImportPacketMark& packet : packets) {
    if (packet.pts != AV_NOPTS_VALUE) latest = latest == AV_NOPTS_VALUE ? packet.pts : std::max(latest, packet.pts);
  }
  for (ImportPacketMark& packet : packets) {
    if (packet.pts != AV_NOPTS_VALUE) continue;
    packet.pts = latest == AV_NOPTS_VALUE ? 0 : latest + track.frameDuration;
    latest = packet.pts;
  }
}

void AddAudioPacket(ImportAudioTrack& track, const AVPacket& packet, AVRational timeBase, int sampleRate) {
  track.packets.Add(packet);
  if (packet.pts == AV_NOPTS_VALUE) return;
  // The decoder drops the stream's priming samples from the first packet,
  // and an encoder's padding from the end of the last.
  std::size_t size = 0;
  const std::uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
  if (track.startPts == AV_NOPTS_VALUE) {
    const std::int64_t skipped = skip && size >= 4 ? AV_RL32(skip) : 0;
    track.startPts = packet.pts + av_rescale_q(skipped, {1, sampleRate}, timeBase);
  }
  const std::int64_t padding = skip && size >= 8 ? AV_RL32(skip + 4) : 0;
  const std::int64_t end = packet.pts + packet.duration - av_rescale_q(padding, {1, sampleRate}, timeBase);
  if (track.endPts == AV_NOPTS_VALUE || end > track.endPts) track.endPts = end;
}

std::int64_t FrameDurationOf(const ImportStreamEntry& entry, const AVStream& stream) {
  AVRational rate = stream.avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream.r_frame_rate;
  return rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), entry.timeBase) : 1;
}

// Whether the file ends before a sample its index lists, as a recording cut
// off while it was written does.
[[nodiscard]] bool EndsBeforeItsSamples(AVFormatContext& format) {
  const std::int64_t size = format.pb ? avio_size(format.pb) : -1;
  if (size <= 0) return false;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const int entries = avformat_index_get_entries_count(format.streams[i]);
    if (entries == 0) continue;
    const AVIndexEntry& last = *avformat_index_get_entry(format.streams[i], entries - 1);
    if (last.pos + last.size > size) return true;
  }
  return false;
}

void FinishVideo(ImportStreamEntry& entry, const AVStream& stream, bool clockMayJump, bool fileCut) {
  ImportVideoTrack& track = entry.video;
  // A recording cut off while it was written ends in a picture the file
  // holds only part of.
  if (track.endsCut) track.packets.Packets().pop_back();
  const std::size_t count = track.packets.Packets().size();
  if (count == 0) {
    entry.info.decodable = false;
    return;
  }
  track.frameDuration = FrameDurationOf(entry, stream);
  FillMissingTimes(track);
  if (clockMayJump) track.packets.RemoveTimeJumps(entry.timeBase, track.frameDuration);
  // The pictures an edit list hides are decoded but never shown, as ffmpeg
  // drops them too.
  std::vector<std::int32_t> order;
  order.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!track.packets.Packets()[i].hidden) order.push_back(static_cast<std::int32_t>(i));
  }
  if (order.empty()) {
    entry.info.decodable = false;
    return;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return track.packets.Packets()[static_cast<std::size_t>(a)].pts <
           track.packets.Packets()[static_cast<std::size_t>(b)].pts;
  });
  const std::int64_t oneSecond = av_rescale_q(1, {1, 1}, entry.timeBase);
  if (fileCut || track.endsCut) DropPicturesPastAHole(track.packets.Packets(), track.frameDuration, oneSecond, order);
  track.packetOfPicture = order;
  track.pts.reserve(order.size());
  track.keyOfPicture.reserve(order.size());
  std::int32_t key = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const ImportPacketMark& packet = track.packets.Packets()[static_cast<std::size_t>(order[i])];
    track.pts.push_back(packet.pts);
    if (packet.key) key = static_cast<std::int32_t>(i);
    track.keyOfPicture.push_back(key);
  }
  track.packets.Finish();
  track.grid = PictureGrid(track.pts, oneSecond);
  entry.info.total = track.grid.FrameCount(static_cast<std::int32_t>(order.size()));
  // The container's mean rate counts the gap's time for the pictures around
  // it.
  if (track.grid.HasGaps())
    entry.info.video.averageTimePerFrame = av_rescale_q(track.grid.Period(), entry.timeBase, {1, 10000000});
  // The last picture lasts as long as its packet says, else one period.
  const ImportPacketMark& last = track.packets.Packets()[static_cast<std::size_t>(track.packetOfPicture.back())];
  const std::int64_t lastDuration = last.duration > 0 ? last.duration : track.frameDuration;
  entry.info.duration = Ticks(track.pts.back() + lastDuration - track.pts.front(), entry.timeBase);
}

void FinishAudio(ImportStreamEntry& entry, bool clockMayJump) {
  ImportAudioTrack& track = entry.audio;
  if (clockMayJump && track.startPts != AV_NOPTS_VALUE) {
    // The sound runs on across a jump, as the pictures do; its end moves
    // with it.
    track.packets.RemoveTimeJumps(entry.timeBase, 0);
    track.endPts = AV_NOPTS_VALUE;
    for (const ImportPacketMark& packet : track.packets.Packets()) {
      if (packet.pts != AV_NOPTS_VALUE) track.endPts = std::max(track.endPts, packet.pts + packet.duration);
    }
  }
  if (track.startPts == AV_NOPTS_VALUE || track.endPts <= track.startPts) {
    entry.info.decodable = false;
    return;
  }
  // A packet without a time stamp follows the one before it.
  std::int64_t next = AV_NOPTS_VALUE;
  for (ImportPacketMark& packet : track.packets.Packets()) {
    if (packet.pts == AV_NOPTS_VALUE) packet.pts = next;
    if (packet.pts != AV_NOPTS_VALUE) next = packet.pts + packet.duration;
  }
  track.packets.Finish();
  const std::int64_t span = track.endPts - track.startPts;
  entry.info.total = av_rescale_q(span, entry.timeBase, {1, static_cast<int>(entry.info.audio.samplesPerSec)});
  entry.info.duration = Ticks(span, entry.timeBase);
}

// "hh:mm:ss:ff", with ';', '.' or ',' before the frames of a drop-frame code.
std::optional<ImportTimecode> ParseTimecode(const char* text, AVRational rate) {
  ImportTimecode timecode{};
  char separator = 0;
  if (std::sscanf(text, "%d:%d:%d%c%d", &timecode.hours, &timecode.minutes, &timecode.seconds, &separator,
                  &timecode.frames) != 5) {
    return std::nullopt;
  }
  if (rate.num <= 0 || rate.den <= 0) return std::nullopt;
  timecode.timebase = static_cast<std::int32_t>(std::lround(av_q2d(rate)));
  timecode.dropFrame = separator == ';' || separator == '.' || separator == ',' ? 1 : 0;
  const std::int32_t minutes = timecode.hours * 60 + timecode.minutes;
  const std::int32_t dropped = timecode.dropFrame ? timecode.timebase / 15 * (minutes - minutes / 10) : 0;
  timecode.frameCount = timecode.timebase * (minutes * 60 + timecode.seconds) + timecode.frames - dropped;
  return timecode;
}

std::optional<ImportTimecode> FindTimecode(const AVFormatContext& format, AVRational rate) {
  if (const AVDictionaryEntry* found = av_dict_get(format.metadata, "timecode", nullptr, 0)) {
    return ParseTimecode(found->value, rate);
  }
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    if (const AVDictionaryEntry* found = av_dict_get(format.streams[i]->metadata, "timecode", nullptr, 0)) {
      return ParseTimecode(found->value, rate);
    }
  }
  return std::nullopt;
}

// Raw video streams, whose parsers gather everything up to the next start
// code into one packet.
bool GathersPackets(const AVInputFormat& format) {
  for (const char* name : {"h264", "hevc", "mpegvideo"}) {
    if (std::strcmp(format.name, name) == 0) return true;
  }
  return false;
}

bool IsVideo(const ImportStreamEntry& entry) {
  return entry.info.type >= kImportMpeg1Video && entry.info.type <= kImportOtherVideo;
}

void MoveClockPastWrap(const AVFormatContext& format, std::vector<ImportStreamEntry>& streams) {
  std::vector<const ImportPacketTable*> tables;
  for (const ImportStreamEntry& entry : streams)
    tables.push_back(IsVideo(entry) ? &entry.video.packets : &entry.audio.packets);
  const std::vector<std::int64_t> offsets = ClockWrapOffsets(format, tables);
  for (ImportStreamEntry& entry : streams) {
    const std::int64_t offset = offsets[static_cast<std::size_t>(entry.avIndex)];
    if (offset == 0) continue;
    if (IsVideo(entry)) {
      entry.video.packets.Move(offset);
      continue;
    }
    entry.audio.packets.Move(offset);
    if (entry.audio.startPts != AV_NOPTS_VALUE) entry.audio.startPts += offset;
    if (entry.audio.endPts != AV_NOPTS_VALUE) entry.audio.endPts += offset;
  }
}

// A sample whose table entry reaches past the end of the file, or whose
// size is too large for the demuxer's index to hold (it keeps 30 bits and
// reads such a size as negative), fails to read, and the demuxer tries it
// again at every read. The streams with such an entry are passed over for
// one read, which leaves the sample behind, as a reader of only the other
// streams never meets it.
int ReadPastSampleOutsideFile(AVFormatContext& format, AVPacket* packet, int failure) {
  const std::int64_t size = avio_size(format.pb);
  if (size < 0) return failure;
  std::vector<AVStream*> outside;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    AVStream* stream = format.streams[i];
    const int count = avformat_index_get_entries_count(stream);
    for (int k = 0; k < count; ++k) {
      const AVIndexEntry* entry = avformat_index_get_entry(stream, k);
      if (entry && (entry->size < 0 || entry->pos + entry->size > size)) {
        outside.push_back(stream);
        break;
      }
    }
  }
  if (outside.empty() || outside.size() == format.nb_streams) return failure;
  for (AVStream* stream : outside) stream->discard = AVDISCARD_ALL;
  const int result = av_read_frame(&format, packet);
  for (AVStream* stream : outside) stream->discard = AVDISCARD_DEFAULT;
  return result;
}

}  // namespace

HRESULT BuildImportIndex(ImportFileAccess& access, ImportFileIndex& index) {
  auto owned = std::make_unique<ImportReadBound>(access.io, kMaxBytesWithoutPacket);
  ImportReadBound& bound = *owned;
  std::unique_ptr<ExternalIoInput> input;
  HRESULT hr = access.OpenInput(-1, input, &bound.Io());
  if (FAILED(hr)) return hr;
  AVFormatContext* format = input->Format();
  // Finding the streams' parameters reads packets too.
  const bool gathers = GathersPackets(*format->iformat);
  if (gathers) bound.Arm();
  if (avformat_find_stream_info(format, nullptr) < 0) return E_FAIL;
  index.container = {ContainerOf(format->iformat->name), 1};
  for (unsigned i = 0; i < format->nb_streams; ++i)
    index.streams.push_back(DescribeStream(*format, static_cast<int>(i)));
  // An MP4's sample tables list every packet before it is read.
  for (ImportStreamEntry& entry : index.streams) {
    const auto listed =
        static_cast<std::size_t>(std::max(0, avformat_index_get_entries_count(format->streams[entry.avIndex])));
    if (IsVideo(entry))
      entry.video.packets.Reserve(listed);
    else if (entry.info.type >= kImportMpegAudio && entry.info.decodable)
      entry.audio.packets.Reserve(listed);
  }

  AvPacketPtr packet(av_packet_alloc());
  if (!packet) return E_OUTOFMEMORY;
  for (;;) {
    int result = av_read_frame(format, packet.get());
    if (result < 0 && result != AVERROR_EOF && result != AVERROR_EXIT)
      result = ReadPastSampleOutsideFile(*format, packet.get(), result);
    if (result == AVERROR_EXIT) return E_ABORT;
    if (result < 0) break;
    bound.PacketRead();
    if (packet->stream_index >= 0 && static_cast<unsigned>(packet->stream_index) < index.streams.size()) {
      ImportStreamEntry& entry = index.streams[static_cast<std::size_t>(packet->stream_index)];
      if (entry.info.type >= kImportMpeg1Video && entry.info.type <= kImportOtherVideo) {
        AddVideoPacket(entry.video, *packet);
      } else if (entry.info.type >= kImportMpegAudio && entry.info.decodable) {
        AddAudioPacket(entry.audio, *packet, entry.timeBase, static_cast<int>(entry.info.audio.samplesPerSec));
      }
    }
    av_packet_unref(packet.get());
  }
  if (access.cancel.poll && access.cancel.poll(access.cancel.context)) return E_ABORT;
  if (bound.Overran()) {
    if (access.callbacks && access.callbacks->err_printf) {
      access.callbacks->err_printf(access.callbacks->context,
                                   "no packet in %llu bytes of the elementary stream: the stream is damaged",
                                   static_cast<unsigned long long>(bound.Bound()));
    }
    return E_FAIL;
  }

  // The last picture of a transport stream cut off inside a packet is
  // cut short too.
  if (EndsInsideTransportPacket(*format))
    for (ImportStreamEntry& entry : index.streams) entry.video.endsCut = !entry.video.packets.Packets().empty();
  // A transport stream lists no samples: one still being written ends
  // where one of its packets ends, part-way into a picture, with nothing to
  // tell, so its end is taken for a cut too.
  const bool cut = EndsBeforeItsSamples(*format) || std::strcmp(format->iformat->name, "mpegts") == 0;
  MoveClockPastWrap(*format, index.streams);
  AVRational videoRate{0, 1};
  for (ImportStreamEntry& entry : index.streams) {
    if (entry.info.type >= kImportMpeg1Video && entry.info.type <= kImportOtherVideo) {
      const AVStream& stream = *format->streams[entry.avIndex];
      if (entry.info.decodable && NeedsDecodedPictureOrder(entry.video, *entry.parameters)) {
        hr = OrderPicturesByDecoding(format, entry, FrameDurationOf(entry, stream), access.cancel);
        if (FAILED(hr)) return hr;
      }
      FinishVideo(entry, stream, (format->iformat->flags & AVFMT_TS_DISCONT) != 0, cut);
      if (videoRate.num == 0) videoRate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    } else if (entry.info.type >= kImportMpegAudio && entry.info.decodable) {
      FinishAudio(entry, (format->iformat->flags & AVFMT_TS_DISCONT) != 0);
    }
  }
  if (index.container.type == kImportMxf) index.timecode = FindTimecode(*format, videoRate);
  // A raw stream's input stays bounded; it is opened again, cheaply.
  if (!gathers) {
    access.spareBound = std::move(owned);
    access.sharesInput = index.container.type == kImportMp4;
    if (access.sharesInput) {
      access.sharedInput = std::make_shared<ImportSharedInput>(std::move(input));
    } else {
      access.spareInput = std::move(input);
    }
  }
  return S_OK;
}

}  // namespace platform::codecsdk
