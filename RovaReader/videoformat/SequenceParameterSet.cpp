/*
 * Reads H.264 and HEVC sequence parameter sets bit by bit, as far as the colour description in the
 * VUI. Fields have no fixed positions, so everything ahead of a wanted value must be consumed with
 * its exact length, even where the value itself is dropped. Both parsers end in FinishWithVui,
 * which shares the VUI reading between the standards. Results are stored group by group after
 * bits.Ok() has been checked, and complete is set only at the very end, so an early return hands
 * back what was read up to then.
 */
#include "RovaReader/videoformat/SequenceParameterSet.h"

#include <algorithm>
#include <array>

#include "common/media/BitReader.h"

namespace {

// Bits before seq_parameter_set_id: NAL header, profile_idc, constraint flags, level_idc.
constexpr std::uint64_t kH264FirstField = 32;
// Bits before sps_video_parameter_set_id: the two-byte NAL header.
constexpr std::uint64_t kHevcFirstField = 16;
// This aspect ratio code says that an explicit width and height, 16 bits each, follow it.
constexpr int kExtendedSar = 255;

// Limits of the standards; a count past them marks a broken unit, whose
// parse stops rather than loop on a made-up figure.
constexpr std::uint32_t kMaxPicOrderCycle = 255;
// Must not exceed the size of the deltaPocs array, which is indexed by the set's number.
constexpr std::uint32_t kMaxShortTermSets = 64;
constexpr std::uint32_t kMaxDeltaPocs = 16;
constexpr std::uint32_t kMaxLongTermPics = 32;

// Profiles whose sets carry chroma format, bit depths and scaling lists. For another profile, such
// as 77, the parser goes straight on to the frame number field; a wrong entry here would misplace
// all that follows.
constexpr int kH264HighProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138};

bool HasFormat(int profileIdc) {
  return std::find(std::begin(kH264HighProfiles), std::end(kH264HighProfiles), profileIdc) !=
         std::end(kH264HighProfiles);
}

// The values are worked out only to learn how many codes the list holds. Once next becomes 0 the
// rest of the list repeats last and has no codes: a first delta of -8 gives (8 - 8 + 256) % 256 =
// 0, so one code stands for the whole list.
void SkipH264ScalingList(BitReader& bits, int size) {
  int last = 8;
  int next = 8;
  for (int j = 0; j < size && bits.Ok(); ++j) {
    if (next != 0) next = (last + bits.SignedExpGolomb() + 256) % 256;
    last = next == 0 ? last : next;
  }
}

// The fields of the VUI up to the colour description, shared by both standards.
void ReadVideoUsability(BitReader& bits, SequenceParameterSet& sps) {
  const bool aspect = bits.Flag();
  int idc = 0;
  int sarWidth = 0;
  int sarHeight = 0;
  if (aspect) {
    idc = static_cast<int>(bits.Bits(8));
    if (idc == kExtendedSar) {
      sarWidth = static_cast<int>(bits.Bits(16));
      sarHeight = static_cast<int>(bits.Bits(16));
    }
  }
  // The aspect ratio is stored before the colour fields are tried, so a unit that breaks off
  // between them still yields it.
  if (!bits.Ok()) return;
  sps.aspectRatioInfoPresent = aspect;
  sps.aspectRatioIdc = idc;
  sps.sarWidth = sarWidth;
  sps.sarHeight = sarHeight;

  if (bits.Flag()) bits.Skip(1);  // overscan_appropriate_flag
  const bool signal = bits.Flag();
  int fullRange = 0;
  bool description = false;
  std::array<int, 3> colour{};
  if (signal) {
    bits.Skip(3);  // video_format
    fullRange = bits.Flag() ? 1 : 0;
    description = bits.Flag();
    if (description)
      for (int& value : colour) value = static_cast<int>(bits.Bits(8));
  }
  if (!bits.Ok()) return;
  sps.videoSignalTypePresent = signal;
  sps.videoFullRange = fullRange;
  sps.colourDescriptionPresent = description;
  sps.colourPrimaries = colour[0];
  sps.transferCharacteristics = colour[1];
  sps.matrixCoefficients = colour[2];
  // The VUI goes on after this point, but nothing later is wanted, so the set counts as complete
  // here.
  sps.complete = true;
}

