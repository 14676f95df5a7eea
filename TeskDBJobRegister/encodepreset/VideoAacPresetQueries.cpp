#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskDBJobRegister/encodepreset/PresetColumns.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"
#include "TeskEncodeParam.h"

namespace {

constexpr INT kM2vVideoCode = 0x10000001;
constexpr INT kAvcVideoCode = 0x10000002;
constexpr INT kHevcVideoCode = 0x10000015;
constexpr INT kAv1VideoCode = 0x10000018;
constexpr INT kAacAudioCode = 0x20000002;
constexpr INT kNoAudioCode = 0x20001000;
constexpr INT kMptsContainerCode = 0x40000002;
constexpr INT kMp4ContainerCode = 0x40000003;
constexpr std::size_t kLongestText = 2048;

// The tables of a video codec with AAC differ in their codec (only H.264
// has the CAVLC switch; the others hold the range pair as one optional
// group) and their container: MP4 with its fast start and work folder, or a
// transport stream with its VBR switch. The select puts every member's
// columns at the same places, literals where a member has none.
struct VideoAacMember {
  const wchar_t* table;
  TeskEncoderTable encoderTable;
  const wchar_t* countName;
  INT videoCode;
  bool avc;
  bool mp4;
  bool tested = false;  // a newer table: asked for first, missing in older schemas
};

HRESULT QueryVideoAac(const VideoAacMember& member, ITeskLogger* logger, OdbcConnectionHandle connection,
                      const _TeskDBSchemaInfo& schema, PresetList& presets, const PostActionList& allActions) {
  const wchar_t* const table = member.table;
  const bool mp4 = member.mp4;
  if (member.tested && !HasPresetTable(logger, connection, table)) return S_FALSE;
  const std::wstring columns =
      kPresetCommonColumns +
      std::wstring(
          L", width, height, dar_x, dar_y, dar_conversion, field_order, frame_rate_numerator,"
          L" frame_rate_denominator, video_use_vbr, video_bitrate, video_max_bitrate") +
      OptionalColumns(schema.avcAacVideoCqp, L"video_cqp", L"25") +
      OptionalColumns(schema.hevcAacVideoBitdepth, L"video_bitdepth", L"8") +
      OptionalColumns(schema.hevcAacVideoSliceNum, L"video_slice_num", L"0") +
      L", video_profile, video_level, video_use_d3d_allocator, video_use_gpu_encode, video_encode_quality" +
      (member.avc ? std::wstring(L", video_use_cavlc, video_range_full, video_gop_num") +
                        OptionalColumns(schema.avcAacConvertVideoRangeFull, L"convert_video_range_full", L"0")
                  : OptionalColumns(schema.avcAacConvertVideoRangeFull,
                                    L"0, video_range_full, video_gop_num, "
                                    L"convert_video_range_full",
                                    L"0, 0, video_gop_num, 0")) +
      OptionalColumns(schema.avcAacConvertColorDescription,
                      L"convert_color_description, color_primaries, transfer_characteristics, matrix_coefficients",
                      L"0, 2, 2, 2") +
      PresetAudioColumns(schema) + OptionalColumns(schema.avcAacRemoveAudioStream, L"remove_audio_stream", L"0") +
      L", audio_bitrate, audio_aac_profile, audio_aac_stereo_mode" +
      (mp4 ? std::wstring() : std::wstring(L", container_use_vbr")) +
      OptionalColumns(schema.avcAacWatermarkId, L"watermark_id", L"-1") +
      OptionalColumns(schema.avcAacThumbnailId, L"thumbnail_id", L"-1") +
      (mp4 ? OptionalColumns(schema.avcAacFastStartMoov, L"fast_start_moov", L"0") +
                 OptionalColumns(schema.avcAacWorkFolderPath, L"work_folder_path", L"''")
           : std::wstring()) +
      PresetFileColumns(schema) +
      OptionalColumns(schema.avcAacBurnInTimecodes,
                      L"burn_in_timecodes, timecode_pos, timecode_generator, timecode_regen_offset_27MHz,"
                      L" timecode_drop_frame",
                      L"0, 7, 0, 0, 1");
  return RunPresetQuery(
      logger, connection, member.encoderTable, table, member.countName, columns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        // Fresh records for every row: a NULL gives the record's own value.
        _TeskEncodeVideoFormatInfo format;
        format.width = row.Integer(5, format.width);
        format.height = row.Integer(6, format.height);
        format.dar_x = row.Integer(7, format.dar_x);
        format.dar_y = row.Integer(8, format.dar_y);
        format.dar_conversion = row.Byte(9, format.dar_conversion);
        format.field_order = row.Integer(10, format.field_order);
        format.frame_rate_numerator = row.Integer(11, format.frame_rate_numerator);
        format.frame_rate_denominator = row.Integer(12, format.frame_rate_denominator);
        TeskAvcEncodeParam avcVideo;
        TeskVideoEncodeParam otherVideo;
        const auto readVideo = [&row](auto& video) {
          video.RateControlMode = row.Byte(13, video.RateControlMode);
          video.Bitrate = row.Integer(14, video.Bitrate);
          video.MaxBitrate = row.Integer(15, video.MaxBitrate);
          video.ConstantQP = row.Integer(16, 25);
          video.BitDepth = row.Integer(17, 8);
          video.SliceNum = row.Integer(18, 0);
          video.Profile = row.Byte(19, video.Profile);
          video.Level = row.Byte(20, video.Level);
          video.bUseD3dAllocator = row.Byte(21, video.bUseD3dAllocator);
          video.EncodeDevice = row.Byte(22, video.EncodeDevice);
          video.EncodeQuality = row.Byte(23, video.EncodeQuality);
          const INT cavlc = row.Byte(24, 0);
          if constexpr (requires { video.bUseCavlc; }) video.bUseCavlc = cavlc;
          video.VideoRangeFull = row.Byte(25, 0);
          video.GopNum = row.Integer(26, video.GopNum);
          video.bConvertVideoRange = row.Byte(27, 0);
          video.bConvertColorDescription = row.Byte(28, 0);
          video.ColorPrimaries = row.Byte(29, 2);
          video.TransferCharacteristics = row.Byte(30, 2);
          video.MatrixCoefficients = row.Byte(31, 2);
        };
        if (member.avc)
          readVideo(avcVideo);
        else
          readVideo(otherVideo);
        PresetAudio audio;
        audio.Read(row, 32);
        const bool removeAudio = row.Byte(43, 0) != 0;
        TeskAacEncodeParam aac;
        aac.Bitrate = row.Integer(44, aac.Bitrate);
        aac.Profile = row.Byte(45, aac.Profile);
        aac.StereoMode = row.Byte(46, aac.StereoMode);
        aac.NsMode = 0;
        int column = 47;
        TeskMptsContainerParam mpts;
        if (!mp4) mpts.bUseVBR = row.Byte(column++, mpts.bUseVBR);
        const INT watermarkId = row.Integer(column++, -1);
        const INT thumbnailId = row.Integer(column++, -1);
        TeskMp4ContainerParam container;
        std::wstring workFolder;
        if (mp4) {
          container.bFastStartMoov = row.Byte(column++, container.bFastStartMoov);
          workFolder = row.Text(column++, kLongestText);
        }
        CopyField(container.FileExt, L".mp4");
        CopyField(mpts.FileExt, L".m2ts");
        _TeskEncodeFileDestInfo fileDest;
        INT usePostActions = 0;
        const bool fits =
            mp4 ? ReadPresetFileColumns(row, column,
                                        {container.FileSplitSizeMB, container.FileSplitDurationSec, container.FileExt},
                                        fileDest, fields, usePostActions)
                : ReadPresetFileColumns(row, column, {mpts.FileSplitSizeMB, mpts.FileSplitDurationSec, mpts.FileExt},
                                        fileDest, fields, usePostActions);
        column += 7;
        const bool burnIn = row.Byte(column++, 0) != 0;
        _TeskEncodeBurnInTimecodesInfo timecodes;
        timecodes.timecode_pos = row.Byte(column++, timecodes.timecode_pos);
        timecodes.timecode_generator = row.Byte(column++, timecodes.timecode_generator);
        timecodes.timecode_regen_offset_27MHz = row.BigInt(column++, timecodes.timecode_regen_offset_27MHz);
        timecodes.timecode_drop_frame = row.Byte(column, timecodes.timecode_drop_frame);
        if (!fits || !row.Whole()) return S_FALSE;
        if (!audio.mappingParsed) LogUnparsedMapping(logger, table, fields.id);

        fields.videoCode = member.videoCode;
        if (member.avc)
          fields.videoParam = &avcVideo;
        else
          fields.videoParam = &otherVideo;
        fields.videoFormat = &format;
        if (removeAudio)
          fields.audioCode = kNoAudioCode;
        else
          audio.SetFields(fields, kAacAudioCode, &aac);
        container.MultiplexerType = 0;
        container.bUseTimeStamp = 0;
        container.pWorkFolderPath = workFolder.c_str();  // the preset keeps its own copy
        fields.containerCode = mp4 ? kMp4ContainerCode : kMptsContainerCode;
        if (mp4)
          fields.containerParam = &container;
        else
          fields.containerParam = &mpts;
        fields.fileDest = &fileDest;
        if (burnIn) fields.burnInTimecodes = &timecodes;
        QueryEncodeWatermarkInfo(logger, connection, watermarkId, fields.watermarks);
        QueryEncodeThumbnailInfo(logger, connection, thumbnailId, fields.thumbnails);
        QueryEncodeImageManipulatorInfo(logger, connection, fields.table, fields.id, fields.imageManipulators);
        return AppendPreset(fields,
                            PresetPostActions(logger, connection, fields.table, fields.id, usePostActions, allActions),
                            presets);
      });
}

}  // namespace

