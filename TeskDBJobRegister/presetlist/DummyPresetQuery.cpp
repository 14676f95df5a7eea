/*
 * Reads the dummy encoder's table into presets that carry a file destination but no video, audio
 * or container settings. RunPresetQuery drives the statement, and the lambda turns columns 5 to 8
 * of a row into the destination and the post actions before passing them to AppendPreset.
 */
#include "TeskDBJobRegister/presetlist/PresetQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

HRESULT QueryEncoderSetting_DummyEncoder(ITeskLogger* logger, OdbcConnectionHandle connection,
                                         const _TeskDBSchemaInfo& schema, PresetList& presets,
                                         const PostActionList& allActions) {
  if (!schema.dummyTable) return S_FALSE;
  // The literal 0 stands in where the database lacks the column, so column 8 exists either way.
  const std::wstring columns = std::wstring(kPresetCommonColumns) +
                               L", use_file_copy, file_dest_folder, file_dest_net_connection_id, " +
                               (schema.postActionApplicationTable ? L"use_encoder_preset_post_action" : L"0");
  return RunPresetQuery(
      logger, connection, TeskEncoderTable_DummyEncoder, L"t_encoder_dummy", L"QueryEncoderSetting_DummyEncoder",
      columns, [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        const INT useFileCopy = row.Byte(5, 0);
        const std::wstring folder = row.Text(6, TESK_PRESET_FOLDER_LENGTH);
        const INT netConnectionId = row.Integer(7, -1);
        const INT usePostActions = row.Byte(8, 0);
        _TeskEncodeFileDestInfo fileDest;
        // Without a file copy the folder and connection keep their fresh values, whatever the row
        // holds.
        if (useFileCopy != 0) {
          if (!CopyField(fileDest.file_dest_folder, folder)) return S_FALSE;
          fileDest.file_dest_net_connection_id = netConnectionId;
        }
        fileDest.no_file_copy = useFileCopy == 0 ? 1 : 0;
        if (!row.Whole()) return S_FALSE;
        // Points at a local, so AppendPreset must run before the lambda returns.
        fields.fileDest = &fileDest;
        return AppendPreset(fields,
                            PresetPostActions(logger, connection, fields.table, fields.id, usePostActions, allActions),
                            presets);
      });
}
