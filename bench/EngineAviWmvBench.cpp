// Motion JPEG 1080p with 48 kHz stereo PCM into AVI, 2.2 GiB (past the first
// RIFF part, so one 'AVIX' part is written): through the encode engine's AVI
// multiplexer and through libavformat's "avi" muxer called directly with
// the same packets in the same order; target ratio at least 0.8. Then NV12
// 1080p pictures with the same PCM into Windows Media: through the engine's
// Windows Media encoder (its operator, command thread and writer) and
// through libswscale, libavcodec's wmv2 and wmav2 and libavformat's asf
// called directly at the same bitrates; target at least 0.85. Each side's
// figure is the median of rounds alternating with the other's, told with
// their spread; files on /dev/shm, removed after each pass; ratio is our
// rate over the peer's.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaAudio.h"
#include "RovaTool.h"
#include "TeskEncEngine/audio/CPcmEncoder.h"
#include "TeskEncEngine/avi/CAviMultiplexer.h"
#include "TeskEncEngine/wmencoder/CWmvEncoder.h"
#include "TeskSourceStream.h"
#include "platform/com/ComObject.h"
#include "platform/text/Utf.h"

namespace {

// Both sides of both comparisons take their picture size and rate from these constants, so a
// change here keeps the two workloads equal.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRate = 25;
// Sound for one picture: 48000 / 25 = 1920 sample frames of 4 bytes, 7680 bytes. The division is
// done in integers, so a rate that does not divide 48000 would shorten the sound of each picture.
constexpr int kPcmBytesPerFrame = 48000 / kRate * 4;
// The unsigned 64-bit literal matters: 2200 << 20 is 2306867200, beyond the 2147483647 that a
// signed 32-bit int holds.
constexpr std::uint64_t kTotalBytes = 2200ULL << 20;
constexpr int kRounds = 3;
constexpr double kTargetRatio = 0.8;

// The process id keeps two runs at the same time from writing one file, and who keeps the two
// sides of one run apart.
std::string OutputPath(const char* who) {
  return "/dev/shm/EngineAviWmvBench-" + std::string(who) + "-" + std::to_string(getpid()) + ".avi";
}

// A handful of coded pictures, reused in turn.
std::vector<std::vector<std::uint8_t>> MotionJpegPictures() {
  // Stays empty when the encoder does not open, which main takes as the sign to stop before any
  // round.
  std::vector<std::vector<std::uint8_t>> pictures;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->width = kWidth;
  context->height = kHeight;
  context->pix_fmt = AV_PIX_FMT_YUVJ420P;
  context->time_base = AVRational{1, kRate};
  context->bit_rate = 40000000;
  if (avcodec_open2(context, codec, nullptr) < 0) return pictures;
  AVFrame* frame = av_frame_alloc();
  frame->format = context->pix_fmt;
  frame->width = kWidth;
  frame->height = kHeight;
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  // Eight pictures differ only by the offset i * 17. The sum is cut to a byte, so it wraps: x =
  // 100, y = 10, i = 1 gives 367, stored as 111.
  for (int i = 0; i < 8; ++i) {
    // The encoder may still hold a reference to the buffer of the last picture; this gives the
    // frame a buffer of its own before the pixels are overwritten.
    av_frame_make_writable(frame);
    // Plane 0 is luma at full size, planes 1 and 2 are chroma at 960x540. Rows are addressed
    // through linesize, which may be larger than the visible width because of alignment padding.
    for (int plane = 0; plane < 3; ++plane)
      for (int y = 0; y < (plane ? kHeight / 2 : kHeight); ++y)
        for (int x = 0; x < (plane ? kWidth / 2 : kWidth); ++x)
          frame->data[plane][y * frame->linesize[plane] + x] = static_cast<std::uint8_t>(x * 3 + y * 5 + i * 17);
    frame->pts = i;
    avcodec_send_frame(context, frame);
    while (avcodec_receive_packet(context, packet) == 0) {
      // The bytes are copied out, since the unref that follows gives up the packet's own buffer.
      pictures.emplace_back(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&context);
  return pictures;
}

// A back end that only reports the format of the pictures handed in.
class PictureSource final : public platform::ComObject<ITeskVideoEncoder> {
 public:
  // Shares the caller's format object through a ComPtr, so it stays alive as long as this source
  // does.
  explicit PictureSource(IRovaVideoInfo* format) : format_(format) {}
  HRESULT SetMultiplexer(ITeskMultiplexer*) noexcept override { return S_OK; }
  // Has to agree with what MotionJpegPictures produces, because the coded pictures reach the
  // multiplexer without passing through this object.
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_MotionJpeg; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    format_.CopyTo(out);
    return S_OK;
  }
  INT GetBitrate() noexcept override { return 0; }
  HRESULT Open() noexcept override { return S_OK; }
  // Takes no part in the run: OursMs hands coded pictures straight to the multiplexer with
  // SetVideoEsBuffer.
  HRESULT SetVideoFrame(INT64, IRovaVideoFrame*, INT) noexcept override { return S_OK; }
  HRESULT Flush() noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT Reopen() noexcept override { return S_OK; }

 private:
  const platform::ComPtr<IRovaVideoInfo> format_;
};

// Number of pictures, each with its sound, that fills kTotalBytes. It divides by the average size:
// pictures averaging 192320 bytes plus 7680 of PCM make 200000, and 2306867200 / 200000 gives
// 11534. The list must not be empty, as its size is a divisor; main returns before the rounds in
// that case.
int FramesFor(const std::vector<std::vector<std::uint8_t>>& pictures) {
  std::uint64_t bytes = 0;
  for (const auto& picture : pictures) bytes += picture.size() + kPcmBytesPerFrame;
  return static_cast<int>(kTotalBytes / (bytes / pictures.size()));
}

// Times creating, opening, feeding and closing the AVI multiplexer, and returns milliseconds or -1
// on failure. The format objects and both encoders are built before the clock starts, and the file
// is checked and removed after it stops.
double OursMs(const std::vector<std::vector<std::uint8_t>>& pictures, const std::vector<std::uint8_t>& pcm) {
  const std::string path = OutputPath("ours");
  platform::ComPtr<IRovaVideoInfo> format;
  CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
  bench::Require(format->SetFourCC(RovaFourCC("NV12")), "SetFourCC");
  format->SetSize(RovaMakePair(kWidth, kHeight));
  format->SetFrameRate(RovaMakePair(kRate, 1));
  platform::ComPtr<IRovaAudioInfo> wave;
  CreateRovaAudioInfo(wave.ReleaseAndGetAddressOf(), nullptr);
  wave->SetSamplesPerSec(48000);
  wave->SetBitsPerSample(16);
  wave->SetChannels(2);
  const platform::ComPtr<ITeskVideoEncoder> video(new PictureSource(format.Get()));
  platform::ComPtr<ITeskAudioEncoder> audio;
  // The PCM encoder is there for the multiplexer's Open, which takes an encoder for each stream;
  // the samples themselves go in through SetAudioEsBuffer.
  bench::Require(CPcmEncoder::CreateInstance(audio.ReleaseAndGetAddressOf(), nullptr, wave.Get()), "CreateInstance");
  const TeskWmvContainerParam container{};
  bool failed = false;
  // PeerMs gets its count from the same function and the same pictures, so both sides write the
  // same payload.
  const int frames = FramesFor(pictures);
  const double ms = bench::TimedMs([&] {
    platform::ComPtr<ITeskMultiplexer> multiplexer;
    if (FAILED(CMJpegAviMultiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr,
                                                    platform::Utf8ToWide(path).c_str(), 1, &container)) ||
        FAILED(multiplexer->Open(video.Get(), audio.Get()))) {
      failed = true;
      return;
    }
    for (int i = 0; i < frames; ++i) {
      // The eight pictures are used in a circle: i = 10 takes picture 2.
      const auto& picture = pictures[static_cast<std::size_t>(i) % pictures.size()];
      bench::Require(multiplexer->SetVideoEsBuffer(0, 0, picture.data(), static_cast<UINT>(picture.size())),
                     "SetVideoEsBuffer");
      bench::Require(multiplexer->SetAudioEsBuffer(0, 0, pcm.data(), static_cast<UINT>(pcm.size())),
                     "SetAudioEsBuffer");
    }
    // Close belongs inside the timed part, as PeerMs likewise times its trailer and the closing of
    // its file.
    failed = FAILED(multiplexer->Close());
  });
  // A file below kTotalBytes counts as a failed round, so a pass that wrote too little cannot show
  // up as a fast one. The size is asked for only when nothing failed before, because this form of
  // file_size throws if the file is missing.
  failed = failed || std::filesystem::file_size(path) < kTotalBytes;
  std::filesystem::remove(path);
  return failed ? -1 : ms;
}

// The same work as OursMs through libavformat: one picture, then its 7680 bytes of sound, until
// FramesFor is reached. Opening the file, header, trailer and closing are timed; removing the file
// is not.
double PeerMs(const std::vector<std::vector<std::uint8_t>>& pictures, const std::vector<std::uint8_t>& pcm) {
  const std::string path = OutputPath("peer");
  bool failed = false;
  const int frames = FramesFor(pictures);
  const double ms = bench::TimedMs([&] {
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "avi", path.c_str()) < 0) {
      failed = true;
      return;
    }
    AVStream* video = avformat_new_stream(output, nullptr);
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    video->codecpar->width = kWidth;
    video->codecpar->height = kHeight;
    video->time_base = AVRational{1, kRate};
    AVStream* audio = avformat_new_stream(output, nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->codecpar->sample_rate = 48000;
    av_channel_layout_default(&audio->codecpar->ch_layout, 2);
    // Two channels of 16 bits make 4 bytes per sample frame; the muxer needs this to describe
    // uncompressed sound.
    audio->codecpar->block_align = 4;
    audio->codecpar->bits_per_coded_sample = 16;
    audio->time_base = AVRational{1, 48000};
    if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(output, nullptr) < 0) {
      failed = true;
      avformat_free_context(output);
      return;
    }
    // One packet serves all writes. Its data points into the vectors and it has no buffer
    // reference of its own, so freeing it at the end leaves their memory alone.
    AVPacket* packet = av_packet_alloc();
    for (int i = 0; i < frames && !failed; ++i) {
      const auto& picture = pictures[static_cast<std::size_t>(i) % pictures.size()];
      packet->data = const_cast<std::uint8_t*>(picture.data());
      packet->size = static_cast<int>(picture.size());
      packet->stream_index = 0;
      // Writing the header may replace a stream's time base, so the timestamp is converted to the
      // one now in the stream instead of being i itself.
      packet->pts = packet->dts = av_rescale_q(i, AVRational{1, kRate}, video->time_base);
      // Each Motion JPEG picture decodes without the others, so each may be marked as a key frame.
      packet->flags = AV_PKT_FLAG_KEY;
      // av_write_frame writes packets in the order given and does no interleaving; this loop
      // supplies the order, picture before sound.
      failed = av_write_frame(output, packet) < 0;
      packet->data = const_cast<std::uint8_t*>(pcm.data());
      packet->size = static_cast<int>(pcm.size());
      packet->stream_index = 1;
      // Sound position in sample frames: picture 3 starts at 3 * 48000 / 25 = 5760. Widening i
      // first keeps the product from overflowing an int, which would happen from i = 44740 on.
      packet->pts = packet->dts = av_rescale_q(std::int64_t{i} * 48000 / kRate, AVRational{1, 48000}, audio->time_base);
      failed = failed || av_write_frame(output, packet) < 0;
    }
    av_packet_free(&packet);
    // The trailer call stands on the left of the ||, so it also runs after a failed write and lets
    // the muxer finish. The header is known to be written here, since a failure there has returned
    // already.
    failed = av_write_trailer(output) < 0 || failed;
    // avformat_free_context does not close the I/O context, so it is closed first, while output
    // still exists.
    avio_closep(&output->pb);
    avformat_free_context(output);
  });
  std::filesystem::remove(path);
  return failed ? -1 : ms;
}

