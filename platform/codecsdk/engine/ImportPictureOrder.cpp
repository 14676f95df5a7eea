/*
 * Finds the presentation order of a stream without time stamps by sending every packet's number
 * through the decoder as its pts and noting the order in which the numbers come back. The marks
 * are written only after the whole stream was read and matched the table, so each earlier return
 * leaves them untouched. The demuxer is left at the end of the file, and a caller that reads on
 * has to seek first.
 */
#include "platform/codecsdk/engine/ImportPictureOrder.h"

#include <algorithm>
#include <vector>

#include "platform/codecsdk/engine/AvPointers.h"

namespace platform::codecsdk {
namespace {

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

// Moves the decoded pictures' decode-order numbers, in the order they come
// out, onto shown.
void TakePictures(AVCodecContext* decoder, AVFrame* picture, std::vector<std::int64_t>& shown) {
  // Ends when the decoder wants more input or, after the flush, has no picture left.
  while (avcodec_receive_frame(decoder, picture) == 0) {
    if (picture->pts != AV_NOPTS_VALUE) shown.push_back(picture->pts);
    av_frame_unref(picture);
  }
}

}  // namespace

bool NeedsDecodedPictureOrder(const ImportVideoTrack& track, const AVCodecParameters& codec) {
  const auto& packets = track.packets.Packets();
  // Without a reorder delay decoding order is already the order shown, and a single stamp anywhere
  // in the track rules this path out.
  return codec.video_delay > 0 && !packets.empty() &&
         std::all_of(packets.begin(), packets.end(), [](const ImportPacketMark& packet) {
           return packet.pts == AV_NOPTS_VALUE && packet.dts == AV_NOPTS_VALUE;
         });
}

HRESULT OrderPicturesByDecoding(AVFormatContext* format, ImportStreamEntry& entry, std::int64_t frameDuration,
                                const ImportCancelPoll& cancel) {
  const AVCodec* codec = avcodec_find_decoder(entry.parameters->codec_id);
  if (!codec) return S_FALSE;
  const std::unique_ptr<AVCodecContext, CodecContextFree> decoder(avcodec_alloc_context3(codec));
  const AvPacketPtr packet(av_packet_alloc());
  const AvFramePtr picture(av_frame_alloc());
  if (!decoder || !packet || !picture) return E_OUTOFMEMORY;
  if (avcodec_parameters_to_context(decoder.get(), entry.parameters.get()) < 0) return S_FALSE;
  decoder->thread_count = 0;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return S_FALSE;
  // There are no time stamps to seek by, so the stream is rewound by byte position.
  if (av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) < 0) return S_FALSE;

  std::vector<std::int64_t> shown;
  ImportPacketTable& table = entry.video.packets;
  std::int64_t next = 0;
  while (ReadStreamPacket(format, entry.avIndex, packet.get()) == 0) {
    if (cancel.poll && cancel.poll(cancel.context)) return E_ABORT;
    // The numbers are only worth something if this pass meets the same packets in the same order
    // as the index did.
    if (!table.Matches(static_cast<std::int32_t>(next), *packet)) return S_FALSE;
    // The decoder hands each packet's number on to its picture.
    packet->pts = next++;
    packet->dts = AV_NOPTS_VALUE;
    // A full decoder refuses the packet; its pictures are taken out first and the same packet is
    // sent again.
    if (avcodec_send_packet(decoder.get(), packet.get()) == AVERROR(EAGAIN)) {
      TakePictures(decoder.get(), picture.get(), shown);
      avcodec_send_packet(decoder.get(), packet.get());
    }
    TakePictures(decoder.get(), picture.get(), shown);
  }
  av_packet_unref(packet.get());
  // A null packet makes the decoder give out the pictures it still holds back for reordering.
  avcodec_send_packet(decoder.get(), nullptr);
  TakePictures(decoder.get(), picture.get(), shown);
  if (next != static_cast<std::int64_t>(table.Packets().size())) return S_FALSE;

  std::vector<ImportPacketMark>& packets = table.Packets();
  std::int64_t place = 0;
  for (const std::int64_t decoded : shown) {
    if (decoded < 0 || decoded >= next) continue;
    ImportPacketMark& mark = packets[static_cast<std::size_t>(decoded)];
    // Only a picture that sets a time uses up a place, so a repeated number leaves no gap. If
    // packets 0, 1, 2 come out as 0, 2, 1, they get 0, 2 and 1 times frameDuration.
    if (mark.pts == AV_NOPTS_VALUE) mark.pts = place++ * frameDuration;
  }
  return S_OK;
}

}  // namespace platform::codecsdk
