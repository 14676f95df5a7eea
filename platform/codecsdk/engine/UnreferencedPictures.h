#pragma once
// Which compressed H.264, HEVC and MPEG-1/2 pictures no other picture
// refers to, so that a search for a later picture may leave them
// undecoded. Nothing here is shared between objects: any thread.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <span>

namespace platform::codecsdk {

// Gathers what the NAL units of one picture say: a picture is unreferenced
// when it has slices and none of them is referenced. Units that are not
// slices (parameter sets, SEI, delimiters) say nothing.
class PictureReferences {
 public:
  static PictureReferences H264() { return PictureReferences(AV_CODEC_ID_H264, -1); }
  // A sub-layer non-reference picture of a lower sub-layer may still be
  // referenced from above, so only the highest one's count (-1: unknown,
  // nothing is unreferenced).
  static PictureReferences Hevc(int highestTemporalId) {
    return PictureReferences(AV_CODEC_ID_HEVC, highestTemporalId);
  }

  // One unit, its header first.
  void Add(std::span<const std::uint8_t> unit);
  // Every unit of an Annex-B byte stream.
  void AddAnnexB(std::span<const std::uint8_t> stream);
  bool Unreferenced() const { return sliceSeen_ && !referenced_; }

 private:
  PictureReferences(AVCodecID codec, int highestTemporalId) : codec_(codec), highestTemporalId_(highestTemporalId) {}

  AVCodecID codec_;
  int highestTemporalId_;
  bool sliceSeen_ = false;
  bool referenced_ = false;
};

// Whether an MPEG-1/2 packet holds a B picture. Its first picture header
// tells: the second field of a frame is a B picture exactly when the first
// is, so the scan ends there and never reads through the slices.
bool IsBidirectionalMpegPicture(std::span<const std::uint8_t> packet);

// The highest TemporalId of an HEVC stream from its decoder configuration
// (an "hvcC" record, from its numTemporalLayers or else its sequence
// parameter sets, or Annex-B parameter sets); -1 when it does not say.
int HevcHighestTemporalId(std::span<const std::uint8_t> configuration);

// The packets of libavformat's streams that no other picture refers to:
// H.264 and HEVC either behind an "avcC" or "hvcC" record (MP4, MOV,
// Matroska: NAL units each behind a big-endian length) or in Annex B
// (transport and program streams, raw streams), and the B pictures of
// MPEG-1 and MPEG-2 video. Packets of other streams are never unreferenced.
class UnreferencedPackets {
 public:
  explicit UnreferencedPackets(const AVCodecParameters& parameters);
  bool IsUnreferenced(const AVPacket& packet) const;

 private:
  enum class Form { None, LengthPrefixed, AnnexB, MpegPictures };

  AVCodecID codec_;
  Form form_ = Form::None;
  int lengthSize_ = 0;
  int highestTemporalId_ = -1;
};

}  // namespace platform::codecsdk
