/*
 * Parses H.264 parameter sets and SEI messages from the unit loaded in the inherited bit reader.
 * Fields must be read in syntax order, since a read starts where the last one ended and earlier
 * values decide whether later fields exist. Sequence sets, their extensions and the second part of
 * a picture set report bad syntax as a status, while the first part of a picture set and the SEI
 * payload headers throw. SEI parsing depends on sequence sets stored earlier, because their HRD
 * and VUI data gives the field widths.
 */
#include "ZemTsRepair/h264/H264HeadersBitstream.h"

#include <algorithm>
#include <array>

#include "ZemTsRepair/h264/H264Exception.h"
#include "platform/win/DebugOutput.h"

namespace UMC {

namespace {

// level_idc is ten times the level number, so 41 means level 4.1. A sequence set with a value
// outside this list is refused.
constexpr std::array<std::uint8_t, 15> kLevels = {10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51};
// For these profile_idc values the chroma, bit depth and scaling fields are read from the sequence
// set; for others the struct keeps the values it came with.
constexpr std::array<std::uint8_t, 5> kHighProfiles = {100, 110, 122, 244, 44};
// Indexed by pic_struct: how many clock timestamp entries a picture timing message holds, for
// example 3 at index 5. The table's size is also the bound for a valid pic_struct.
constexpr std::array<std::uint32_t, 9> kNumClockTs = {1, 1, 1, 2, 2, 3, 3, 2, 3};
constexpr std::uint32_t kMaxBufferingPeriodCpbs = 16;

// Turns an h264_exception, whatever its status, into UMC_ERR_INVALID_STREAM. Other exceptions,
// such as std::bad_alloc from a resize, pass through. Fields written before the throw stay in the
// struct, so a caller must not use it after an error.
template <typename Parse>
Status Guarded(Parse parse) {
  try {
    return parse();
  } catch (const h264_exception&) {
    return UMC_ERR_INVALID_STREAM;
  }
}

bool Contains(const auto& values, std::uint32_t value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

Status H264HeadersBitstream::GetSequenceParamSet(H264SeqParamSet& sps) {
  return Guarded([&] { return ParseSequenceParamSet(sps); });
}

// Lists 0 to 5 hold 16 values and go to list4x4; from 6 on they hold 64 and go to list8x8, so list
// 6 lands in list8x8[0]. For an absent list only the present flag is written.
void H264HeadersBitstream::ParseScalingLists(H264ScalingLists& lists, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    lists.present[i] = static_cast<std::uint8_t>(Get1Bit());
    if (lists.present[i] == 0) continue;
    const std::size_t size = i < 6 ? 16 : 64;
    std::uint8_t* values = i < 6 ? lists.list4x4[i].data() : lists.list8x8[i - 6].data();
    std::int32_t last = 8;
    std::int32_t next = 8;
    for (std::size_t j = 0; j < size; ++j) {
      // Values are coded as differences from the one before, modulo 256: from the initial 8, a
      // delta of 4 gives 12. If the next delta is -12, next becomes 0, no further deltas are read,
      // and 12 fills the rest of the list.
      if (next != 0) {
        const std::int32_t delta = GetVLCElementS();
        // last is at least 1, so with this range the sum below is at least 1 - 128 + 256 = 129 and
        // the remainder is never negative.
        if (delta < -128 || delta > 127) throw h264_exception(UMC_ERR_INVALID_STREAM);
        next = (last + delta + 256) % 256;
      }
      last = next == 0 ? last : next;
      values[j] = static_cast<std::uint8_t>(last);
    }
  }
}

// Runs inside Guarded, so a read past the end surfaces as UMC_ERR_INVALID_STREAM. Values that size
// a container or select a branch are checked before they are used.
Status H264HeadersBitstream::ParseSequenceParamSet(H264SeqParamSet& sps) {
  sps.profile_idc = static_cast<std::uint8_t>(GetBits(8));
  sps.constraint_flags = static_cast<std::uint8_t>(GetBits(8));
  sps.level_idc = static_cast<std::uint8_t>(GetBits(8));
  if (!Contains(kLevels, sps.level_idc)) return UMC_ERR_INVALID_STREAM;
  sps.seq_parameter_set_id = GetVLCElementU();
  // H264Array grows its slots to reach the id it is given, so this bound also limits the memory a
  // set can claim.
  if (sps.seq_parameter_set_id > kMaxSeqParamSetId) return UMC_ERR_INVALID_STREAM;

  if (Contains(kHighProfiles, sps.profile_idc)) {
    sps.chroma_format_idc = GetVLCElementU();
    if (sps.chroma_format_idc > 3) return UMC_ERR_INVALID_STREAM;
    // The flag is in the stream only for chroma_format_idc 3. The short-circuit leaves the bit
    // unread for other formats, where it belongs to the next field.
    if (sps.chroma_format_idc == 3 && Get1Bit() != 0) return UMC_ERR_INVALID_STREAM;  // separate colour planes
    const std::uint32_t lumaMinus8 = GetVLCElementU();
    const std::uint32_t chromaMinus8 = GetVLCElementU();
    if (lumaMinus8 > 8 || chromaMinus8 > 8) return UMC_ERR_INVALID_STREAM;
    sps.bit_depth_luma = lumaMinus8 + 8;
    sps.bit_depth_chroma = chromaMinus8 + 8;
    sps.qpprime_y_zero_transform_bypass_flag = static_cast<std::uint8_t>(Get1Bit());
    sps.seq_scaling_matrix_present_flag = static_cast<std::uint8_t>(Get1Bit());
    // The 8 lists are six 4x4 and two 8x8 ones; 4:4:4 video has six 8x8 lists, which makes 12.
    if (sps.seq_scaling_matrix_present_flag != 0) ParseScalingLists(sps.scaling, sps.chroma_format_idc != 3 ? 8 : 12);
  }

  const std::uint32_t log2FrameNumMinus4 = GetVLCElementU();
  // The limit of 12 keeps log2_max_frame_num between 4 and 16.
  if (log2FrameNumMinus4 > 12) return UMC_ERR_INVALID_STREAM;
  sps.log2_max_frame_num = log2FrameNumMinus4 + 4;
  sps.pic_order_cnt_type = GetVLCElementU();
  if (sps.pic_order_cnt_type > 2) return UMC_ERR_INVALID_STREAM;
  // Type 2 carries no fields of its own, so neither branch reads anything for it.
  if (sps.pic_order_cnt_type == 0) {
    const std::uint32_t log2LsbMinus4 = GetVLCElementU();
    if (log2LsbMinus4 > 12) return UMC_ERR_INVALID_STREAM;
    sps.log2_max_pic_order_cnt_lsb = log2LsbMinus4 + 4;
  } else if (sps.pic_order_cnt_type == 1) {
    sps.delta_pic_order_always_zero_flag = static_cast<std::uint8_t>(Get1Bit());
    sps.offset_for_non_ref_pic = GetVLCElementS();
    sps.offset_for_top_to_bottom_field = GetVLCElementS();
    const std::uint32_t cycle = GetVLCElementU();
    // Checked before the resize, so the stream can ask for at most 255 offsets. A count of 0 is
    // valid and leaves the list empty.
    if (cycle > 255) return UMC_ERR_INVALID_STREAM;
    sps.offset_for_ref_frame.resize(cycle);
    for (std::int32_t& offset : sps.offset_for_ref_frame) offset = GetVLCElementS();
  }
  sps.max_num_ref_frames = GetVLCElementU();
  if (sps.max_num_ref_frames > 16) return UMC_ERR_INVALID_STREAM;
  sps.gaps_in_frame_num_value_allowed_flag = static_cast<std::uint8_t>(Get1Bit());
  const std::uint32_t widthMinus1 = GetVLCElementU();
  const std::uint32_t heightMinus1 = GetVLCElementU();
  if (widthMinus1 == UINT32_MAX || heightMinus1 == UINT32_MAX) return UMC_ERR_INVALID_STREAM;
  sps.pic_width_in_mbs = widthMinus1 + 1;
  sps.pic_height_in_map_units = heightMinus1 + 1;
  sps.frame_mbs_only_flag = static_cast<std::uint8_t>(Get1Bit());
  // The flag is sent only when field coding is possible; reading it in other cases would shift all
  // fields after it by one bit.
  if (sps.frame_mbs_only_flag == 0) sps.mb_adaptive_frame_field_flag = static_cast<std::uint8_t>(Get1Bit());
  sps.direct_8x8_inference_flag = static_cast<std::uint8_t>(Get1Bit());
  if (Get1Bit() != 0) {
    for (std::uint32_t& offset : sps.frame_crop_offsets) offset = GetVLCElementU();
    // The crop units of 7.4.2.1.1; sizes in 64 bits so no product wraps.
    const std::uint64_t chromaX = sps.chroma_format_idc == 1 || sps.chroma_format_idc == 2 ? 2 : 1;
    const std::uint64_t chromaY = sps.chroma_format_idc == 1 ? 2 : 1;
    const std::uint64_t unitX = sps.chroma_format_idc == 0 ? 1 : chromaX;
    // With frame_mbs_only_flag 0 a map unit is two macroblock rows high, so the crop unit and the
    // height both double. For 4:2:0 and 34 map units, unitY is 2 * 2 = 4 and height is 16 * 34 * 2
    // = 1088, so a bottom offset of 2 cuts 8 lines.
    const std::uint64_t unitY = (sps.chroma_format_idc == 0 ? 1 : chromaY) * (2u - sps.frame_mbs_only_flag);
    const std::uint64_t width = std::uint64_t{16} * sps.pic_width_in_mbs;
    const std::uint64_t height = std::uint64_t{16} * sps.pic_height_in_map_units * (2u - sps.frame_mbs_only_flag);
    const std::uint64_t cropX = unitX * (std::uint64_t{sps.frame_crop_offsets[0]} + sps.frame_crop_offsets[1]);
    const std::uint64_t cropY = unitY * (std::uint64_t{sps.frame_crop_offsets[2]} + sps.frame_crop_offsets[3]);
    // Equality is refused too, since such a crop would leave no picture.
    if (cropX >= width || cropY >= height) return UMC_ERR_INVALID_STREAM;
  }
  sps.vui_parameters_present_flag = static_cast<std::uint8_t>(Get1Bit());
  if (sps.vui_parameters_present_flag != 0) {
    if (ParseVui(sps.vui) != UMC_OK) return UMC_ERR_INVALID_STREAM;
    // The frame buffer must have room for the reference frames. The test depends on the flag
    // because max_dec_frame_buffering is read from the stream only when it is set.
    if (sps.vui.bitstream_restriction_flag != 0 && sps.vui.max_dec_frame_buffering < sps.max_num_ref_frames) {
      return UMC_ERR_INVALID_STREAM;
    }
  }
  return UMC_OK;
}

// Most groups follow a presence bit, and when it is 0 their fields keep the values the struct
// already had. A tick or time scale of 0 is accepted here; CZemH264Splitter replaces it before
// storing the set.
Status H264HeadersBitstream::ParseVui(H264VuiParams& vui) {
  if (Get1Bit() != 0) {
    vui.aspect_ratio_idc = static_cast<std::uint8_t>(GetBits(8));
    // 255 says that the aspect ratio is sent explicitly as width and height instead of through a
    // predefined index.
    if (vui.aspect_ratio_idc == 255) {
      vui.sar_width = static_cast<std::uint16_t>(GetBits(16));
      vui.sar_height = static_cast<std::uint16_t>(GetBits(16));
    }
  }
  if (Get1Bit() != 0) vui.overscan_appropriate_flag = static_cast<std::uint8_t>(Get1Bit());
  if (Get1Bit() != 0) {
    vui.video_format = static_cast<std::uint8_t>(GetBits(3));
    vui.video_full_range_flag = static_cast<std::uint8_t>(Get1Bit());
    if (Get1Bit() != 0) {
      vui.colour_primaries = static_cast<std::uint8_t>(GetBits(8));
      vui.transfer_characteristics = static_cast<std::uint8_t>(GetBits(8));
      vui.matrix_coefficients = static_cast<std::uint8_t>(GetBits(8));
    }
  }
  if (Get1Bit() != 0) {
    vui.chroma_sample_loc_type_top_field = GetVLCElementU();
    vui.chroma_sample_loc_type_bottom_field = GetVLCElementU();
  }
  if (Get1Bit() != 0) {
    vui.num_units_in_tick = GetBits(32);
    vui.time_scale = GetBits(32);
    vui.fixed_frame_rate_flag = static_cast<std::uint8_t>(Get1Bit());
  }
  vui.nal_hrd_parameters_present_flag = static_cast<std::uint8_t>(Get1Bit());
  if (vui.nal_hrd_parameters_present_flag != 0 && ParseHrd(vui.nal_hrd) != UMC_OK) return UMC_ERR_INVALID_STREAM;
  vui.vcl_hrd_parameters_present_flag = static_cast<std::uint8_t>(Get1Bit());
  if (vui.vcl_hrd_parameters_present_flag != 0 && ParseHrd(vui.vcl_hrd) != UMC_OK) return UMC_ERR_INVALID_STREAM;
  // One flag serves both HRD blocks, so it is read once if either is present.
  if (vui.nal_hrd_parameters_present_flag != 0 || vui.vcl_hrd_parameters_present_flag != 0) {
    vui.low_delay_hrd_flag = static_cast<std::uint8_t>(Get1Bit());
  }
  vui.pic_struct_present_flag = static_cast<std::uint8_t>(Get1Bit());
  vui.bitstream_restriction_flag = static_cast<std::uint8_t>(Get1Bit());
  if (vui.bitstream_restriction_flag != 0) {
    SkipBits(1);                                   // motion_vectors_over_pic_boundaries_flag
    // The four values are not kept, but they have to be read: their codes vary in length, and the
    // two fields below start right after them.
    for (int i = 0; i < 4; ++i) GetVLCElementU();  // byte, bit and motion vector limits
    vui.max_num_reorder_frames = GetVLCElementU();
    vui.max_dec_frame_buffering = GetVLCElementU();
  }
  return UMC_OK;
}

Status H264HeadersBitstream::ParseHrd(H264HrdParams& hrd) {
  hrd.cpb_cnt_minus1 = GetVLCElementU();
  // Must come before the loop, which uses cpb_cnt_minus1 as its last array index. A value of 0
  // still means one entry.
  if (hrd.cpb_cnt_minus1 >= kMaxCpbCount) return UMC_ERR_INVALID_STREAM;
  hrd.bit_rate_scale = static_cast<std::uint8_t>(GetBits(4));
  hrd.cpb_size_scale = static_cast<std::uint8_t>(GetBits(4));
  for (std::uint32_t i = 0; i <= hrd.cpb_cnt_minus1; ++i) {
    hrd.bit_rate_value_minus1[i] = GetVLCElementU();
    hrd.cpb_size_value_minus1[i] = GetVLCElementU();
    hrd.cbr_flag[i] = static_cast<std::uint8_t>(Get1Bit());
  }
  // The three delay lengths are sent minus 1 in 5 bits, which gives 1 to 32 and so fits what
  // GetBits accepts. time_offset_length is sent as it is, 0 to 31, and 0 means that no offset
  // follows in the timestamps.
  hrd.initial_cpb_removal_delay_length = static_cast<std::uint8_t>(GetBits(5) + 1);
  hrd.cpb_removal_delay_length = static_cast<std::uint8_t>(GetBits(5) + 1);
  hrd.dpb_output_delay_length = static_cast<std::uint8_t>(GetBits(5) + 1);
  hrd.time_offset_length = static_cast<std::uint8_t>(GetBits(5));
  return UMC_OK;
}

Status H264HeadersBitstream::GetSequenceParamSetExtension(H264SeqParamSetExtension& extension) {
  return Guarded([&] {
    extension.seq_parameter_set_id = GetVLCElementU();
    if (extension.seq_parameter_set_id > kMaxSeqParamSetId) return UMC_ERR_INVALID_STREAM;
    extension.aux_format_idc = GetVLCElementU();
    if (extension.aux_format_idc > 3) return UMC_ERR_INVALID_STREAM;
    if (extension.aux_format_idc != 0) {
      const std::uint32_t depthMinus8 = GetVLCElementU();
      // Limits the depth to 8 to 12 bits, which also keeps the two alpha reads below at 13 bits or
      // fewer.
      if (depthMinus8 > 4) return UMC_ERR_INVALID_STREAM;
      extension.bit_depth_aux = depthMinus8 + 8;
      extension.alpha_incr_flag = static_cast<std::uint8_t>(Get1Bit());
      // The alpha values are one bit wider than the samples: a depth of 8 reads 9 bits.
      extension.alpha_opaque_value = GetBits(extension.bit_depth_aux + 1);
      extension.alpha_transparent_value = GetBits(extension.bit_depth_aux + 1);
    }
    extension.additional_extension_flag = static_cast<std::uint8_t>(Get1Bit());
    return UMC_OK;
  });
}

// Reads just the two ids, so that the caller can look up the sequence set the rest depends on.
// Part 2 continues from the bit position left here, so nothing else may be loaded or read in
// between. Errors are thrown, not returned.
void H264HeadersBitstream::GetPictureParamSetPart1(H264PicParamSet& pps) {
  pps.pic_parameter_set_id = GetVLCElementU();
  if (pps.pic_parameter_set_id > kMaxPicParamSetId) throw h264_exception(UMC_ERR_INVALID_STREAM);
  pps.seq_parameter_set_id = GetVLCElementU();
  if (pps.seq_parameter_set_id > kMaxSeqParamSetId) throw h264_exception(UMC_ERR_INVALID_STREAM);
}

Status H264HeadersBitstream::GetPictureParamSetPart2(H264PicParamSet& pps, const H264SeqParamSet& sps) {
  return Guarded([&] { return ParsePictureParamSetRest(pps, sps); });
}

Status H264HeadersBitstream::ParsePictureParamSetRest(H264PicParamSet& pps, const H264SeqParamSet& sps) {
  pps.entropy_coding_mode_flag = static_cast<std::uint8_t>(Get1Bit());
  pps.bottom_field_pic_order_in_frame_present_flag = static_cast<std::uint8_t>(Get1Bit());
  const std::uint32_t groupsMinus1 = GetVLCElementU();
  if (groupsMinus1 > 7) return UMC_ERR_INVALID_STREAM;
  pps.num_slice_groups = groupsMinus1 + 1;
  if (pps.num_slice_groups > 1) {
    pps.slice_group_map_type = GetVLCElementU();
    if (pps.slice_group_map_type > 6) return UMC_ERR_INVALID_STREAM;
    // Type 1 needs no parameters and takes the default branch.
    switch (pps.slice_group_map_type) {
      case 0:
        // One run length for each slice group.
        for (std::uint32_t i = 0; i < pps.num_slice_groups; ++i) pps.slice_group_params.push_back(GetVLCElementU());
        break;
      case 2:
        // Two corner positions per group except the last, which takes what the others leave: 3
        // groups give 4 values.
        for (std::uint32_t i = 0; i + 1 < pps.num_slice_groups; ++i) {
          pps.slice_group_params.push_back(GetVLCElementU());
          pps.slice_group_params.push_back(GetVLCElementU());
        }
        break;
      case 3:
      case 4:
      case 5:
        pps.slice_group_params.push_back(Get1Bit());
        pps.slice_group_params.push_back(GetVLCElementU());
        break;
      case 6: {
        const std::uint32_t sizeMinus1 = GetVLCElementU();
        const std::uint64_t mapUnits = std::uint64_t{sps.pic_width_in_mbs} * sps.pic_height_in_map_units;
        // Finds the smallest width that can number all groups: 3 groups need 2 bits, 8 need 3.
        // There are at least 2 groups in this branch, so bits is at least 1 and the division below
        // is defined.
        std::uint32_t bits = 0;
        while ((1u << bits) < pps.num_slice_groups) ++bits;
        // One id per map unit of the sequence, each at least one bit: a
        // count the unit cannot hold is refused before anything is kept.
        if (std::uint64_t{sizeMinus1} + 1 != mapUnits || mapUnits > BitsLeft() / bits) return UMC_ERR_INVALID_STREAM;
        pps.slice_group_id.resize(mapUnits);
        for (std::uint32_t& id : pps.slice_group_id) id = GetBits(bits);
        break;
      }
      default:
        break;
    }
  }
  const std::uint32_t l0Minus1 = GetVLCElementU();
  const std::uint32_t l1Minus1 = GetVLCElementU();
  if (l0Minus1 > 31 || l1Minus1 > 31) return UMC_ERR_INVALID_STREAM;
  pps.num_ref_idx_l0_default_active = l0Minus1 + 1;
  pps.num_ref_idx_l1_default_active = l1Minus1 + 1;
  pps.weighted_pred_flag = static_cast<std::uint8_t>(Get1Bit());
  pps.weighted_bipred_idc = static_cast<std::uint8_t>(GetBits(2));
  // Both start values are coded as differences from 26, so -6 in the stream means 20.
  pps.pic_init_qp = 26 + GetVLCElementS();
  pps.pic_init_qs = 26 + GetVLCElementS();
  pps.chroma_qp_index_offset = GetVLCElementS();
  pps.deblocking_filter_control_present_flag = static_cast<std::uint8_t>(Get1Bit());
  pps.constrained_intra_pred_flag = static_cast<std::uint8_t>(Get1Bit());
  pps.redundant_pic_cnt_present_flag = static_cast<std::uint8_t>(Get1Bit());
  // Set before the optional tail, so a picture set that ends here uses the first offset for both
  // chroma components.
  pps.second_chroma_qp_index_offset = pps.chroma_qp_index_offset;
  // No flag announces the tail; only bits left before the stop bit show that it is there.
  if (MoreRbspData()) {
    pps.transform_8x8_mode_flag = static_cast<std::uint8_t>(Get1Bit());
    pps.pic_scaling_matrix_present_flag = static_cast<std::uint8_t>(Get1Bit());
    if (pps.pic_scaling_matrix_present_flag != 0) {
      // Gives 6 lists when transform_8x8_mode_flag is 0. When it is 1 there are 8, or 12 if the
      // sequence set has chroma_format_idc 3.
      ParseScalingLists(pps.scaling, 6 + (sps.chroma_format_idc == 3 ? 6u : 2u) * pps.transform_8x8_mode_flag);
    }
    pps.second_chroma_qp_index_offset = GetVLCElementS();
  }
  return UMC_OK;
}

// Adds up bytes of 0xFF and the first byte below it: FF FF 05 gives 255 + 255 + 5 = 515.
std::uint32_t H264HeadersBitstream::GetPayloadNumber() {
  std::uint32_t value = 0;
  std::uint32_t byte = GetBits(8);
  while (byte == 0xFF) {
    // Leaves room for one more 0xFF and a final byte of up to 0xFE, so neither addition can wrap.
    if (value > UINT32_MAX - 0x1FE) throw h264_exception(UMC_ERR_INVALID_STREAM);
    value += 0xFF;
    byte = GetBits(8);
  }
  return value + byte;
}

// Reads one message and leaves the reader at the start of the next. On success it returns a
// sequence set id: the one named by a buffering period message, otherwise activeSpsId. Payload
// types other than buffering period and picture timing get their type and size recorded and are
// then skipped.
Status H264HeadersBitstream::GetSEIMessage(const H264Array<H264SeqParamSet>& sets, std::int32_t activeSpsId,
                                           H264SEIPayLoad& message) {
  const std::uint32_t type = GetPayloadNumber();
  const std::uint32_t size = GetPayloadNumber();
  // Checked in 64 bits, because size * 8 can exceed 32 bits. It also ensures that the jump to the
  // payload's end stays inside the unit.
  if (std::uint64_t{size} * 8 > BitsLeft()) throw h264_exception(UMC_ERR_INVALID_STREAM);
  // Types from SEI_RESERVED upwards are merged into that one value.
  message.payLoadType = type < SEI_RESERVED ? static_cast<std::int32_t>(type) : SEI_RESERVED;
  message.payLoadSize = size;
  const std::uint64_t start = BitPosition();

  Status result = activeSpsId;
  if (message.payLoadType == SEI_BUFFERING_PERIOD_TYPE) {
    result = ParseBufferingPeriod(sets, message);
  } else if (message.payLoadType == SEI_PIC_TIMING_TYPE) {
    // Without an active id or a stored set for it, the field widths are unknown and the payload is
    // not parsed.
    const H264SeqParamSet* sps = activeSpsId >= 0 ? sets.Find(static_cast<std::uint32_t>(activeSpsId)) : nullptr;
    result = sps == nullptr ? UMC_ERR_FAILED : Guarded([&] { return ParsePicTiming(*sps, message); });
    if (result == UMC_OK) result = activeSpsId;
  }
  // Goes to the end given by size, however many bits the parse used, so a payload that was skipped
  // or failed with a status does not misplace the next message.
  SetBitPosition(start + std::uint64_t{size} * 8);
  return result;
}

// Uses the sequence set named in the message itself, not the active one, and returns its id. A
// truncated id or an unknown set gives an error status, while an HRD with too many buffers throws.
Status H264HeadersBitstream::ParseBufferingPeriod(const H264Array<H264SeqParamSet>& sets, H264SEIPayLoad& message) {
  auto& period = message.buffering_period;
  std::uint32_t id = 0;
  if (Guarded([&] {
        id = GetVLCElementU();
        return UMC_OK;
      }) != UMC_OK) {
    return UMC_ERR_INVALID_STREAM;
  }
  // An id out of range is treated like one that has no stored set.
  const H264SeqParamSet* sps = id <= kMaxSeqParamSetId ? sets.Find(id) : nullptr;
  if (sps == nullptr) return UMC_ERR_FAILED;
  period.seq_parameter_set_id = id;

  const H264VuiParams& vui = sps->vui;
  const bool nal = vui.nal_hrd_parameters_present_flag != 0;
  const bool vcl = vui.vcl_hrd_parameters_present_flag != 0;
  if (nal && vui.nal_hrd.cpb_cnt_minus1 + 1 > kMaxBufferingPeriodCpbs) {
    platform::WriteDebugOutput(L"Illegal sei (buffering period 1)\n");
    throw h264_exception(UMC_ERR_INVALID_STREAM);
  }
  if (vcl && vui.vcl_hrd.cpb_cnt_minus1 + 1 > kMaxBufferingPeriodCpbs) {
    platform::WriteDebugOutput(L"Illegal sei (buffering period 2)\n");
    throw h264_exception(UMC_ERR_INVALID_STREAM);
  }
  const auto readDelays = [&](const H264HrdParams& hrd) {
    // An HRD block contributes one delay and one offset per buffer, both with the width given by
    // that block.
    for (std::uint32_t i = 0; i <= hrd.cpb_cnt_minus1; ++i) {
      period.initial_cpb_removal_delay[i] = GetBits(hrd.initial_cpb_removal_delay_length);
      period.initial_cpb_removal_delay_offset[i] = GetBits(hrd.initial_cpb_removal_delay_length);
    }
  };
  return Guarded([&] {
    if (nal) readDelays(vui.nal_hrd);
    if (vcl) readDelays(vui.vcl_hrd);
    return static_cast<Status>(id);
  });
}

// Must be given the sequence set in force, since nothing in the message shows which optional parts
// it has. Without an HRD block the delays are absent, and without pic_struct_present_flag the
// timestamps are.
Status H264HeadersBitstream::ParsePicTiming(const H264SeqParamSet& sps, H264SEIPayLoad& message) {
  auto& timing = message.pic_timing;
  const H264VuiParams& vui = sps.vui;
  // The NAL block is preferred when both are present, and the delays are read only once.
  const H264HrdParams* hrd = vui.nal_hrd_parameters_present_flag != 0   ? &vui.nal_hrd
                             : vui.vcl_hrd_parameters_present_flag != 0 ? &vui.vcl_hrd
                                                                        : nullptr;
  if (hrd != nullptr) {
    timing.cpb_removal_delay = GetBits(hrd->cpb_removal_delay_length);
    timing.dpb_output_delay = GetBits(hrd->dpb_output_delay_length);
  }
  if (vui.pic_struct_present_flag != 0) {
    const std::uint32_t picStruct = GetBits(4);
    // Has to precede the use of picStruct as an index: 4 bits can hold up to 15, but the table
    // ends at 8.
    if (picStruct >= kNumClockTs.size()) return UMC_ERR_INVALID_STREAM;
    timing.pic_struct = static_cast<std::int32_t>(picStruct);
    // 24 is the length H.264 prescribes when no HRD block sends one.
    const std::uint32_t timeOffsetLength = hrd != nullptr ? hrd->time_offset_length : 24;
    for (std::uint32_t i = 0; i < kNumClockTs[picStruct]; ++i) {
      H264ClockTimestamp& clock = timing.clock_timestamps[i];
      clock.clock_timestamp_flag = static_cast<std::uint8_t>(Get1Bit());
      if (clock.clock_timestamp_flag == 0) continue;
      clock.ct_type = static_cast<std::uint8_t>(GetBits(2));
      clock.nuit_field_based_flag = static_cast<std::uint8_t>(Get1Bit());
      clock.counting_type = static_cast<std::uint8_t>(GetBits(5));
      clock.full_timestamp_flag = static_cast<std::uint8_t>(Get1Bit());
      clock.discontinuity_flag = static_cast<std::uint8_t>(Get1Bit());
      clock.cnt_dropped_flag = static_cast<std::uint8_t>(Get1Bit());
      clock.n_frames = static_cast<std::uint8_t>(GetBits(8));
      // A full timestamp always has all three parts. Otherwise they are nested: minutes can follow
      // only if seconds were sent, and hours only if minutes were, so the flag bits must be read
      // in exactly this order.
      if (clock.full_timestamp_flag != 0) {
        clock.seconds_value = static_cast<std::uint8_t>(GetBits(6));
        clock.minutes_value = static_cast<std::uint8_t>(GetBits(6));
        clock.hours_value = static_cast<std::uint8_t>(GetBits(5));
      } else if (Get1Bit() != 0) {
        clock.seconds_value = static_cast<std::uint8_t>(GetBits(6));
        if (Get1Bit() != 0) {
          clock.minutes_value = static_cast<std::uint8_t>(GetBits(6));
          if (Get1Bit() != 0) clock.hours_value = static_cast<std::uint8_t>(GetBits(5));
        }
      }
      // A length of 0 means no offset is sent, and the shift by the length minus 1 would be
      // undefined.
      if (timeOffsetLength > 0) {
        const std::uint32_t raw = GetBits(timeOffsetLength);
        // Extends the sign of a number of any length. With 24 bits, raw 0xFFFFFF becomes 0x7FFFFF
        // - 0x800000 = -1, while raw 5 becomes 0x800005 - 0x800000 = 5.
        const std::uint32_t sign = 1u << (timeOffsetLength - 1);
        clock.time_offset =
            static_cast<std::int32_t>(static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign));
      }
    }
  }
  AlignPointerRight();
  return UMC_OK;
}

}  // namespace UMC
