/*
 * Encodes 60 seconds of generated pictures and tone for a row, then times how fast that row's
 * packets are written into a container. Packets runs EncodeVideo and EncodeAudio into one
 * RecordingMultiplexer and sorts the collected units by decode time. OursMs pushes those units
 * through an engine multiplexer and PeerMs through libavformat; both return milliseconds, or -1 on
 * failure. RunMuxOnlyRows picks the engine multiplexer for each row and alternates the two sides
 * on the same units. Unit times stay in ticks of 1/27000000 second until PeerMs rescales them for
 * its streams.
 */
#include "EngineContainersMux.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}
#include <opus.h>

#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaTool.h"
#include "TeskEncEngine/aac/CMcAacEncoder.h"
#include "TeskEncEngine/mcmux/CMcM2psMultiplexer.h"
#include "TeskEncEngine/mcmux/CMcMp4Multiplexer.h"
#include "TeskEncEngine/mcmux/CMcMptsMultiplexer.h"
#include "TeskEncEngine/mpa/CMFTMpaEncoder.h"
#include "TeskEncEngine/webm/CWebmMultiplexer.h"
#include "TeskEncEngine/webm/OpusTrackHead.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "support/FormatOnlyEncoders.h"
#include "support/LibavVideoEncoder.h"
#include "support/RecordingMultiplexer.h"

namespace {

using platform::ComPtr;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrames = 1500;  // 60 s at 25 per second
// Ticks per second of the unit times: picture 1 is at 1080000 and 20 ms audio block 1 at 540000.
// The 64-bit type matters, since picture 1499 is at 1618920000 only after its product with kTicks,
// about 4.05e10, has been divided by 25.
constexpr INT64 kTicks = 27000000;

using Unit = RecordingMultiplexer::Unit;

ComPtr<IRovaVideoInfo> Picture() {
  ComPtr<IRovaVideoInfo> format;
  CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
  bench::Require(format->SetFourCC(RovaFourCC("NV12")), "SetFourCC");
  format->SetSize(RovaMakePair(kWidth, kHeight));
  format->SetFrameRate(RovaMakePair(25, 1));
  return format;
}

ComPtr<IRovaAudioInfo> Stereo() {
  ComPtr<IRovaAudioInfo> format;
  CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr);
  format->SetSamplesPerSec(48000);
  format->SetBitsPerSample(16);
  format->SetChannels(2);
  return format;
}

// Feeds kFrames generated pictures to the libav encoder, which delivers its units to the
// collector. If the encoder can't be created, it returns at once and the collector gets no video
// from it.
void EncodeVideo(TeskCodecType codec, RecordingMultiplexer& collector) {
  const auto format = Picture();
  ComPtr<ITeskVideoEncoder> encoder;
  if (FAILED(CreateLibavVideoEncoder(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), codec, 4000000))) return;
  bench::Require(encoder->SetMultiplexer(&collector), "SetMultiplexer");
  ComPtr<IRovaVideoFrame> frame;
  CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  // One frame object serves the whole run: its buffer is overwritten before each SetVideoFrame.
  // The i * 3 term changes the picture from one frame to the next, so the encoder doesn't see a
  // still image.
  for (int i = 0; i < kFrames; ++i) {
    BYTE* bytes = memory->GetBufferPointer();
    for (INT at = 0; at < memory->GetBufferSize(); ++at)
      bytes[at] = static_cast<BYTE>((at % kWidth) / 2 + (at / kWidth) / 3 + i * 3 + ((at * 7919) >> 9) % 13);
    bench::Require(encoder->SetVideoFrame(i * kTicks / 25, frame.Get(), 0), "SetVideoFrame");
  }
  // Flush comes before the collector is detached, so that units the encoder still holds can reach
  // it.
  bench::Require(encoder->Flush(), "Flush");
  bench::Require(encoder->SetMultiplexer(nullptr), "SetMultiplexer");
}

