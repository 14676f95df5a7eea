/*
 * Turns encoded frames into a WebM file by handing them to libavformat, whose output comes back
 * through the Write and Seek callbacks onto a plain file descriptor. The output must be opened
 * before Init, since Init takes its I/O context, and it must stay open until Finalize has
 * returned. Tracks and their settings are fixed by the first AddFrame, or by Finalize when there
 * were no frames, because that call writes the header. Failures stick on both sides: error_ stops
 * further file writes and failed_ makes AddFrame refuse.
 */
#include "platform/codecsdk/engine/WebmSegmentWriter.h"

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

namespace platform::codecsdk {

namespace {

constexpr int kBufferBytes = 1 << 16;
constexpr AVRational kNanoseconds{1, 1000000000};

}  // namespace

WebmFileOutput::~WebmFileOutput() { Close(); }

bool WebmFileOutput::Open(const char* path) {
  Close();
  fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  position_ = end_ = 0;
  error_ = fd_ < 0 ? errno : 0;
  return fd_ >= 0;
}

void WebmFileOutput::Close() {
  // The flush has to come before the descriptor is closed, because buffered bytes still go out
  // through Write. The buffer is freed through the context, as libavformat may have replaced the
  // one it was given, and avio_context_free does not release it.
  if (context_) {
    avio_flush(context_);
    av_freep(&context_->buffer);
    avio_context_free(&context_);
  }
  if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
}

AVIOContext* WebmFileOutput::Context() {
  // Made on first use and then shared, so repeated calls return the same context. Without an open
  // file the result is null.
  if (context_ || fd_ < 0) return context_;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (!buffer) return nullptr;
  context_ = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, &WebmFileOutput::Write, &WebmFileOutput::Seek);
  // The context takes over the buffer only when it was made, so a failure leaves the buffer to be
  // freed here.
  if (!context_) av_free(buffer);
  return context_;
}

int WebmFileOutput::Write(void* opaque, std::uint8_t* data, int size) {
  auto* self = static_cast<WebmFileOutput*>(opaque);
  if (self->error_ != 0) return AVERROR(self->error_);
  std::size_t left = static_cast<std::size_t>(size);
  while (left > 0) {
    // Writing at an explicit position leaves the descriptor's own offset unused, which is why Seek
    // only has to change position_. Short writes go round the loop again with what is left.
    const ssize_t written = ::pwrite(self->fd_, data, left, static_cast<off_t>(self->position_));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      self->error_ = written < 0 ? errno : ENOSPC;
      return AVERROR(self->error_);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
    self->position_ += written;
    // The end only grows. With end_ at 5000, going back to 100 and writing 8 bytes leaves
    // position_ at 108 and end_ at 5000.
    self->end_ = std::max(self->end_, self->position_);
  }
  return size;
}

std::int64_t WebmFileOutput::Seek(void* opaque, std::int64_t offset, int whence) {
  auto* self = static_cast<WebmFileOutput*>(opaque);
  // AVSEEK_FORCE is a flag that may be combined with the mode, so it is masked off first.
  // AVSEEK_SIZE asks for the length and must not move the position.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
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
  self->position_ = offset;
  return offset;
}

// The stream belongs to format_ and is only borrowed here.
struct WebmSegmentWriter::Track {
  AVStream* stream = nullptr;
  bool video = false;
};

WebmSegmentWriter::WebmSegmentWriter(const McCallbacks* callbacks) : callbacks_(callbacks) {}

WebmSegmentWriter::~WebmSegmentWriter() { avformat_free_context(format_); }

bool WebmSegmentWriter::Init(WebmFileOutput& output) {
  if (format_ || !output.Context()) return false;
  if (avformat_alloc_output_context2(&format_, nullptr, "webm", nullptr) < 0 || !format_) return false;
  route_ = std::make_unique<FfmpegLogRoute>(format_, callbacks_);
  format_->pb = output.Context();
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  output_ = &output;
  return true;
}

std::uint64_t WebmSegmentWriter::AddVideoTrack(int width, int height, int number) {
  if (!format_ || headerWritten_) return 0;
  // A requested number must be the next in line: with two tracks present, only 3 or 0 is accepted.
  // Audio and video share this numbering, and a track's index in tracks_ is its number less one.
  if (number != 0 && number != static_cast<int>(tracks_.size()) + 1) return 0;
  AVStream* stream = avformat_new_stream(format_, nullptr);
  if (!stream) return 0;
  stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  stream->codecpar->width = width;
  stream->codecpar->height = height;
  stream->time_base = kNanoseconds;
  tracks_.push_back(std::make_unique<Track>(Track{stream, true}));
  return tracks_.size();
}

