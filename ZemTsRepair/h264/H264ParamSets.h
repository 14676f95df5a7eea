/*
 * Holds parsed H.264 headers as plain values and checks nothing itself. A sequence set contains
 * its scaling lists and its VUI, which in turn contains two HRD blocks, while a picture set names
 * its sequence set by id alone. The defaulted comparisons descend through these nested parts, so a
 * field added to a set joins the comparison without further code. SEI messages have no comparison.
 */
#pragma once
// The parameter sets and SEI messages the splitter keeps, with the fields
// the repair needs and the ones that tell two versions of a set apart.

#include <array>
#include <cstdint>
#include <vector>

namespace UMC {

// Highest ids allowed, not counts: a table indexed by id needs 32 entries here and 256 for picture
// sets.
constexpr std::uint32_t kMaxSeqParamSetId = 31;
constexpr std::uint32_t kMaxPicParamSetId = 255;
constexpr std::uint32_t kMaxCpbCount = 32;

struct H264HrdParams {
  // One less than the number of entries in use: 0 means one entry, and 31 fills the arrays below.
  std::uint32_t cpb_cnt_minus1 = 0;
  std::uint8_t bit_rate_scale = 0;
  std::uint8_t cpb_size_scale = 0;
  // Comparison covers all 32 entries, so those past the count must stay zero for equal sets to
  // compare equal.
  std::array<std::uint32_t, kMaxCpbCount> bit_rate_value_minus1{};
  std::array<std::uint32_t, kMaxCpbCount> cpb_size_value_minus1{};
  std::array<std::uint8_t, kMaxCpbCount> cbr_flag{};
  // Widths in bits, stored as the full length; 24 is what H.264 infers when no HRD gives them.
  std::uint8_t initial_cpb_removal_delay_length = 24;
  std::uint8_t cpb_removal_delay_length = 24;
  std::uint8_t dpb_output_delay_length = 24;
  std::uint8_t time_offset_length = 24;

  bool operator==(const H264HrdParams&) const = default;
};

struct H264VuiParams {
  std::uint8_t aspect_ratio_idc = 0;
  std::uint16_t sar_width = 0;
  std::uint16_t sar_height = 0;
  std::uint8_t overscan_appropriate_flag = 0;
  // 5 here and 2 in the three colour fields are the H.264 codes for unspecified.
  std::uint8_t video_format = 5;
  std::uint8_t video_full_range_flag = 0;
  std::uint8_t colour_primaries = 2;
  std::uint8_t transfer_characteristics = 2;
  std::uint8_t matrix_coefficients = 2;
  std::uint32_t chroma_sample_loc_type_top_field = 0;
  std::uint32_t chroma_sample_loc_type_bottom_field = 0;
  std::uint32_t num_units_in_tick = 0;
  std::uint32_t time_scale = 0;
  std::uint8_t fixed_frame_rate_flag = 0;
  std::uint8_t nal_hrd_parameters_present_flag = 0;
  std::uint8_t vcl_hrd_parameters_present_flag = 0;
  H264HrdParams nal_hrd;
  H264HrdParams vcl_hrd;
  std::uint8_t low_delay_hrd_flag = 0;
  std::uint8_t pic_struct_present_flag = 0;
  std::uint8_t bitstream_restriction_flag = 0;
  std::uint32_t max_num_reorder_frames = 0;
  std::uint32_t max_dec_frame_buffering = 0;

  bool operator==(const H264VuiParams&) const = default;
};

// Scaling lists as read: 6 of 16 entries, up to 6 of 64 entries.
struct H264ScalingLists {
  // One flag for each of the 6 + 6 lists, since zeros in a list do not tell whether it was sent.
  std::array<std::uint8_t, 12> present{};
  std::array<std::array<std::uint8_t, 16>, 6> list4x4{};
  std::array<std::array<std::uint8_t, 64>, 6> list8x8{};

  bool operator==(const H264ScalingLists&) const = default;
};

struct H264SeqParamSet {
  std::uint8_t profile_idc = 0;
  std::uint8_t constraint_flags = 0;
  std::uint8_t level_idc = 0;
  std::uint32_t seq_parameter_set_id = 0;
  // 1 is 4:2:0; H.264 infers it, and 8-bit samples, for profiles that do not send these fields.
  std::uint32_t chroma_format_idc = 1;
  std::uint32_t bit_depth_luma = 8;
  std::uint32_t bit_depth_chroma = 8;
  std::uint8_t qpprime_y_zero_transform_bypass_flag = 0;
  std::uint8_t seq_scaling_matrix_present_flag = 0;
  H264ScalingLists scaling;
  // The logarithm itself, without the minus 4 of the syntax: 4 means frame numbers wrap at 16.
  std::uint32_t log2_max_frame_num = 4;
  std::uint32_t pic_order_cnt_type = 0;
  std::uint32_t log2_max_pic_order_cnt_lsb = 4;
  std::uint8_t delta_pic_order_always_zero_flag = 0;
  std::int32_t offset_for_non_ref_pic = 0;
  std::int32_t offset_for_top_to_bottom_field = 0;
  // Used with picture order count type 1; its size is the number of frames in the cycle.
  std::vector<std::int32_t> offset_for_ref_frame;
  std::uint32_t max_num_ref_frames = 0;
  std::uint8_t gaps_in_frame_num_value_allowed_flag = 0;
  std::uint32_t pic_width_in_mbs = 0;
  // A map unit covers two macroblock rows when frame_mbs_only_flag is 0: 34 units are then 68
  // rows, or 1088 lines.
  std::uint32_t pic_height_in_map_units = 0;
  std::uint8_t frame_mbs_only_flag = 1;
  std::uint8_t mb_adaptive_frame_field_flag = 0;
  std::uint8_t direct_8x8_inference_flag = 0;
  std::array<std::uint32_t, 4> frame_crop_offsets{};  // left, right, top, bottom
  std::uint8_t vui_parameters_present_flag = 0;
  // Takes part in the comparison even when the present flag is 0, so it must keep its defaults
  // then.
  H264VuiParams vui;