// Returns interleaved 16-bit stereo, low byte first, with the same value in both channels: 4 bytes
// per sample, so 960 samples give 3840 bytes. Counting the sine from first keeps the wave
// continuous across blocks; block 1 starts at sample 960, where block 0 ended.
std::vector<BYTE> Tone(std::size_t first, std::size_t samples) {
  std::vector<BYTE> block(samples * 4);
  for (std::size_t i = 0; i < samples; ++i) {
    const auto value = static_cast<std::int16_t>(7000 * std::sin(static_cast<double>(first + i) / 17));
    for (std::size_t c = 0; c < 2; ++c) {
      block[i * 4 + c * 2] = static_cast<BYTE>(value & 0xFF);
      block[i * 4 + c * 2 + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }
  }
  return block;
}

// Produces 3000 blocks of 960 samples, 20 ms each at 48 kHz, to match the length of the video.
// Opus goes straight through libopus and is handed to the collector here; the other codecs go
// through an engine encoder that delivers to the collector itself.
void EncodeAudio(TeskCodecType codec, RecordingMultiplexer& collector) {
  const std::size_t blocks = kFrames * 2;  // 20 ms blocks
  if (codec == TeskCodec_Opus) {
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &error);
    for (std::size_t i = 0; i < blocks; ++i) {
      const auto pcm = Tone(i * 960, 960);
      unsigned char packet[1500];
      const int bytes = opus_encode(encoder, reinterpret_cast<const opus_int16*>(pcm.data()), 960, packet, 1500);
      // opus_encode returns a negative code on error, so only real packets are recorded. The time
      // comes from the block index, so a skipped block doesn't shift those after it.
      if (bytes > 0)
        collector.SetAudioEsBuffer(0, static_cast<INT64>(i) * kTicks / 50, packet, static_cast<UINT>(bytes));
    }
    opus_encoder_destroy(encoder);
    return;
  }
  ComPtr<ITeskAudioEncoder> encoder;
  const auto format = Stereo();
  TeskAacEncodeParam aac;
  aac.Bitrate = 192000;
  TeskMpaEncodeParam mpa;
  mpa.Bitrate = 224000;
  // Any codec other than Opus and AAC ends up at the MPEG audio encoder. Both parameter structs
  // are filled above, but only the one for the chosen encoder is passed on.
  const HRESULT made =
      codec == TeskCodec_Aac
          ? CMcAacEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &aac)
          : CMFTMpaEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &mpa);
  if (FAILED(made)) return;
  bench::Require(encoder->SetMultiplexer(&collector), "SetMultiplexer");
  bench::Require(encoder->Open(), "Open");
  for (std::size_t i = 0; i < blocks; ++i) {
    const auto pcm = Tone(i * 960, 960);
    bench::Require(
        encoder->SetAudioBuffer(static_cast<INT64>(i) * kTicks / 50, pcm.data(), static_cast<UINT>(pcm.size())),
        "SetAudioBuffer");
  }
  bench::Require(encoder->Flush(), "Flush");
  bench::Require(encoder->SetMultiplexer(nullptr), "SetMultiplexer");
}

// Video and audio of one container, in push order (by time).
std::vector<Unit> Packets(TeskCodecType video, TeskCodecType audio) {
  const auto collector = RecordingMultiplexer::Create({.pictureTypes = true});
  EncodeVideo(video, *collector);
  EncodeAudio(audio, *collector);
  std::vector<Unit> units = collector->Units();
  // Sorting on decode time rather than presentation time keeps reordered pictures in the order a
  // muxer must receive them. The sort is stable, so units with equal decode times keep the order
  // they had in Units().
  std::stable_sort(units.begin(), units.end(),
                   [](const Unit& a, const Unit& b) { return a.decodeTime < b.decodeTime; });
  return units;
}

// Counts packet payload only, in units of 1000000 bytes. Container overhead is left out, so the
// figure is the same for both sides and their ratio depends on time alone.
double Megabytes(const std::vector<Unit>& units) {
  double bytes = 0;
  for (const Unit& unit : units) bytes += static_cast<double>(unit.data.size());
  return bytes / 1e6;
}

// The process id keeps two benchmark processes running at once from writing to the same file.
std::string ShmPath(const std::string& name) {
  return "/dev/shm/EngineContainersBench-" + std::to_string(getpid()) + "-" + name;
}

// The clock runs from Open to Close; the caller has already created the multiplexer. The two
// encoder stubs are there because Open takes encoders, while the data itself comes from units.
double OursMs(ITeskMultiplexer* multiplexer, TeskCodecType video, TeskCodecType audio, const std::vector<Unit>& units) {
  ComPtr<FormatOnlyVideoEncoder> videoStub(new FormatOnlyVideoEncoder(video, Picture().Get()));
  ComPtr<FormatOnlyAudioEncoder> audioStub(new FormatOnlyAudioEncoder(audio, Stereo().Get()));
  // With ITeskMultiplexer3 the video push also carries decode time and picture type. Without it
  // typed is null and only the presentation time is passed.
  const auto typed = platform::QueryAs<ITeskMultiplexer3>(multiplexer);
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    failed = FAILED(multiplexer->Open(videoStub.Get(), audioStub.Get()));
    for (const Unit& unit : units) {
      if (failed) break;
      const BYTE* data = unit.data.data();
      const auto length = static_cast<UINT>(unit.data.size());
      const HRESULT pushed =
          unit.kind == RecordingMultiplexer::Kind::Audio ? multiplexer->SetAudioEsBuffer(0, unit.time, data, length)
          : typed ? typed->SetVideoEsBuffer(0, unit.time, unit.decodeTime, unit.pictureType, data, length)
                  : multiplexer->SetVideoEsBuffer(0, unit.time, data, length);
      // Stricter than FAILED: a success code other than S_OK also stops the run. After a failed
      // push, Close is not called, because the test below short-circuits.
      failed = pushed != S_OK;
    }
    failed = failed || multiplexer->Close() != S_OK;
  });
  return failed ? -1 : ms;
}