std::uint64_t WebmSegmentWriter::AddAudioTrack(int sampleRate, int channels, int number) {
  if (!format_ || headerWritten_) return 0;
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

bool WebmSegmentWriter::SetVideoSettings(std::uint64_t track, const webm::VideoTrackSettings& settings) {
  if (track == 0 || track > tracks_.size() || headerWritten_ || !tracks_[track - 1]->video) return false;
  AVStream* stream = tracks_[track - 1]->stream;
  stream->codecpar->codec_id = AV_CODEC_ID_VP9;
  // The frame duration takes precedence over the frame rate: 40000000 ns gives 25 frames a second.
  // With neither set, the rate stays unset.
  if (settings.defaultDurationNs > 0)
    stream->avg_frame_rate = av_d2q(1e9 / static_cast<double>(settings.defaultDurationNs), 1000000);
  else if (settings.frameRate > 0)
    stream->avg_frame_rate = av_d2q(settings.frameRate, 1000000);
  return true;
}

bool WebmSegmentWriter::SetAudioSettings(std::uint64_t track, const webm::AudioTrackSettings& settings) {
  if (track == 0 || track > tracks_.size() || headerWritten_ || tracks_[track - 1]->video) return false;
  AVCodecParameters* parameters = tracks_[track - 1]->stream->codecpar;
  parameters->codec_id = AV_CODEC_ID_OPUS;
  parameters->bits_per_raw_sample = settings.bitDepth;
  // Opus counts its delay in samples at 48 kHz.
  parameters->initial_padding = static_cast<int>(settings.codecDelayNs * 48000 / 1000000000);
  // Nanoseconds become 48 kHz samples here too: 80000000 ns gives 3840.
  parameters->seek_preroll = static_cast<int>(settings.seekPreRollNs * 48000 / 1000000000);
  // A repeated call replaces the earlier private data. The size goes to zero with it, so a failed
  // allocation below leaves no length without bytes.
  av_freep(&parameters->extradata);
  parameters->extradata_size = 0;
  if (!settings.codecPrivate.empty()) {
    parameters->extradata =
        static_cast<std::uint8_t*>(av_mallocz(settings.codecPrivate.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!parameters->extradata) return false;
    std::memcpy(parameters->extradata, settings.codecPrivate.data(), settings.codecPrivate.size());
    parameters->extradata_size = static_cast<int>(settings.codecPrivate.size());
  }
  return true;
}

bool WebmSegmentWriter::CuesTrack(std::uint64_t track) {
  if (track == 0 || track > tracks_.size() || !tracks_[track - 1]->video) return false;
  // libavformat indexes the key frames of the video track.
  return true;
}

bool WebmSegmentWriter::WriteHeader() {
  // Set even when the header fails, so it is tried once and the tracks stay frozen either way.
  headerWritten_ = true;
  failed_ = avformat_write_header(format_, nullptr) < 0;
  return !failed_;
}

bool WebmSegmentWriter::AddFrame(const std::uint8_t* data, std::uint64_t length, std::uint64_t track,
                                 std::uint64_t timestampNs, bool key) {
  if (!format_ || finalized_ || track == 0 || track > tracks_.size()) return false;
  if (!headerWritten_ && !WriteHeader()) return false;
  if (failed_) return false;
  AvPacketPtr packet(av_packet_alloc());
  if (!packet || av_new_packet(packet.get(), static_cast<int>(length)) < 0) return false;
  std::memcpy(packet->data, data, length);
  AVStream* stream = tracks_[track - 1]->stream;
  packet->stream_index = stream->index;
  // Writing the header may change the stream's time base, so the one in force now is used: with
  // 1/1000, 33000000 ns becomes 33. Presentation and decoding times are equal, so no reordering
  // within a track is expressed.
  packet->pts = packet->dts = av_rescale_q(static_cast<std::int64_t>(timestampNs), kNanoseconds, stream->time_base);
  if (key) packet->flags |= AV_PKT_FLAG_KEY;
  // The muxer takes over the packet's contents, leaving the pointer to free an empty packet. The
  // output's error is checked too, since buffering can delay a write failure past the frame that
  // caused it.
  if (av_interleaved_write_frame(format_, packet.get()) < 0 || output_->Error() != 0) failed_ = true;
  return !failed_;
}

bool WebmSegmentWriter::Finalize() {
  if (!format_ || finalized_) return false;
  finalized_ = true;
  if (!headerWritten_ && !WriteHeader()) return false;
  if (av_write_trailer(format_) < 0) failed_ = true;
  // Pushes the last buffered bytes through Write, so that the error check below covers them.
  avio_flush(format_->pb);
  return !failed_ && output_->Error() == 0;
}

}  // namespace platform::codecsdk
