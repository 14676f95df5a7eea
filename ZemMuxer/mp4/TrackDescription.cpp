/*
 * Fills the sample entry and the track header's kind and shown size from a stream description.
 * Track ids, durations, sample tables and the entry's configuration bytes stay as the caller left
 * them. No failure is reported: a picture size that does not fit its field comes out as 0.
 */
#include "ZemMuxer/mp4/TrackDescription.h"

namespace UMC {

namespace {

constexpr std::int32_t kH264 = 384;

// Out-of-range sizes become 0 because a plain cast would wrap: 65537 would be stored as 1.
std::uint16_t Shown(std::int32_t display, std::int32_t coded) {
  const std::int32_t size = display > 0 ? display : coded;
  return static_cast<std::uint16_t>(size > 0 && size <= 0xFFFF ? size : 0);
}

}  // namespace

void DescribeVideoTrack(const sVideoStreamInfo& description, MP4TrackBoxes& track) {
  MP4SampleEntry& entry = track.entry;
  entry.kind = description.streamType == kH264 ? MP4SampleEntryKind::Avc1 : MP4SampleEntryKind::Mp4v;
  entry.width = Shown(description.displayWidth, description.codedWidth);
  entry.height = Shown(description.displayHeight, description.codedHeight);
  // One zero part voids the whole ratio, which also keeps the width division below from dividing
  // by zero.
  const bool aspectKnown = description.aspectHorizontal != 0 && description.aspectVertical != 0;
  entry.aspectHorizontal = aspectKnown ? description.aspectHorizontal : 1;
  entry.aspectVertical = aspectKnown ? description.aspectVertical : 1;
  entry.bitrate = description.bitrate;
  entry.objectTypeIndication = VideoObjectTypeIndication(description.streamType);
  entry.streamTypeByte = StreamTypeByte(description.streamSubtype);
  track.kind = MP4TrackKind::Video;
  // 720 wide at 16:15 gives 768, stored as 0x03000000. Above 65535 the shift would lose high bits,
  // so the width is capped.
  const std::uint64_t width = static_cast<std::uint64_t>(entry.width) * entry.aspectHorizontal / entry.aspectVertical;
  track.width = width <= 0xFFFF ? static_cast<std::uint32_t>(width) << 16 : 0xFFFF0000u;
  track.height = static_cast<std::uint32_t>(entry.height) << 16;
}

void DescribeAudioTrack(const sAudioStreamInfo& description, MP4TrackBoxes& track) {
  MP4SampleEntry& entry = track.entry;
  entry.kind = MP4SampleEntryKind::Mp4a;
  entry.channels = static_cast<std::uint16_t>(description.channels);
  entry.sampleSize = static_cast<std::uint16_t>(description.bitsPerSample);
  entry.samplingRate = static_cast<std::uint32_t>(description.samplingRate);
  entry.bitrate = description.bitrate;
  entry.objectTypeIndication = AudioObjectTypeIndication(description.streamType);
  entry.streamTypeByte = StreamTypeByte(description.streamSubtype);
  track.kind = MP4TrackKind::Audio;
  track.width = track.height = 0;
}

}  // namespace UMC
