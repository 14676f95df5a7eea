/*
 * Reads the preset tables of encoders that pair a video codec with AAC audio. One template,
 * QueryVideoAac, serves H.264, MPEG, HEVC and AV1 in MP4 or transport stream containers; each
 * public function passes it a record type, a table description, a video code and a container
 * switch. The template adds the codec, AAC and container columns to the shared ones and gives
 * QueryVideoPreset a callback that reads them back in the same order. The callback builds its
 * records on the stack and passes them to make before they go out of scope.
 */
#include "RovaFileReader.h"
#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskDBJobRegister/encodepreset/RateControlledVideo.h"
#include "TeskDBJobRegister/encodepreset/VideoPresetQuery.h"
#include "TeskEncodeParam.h"

namespace {

// The tables of a video codec with AAC differ in their codec (only H.264
// has the CAVLC switch) and their container: MP4 with its fast start and
// work folder, or a transport stream with its VBR switch.
struct VideoAacMember {
  // Initialised with nested braces, so a table given only four values leaves tested and
  // rangeFullPlain at their false defaults.
  VideoPresetTable table;
  // Must match the VideoRecord the template is called with: the record travels on as a void
  // pointer, and this code is what names its type from there on.
  INT videoCode;
  // Decides both the container columns that are selected and the branch that reads them.
  bool mp4;
};

// VideoRecord sets the column table, the record that is filled and, through videoCode, how the
// record is understood later. The compiler can't check that the type and the code agree, so each
// caller has to pair them.
template <typename VideoRecord>
[[nodiscard]] HRESULT QueryVideoAac(const VideoAacMember& member, ITeskLogger* logger, OdbcConnectionHandle connection,
                                    const _TeskDBSchemaInfo& schema, PresetList& presets,
                                    const PostActionList& allActions) {
  const bool mp4 = member.mp4;
  // Built once and used for the select list and for each row, which keeps names and positions in
  // step.
  const std::vector<PresetColumn<VideoRecord>> videoColumns = RateControlledVideoColumns<VideoRecord>(true);
  // Order matters here: video, then AAC, then container columns. The callback walks the same order
  // by position, so a column added to one side has to be added at the same place on the other.
  const std::wstring columns = PresetSelectList<VideoRecord>(videoColumns, schema) + PresetAacColumns() +
                               (mp4 ? PresetMp4Columns(schema) : std::wstring(L", container_use_vbr"));
  return QueryVideoPreset(
      member.table, columns,
      [&](OdbcRow& row, int column, const VideoPresetRow& shared, const VideoPresetMake& make) -> HRESULT {
        // A new record for each row, so that no value carries over from the row before.
        VideoRecord video;
        column = ReadPresetColumns<VideoRecord>(videoColumns, row, column, video);
        shared.colour.CopyTo(video);
        TeskAacEncodeParam aac;
        column = ReadPresetAacColumns(row, column, aac);
        // Set after the columns are read, so it is 0 for every preset of these tables.
        aac.NsMode = 0;
        if (mp4) {
          TeskMp4ContainerParam container;
          // The container record holds a bare pointer to this text, so the string has to live
          // until make has returned.
          std::wstring workFolder;
          ReadPresetMp4Columns(row, column, container, workFolder);
          shared.file.CopyTo(container);
          // These two are fixed for MP4 presets rather than taken from the row.
          container.MultiplexerType = 0;
          container.bUseTimeStamp = 0;
          container.pWorkFolderPath = workFolder.c_str();  // the preset keeps its own copy
          return make({member.videoCode, &video, RovaAudio_Aac, &aac, RovaContainer_Mp4, &container});
        }
        // The transport stream has a single column of its own, the last one selected. The record's
        // initial bUseVBR is passed along as the value for a NULL.
        TeskMptsContainerParam container;
        container.bUseVBR = row.Byte(column, container.bUseVBR);
        shared.file.CopyTo(container);
        return make({member.videoCode, &video, RovaAudio_Aac, &aac, RovaContainer_MpegTs, &container});
      },
      logger, connection, schema, presets, allActions);
}

}  // namespace

// The last two flags of the table description say that the table is not tested for first and that
// its video_range_full is a plain column.
HRESULT QueryEncoderSetting_AvcAacMp4(ITeskLogger* logger, OdbcConnectionHandle connection,
                                      const _TeskDBSchemaInfo& schema, PresetList& presets,
                                      const PostActionList& allActions) {
  return QueryVideoAac<TeskAvcEncodeParam>(
      {{L"t_encoder_avc_aac_mp4", TeskEncoderTable_AvcAacMp4, L"QueryEncoderSetting_AvcAacMp4", L".mp4", false, true},
       RovaVideo_H264,
       true},
      logger, connection, schema, presets, allActions);
}

// Same record and range handling as the MP4 table of this codec; the false at the end switches to
// the transport stream columns and record.
HRESULT QueryEncoderSetting_AvcAacMpts(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions) {
  return QueryVideoAac<TeskAvcEncodeParam>({{L"t_encoder_avc_aac_mpts", TeskEncoderTable_AvcAacMpts,
                                             L"QueryEncoderSetting_AvcAacMpts", L".m2ts", false, true},
                                            RovaVideo_H264,
                                            false},
                                           logger, connection, schema, presets, allActions);
}

// Without the two trailing flags the table is queried untested, and video_range_full belongs to
// the optional group with convert_video_range_full.
HRESULT QueryEncoderSetting_M2vAacMpts(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions) {
  return QueryVideoAac<TeskM2vEncodeParam>(
      {{L"t_encoder_m2v_aac_mpts", TeskEncoderTable_M2vAacMpts, L"QueryEncoderSetting_M2vAacMpts", L".m2ts"},
       RovaVideo_Mpeg,
       false},
      logger, connection, schema, presets, allActions);
}

HRESULT QueryEncoderSetting_HevcAacMp4(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions) {
  return QueryVideoAac<TeskHevcEncodeParam>(
      {{L"t_encoder_hevc_aac_mp4", TeskEncoderTable_HevcAacMp4, L"QueryEncoderSetting_HevcAacMp4", L".mp4"},
       RovaVideo_Hevc,
       true},
      logger, connection, schema, presets, allActions);
}

HRESULT QueryEncoderSetting_HevcAacMpts(ITeskLogger* logger, OdbcConnectionHandle connection,
                                        const _TeskDBSchemaInfo& schema, PresetList& presets,
                                        const PostActionList& allActions) {
  return QueryVideoAac<TeskHevcEncodeParam>(
      {{L"t_encoder_hevc_aac_mpts", TeskEncoderTable_HevcAacMpts, L"QueryEncoderSetting_HevcAacMpts", L".m2ts"},
       RovaVideo_Hevc,
       false},
      logger, connection, schema, presets, allActions);
}

// The only tested table here: a database without it gives S_FALSE before any select is run.
HRESULT QueryEncoderSetting_Av1AacMp4(ITeskLogger* logger, OdbcConnectionHandle connection,
                                      const _TeskDBSchemaInfo& schema, PresetList& presets,
                                      const PostActionList& allActions) {
  // The schema goes through NewestTableSchema, so the older optional column groups are selected
  // from this table even if the flags passed in are 0.
  return QueryVideoAac<TeskAv1EncodeParam>(
      {{L"t_encoder_av1_aac_mp4", TeskEncoderTable_Av1AacMp4, L"QueryEncoderSetting_Av1AacMp4", L".mp4", true},
       RovaVideo_Av1,
       true},
      logger, connection, NewestTableSchema(schema), presets, allActions);
}