HRESULT QueryEncoderSetting_AvcAacMp4(ITeskLogger* logger, OdbcConnectionHandle connection,
                                      const _TeskDBSchemaInfo& schema, PresetList& presets,
                                      const PostActionList& allActions) {
  return QueryVideoAac({L"t_encoder_avc_aac_mp4", TeskEncoderTable_AvcAacMp4, L"QueryEncoderSetting_AvcAacMp4",
                        kAvcVideoCode, true, true},
                       logger, connection, schema, presets, allActions);
}

HRESULT QueryEncoderSetting_AvcAacMpts(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions) {
  return QueryVideoAac({L"t_encoder_avc_aac_mpts", TeskEncoderTable_AvcAacMpts, L"QueryEncoderSetting_AvcAacMpts",
                        kAvcVideoCode, true, false},
                       logger, connection, schema, presets, allActions);
}

HRESULT QueryEncoderSetting_M2vAacMpts(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions) {
  return QueryVideoAac({L"t_encoder_m2v_aac_mpts", TeskEncoderTable_M2vAacMpts, L"QueryEncoderSetting_M2vAacMpts",
                        kM2vVideoCode, false, false},
                       logger, connection, schema, presets, allActions);
}

HRESULT QueryEncoderSetting_HevcAacMp4(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions) {
  return QueryVideoAac({L"t_encoder_hevc_aac_mp4", TeskEncoderTable_HevcAacMp4, L"QueryEncoderSetting_HevcAacMp4",
                        kHevcVideoCode, false, true},
                       logger, connection, schema, presets, allActions);
}