// Six seconds at 25 pictures per second, with the eight source pictures reused in turn.
constexpr int kWmvFrames = 150;
constexpr int kVideoBitrate = 8000000;
constexpr int kAudioBitrate = 192000;
constexpr double kWmvTargetRatio = 0.85;

// 1920 * 1080 * 3 / 2 = 3110400 bytes: the full luma plane, then interleaved chroma at half size
// both ways. Values wrap at 256; index 2 at byte 700 gives 100 + 6 = 106.
std::vector<std::uint8_t> Nv12Picture(int index) {
  std::vector<std::uint8_t> picture(kWidth * kHeight * 3 / 2);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i / 7 + index * 3);
  return picture;
}

// Times the whole life of an encode job, from creating the encoder to releasing it, and returns
// milliseconds or -1. The source frames are filled before the clock starts; PeerWmvMs builds its
// pictures ahead of the clock too.
double OursWmvMs(const std::vector<std::uint8_t>& pcm) {
  const std::string path = "/dev/shm/EngineAviWmvBench-ours-" + std::to_string(getpid()) + ".wmv";
  platform::ComPtr<IRovaVideoInfo> format;
  CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
  bench::Require(format->SetFourCC(RovaFourCC("NV12")), "SetFourCC");
  format->SetSize(RovaMakePair(kWidth, kHeight));
  format->SetFrameRate(RovaMakePair(kRate, 1));
  // 16:9 at 1920x1080 means square pixels, which PeerWmvMs states as a sample aspect ratio of 1:1.
  bench::Require(format->SetDisplayAspectRatio(RovaMakePair(16, 9)), "SetDisplayAspectRatio");
  format->SetFieldOrder(2);
  platform::ComPtr<IRovaAudioInfo> wave;
  CreateRovaAudioInfo(wave.ReleaseAndGetAddressOf(), nullptr);
  wave->SetSamplesPerSec(48000);
  wave->SetBitsPerSample(16);
  wave->SetChannels(2);
  std::vector<platform::ComPtr<IRovaVideoFrame>> frames;
  for (int i = 0; i < 8; ++i) {
    platform::ComPtr<IRovaVideoFrame> frame;
    CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr);
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
    const auto picture = Nv12Picture(i);
    // Copies no more than the smaller of the two sizes, so neither the picture nor the frame's
    // buffer is overrun.
    std::copy_n(picture.begin(),
                std::min<std::size_t>(picture.size(), static_cast<std::size_t>(memory->GetBufferSize())),
                memory->GetBufferPointer());
    frames.push_back(frame);
  }
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    platform::ComPtr<ITeskWmvEncoder> encoder;
    TeskWmvEncodeParam video{};
    video.Bitrate = kVideoBitrate;
    TeskWmaEncodeParam audio{};
    audio.Bitrate = kAudioBitrate;
    const TeskWmvContainerParam container{};
    platform::ComPtr<ITeskEncOpeartor> job;
    // The || chain fixes the order: formats and bitrates, then the container, then PrepareEncode,
    // which yields the job that StartEncode sets going. The first failure skips the remaining
    // steps.
    if (FAILED(CWmvEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf())) ||
        FAILED(encoder->SetVideoEncodeParam(format.Get(), &video)) ||
        FAILED(encoder->SetAudioEncodeParam(wave.Get(), &audio)) ||
        FAILED(encoder->SetContainerParam(platform::Utf8ToWide(path).c_str(), 1, &container)) ||
        FAILED(encoder->PrepareEncode(job.ReleaseAndGetAddressOf())) || FAILED(job->StartEncode())) {
      failed = true;
      return;
    }
    for (int i = 0; i < kWmvFrames && !failed; ++i) {
      // Copied in, as a caller that keeps its pictures would hand them over.
      failed = FAILED(job->SetVideoFrame(frames[static_cast<std::size_t>(i) % frames.size()].Get(),
                                         TESK_SOURCE_NO_TIMEOUT)) ||
               FAILED(job->SetAudioBuffer(pcm.data(), static_cast<UINT>(pcm.size()), TESK_SOURCE_NO_TIMEOUT));
    }
    // StopEncode is on the left of the ||, so a started job is stopped even when a push failed.
    failed = FAILED(job->StopEncode()) || failed;
  });
  std::filesystem::remove(path);
  return failed ? -1 : ms;
}

