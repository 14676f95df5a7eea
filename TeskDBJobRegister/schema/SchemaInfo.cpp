#include "TeskDBJobRegister/schema/SchemaInfo.h"

#include <iterator>

#include "TeskDBJobRegister/schema/SchemaProbe.h"

namespace {

struct Probe {
  // A pointer to member and not an address, so the table can be constexpr and serve whichever
  // record a call passes in.
  INT _TeskDBSchemaInfo::*flag;
  const wchar_t* table;
  const wchar_t* column;  // null: the table itself
};

constexpr wchar_t kRemux[] = L"t_encoder_mp4_remux";
constexpr wchar_t kAvcAac[] = L"t_encoder_avc_aac_mp4";
constexpr wchar_t kHevcAac[] = L"t_encoder_hevc_aac_mp4";
constexpr wchar_t kPartialCopy[] = L"t_encoder_mpts_partial_copy";

using I = _TeskDBSchemaInfo;
constexpr Probe kProbes[] = {
    {&I::mp4RemuxAudioLevelDbX10, kRemux, L"audio_level_db_x10"},
    {&I::mp4RemuxAudioChannels, kRemux, L"audio_channels"},
    {&I::avcAacRemoveAudioStream, kAvcAac, L"remove_audio_stream"},
    {&I::avcAacUseAudioChannelMapping, kAvcAac, L"use_audio_channel_mapping"},
    {&I::avcAacAudioFadeInMsec, kAvcAac, L"audio_fade_in_msec"},
    {&I::avcAacAudioLevelControlMode, kAvcAac, L"audio_level_control_mode"},
    {&I::mp4RemuxMultiplexerType, kRemux, L"multiplexer_type"},
    {&I::mp4RemuxUseSourceTimestamp, kRemux, L"use_source_timestamp"},
    {&I::mp4RemuxFileReaderType, kRemux, L"file_reader_type"},
    {&I::avcAacWatermarkId, kAvcAac, L"watermark_id"},
    {&I::avcAacThumbnailId, kAvcAac, L"thumbnail_id"},
    {&I::avcAacFastStartMoov, kAvcAac, L"fast_start_moov"},
    {&I::avcAacWorkFolderPath, kAvcAac, L"work_folder_path"},
    {&I::mp4RemuxFastStartMoov, kRemux, L"fast_start_moov"},
    {&I::mp4RemuxWorkFolderPath, kRemux, L"work_folder_path"},
    {&I::mptsPartialCopyForceRemux, kPartialCopy, L"force_remux"},
    {&I::mptsPartialCopyContainerUseVbr, kPartialCopy, L"container_use_vbr"},
    {&I::avcAacConvertVideoRangeFull, kAvcAac, L"convert_video_range_full"},
    {&I::avcAacConvertColorDescription, kAvcAac, L"convert_color_description"},
    {&I::avcAacFileSplitDurationSec, kAvcAac, L"file_split_duration_sec"},
    {&I::avcAacVideoCqp, kAvcAac, L"video_cqp"},
    {&I::hevcAacVideoBitdepth, kHevcAac, L"video_bitdepth"},
    {&I::hevcAacVideoSliceNum, kHevcAac, L"video_slice_num"},
    {&I::avcAacBurnInTimecodes, kAvcAac, L"burn_in_timecodes"},
    {&I::avcAacFileNameTemplate, kAvcAac, L"file_name_template"},
    {&I::postActionApplicationTable, L"t_encoder_post_action_application", nullptr},
    {&I::dummyTable, L"t_encoder_dummy", nullptr},
};
// Dividing by sizeof(INT) counts the fields as long as all of them are INT: 27 here, against 27
// rows. Only the counts are compared, so a new row must also be checked by eye for naming the
// right field.
static_assert(std::size(kProbes) == sizeof(_TeskDBSchemaInfo) / sizeof(INT), "one probe per flag");

}  // namespace

HRESULT QueryDBSchemaInfo(ITeskLogger* logger, OdbcConnectionHandle connection, _TeskDBSchemaInfo* info) {
  if (!info) return E_INVALIDARG;
  for (const Probe& probe : kProbes) {
    INT* const flag = &(info->*probe.flag);
    // A probe that fails leaves its flag 0.
    if (probe.column)
      (void)IsColumnExist(logger, connection, probe.table, probe.column, flag);
    else
      (void)IsTableExist(logger, connection, probe.table, flag);
  }
  return S_OK;
}
