#pragma once
// What the movie importer must learn of a new file, done with the plain
// library calls: the file's size and last write with the hash of its first
// 4 KiB (the importer's identity of a file), libavformat's open and stream
// probe, a read of every packet to count the pictures (the reader's total
// frames), and the decode of the second picture, by which the reader's open
// proves that the file decodes.

#include <fcntl.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace bench {

namespace detail {

inline bool HashHead(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat facts {};
  std::array<unsigned char, 4096> head{};
  const bool read = ::fstat(descriptor, &facts) == 0 && ::read(descriptor, head.data(), head.size()) > 0;
  ::close(descriptor);
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  if (read) SHA256(head.data(), head.size(), digest.data());
  return read && facts.st_size > 0;
}

// Decodes from the start of the video stream until `wanted` pictures came
// out.
inline bool DecodePictures(AVFormatContext* format, int video, int wanted, AVPacket* packet) {
  const AVCodecParameters* parameters = format->streams[video]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVFrame* picture = av_frame_alloc();
  int pictures = 0;
  if (decoder && picture && avcodec_parameters_to_context(decoder, parameters) >= 0 &&
      avcodec_open2(decoder, codec, nullptr) >= 0 && av_seek_frame(format, video, 0, AVSEEK_FLAG_BACKWARD) >= 0) {
    bool draining = false;
    while (pictures < wanted) {
      if (avcodec_receive_frame(decoder, picture) == 0) {
        ++pictures;
        av_frame_unref(picture);
        continue;
      }
      if (draining) break;
      if (av_read_frame(format, packet) < 0) {
        avcodec_send_packet(decoder, nullptr);
        draining = true;
        continue;
      }
      if (packet->stream_index == video) avcodec_send_packet(decoder, packet);
      av_packet_unref(packet);
    }
  }
  av_frame_free(&picture);
  avcodec_free_context(&decoder);
  return pictures == wanted;
}

}  // namespace detail

// Whether every step succeeded and the file holds a video stream.
inline bool ParseMovie(const std::string& path) {
  if (!detail::HashHead(path)) return false;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  const int video = avformat_find_stream_info(format, nullptr) >= 0
                        ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                        : -1;
  int frames = 0;
  while (video >= 0 && packet && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == video) ++frames;
    av_packet_unref(packet);
  }
  const bool parsed = video >= 0 && frames > 0 && detail::DecodePictures(format, video, frames >= 2 ? 2 : 1, packet);
  av_packet_free(&packet);
  avformat_close_input(&format);
  return parsed;
}

}  // namespace bench
