/*
 * Writes VP9 and Opus packets into a WebM file through libavformat, with the file output done by
 * MkvWriter and the tracks and frames by Segment. Segment takes the writer's AVIOContext at Init,
 * so the writer must stay open until Finalize has flushed it. Tracks and their settings come
 * first: the first frame writes the header, and after that they are refused. Errors stick in both
 * classes, so a failure in mid-file also shows in the result of Finalize.
 */
#include "platform/codecsdk/WebmMuxer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/FfmpegLog.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace platform::webm {

namespace {

constexpr int kBufferBytes = 1 << 16;
// The time base asked for on each new stream. The muxer may put its own in place when the header
// is written.
constexpr AVRational kNanoseconds{1, 1000000000};

}  // namespace

MkvWriter::~MkvWriter() { Close(); }

bool MkvWriter::Open(const char* path) {
  // Opening again first finishes the previous file; its error is then replaced by the result of
  // this open.
  Close();
  fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  position_ = end_ = 0;
  error_ = fd_ < 0 ? errno : 0;
  return fd_ >= 0;
}

void MkvWriter::Close() {
  if (context_) {
    // The flush runs Write, so it must come before the descriptor is closed.
    avio_flush(context_);
    // avio_context_free does not release the buffer. It is freed through the context because
    // libavformat may have replaced the one first allocated.
    av_freep(&context_->buffer);
    avio_context_free(&context_);
  }
  // A failing close can be the first sign of lost data, but it does not hide an earlier error.
  if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
}

AVIOContext* MkvWriter::Context() {
  // The context is made on first use and the same one is returned until Close; without an open
  // file the result is null.
  if (context_ || fd_ < 0) return context_;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (!buffer) return nullptr;
  context_ = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, &MkvWriter::Write, &MkvWriter::Seek);
  if (!context_) av_free(buffer);
  return context_;
}

int MkvWriter::Write(void* opaque, std::uint8_t* data, int size) {
  auto* self = static_cast<MkvWriter*>(opaque);
  // After one failure nothing more is written, so no later data lands behind a gap.
  if (self->error_ != 0) return AVERROR(self->error_);
  std::size_t left = static_cast<std::size_t>(size);
  while (left > 0) {
    // Writes at position_ rather than the descriptor's own offset, which is why Seek needs no
    // system call. A short write goes round the loop for the rest.
    const ssize_t written = ::pwrite(self->fd_, data, left, static_cast<off_t>(self->position_));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets no errno, so it is recorded as a full disk to keep error_ from
      // staying 0.
      self->error_ = written < 0 ? errno : ENOSPC;
      return AVERROR(self->error_);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
    self->position_ += written;
    // Going back to patch earlier bytes must not shrink the size: with end_ at 1000, eight bytes
    // written at 40 leave position_ at 48 and end_ at 1000.
    self->end_ = std::max(self->end_, self->position_);
  }
  return size;
}

std::int64_t MkvWriter::Seek(void* opaque, std::int64_t offset, int whence) {
  auto* self = static_cast<MkvWriter*>(opaque);
  // AVSEEK_FORCE is only a hint added to whence and would otherwise match no case.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      // A size query, which leaves the position where it is.
      return self->end_;
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += self->position_;
      break;
    case SEEK_END:
      offset += self->end_;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (offset < 0) return AVERROR(EINVAL);
  // A position past the end is accepted; end_ grows only when something is written there.
  self->position_ = offset;
  return offset;
}

// The stream belongs to the format context and is freed with it.
struct Segment::Track {
  AVStream* stream = nullptr;
  bool video = false;
};

Segment::Segment(const codecsdk::McCallbacks* callbacks) : callbacks_(callbacks) {}

// Frees the streams too, but not the I/O context, which stays with the writer.
Segment::~Segment() { avformat_free_context(format_); }

bool Segment::Init(MkvWriter* writer) {
  if (!writer || format_ || !writer->Context()) return false;
  if (avformat_alloc_output_context2(&format_, nullptr, "webm", nullptr) < 0 || !format_) return false;
  route_ = std::make_unique<codecsdk::FfmpegLogRoute>(format_, callbacks_);
  format_->pb = writer->Context();
  // Tells libavformat that the I/O context is the caller's and not its own to close.
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  writer_ = writer;
  return true;
}

std::uint64_t Segment::AddVideoTrack(int width, int height, int number) {
  if (!format_ || headerWritten_ || width <= 0 || height <= 0) return 0;
  // Zero takes the next number; any other value must equal it. With two tracks present only 0 or 3
  // is accepted.
  if (number != 0 && number != static_cast<int>(tracks_.size()) + 1) return 0;
  AVStream* stream = avformat_new_stream(format_, nullptr);
  if (!stream) return 0;
  stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  stream->codecpar->width = width;
  stream->codecpar->height = height;
  stream->time_base = kNanoseconds;
  tracks_.push_back(std::make_unique<Track>(Track{stream, true}));
  // Track numbers start at 1, leaving 0 for failure, so later calls look up tracks_[track - 1].
  return tracks_.size();
}