  bool operator==(const H264SeqParamSet&) const = default;
};

struct H264SeqParamSetExtension {
  std::uint32_t seq_parameter_set_id = 0;
  std::uint32_t aux_format_idc = 0;
  std::uint32_t bit_depth_aux = 8;
  std::uint8_t alpha_incr_flag = 0;
  std::uint32_t alpha_opaque_value = 0;
  std::uint32_t alpha_transparent_value = 0;
  std::uint8_t additional_extension_flag = 0;

  bool operator==(const H264SeqParamSetExtension&) const = default;
};

// The sequence set must be known before the rest of this one can be parsed, because some of its
// syntax depends on that set.
struct H264PicParamSet {
  std::uint32_t pic_parameter_set_id = 0;
  std::uint32_t seq_parameter_set_id = 0;
  std::uint8_t entropy_coding_mode_flag = 0;
  std::uint8_t bottom_field_pic_order_in_frame_present_flag = 0;
  // The count itself, not minus one; with 1 there is no slice group map to describe.
  std::uint32_t num_slice_groups = 1;
  std::uint32_t slice_group_map_type = 0;
  std::vector<std::uint32_t> slice_group_params;  // run lengths, corners or change rate, by map type
  std::vector<std::uint32_t> slice_group_id;
  std::uint32_t num_ref_idx_l0_default_active = 1;
  std::uint32_t num_ref_idx_l1_default_active = 1;
  std::uint8_t weighted_pred_flag = 0;
  std::uint8_t weighted_bipred_idc = 0;
  // Full starting values, with the 26 that the syntax subtracts already added back.
  std::int32_t pic_init_qp = 26;
  std::int32_t pic_init_qs = 26;
  std::int32_t chroma_qp_index_offset = 0;
  std::uint8_t deblocking_filter_control_present_flag = 0;
  std::uint8_t constrained_intra_pred_flag = 0;
  std::uint8_t redundant_pic_cnt_present_flag = 0;
  std::uint8_t transform_8x8_mode_flag = 0;
  std::uint8_t pic_scaling_matrix_present_flag = 0;
  H264ScalingLists scaling;
  std::int32_t second_chroma_qp_index_offset = 0;

  bool operator==(const H264PicParamSet&) const = default;
};

enum SEI_TYPE : std::int32_t {
  SEI_BUFFERING_PERIOD_TYPE = 0,
  SEI_PIC_TIMING_TYPE = 1,
  SEI_RESERVED = 19,  // every type from here on
};

struct H264ClockTimestamp {
  std::uint8_t clock_timestamp_flag = 0;
  std::uint8_t ct_type = 0;
  std::uint8_t nuit_field_based_flag = 0;
  std::uint8_t counting_type = 0;
  std::uint8_t full_timestamp_flag = 0;
  std::uint8_t discontinuity_flag = 0;
  std::uint8_t cnt_dropped_flag = 0;
  std::uint8_t n_frames = 0;
  std::uint8_t seconds_value = 0;
  std::uint8_t minutes_value = 0;
  std::uint8_t hours_value = 0;
  std::int32_t time_offset = 0;
};

// One SEI message of the current buffer.
struct H264SEIPayLoad {
  // A fresh message has a type the field classification passes over until a real one is set.
  std::int32_t payLoadType = SEI_RESERVED;
  std::uint32_t payLoadSize = 0;

  struct BufferingPeriod {
    std::uint32_t seq_parameter_set_id = 0;
    // Room for 16 entries although an HRD can hold 32, so the count must be checked before filling
    // these arrays.
    std::array<std::uint32_t, 16> initial_cpb_removal_delay{};
    std::array<std::uint32_t, 16> initial_cpb_removal_delay_offset{};
  } buffering_period;

  struct PicTiming {
    std::uint32_t cpb_removal_delay = 0;
    std::uint32_t dpb_output_delay = 0;
    // 0 is a frame, 1 a top field, 2 a bottom field; the repair ignores other values.
    std::int32_t pic_struct = -1;  // -1: not sent
    std::array<H264ClockTimestamp, 3> clock_timestamps{};
  } pic_timing;
};

}  // namespace UMC