// Opens the WMV2 video encoder or, for another id, the audio encoder with this benchmark's
// settings. output must be allocated already, because its format flags are read here. If the open
// fails, avcodec_free_context also clears the pointer and null is returned.
AVCodecContext* OpenEncoder(AVCodecID id, AVFormatContext* output) {
  const AVCodec* codec = avcodec_find_encoder(id);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (id == AV_CODEC_ID_WMV2) {
    context->width = kWidth;
    context->height = kHeight;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, kRate};
    context->framerate = AVRational{kRate, 1};
    context->bit_rate = kVideoBitrate;
    // At most 75 pictures, three seconds, from one key picture to the next.
    context->gop_size = 3 * kRate;
  } else {
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = 48000;
    av_channel_layout_default(&context->ch_layout, 2);
    context->time_base = AVRational{1, 48000};
    context->bit_rate = kAudioBitrate;
  }
  // A container with this flag keeps codec headers in its own header, so the encoder must put them
  // in extradata. It has to be set before avcodec_open2, and PeerWmvMs then copies the extradata
  // into the stream.
  if (output->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
  return context;
}

// Sends one frame and writes the packets that are ready. A null frame starts the flush, after
// which the encoder gives out what it held back. One frame may yield no packet or several, hence
// the loop.
bool Drain(AVFormatContext* output, AVCodecContext* context, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(context, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  bool ok = true;
  while (ok && avcodec_receive_packet(context, packet) == 0) {
    // Moves timestamps from the encoder's units to the stream's: with a stream base of 1/1000,
    // picture 25 at 1/25 becomes 1000.
    av_packet_rescale_ts(packet, context->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // This call takes over the packet's reference and leaves the packet blank for reuse, so no
    // unref follows. It also orders the two streams by time, as they arrive from separate
    // encoders.
    ok = av_interleaved_write_frame(output, packet) >= 0;
  }
  av_packet_free(&packet);
  return ok;
}

// Does the steps of the engine's encoder by hand: converts each NV12 picture to planar YUV,
// encodes it, then cuts the sound into the audio encoder's frame size. Encoder setup and the final
// flush are within the timed part.
double PeerWmvMs(const std::vector<std::uint8_t>& pcm) {
  const std::string path = "/dev/shm/EngineAviWmvBench-peer-" + std::to_string(getpid()) + ".wmv";
  std::vector<std::vector<std::uint8_t>> pictures;
  for (int i = 0; i < 8; ++i) pictures.push_back(Nv12Picture(i));
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    AVFormatContext* output = nullptr;
    avformat_alloc_output_context2(&output, nullptr, "asf", path.c_str());
    AVCodecContext* video = OpenEncoder(AV_CODEC_ID_WMV2, output);
    AVCodecContext* audio = OpenEncoder(AV_CODEC_ID_WMAV2, output);
    AVStream* videoStream = avformat_new_stream(output, nullptr);
    AVStream* audioStream = avformat_new_stream(output, nullptr);
    avcodec_parameters_from_context(videoStream->codecpar, video);
    avcodec_parameters_from_context(audioStream->codecpar, audio);
    // Set after avcodec_parameters_from_context, which would overwrite it.
    videoStream->codecpar->sample_aspect_ratio = AVRational{1, 1};
    videoStream->time_base = video->time_base;
    audioStream->time_base = audio->time_base;
    SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_NV12, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                                        SWS_POINT, nullptr, nullptr, nullptr);
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = kWidth;
    picture->height = kHeight;
    av_frame_get_buffer(picture, 0);
    AVFrame* sound = av_frame_alloc();
    sound->format = AV_SAMPLE_FMT_FLTP;
    sound->nb_samples = audio->frame_size;
    sound->sample_rate = 48000;
    av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
    av_frame_get_buffer(sound, 0);
    // Samples waiting for a full audio frame, one queue per channel because the encoder takes
    // planar float.
    std::vector<float> left;
    std::vector<float> right;
    std::int64_t soundPts = 0;
    failed = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(output, nullptr) < 0;
    for (int i = 0; i < kWmvFrames && !failed; ++i) {
      const auto& nv12 = pictures[static_cast<std::size_t>(i) % pictures.size()];
      // The chroma plane begins right after the luma, at byte 2073600. Its stride is also 1920, as
      // 960 pairs of U and V fill a row.
      const std::uint8_t* planes[2] = {nv12.data(), nv12.data() + kWidth * kHeight};
      const int strides[2] = {kWidth, kWidth};
      av_frame_make_writable(picture);
      // Source and target size are equal, so this only separates the interleaved chroma into two
      // planes.
      sws_scale(scaler, planes, strides, 0, kHeight, picture->data, picture->linesize);
      picture->pts = i;
      failed = !Drain(output, video, videoStream, picture);
      // Splits the 16-bit pairs and scales them to the range from -1 up to but not including 1.
      // memcpy reads them without asking for alignment, and the s + 3 bound skips an incomplete
      // last group.
      for (std::size_t s = 0; s + 3 < pcm.size(); s += 4) {
        std::int16_t l;
        std::int16_t r;
        std::memcpy(&l, pcm.data() + s, 2);
        std::memcpy(&r, pcm.data() + s + 2, 2);
        left.push_back(l / 32768.0f);
        right.push_back(r / 32768.0f);
      }
      // A picture brings 1920 samples, which need not match frame_size. If that is 2048, the first
      // picture sends nothing, and after the second 3840 wait, one frame leaves and 1792 stay.
      while (!failed && left.size() >= static_cast<std::size_t>(audio->frame_size)) {
        av_frame_make_writable(sound);
        std::copy_n(left.begin(), audio->frame_size, reinterpret_cast<float*>(sound->data[0]));
        std::copy_n(right.begin(), audio->frame_size, reinterpret_cast<float*>(sound->data[1]));
        left.erase(left.begin(), left.begin() + audio->frame_size);
        right.erase(right.begin(), right.begin() + audio->frame_size);
        // Counted in samples, which fits the encoder's time base of 1/48000.
        sound->pts = soundPts;
        soundPts += audio->frame_size;
        failed = !Drain(output, audio, audioStream, sound);
      }
    }
    // Both encoders are flushed before the trailer, as their last packets still belong in the
    // file. After an earlier failure the chain stops at once, which keeps av_write_trailer from
    // running without a written header.
    failed = failed || !Drain(output, video, videoStream, nullptr) || !Drain(output, audio, audioStream, nullptr) ||
             av_write_trailer(output) < 0;
    avio_closep(&output->pb);
    sws_freeContext(scaler);
    av_frame_free(&picture);
    av_frame_free(&sound);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_free_context(output);
  });
  std::filesystem::remove(path);
  return failed ? -1 : ms;
}

}  // namespace

