// The MPEG-2 multiplexer over generated streams in /dev/shm, demuxed once by
// libavformat into memory: a 300 s 1080p H.264 + AAC stream into a
// transport stream and a 120 s 1080p MPEG-2 + MP2 stream into a program
// stream, every packet through MPEG2Muxer and the file cache, beside
// libavformat's mpegts and vob muxers called directly on the same packets
// in the same run. Both write to /dev/shm; each figure is the median of
// alternating rounds with their spread, in milliseconds; libavformat's
// notes are left out.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "Mp4Peer.h"
#include "RunFfmpeg.h"
#include "ZemMuxer/mpeg2muxer/MPEG2Muxer.h"
#include "ZemMuxer/writers/CFileCacheWriter.h"
#include "platform/text/Utf.h"

namespace {

using bench::Packet;
using bench::Source;

// With three rounds a side, the median is the middle time, so one slow round cannot push the
// figure beyond the other two.
constexpr int kRounds = 3;

// What differs between the transport and the program run. The two stream types are handed to the
// muxer as they stand, so they must describe the codecs that main encodes for that run.
struct Output {
  std::int32_t systemType;
  std::int32_t videoType;
  std::int32_t audioType;
};

// The clock covers everything from opening the writer to closing it, but not the unlink. Early
// returns leave ok false, so a failed step gives -1, which no real time can be.
double OursMs(const Source& source, const Output& output, const std::string& path) {
  bool ok = false;
  const double ms = bench::TimedMs([&] {
    UMC::FileWriterParams writerParams;
    writerParams.fileName = platform::Utf8ToWide(path);
    UMC::CFileCacheWriter writer;
    if (writer.Init(&writerParams) != UMC::UMC_OK) return;
    // These figures must agree with the generated streams: 25 frames a second and 48000 Hz stereo
    // from MakeAndRead, 8M and 192k from the codec options in main. Change them together.
    UMC::sVideoStreamInfo video;
    video.frameRate = 25;
    video.streamType = output.videoType;
    video.bitrate = 8000000;
    video.streamId = 0xE0;
    UMC::sAudioStreamInfo audio;
    audio.channels = 2;
    audio.samplingRate = 48000;
    audio.bitsPerSample = 16;
    audio.streamType = output.audioType;
    audio.bitrate = 192000;
    audio.streamId = 0xC0;
    UMC::TrackParams tracks[2];
    tracks[0].type = UMC::VIDEO_TRACK;
    tracks[0].videoInfo = &video;
    tracks[0].bufferParams.preferredInputSize = 2000000;
    tracks[0].bufferParams.numberOfFrames = 8;
    tracks[1].type = UMC::AUDIO_TRACK;
    tracks[1].audioInfo = &audio;
    tracks[1].bufferParams.preferredInputSize = 100000;
    tracks[1].bufferParams.numberOfFrames = 3;
    UMC::MPEG2MuxerParams params;
    params.systemType = output.systemType;
    params.pmtPid = 256;
    params.trackCount = 2;
    params.tracks = tracks;
    params.dataWriter = &writer;
    // Declared after the writer and the track records it is given pointers to, so it is destroyed
    // before them on each way out of the lambda.
    UMC::MPEG2Muxer muxer;
    if (muxer.Init(&params) != UMC::UMC_OK) return;
    bool put = true;
    for (const Packet& packet : source.packets) {
      UMC::MediaData sample;
      sample.AttachBuffer(const_cast<std::uint8_t*>(packet.data.data()), packet.data.size());
      sample.SetDataSize(packet.data.size());
      const AVRational base = source.timeBase[packet.stream];
      // Ticks become seconds: with a time base of 1/90000, a pts of 180000 is handed over as 2.0.
      sample.SetTimes(static_cast<double>(packet.pts) * av_q2d(base), static_cast<double>(packet.dts) * av_q2d(base));
      // After the first failure put stays false and the && skips PutData for the packets left. The
      // stream number doubles as the track number, so stream 0 has to be the video.
      put = put && muxer.PutData(&sample, packet.stream) == UMC::UMC_OK;
    }
    // The last track's end writes everything and answers the end of the stream.
    const auto done = [](UMC::Status status) { return status == UMC::UMC_OK || status == UMC::UMC_ERR_END_OF_STREAM; };
    const bool ended = done(muxer.PutEndOfStream(0)) && done(muxer.PutEndOfStream(1)) && done(muxer.Flush());
    // The muxer closes first, so that anything it still writes on closing finds the writer open.
    ok = put && ended && muxer.Close() == UMC::UMC_OK && writer.Close() == UMC::UMC_OK;
  });
  unlink(path.c_str());
  return ok ? ms : -1;
}

// libavformat's muxer of that name on the same packets.
double PeerMs(const Source& source, const char* format, const std::string& path) {
  bool ok = false;
  const double ms = bench::TimedMs([&] {
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, format, path.c_str()) < 0) return;
    AVStream* streams[2];
    for (int i = 0; i < 2; ++i) {
      streams[i] = avformat_new_stream(output, nullptr);
      avcodec_parameters_copy(streams[i]->codecpar, source.parameters[i]);
      // The tag copied from the source belongs to its container; zero lets the output muxer choose
      // its own.
      streams[i]->codecpar->codec_tag = 0;
      streams[i]->time_base = source.timeBase[i];
    }
    // If the open or the header fails, both the packet loop and the trailer are skipped.
    bool written =
        avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    for (const Packet& given : source.packets) {
      if (!written) break;
      // av_interleaved_write_frame takes over the packet's reference and leaves it blank, so each
      // turn puts a new buffer into the same AVPacket.
      av_new_packet(packet, static_cast<int>(given.data.size()));
      std::copy(given.data.begin(), given.data.end(), packet->data);
      packet->stream_index = given.stream;
      // avformat_write_header may replace the time base asked for above, so the times are
      // converted to the one the stream has now. A pts of 50 at 1/25 becomes 180000 at 1/90000.
      packet->pts = av_rescale_q(given.pts, source.timeBase[given.stream], streams[given.stream]->time_base);
      packet->dts = av_rescale_q(given.dts, source.timeBase[given.stream], streams[given.stream]->time_base);
      packet->flags = given.flags;
      written = av_interleaved_write_frame(output, packet) >= 0;
    }
    av_packet_free(&packet);
    // The trailer also writes out packets still held back for interleaving, so it has to be inside
    // the timed span.
    ok = written && av_write_trailer(output) >= 0;
    avio_closep(&output->pb);
    avformat_free_context(output);
  });
  unlink(path.c_str());
  return ok ? ms : -1;
}