void FinishWithVui(BitReader& bits, SequenceParameterSet& sps) {
  const bool vui = bits.Flag();
  if (!bits.Ok()) return;
  // Set before the VUI's body is read: a body that breaks off leaves vuiPresent true and complete
  // unset.
  sps.vuiPresent = vui;
  if (vui)
    ReadVideoUsability(bits, sps);
  else
    sps.complete = true;
}

// profile_tier_level with its profile present, for maxSubLayersMinus1 sub-layers.
void SkipProfileTierLevel(BitReader& bits, int maxSubLayersMinus1, SequenceParameterSet& sps) {
  bits.Skip(3);  // general_profile_space, general_tier_flag
  sps.profileIdc = static_cast<int>(bits.Bits(5));
  // These 88 bits and the 8 before them make up the 12 bytes of the general profile and level.
  bits.Skip(32 + 4 + 43 + 1 + 8);  // compatibility and constraint flags, general_level_idc
  bool profilePresent[8] = {};
  bool levelPresent[8] = {};
  for (int i = 0; i < maxSubLayersMinus1; ++i) {
    profilePresent[i] = bits.Flag();
    levelPresent[i] = bits.Flag();
  }
  // The flag pairs are padded to eight pairs whenever there are any: two sub-layers use 4 bits,
  // and 2 * (8 - 2) = 12 more fill the 16. The flags of all sub-layers come before the first one's
  // data, hence the two loops.
  if (maxSubLayersMinus1 > 0) bits.Skip(2 * std::uint64_t(8 - maxSubLayersMinus1));
  for (int i = 0; i < maxSubLayersMinus1; ++i) {
    if (profilePresent[i]) bits.Skip(88);
    if (levelPresent[i]) bits.Skip(8);
  }
}

void SkipHevcScalingListData(BitReader& bits) {
  for (int sizeId = 0; sizeId < 4; ++sizeId) {
    // The largest size has only matrices 0 and 3, so its step is 3.
    for (int matrixId = 0; matrixId < 6 && bits.Ok(); matrixId += sizeId == 3 ? 3 : 1) {
      if (!bits.Flag()) {
        bits.UnsignedExpGolomb();  // scaling_list_pred_matrix_id_delta: a default or earlier list
        continue;
      }
      // Gives 16 coefficients for sizeId 0 and 64 for the others: the larger sizes send an 8 by 8
      // list and a separate DC value.
      const int coefficients = std::min(64, 1 << (4 + (sizeId << 1)));
      if (sizeId > 1) bits.SignedExpGolomb();  // scaling_list_dc_coef_minus8
      for (int i = 0; i < coefficients && bits.Ok(); ++i) bits.SignedExpGolomb();
    }
  }
}

// st_ref_pic_set(index) of the SPS; false on a count past the standard's.
bool SkipShortTermRefPicSet(BitReader& bits, std::uint32_t index, std::array<std::uint32_t, 64>& deltaPocs) {
  // The first set has no earlier one to be predicted from, so its flag is not in the stream and
  // must not be read.
  const bool predicted = index != 0 && bits.Flag();
  if (predicted) {
    bits.Skip(1);              // delta_rps_sign
    bits.UnsignedExpGolomb();  // abs_delta_rps_minus1
    const std::uint32_t reference = deltaPocs[index - 1];
    std::uint32_t count = 0;
    // One round more than the reference set has entries, as the reference picture itself can be
    // taken over too: a reference of 3 entries means 4 rounds. The second flag is present only
    // when the first is 0.
    for (std::uint32_t j = 0; j <= reference && bits.Ok(); ++j) {
      const bool used = bits.Flag();
      const bool useDelta = used || bits.Flag();
      if (useDelta) ++count;
    }
    // The next set may be predicted from this one and needs its count to know how many flags to
    // read.
    deltaPocs[index] = count;
    return count <= kMaxDeltaPocs;
  }
  const std::uint32_t negative = bits.UnsignedExpGolomb();
  const std::uint32_t positive = bits.UnsignedExpGolomb();
  // Each count is tested alone first, so the sum cannot wrap round to a small number. 9 and 8 pass
  // singly but are refused together, as 17.
  if (negative > kMaxDeltaPocs || positive > kMaxDeltaPocs || negative + positive > kMaxDeltaPocs) return false;
  for (std::uint32_t i = 0; i < negative + positive && bits.Ok(); ++i) {
    bits.UnsignedExpGolomb();  // delta_poc_s0/s1_minus1
    bits.Skip(1);              // used_by_curr_pic_s0/s1_flag
  }
  deltaPocs[index] = negative + positive;
  return true;
}

}  // namespace