std::uint64_t Segment::AddAudioTrack(int sampleRate, int channels, int number) {
  if (!format_ || headerWritten_ || sampleRate <= 0 || channels <= 0) return 0;
  if (number != 0 && number != static_cast<int>(tracks_.size()) + 1) return 0;
  AVStream* stream = avformat_new_stream(format_, nullptr);
  if (!stream) return 0;
  stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
  stream->codecpar->sample_rate = sampleRate;
  av_channel_layout_default(&stream->codecpar->ch_layout, channels);
  stream->time_base = kNanoseconds;
  tracks_.push_back(std::make_unique<Track>(Track{stream, false}));
  return tracks_.size();
}

bool Segment::SetVideoSettings(std::uint64_t track, const VideoTrackSettings& settings) {
  if (track == 0 || track > tracks_.size() || headerWritten_ || !tracks_[track - 1]->video) return false;
  AVStream* stream = tracks_[track - 1]->stream;
  if (settings.codecId != "V_VP9") return false;
  stream->codecpar->codec_id = AV_CODEC_ID_VP9;
  // The frame duration wins over the frame rate when both are given: 40,000,000 ns gives 25 frames
  // per second. With neither, the rate stays unset.
  if (settings.defaultDurationNs > 0)
    stream->avg_frame_rate = av_d2q(1e9 / static_cast<double>(settings.defaultDurationNs), 1000000);
  else if (settings.frameRate > 0)
    stream->avg_frame_rate = av_d2q(settings.frameRate, 1000000);
  return true;
}

bool Segment::SetAudioSettings(std::uint64_t track, const AudioTrackSettings& settings) {
  if (track == 0 || track > tracks_.size() || headerWritten_ || tracks_[track - 1]->video) return false;
  AVCodecParameters* parameters = tracks_[track - 1]->stream->codecpar;
  if (settings.codecId != "A_OPUS") return false;
  parameters->codec_id = AV_CODEC_ID_OPUS;
  parameters->bits_per_raw_sample = settings.bitDepth;
  // Opus counts its delay in samples at 48 kHz.
  parameters->initial_padding = static_cast<int>(settings.codecDelayNs * 48000 / 1000000000);
  // For example, 80,000,000 ns becomes 3840 samples.
  parameters->seek_preroll = static_cast<int>(settings.seekPreRollNs * 48000 / 1000000000);
  // Drops the data of an earlier call, so that settings given twice replace each other without a
  // leak.
  av_freep(&parameters->extradata);
  parameters->extradata_size = 0;
  if (!settings.codecPrivate.empty()) {
    // FFmpeg expects zeroed padding behind extradata; extradata_size leaves it out.
    parameters->extradata =
        static_cast<std::uint8_t*>(av_mallocz(settings.codecPrivate.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!parameters->extradata) return false;
    std::memcpy(parameters->extradata, settings.codecPrivate.data(), settings.codecPrivate.size());
    parameters->extradata_size = static_cast<int>(settings.codecPrivate.size());
  }
  return true;
}

bool Segment::CuesTrack(std::uint64_t track) {
  if (track == 0 || track > tracks_.size() || !tracks_[track - 1]->video) return false;
  // libavformat indexes the key frames of the video track.
  return true;
}

bool Segment::WriteHeader() {
  // Set before the attempt, so a failed header is not tried again and the tracks are closed to
  // changes either way.
  headerWritten_ = true;
  failed_ = avformat_write_header(format_, nullptr) < 0;
  return !failed_;
}

bool Segment::AddFrame(const std::uint8_t* data, std::uint64_t length, std::uint64_t track, std::uint64_t timestampNs,
                       bool key) {
  // The upper limit is there because av_new_packet takes the size as an int.
  if (!format_ || finalized_ || track == 0 || track > tracks_.size() || !data || length == 0 || length > INT32_MAX)
    return false;
  if (!headerWritten_ && !WriteHeader()) return false;
  if (failed_) return false;
  codecsdk::AvPacketPtr packet(av_packet_alloc());
  if (!packet || av_new_packet(packet.get(), static_cast<int>(length)) < 0) return false;
  std::memcpy(packet->data, data, length);
  AVStream* stream = tracks_[track - 1]->stream;
  packet->stream_index = stream->index;
  // Both stamps are equal, as frames come in without reordering. The stream's time base is read
  // after the header because the muxer may have changed it: in milliseconds, 33,366,667 ns becomes
  // 33.
  packet->pts = packet->dts = av_rescale_q(static_cast<std::int64_t>(timestampNs), kNanoseconds, stream->time_base);
  if (key) packet->flags |= AV_PKT_FLAG_KEY;
  // The writer's error is asked for as well, since buffered output can fail without this call
  // returning it. The packet's data passes to libavformat; the emptied packet is still freed here.
  if (av_interleaved_write_frame(format_, packet.get()) < 0 || writer_->Error() != 0) failed_ = true;
  return !failed_;
}

bool Segment::Finalize() {
  if (!format_ || finalized_) return false;
  // Set first, so a second call is refused even when this one fails.
  finalized_ = true;
  // A segment that got no frames still needs its header before a trailer can follow.
  if (!headerWritten_ && !WriteHeader()) return false;
  if (av_write_trailer(format_) < 0) failed_ = true;
  // Pushes the last buffered bytes through Write, so that an error there counts in the result
  // below.
  avio_flush(format_->pb);
  return !failed_ && writer_->Error() == 0;
}

}  // namespace platform::webm
