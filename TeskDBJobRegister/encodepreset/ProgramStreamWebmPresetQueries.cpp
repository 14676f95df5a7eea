/*
 * Reads the MPEG-2 program stream presets and the VP9 WebM presets through QueryVideoPreset. Each
 * function supplies its codec columns plus audio_bitrate, and a callback that reads them from the
 * given column on, adds the shared colour and file values, and passes the finished records to
 * make. Those records are locals of the callback, so make has to be called before it returns.
 */
#include "RovaFileReader.h"
#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskDBJobRegister/encodepreset/RateControlledVideo.h"
#include "TeskDBJobRegister/encodepreset/VideoPresetQuery.h"
#include "TeskEncodeParam.h"

HRESULT QueryEncoderSetting_M2vMpaM2ps(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions) {
  // One list serves both the SELECT text and the callback's reads, which keeps them in step; true
  // includes video_slice_num.
  const auto videoColumns = RateControlledVideoColumns<TeskM2vEncodeParam>(true);
  return QueryVideoPreset(
      {L"t_encoder_m2v_mpa_m2ps", TeskEncoderTable_M2vMpaM2ps, L"QueryEncoderSetting_M2vMpaM2ps", L".mpg", true},
      PresetSelectList<TeskM2vEncodeParam>(videoColumns, schema) + L", audio_bitrate",
      [&](OdbcRow& row, int column, const VideoPresetRow& shared, const VideoPresetMake& make) -> HRESULT {
        TeskM2vEncodeParam video;
        // The answer is the column after the last codec column, which is where audio_bitrate was
        // appended. With a NULL there the fresh record keeps its own bit rate.
        column = ReadPresetColumns<TeskM2vEncodeParam>(videoColumns, row, column, video);
        shared.colour.CopyTo(video);
        TeskMpaEncodeParam audio;
        audio.Bitrate = row.Integer(column, audio.Bitrate);
        TeskM2psContainerParam container;
        shared.file.CopyTo(container);
        return make({RovaVideo_Mpeg, &video, RovaAudio_Mpeg, &audio, RovaContainer_MpegPs, &container});
      },
      logger, connection, schema, presets, allActions);
}

HRESULT QueryEncoderSetting_Vp9OpusWebm(ITeskLogger* logger, OdbcConnectionHandle connection,
                                        const _TeskDBSchemaInfo& schema, PresetList& presets,
                                        const PostActionList& allActions) {
  // The newest table: its bit depth and level control columns are plain too.
  _TeskDBSchemaInfo newest = NewestTableSchema(schema);
  // With this flag set, video_bitdepth itself is selected instead of the literal 8. The changed
  // copy must go to PresetSelectList and to QueryVideoPreset alike; passing schema to either could
  // bring literals back for columns this table has.
  newest.hevcAacVideoBitdepth = 1;
  newest.avcAacAudioLevelControlMode = 1;
  // Without the slice count, audio_bitrate comes one position earlier than it would with it; the
  // callback follows by using the returned column.
  const auto videoColumns = RateControlledVideoColumns<TeskVp9EncodeParam>(false);
  return QueryVideoPreset(
      {L"t_encoder_vp9_opus_webm", TeskEncoderTable_Vp9OpusWebm, L"QueryEncoderSetting_Vp9OpusWebm", L".webm", true},
      PresetSelectList<TeskVp9EncodeParam>(videoColumns, newest) + L", audio_bitrate",
      [&](OdbcRow& row, int column, const VideoPresetRow& shared, const VideoPresetMake& make) -> HRESULT {
        TeskVp9EncodeParam video;
        column = ReadPresetColumns<TeskVp9EncodeParam>(videoColumns, row, column, video);
        shared.colour.CopyTo(video);
        TeskOpusEncodeParam audio;
        audio.Bitrate = row.Integer(column, audio.Bitrate);
        TeskWebmContainerParam container;
        shared.file.CopyTo(container);
        return make({RovaVideo_Vp9, &video, RovaAudio_Opus, &audio, RovaContainer_Webm, &container});
      },
      logger, connection, newest, presets, allActions);
}