SequenceParameterSet ParseH264SequenceParameterSet(std::span<const std::uint8_t> unit) {
  SequenceParameterSet sps;
  BitReader bits(unit, kH264FirstField);
  // The profile is taken straight from the second byte, which must exist; the reader itself starts
  // beyond it.
  if (unit.size() < 2) return sps;
  sps.profileIdc = unit[1];
  bits.UnsignedExpGolomb();  // seq_parameter_set_id

  if (HasFormat(sps.profileIdc)) {
    const std::uint32_t chroma = bits.UnsignedExpGolomb();
    if (chroma == 3) bits.Skip(1);  // separate_colour_plane_flag
    const std::uint32_t depth = bits.UnsignedExpGolomb();
    bits.UnsignedExpGolomb();  // bit_depth_chroma_minus8
    bits.Skip(1);              // qpprime_y_zero_transform_bypass_flag
    if (!bits.Ok()) return sps;
    sps.hasFormat = true;
    // Capping before the cast keeps a huge code from turning into a negative int; 255 still shows
    // as out of range.
    sps.chromaFormatIdc = static_cast<int>(std::min<std::uint32_t>(chroma, 255));
    sps.bitDepthLumaMinus8 = static_cast<int>(std::min<std::uint32_t>(depth, 255));
    if (bits.Flag()) {
      // Each list has its own presence flag. The first six hold 16 entries and the rest 64; 4:4:4
      // has twelve lists in place of eight.
      const int lists = chroma != 3 ? 8 : 12;
      for (int i = 0; i < lists && bits.Ok(); ++i)
        if (bits.Flag()) SkipH264ScalingList(bits, i < 6 ? 16 : 64);
    }
  }

  bits.UnsignedExpGolomb();  // log2_max_frame_num_minus4
  const std::uint32_t picOrderCountType = bits.UnsignedExpGolomb();
  // Type 2 has no fields of its own, so neither branch reads anything for it.
  if (picOrderCountType == 0) {
    bits.UnsignedExpGolomb();  // log2_max_pic_order_cnt_lsb_minus4
  } else if (picOrderCountType == 1) {
    bits.Skip(1);  // delta_pic_order_always_zero_flag
    bits.SignedExpGolomb();
    bits.SignedExpGolomb();
    const std::uint32_t cycle = bits.UnsignedExpGolomb();
    if (cycle > kMaxPicOrderCycle) return sps;
    for (std::uint32_t i = 0; i < cycle && bits.Ok(); ++i) bits.SignedExpGolomb();
  }
  bits.UnsignedExpGolomb();        // max_num_ref_frames
  bits.Skip(1);                    // gaps_in_frame_num_value_allowed_flag
  bits.UnsignedExpGolomb();        // pic_width_in_mbs_minus1
  bits.UnsignedExpGolomb();        // pic_height_in_map_units_minus1
  if (!bits.Flag()) bits.Skip(1);  // frame_mbs_only_flag, mb_adaptive_frame_field_flag
  bits.Skip(1);                    // direct_8x8_inference_flag
  if (bits.Flag())
    for (int i = 0; i < 4; ++i) bits.UnsignedExpGolomb();  // frame cropping offsets
  if (!bits.Ok()) return sps;
  FinishWithVui(bits, sps);
  return sps;
}

