/*
 * Builds the select text for the rate-controlled codecs: eleven columns, plus one for each flag
 * that is set. Its order is the one ReadRateControlledVideo steps through, so both must change
 * together.
 */
#include "TeskDBJobRegister/encodepreset/RateControlledVideo.h"

#include "TeskDBJobRegister/encodepreset/PresetColumns.h"

std::wstring RateControlledVideoColumns(const _TeskDBSchemaInfo& schema, bool cavlc, bool sliceNum) {
  return L", video_use_vbr, video_bitrate, video_max_bitrate" +
         OptionalColumns(schema.avcAacVideoCqp, L"video_cqp", L"25") +
         OptionalColumns(schema.hevcAacVideoBitdepth, L"video_bitdepth", L"8") +
         (sliceNum ? OptionalColumns(schema.hevcAacVideoSliceNum, L"video_slice_num", L"0") : std::wstring()) +
         L", video_profile, video_level, video_use_d3d_allocator, video_use_gpu_encode, video_encode_quality" +
         (cavlc ? L", video_use_cavlc" : L"") + L", video_gop_num";
}