HRESULT QueryEncoderSetting_HevcAacMpts(ITeskLogger* logger, OdbcConnectionHandle connection,
                                        const _TeskDBSchemaInfo& schema, PresetList& presets,
                                        const PostActionList& allActions) {
  return QueryVideoAac({L"t_encoder_hevc_aac_mpts", TeskEncoderTable_HevcAacMpts, L"QueryEncoderSetting_HevcAacMpts",
                        kHevcVideoCode, false, false},
                       logger, connection, schema, presets, allActions);
}

HRESULT QueryEncoderSetting_Av1AacMp4(ITeskLogger* logger, OdbcConnectionHandle connection,
                                      const _TeskDBSchemaInfo& schema, PresetList& presets,
                                      const PostActionList& allActions) {
  // A database with this table has every column that came before it.
  _TeskDBSchemaInfo newest = schema;
  newest.avcAacVideoCqp = 1;
  newest.avcAacConvertVideoRangeFull = 1;
  newest.avcAacConvertColorDescription = 1;
  newest.avcAacUseAudioChannelMapping = 1;
  newest.avcAacAudioFadeInMsec = 1;
  newest.avcAacRemoveAudioStream = 1;
  newest.avcAacWatermarkId = 1;
  newest.avcAacThumbnailId = 1;
  newest.avcAacFastStartMoov = 1;
  newest.avcAacFileSplitDurationSec = 1;
  newest.postActionApplicationTable = 1;
  return QueryVideoAac({L"t_encoder_av1_aac_mp4", TeskEncoderTable_Av1AacMp4, L"QueryEncoderSetting_Av1AacMp4",
                        kAv1VideoCode, false, true, true},
                       logger, connection, newest, presets, allActions);
}
