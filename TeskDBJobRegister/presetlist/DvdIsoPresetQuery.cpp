#include "RovaMediaFormat.h"
#include "TeskDBJobRegister/presetlist/PresetQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

namespace {

constexpr INT kDvdVideoCode = RovaVideo_Mpeg;
constexpr INT kDvdContainerCode = RovaContainer_DvdIso;

// The audio code of audio_codec_type; an unknown type gives AC-3 with a
// fresh record.
INT DvdAudioCode(DvdIsoAudioParam& audio) {
  switch (audio.AudioCodec) {
    case 1:
      return RovaAudio_Ac3;
    case 2:
      return RovaAudio_Mpeg;
    case 3:
      return RovaAudio_Pcm;
    default:
      audio = DvdIsoAudioParam{};
      return RovaAudio_Ac3;
  }
}

}  // namespace

HRESULT QueryEncoderSetting_DvdIso(ITeskLogger* logger, OdbcConnectionHandle connection,
                                   const _TeskDBSchemaInfo& schema, PresetList& presets,
                                   const PostActionList& allActions) {
  // The common columns take 1 to 4, so video_standard is column 5 and the last one, a real column
  // or the literal 0, is 16. A column added in the middle shifts the index of each read after it.
  const std::wstring columns =
      std::wstring(kPresetCommonColumns) +
      L", video_standard, video_use_vbr, video_bitrate, video_max_bitrate, audio_codec_type, audio_bitrate,"
      L" dvd_layer, volume_label, file_dest_folder, file_dest_net_connection_id, file_ext, " +
      (schema.postActionApplicationTable ? L"use_encoder_preset_post_action" : L"0");
  return RunPresetQuery(
      logger, connection, TeskEncoderTable_DvdIso, L"t_encoder_dvd_iso", L"QueryEncoderSetting_DvdIso", columns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        DvdIsoVideoParam video;
        video.VideoStandard = row.Byte(5, video.VideoStandard);
        video.RateControlMode = row.Byte(6, video.RateControlMode);
        video.Bitrate = row.Integer(7, video.Bitrate);
        video.MaxBitrate = row.Integer(8, video.MaxBitrate);
        DvdIsoAudioParam audio;
        audio.AudioCodec = row.Byte(9, audio.AudioCodec);
        audio.Bitrate = row.Integer(10, audio.Bitrate);
        DvdIsoContainerParam container;
        container.DvdLayer = row.Byte(11, container.DvdLayer);
        _TeskEncodeFileDestInfo fileDest;
        // A NULL text keeps the fresh record's; any other, empty included,
        // replaces it.
        bool fits = true;
        if (const auto label = row.OptionalText(12, TESK_VOLUME_LABEL_LENGTH))
          fits = CopyField(container.VolumeLabel, *label);
        // CopyField stands left of the && so that it runs even after an earlier misfit, while one
        // false result is kept to the end.
        fits = CopyField(fileDest.file_dest_folder, row.Text(13, TESK_PRESET_FOLDER_LENGTH)) && fits;
        fileDest.file_dest_net_connection_id = row.Integer(14, fileDest.file_dest_net_connection_id);
        if (const auto ext = row.OptionalText(15, TESK_FILE_EXT_LENGTH))
          fits = CopyField(container.FileExt, *ext) && fits;
        const INT usePostActions = row.Byte(16, 0);
        if (!fits || !row.Whole()) return S_FALSE;

        fields.videoCode = kDvdVideoCode;
        // This and the pointers below lead to locals of the lambda, so AppendPreset must run
        // before it returns.
        fields.videoParam = &video;
        // May reset audio, so it has to come before AppendPreset, which then sees the reset record
        // through audioParam.
        fields.audioCode = DvdAudioCode(audio);
        fields.audioParam = &audio;
        fields.containerCode = kDvdContainerCode;
        fields.containerParam = &container;
        fields.containerText = container.FileExt;
        fields.fileDest = &fileDest;
        return AppendPreset(fields,
                            PresetPostActions(logger, connection, fields.table, fields.id, usePostActions, allActions),
                            presets);
      });
}