struct PeerJob {
  const char* format;
  AVCodecID video;
  AVCodecID audio;
  // Sets the movflags option and also turns on the AAC header conversion in PeerMs, so it belongs
  // to MP4 rows only.
  bool fastStart;
};

AVRational Ticks() { return AVRational{1, static_cast<int>(kTicks)}; }

// The clock covers stream setup, header, packets, trailer and closing the file; only the unlink
// falls outside it.
double PeerMs(const PeerJob& job, const std::vector<Unit>& units, const std::string& path) {
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, job.format, path.c_str()) < 0) {
      failed = true;
      return;
    }
    AVStream* video = avformat_new_stream(output, nullptr);
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = job.video;
    video->codecpar->width = kWidth;
    video->codecpar->height = kHeight;
    video->time_base = {1, 90000};
    AVStream* audio = avformat_new_stream(output, nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = job.audio;
    audio->codecpar->sample_rate = 48000;
    av_channel_layout_default(&audio->codecpar->ch_layout, 2);
    audio->time_base = {1, 48000};
    AVBSFContext* toAsc = nullptr;
    // MP4 keeps the AAC configuration in its header and stores raw frames, so ADTS headers have to
    // be removed. The transport stream row leaves toAsc null and passes its packets unchanged.
    if (job.audio == AV_CODEC_ID_AAC && job.fastStart) {
      av_bsf_alloc(av_bsf_get_by_name("aac_adtstoasc"), &toAsc);
      avcodec_parameters_copy(toAsc->par_in, audio->codecpar);
      av_bsf_init(toAsc);
    }
    // WebM stores the Opus head as the track's codec private data, which the muxer takes from
    // extradata. The buffer must come from libav's allocator because freeing the codec parameters
    // frees it.
    if (job.audio == AV_CODEC_ID_OPUS) {
      const auto head = MakeOpusTrackHead(48000, 2);
      audio->codecpar->extradata = static_cast<std::uint8_t*>(av_mallocz(64));
      std::memcpy(audio->codecpar->extradata, head->codecPrivate.data(), head->codecPrivate.size());
      audio->codecpar->extradata_size = static_cast<int>(head->codecPrivate.size());
    }
    AVPacket* packet = av_packet_alloc();
    bool headerWritten = false;
    for (const Unit& unit : units) {
      if (failed) break;
      const bool isVideo = unit.kind == RecordingMultiplexer::Kind::Video;
      av_new_packet(packet, static_cast<int>(unit.data.size()));
      std::memcpy(packet->data, unit.data.data(), unit.data.size());
      AVStream* stream = isVideo ? video : audio;
      packet->stream_index = stream->index;
      packet->pts = unit.time;
      packet->dts = unit.decodeTime;
      // Every audio packet counts as a key packet; a video packet does so only when it is an intra
      // or IDR picture.
      if (!isVideo || unit.pictureType == TeskPicture_Intra || unit.pictureType == TeskPicture_Idr)
        packet->flags |= AV_PKT_FLAG_KEY;
      if (!isVideo && toAsc) {
        // The filter takes over the packet's contents and hands them back in the same object
        // without the ADTS header. The configuration arrives as side data, which belongs to the
        // packet, so it is copied to the stream once and later packets skip the copy.
        av_bsf_send_packet(toAsc, packet);
        av_bsf_receive_packet(toAsc, packet);
        std::size_t size = 0;
        const std::uint8_t* extra = av_packet_get_side_data(packet, AV_PKT_DATA_NEW_EXTRADATA, &size);
        if (extra && !audio->codecpar->extradata) {
          audio->codecpar->extradata = static_cast<std::uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
          std::memcpy(audio->codecpar->extradata, extra, size);
          audio->codecpar->extradata_size = static_cast<int>(size);
        }
      }
      // Writing the header waits for the first unit, so a configuration found in that unit is
      // already in place.
      if (!headerWritten) {
        AVDictionary* options = nullptr;
        if (job.fastStart) av_dict_set(&options, "movflags", "+faststart", 0);
        failed =
            avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(output, &options) < 0;
        av_dict_free(&options);
        headerWritten = true;
        if (failed) break;
      }
      // Must follow avformat_write_header, which may replace the requested time base. With 1/90000
      // kept, picture time 1080000 becomes 3600; with 1/48000, audio time 540000 becomes 960.
      av_packet_rescale_ts(packet, Ticks(), stream->time_base);
      // Takes over the packet's data and leaves the packet blank, which is why one AVPacket can
      // serve the whole loop.
      failed = av_interleaved_write_frame(output, packet) < 0;
    }
    // For fast start, the trailer call also moves the index to the front of the file, so that
    // second pass is part of the measured time.
    failed = failed || av_write_trailer(output) < 0;
    av_packet_free(&packet);
    av_bsf_free(&toAsc);
    avio_closep(&output->pb);
    avformat_free_context(output);
  });
  unlink(path.c_str());
  return failed ? -1 : ms;
}

}  // namespace

