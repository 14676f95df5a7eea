#include "platform/codecsdk/engine/UnreferencedPictures.h"

#include <algorithm>

#include "platform/codecsdk/formats/StartCode.h"

namespace platform::codecsdk {
namespace {

// H.264: coded slices are the non-IDR (1), data partitions (2 to 4) and IDR
// (5) units; nal_ref_idc sits in bits 5 and 6 of the header.
constexpr std::uint8_t kH264TypeMask = 0x1F;
constexpr std::uint8_t kH264RefIdcMask = 0x60;
constexpr std::uint8_t kH264FirstSlice = 1;
constexpr std::uint8_t kH264LastSlice = 5;

// HEVC: coded slices are types 0 to 31; the sub-layer non-reference ones are
// the even types up to 14. Type 33 is the sequence parameter set.
constexpr std::uint8_t kHevcLastSlice = 31;
constexpr std::uint8_t kHevcLastSubLayerNonReference = 14;
constexpr std::uint8_t kHevcSequenceParameterSet = 33;

std::uint8_t HevcType(std::uint8_t header) { return static_cast<std::uint8_t>((header >> 1) & 0x3F); }

// An "hvcC" record: version 1, lengthSizeMinusOne and numTemporalLayers in
// byte 21, the arrays of parameter-set units after byte 22.
constexpr std::size_t kHvccLayersAndLength = 21;
constexpr std::size_t kHvccArrays = 22;
// An "avcC" record: version 1, lengthSizeMinusOne in byte 4.
constexpr std::size_t kAvccLength = 4;

bool IsRecord(std::span<const std::uint8_t> extradata, std::size_t minimum) {
  return extradata.size() > minimum && extradata[0] == 1;
}

// Each unit of a byte stream that start codes divide, the byte after its
// prefix first (an Annex-B NAL unit header, an MPEG start code's value).
template <typename Visit>
void ForEachAnnexBUnit(std::span<const std::uint8_t> bytes, Visit visit) {
  for (std::size_t code = FindStartCode(bytes, 0); code < bytes.size();) {
    const std::size_t start = code + 3;
    const std::size_t next = FindStartCode(bytes, start);
    visit(bytes.subspan(start, next - start));
    code = next;
  }
}

// MPEG-1/2: a picture header (start code value 0) holds the 10-bit
// temporal_reference and then picture_coding_type, 3 for B pictures, which
// nothing refers to. Slices (values 1 to 0xAF) follow their picture's
// header.
constexpr std::uint8_t kMpegPictureStart = 0x00;
constexpr std::uint8_t kMpegFirstSlice = 0x01;
constexpr std::uint8_t kMpegLastSlice = 0xAF;
constexpr std::uint8_t kMpegBidirectional = 3;

// sps_max_sub_layers_minus1 sits in the first byte after the unit header,
// which emulation prevention never touches.
int HevcSubLayersMinus1(std::span<const std::uint8_t> unit) {
  if (unit.size() < 3 || HevcType(unit[0]) != kHevcSequenceParameterSet) return -1;
  return (unit[2] >> 1) & 0x07;
}

bool IsHvccRecord(std::span<const std::uint8_t> extradata) { return IsRecord(extradata, kHvccArrays); }

// record: one IsHvccRecord accepts.
int HevcHighestTemporalIdOfRecord(std::span<const std::uint8_t> record) {
  const int layers = (record[kHvccLayersAndLength] >> 3) & 0x07;
  if (layers > 0) return layers - 1;
  int highest = -1;
  std::size_t at = kHvccArrays + 1;
  for (int array = 0; array < record[kHvccArrays]; ++array) {
    if (at + 3 > record.size()) return highest;
    std::size_t units = std::size_t{record[at + 1]} << 8 | record[at + 2];
    at += 3;
    for (; units > 0; --units) {
      if (at + 2 > record.size()) return highest;
      const std::size_t length = std::size_t{record[at]} << 8 | record[at + 1];
      at += 2;
      if (length > record.size() - at) return highest;
      highest = std::max(highest, HevcSubLayersMinus1(record.subspan(at, length)));
      at += length;
    }
  }
  return highest;
}

}  // namespace

void PictureReferences::Add(std::span<const std::uint8_t> unit) {
  if (unit.empty()) return;
  if (codec_ == AV_CODEC_ID_H264) {
    const std::uint8_t type = unit[0] & kH264TypeMask;
    if (type < kH264FirstSlice || type > kH264LastSlice) return;
    sliceSeen_ = true;
    if (unit[0] & kH264RefIdcMask) referenced_ = true;
    return;
  }
  if (unit.size() < 2) return;
  const std::uint8_t type = HevcType(unit[0]);
  if (type > kHevcLastSlice) return;
  sliceSeen_ = true;
  const int temporalId = (unit[1] & 0x07) - 1;
  if (type > kHevcLastSubLayerNonReference || type % 2 != 0 || highestTemporalId_ < 0 ||
      temporalId != highestTemporalId_)
    referenced_ = true;
}

void PictureReferences::AddAnnexB(std::span<const std::uint8_t> stream) {
  ForEachAnnexBUnit(stream, [this](std::span<const std::uint8_t> unit) { Add(unit); });
}

bool IsBidirectionalMpegPicture(std::span<const std::uint8_t> packet) {
  for (std::size_t code = FindStartCode(packet, 0); code + 5 < packet.size(); code = FindStartCode(packet, code + 3)) {
    const std::uint8_t value = packet[code + 3];
    if (value == kMpegPictureStart) return ((packet[code + 5] >> 3) & 0x07) == kMpegBidirectional;
    if (value >= kMpegFirstSlice && value <= kMpegLastSlice) return false;
  }
  return false;
}

int HevcHighestTemporalId(std::span<const std::uint8_t> configuration) {
  if (IsHvccRecord(configuration)) return HevcHighestTemporalIdOfRecord(configuration);
  int highest = -1;
  ForEachAnnexBUnit(configuration, [&highest](std::span<const std::uint8_t> unit) {
    highest = std::max(highest, HevcSubLayersMinus1(unit));
  });
  return highest;
}

UnreferencedPackets::UnreferencedPackets(const AVCodecParameters& parameters) : codec_(parameters.codec_id) {
  const std::span<const std::uint8_t> extradata(parameters.extradata,
                                                parameters.extradata ? std::size_t(parameters.extradata_size) : 0);
  switch (codec_) {
    case AV_CODEC_ID_H264:
      form_ = IsRecord(extradata, kAvccLength) ? Form::LengthPrefixed : Form::AnnexB;
      if (form_ == Form::LengthPrefixed) lengthSize_ = (extradata[kAvccLength] & 0x03) + 1;
      break;
    case AV_CODEC_ID_HEVC:
      form_ = IsHvccRecord(extradata) ? Form::LengthPrefixed : Form::AnnexB;
      if (form_ == Form::LengthPrefixed) lengthSize_ = (extradata[kHvccLayersAndLength] & 0x03) + 1;
      highestTemporalId_ = HevcHighestTemporalId(extradata);
      break;
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
      form_ = Form::MpegPictures;
      break;
    default:
      break;
  }
}

bool UnreferencedPackets::IsUnreferenced(const AVPacket& packet) const {
  if (form_ == Form::None || !packet.data || packet.size <= 0) return false;
  const std::span<const std::uint8_t> bytes(packet.data, static_cast<std::size_t>(packet.size));
  if (form_ == Form::MpegPictures) return IsBidirectionalMpegPicture(bytes);
  PictureReferences references =
      codec_ == AV_CODEC_ID_H264 ? PictureReferences::H264() : PictureReferences::Hevc(highestTemporalId_);
  if (form_ == Form::AnnexB) {
    references.AddAnnexB(bytes);
    return references.Unreferenced();
  }
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes.size() - at < static_cast<std::size_t>(lengthSize_)) return false;
    std::size_t length = 0;
    for (int i = 0; i < lengthSize_; ++i) length = length << 8 | bytes[at + static_cast<std::size_t>(i)];
    at += static_cast<std::size_t>(lengthSize_);
    // A unit that runs past the packet: the packet is not what it claims.
    if (length > bytes.size() - at) return false;
    references.Add(bytes.subspan(at, length));
    at += length;
  }
  return references.Unreferenced();
}

}  // namespace platform::codecsdk
