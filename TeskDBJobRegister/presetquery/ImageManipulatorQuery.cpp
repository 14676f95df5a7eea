/*
 * Collects the image manipulator plugins applied to one encoder preset, in apply_index order,
 * appending one shared record per usable row to the caller's vector.
 */
#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

HRESULT QueryEncodeImageManipulatorInfo(ITeskLogger* logger, OdbcConnectionHandle connection, INT encoderTable,
                                        INT encoderId,
                                        std::vector<std::shared_ptr<_TeskEncodeImageManipulatorInfo>>& manipulators) {
  int count = 0;
  // The WHERE tests columns of app, so a plugin with no application row is dropped despite the
  // LEFT JOIN.
  const SubQueryEnd end = RunSubQuery(
      logger, connection,
      L"SELECT img.plugin_module, img.plugin_param_text FROM t_image_manipulator_plugin AS img"
      L" LEFT JOIN t_image_manipulator_plugin_application AS app ON img.image_manipulator_id = app.preset_id"
      L" WHERE app.encoder_table = ? AND app.encoder_id = ? ORDER BY app.apply_index",
      {{SubQueryKey::Type::Tiny, encoderTable}, {SubQueryKey::Type::Integer, encoderId}}, [&](void* statement) {
        auto manipulator = std::make_shared<_TeskEncodeImageManipulatorInfo>();
        OdbcRow row(statement);
        // If the module does not fit, the parameter text is not read at all; the row is skipped
        // either way.
        const bool fits = CopyField(manipulator->plugin_module, row.Text(1, TESK_PRESET_PATH_LENGTH)) &&
                          CopyField(manipulator->plugin_param_text, row.Text(2, TESK_PRESET_PARAM_TEXT_LENGTH));
        if (!fits || !row.Whole()) {
          LogSkippedRow(logger, L"t_image_manipulator_plugin_application", L"encoder_id", encoderId);
          return true;
        }
        manipulators.push_back(std::move(manipulator));
        ++count;
        return true;
      });
  if (logger) logger->InfoLog(L"QueryEncodeImageManipulatorInfo() query count : %d", count);
  // A complete read gives S_FALSE, even with no rows, so callers must not compare with S_OK. On
  // E_FAIL, records already appended stay in the vector.
  return end == SubQueryEnd::Done ? S_FALSE : E_FAIL;
}