// The exit code reports whether the passes ran, not how fast: a missed target is printed and still
// returns 0.
int main() {
  av_log_set_level(AV_LOG_ERROR);
  const auto pictures = MotionJpegPictures();
  if (pictures.empty()) return 1;
  // 7680 bytes, each of value 3, so every sample is 0x0303 or 771. Both comparisons use this one
  // block for each picture.
  const std::vector<std::uint8_t> pcm(kPcmBytesPerFrame, 3);
  std::printf("Motion JPEG %dx%d + PCM into AVI, %llu MiB to /dev/shm; target ratio %.1f\n", kWidth, kHeight,
              static_cast<unsigned long long>(kTotalBytes >> 20), kTargetRatio);
  const bench::RoundsTable table("MiB/s", kRounds, 24);
  const bench::Rounds avi = bench::Alternate(
      kRounds, [&] { return OursMs(pictures, pcm); }, [&] { return PeerMs(pictures, pcm); });
  // The amount is given in MiB to match the table's unit: 2200 MiB in 1100 ms is 2000 MiB/s.
  const bench::Rounds aviRates = avi.PerSecond(static_cast<double>(kTotalBytes >> 20));
  // The ratio is read only when no round failed.
  const bool met = !avi.Failed() && aviRates.Ratio().median >= kTargetRatio;
  table.Row("MJPEG 1080p + PCM into AVI", aviRates, "libavformat avi", met ? "target met" : "target MISSED");

  std::printf("NV12 %dx%d + PCM into Windows Media, %d frames at %d and %d bit/s; target %.2f\n", kWidth, kHeight,
              kWmvFrames, kVideoBitrate, kAudioBitrate, kWmvTargetRatio);
  const bench::RoundsTable wmvTable("frames/s", kRounds, 24);
  const bench::Rounds wmv = bench::Alternate(
      kRounds, [&] { return OursWmvMs(pcm); }, [&] { return PeerWmvMs(pcm); });
  const bench::Rounds wmvRates = wmv.PerSecond(kWmvFrames);
  const bool wmvMet = !wmv.Failed() && wmvRates.Ratio().median >= kWmvTargetRatio;
  wmvTable.Row("NV12 1080p + PCM into WMV", wmvRates, "wmv2, wmav2, asf", wmvMet ? "target met" : "target MISSED");
  return avi.Failed() || wmv.Failed() ? 1 : 0;
}