SequenceParameterSet ParseHevcSequenceParameterSet(std::span<const std::uint8_t> unit) {
  SequenceParameterSet sps;
  BitReader bits(unit, kHevcFirstField);
  bits.Skip(4);  // sps_video_parameter_set_id
  const int maxSubLayersMinus1 = static_cast<int>(bits.Bits(3));
  bits.Skip(1);  // sps_temporal_id_nesting_flag
  SkipProfileTierLevel(bits, maxSubLayersMinus1, sps);
  bits.UnsignedExpGolomb();  // sps_seq_parameter_set_id
  const std::uint32_t chroma = bits.UnsignedExpGolomb();
  if (chroma == 3) bits.Skip(1);  // separate_colour_plane_flag
  bits.UnsignedExpGolomb();       // pic_width_in_luma_samples
  bits.UnsignedExpGolomb();       // pic_height_in_luma_samples
  if (bits.Flag())
    for (int i = 0; i < 4; ++i) bits.UnsignedExpGolomb();  // conformance window
  const std::uint32_t depth = bits.UnsignedExpGolomb();
  bits.UnsignedExpGolomb();  // bit_depth_chroma_minus8
  // Format values are stored here, so a set given up in the longer part below still reports them.
  if (!bits.Ok()) return sps;
  sps.hasFormat = true;
  sps.chromaFormatIdc = static_cast<int>(std::min<std::uint32_t>(chroma, 255));
  sps.bitDepthLumaMinus8 = static_cast<int>(std::min<std::uint32_t>(depth, 255));

  const std::uint32_t pocLsbBits = bits.UnsignedExpGolomb() + 4;
  const bool allSubLayers = bits.Flag();
  // Without the flag only the highest sub-layer's three codes are sent. For maxSubLayersMinus1 = 2
  // that is 3 codes, against 9 with the flag.
  for (int i = allSubLayers ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i)
    for (int k = 0; k < 3; ++k) bits.UnsignedExpGolomb();  // decoding buffering, reordering, latency
  for (int i = 0; i < 6; ++i) bits.UnsignedExpGolomb();    // coding block and transform sizes
  // The second flag is in the stream only when the first is set, which the short-circuit of &&
  // respects.
  if (bits.Flag() && bits.Flag()) SkipHevcScalingListData(bits);
  bits.Skip(2);  // amp_enabled_flag, sample_adaptive_offset_enabled_flag
  if (bits.Flag()) {
    bits.Skip(8);  // pcm sample bit depths
    bits.UnsignedExpGolomb();
    bits.UnsignedExpGolomb();
    bits.Skip(1);  // pcm_loop_filter_disabled_flag
  }
  const std::uint32_t shortTermSets = bits.UnsignedExpGolomb();
  if (shortTermSets > kMaxShortTermSets) return sps;
  std::array<std::uint32_t, 64> deltaPocs{};
  // The sets must be walked in order, since each predicted one relies on the count left by the set
  // before it.
  for (std::uint32_t i = 0; i < shortTermSets && bits.Ok(); ++i)
    if (!SkipShortTermRefPicSet(bits, i, deltaPocs)) return sps;
  if (bits.Flag()) {
    const std::uint32_t longTerm = bits.UnsignedExpGolomb();
    if (longTerm > kMaxLongTermPics || pocLsbBits > 32) return sps;
    // An entry is a picture order count of pocLsbBits bits and one used flag: a coded 4 gives 8
    // bits, so 9 are skipped.
    for (std::uint32_t i = 0; i < longTerm && bits.Ok(); ++i) bits.Skip(pocLsbBits + 1);
  }
  bits.Skip(2);  // sps_temporal_mvp_enabled_flag, strong_intra_smoothing_enabled_flag
  if (!bits.Ok()) return sps;
  FinishWithVui(bits, sps);
  return sps;
}