// Demux runs only if ffmpeg succeeded. The file is removed either way, since the rounds need
// nothing but source.
bool MakeAndRead(const std::string& path, const std::vector<std::string>& codecs, int seconds, Source& source) {
  const std::string duration = std::to_string(seconds);
  // The order of the two maps makes the video stream 0 and the audio stream 1, as the track
  // numbers in OursMs expect.
  std::vector<std::string> arguments{
      "-f",   "lavfi", "-i",       "testsrc2=size=1920x1080:rate=25:duration=" + duration,
      "-f",   "lavfi", "-i",       "sine=frequency=440:sample_rate=48000:duration=" + duration,
      "-map", "0",     "-map",     "1",
      "-ac",  "2",     "-threads", "6"};
  // ffmpeg applies options to the next file named, so the codec options go after the inputs and
  // before the path.
  arguments.insert(arguments.end(), codecs.begin(), codecs.end());
  arguments.push_back(path);
  const bool read = bench::RunFfmpeg(arguments) && bench::Demux(path, source);
  unlink(path.c_str());
  return read;
}

void Free(Source& source) {
  for (AVCodecParameters*& parameters : source.parameters) avcodec_parameters_free(&parameters);
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  const std::string base = "/dev/shm/ZemMpeg2Bench-" + std::to_string(getpid());
  Source h264;
  Source mpeg2;
  if (!MakeAndRead(base + ".ts",
                   {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "8M", "-bf", "2", "-g", "50", "-c:a", "aac",
                    "-b:a", "192k", "-f", "mpegts"},
                   300, h264) ||
      !MakeAndRead(
          base + "-mpeg2.ts",
          {"-c:v", "mpeg2video", "-b:v", "8M", "-bf", "2", "-g", "12", "-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"},
          120, mpeg2)) {
    std::fprintf(stderr, "the streams could not be made or read\n");
    return 1;
  }
  std::printf("%zu and %zu packets\n", h264.packets.size(), mpeg2.packets.size());
  const Output transport{UMC::MPEG2_TRANSPORT_STREAM, 384, 0x800};
  const Output program{UMC::MPEG2_PROGRAMM_STREAM, 18, 0x100};
  const bench::Rounds ts = bench::Alternate(
      kRounds, [&] { return OursMs(h264, transport, base + "-ours.ts"); },
      [&] { return PeerMs(h264, "mpegts", base + "-peer.ts"); });
  const bench::Rounds ps = bench::Alternate(
      kRounds, [&] { return OursMs(mpeg2, program, base + "-ours.mpg"); },
      [&] { return PeerMs(mpeg2, "vob", base + "-peer.mpg"); });
  // Not earlier, because PeerMs reads the codec parameters in each of its rounds.
  Free(h264);
  Free(mpeg2);

  const bench::RoundsTable table("ms", kRounds, 44);
  const auto note = [](const bench::Rounds& rounds) {
    // The ratio is one of times, so its inverse is the speed: 1.25 times the peer's time gives 0.8
    // and meets the target, 1.3 gives about 0.77 and misses it.
    return !rounds.Failed() && 1 / rounds.Ratio().median >= 0.8 ? "target 0.8 of the peer's speed: met"
                                                                : "target 0.8 of the peer's speed: MISSED";
  };
  table.Row("300 s 1080p H.264 + AAC into TS", ts, "mpegts muxer", note(ts));
  table.Row("120 s 1080p MPEG-2 + MP2 into PS", ps, "vob muxer", note(ps));
  // Only failed rounds change the exit code; a missed target is just printed.
  return ts.Failed() || ps.Failed() ? 1 : 0;
}