// A missed target changes only the printed note; the result turns false only for failed rounds,
// and the remaining rows still run.
bool RunMuxOnlyRows(const bench::RoundsTable& table, int rounds, double target) {
  struct Row {
    const char* what;
    TeskCodecType video;
    TeskCodecType audio;
    PeerJob peer;
    const char* peerName;
  };
  const Row rows[] = {
      {"H.264 + AAC into TS",
       TeskCodec_H264,
       TeskCodec_Aac,
       {"mpegts", AV_CODEC_ID_H264, AV_CODEC_ID_AAC, false},
       "libavformat mpegts"},
      {"MPEG-2 + MP2 into PS",
       TeskCodec_Mpeg2Video,
       TeskCodec_MpegAudio,
       {"vob", AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MP2, false},
       "libavformat vob"},
      {"H.264 + AAC into MP4, fast start",
       TeskCodec_H264,
       TeskCodec_Aac,
       {"mp4", AV_CODEC_ID_H264, AV_CODEC_ID_AAC, true},
       "libavformat mp4 +faststart"},
      {"VP9 + Opus into WebM",
       TeskCodec_Vp9,
       TeskCodec_Opus,
       {"webm", AV_CODEC_ID_VP9, AV_CODEC_ID_OPUS, false},
       "libavformat webm"},
  };
  bool ran = true;
  for (const Row& row : rows) {
    // Encoding happens once per row, outside the timed calls, and both sides reuse these units in
    // every round.
    const std::vector<Unit> units = Packets(row.video, row.audio);
    const double megabytes = Megabytes(units);
    const std::string oursPath = ShmPath(std::string("ours-") + row.peer.format);
    const auto ours = [&]() -> double {
      ComPtr<ITeskMultiplexer> multiplexer;
      const std::wstring path = platform::WideFromPath(oursPath);
      HRESULT made = E_FAIL;
      // The branches are tested in order and anything unmatched becomes a transport stream, so a
      // row for a new container needs its own branch here.
      if (row.peer.video == AV_CODEC_ID_VP9) {
        TeskWebmContainerParam container;
        made = CWebmMultiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr, path.c_str(), 1,
                                                &container);
      } else if (row.peer.fastStart) {
        TeskMp4ContainerParam container;
        container.bFastStartMoov = 1;
        made = CMcMp4Multiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr, path.c_str(), 1,
                                                 &container);
      } else if (row.video == TeskCodec_Mpeg2Video) {
        TeskM2psContainerParam container;
        made = CMcM2psMultiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr, path.c_str(), 1,
                                                  &container);
      } else {
        TeskMptsContainerParam container;
        container.bUseVBR = 1;
        made = CMcMptsMultiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr, path.c_str(), 1,
                                                  &container);
      }
      const double ms = SUCCEEDED(made) ? OursMs(multiplexer.Get(), row.video, row.audio, units) : -1;
      // The multiplexer object still exists here. Linux allows unlinking a file that is open; its
      // space is released once the last handle closes.
      unlink(oursPath.c_str());
      return ms;
    };
    const auto peer = [&] { return PeerMs(row.peer, units, ShmPath(std::string("peer-") + row.peer.format)); };
    const bench::Rounds rates = bench::Alternate(rounds, ours, peer).PerSecond(megabytes);
    const bool met = !rates.Failed() && rates.Ratio().median >= target;
    table.Row(row.what, rates, row.peerName, met ? "target met" : "target MISSED");
    ran = ran && !rates.Failed();
  }
  return ran;
}
