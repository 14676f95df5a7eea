/*
 * Builds watermark records from t_watermark joined to t_composite, mixing database values with
 * constants set here for the kind, the layer and the times. RunSubQuery hands over the rows, and a
 * record is appended once its path and its numbers have fitted.
 */
#include <limits>

#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

HRESULT QueryEncodeWatermarkInfo(ITeskLogger* logger, OdbcConnectionHandle connection, INT watermarkId,
                                 std::vector<std::shared_ptr<_TeskEncodeWatermarkInfo>>& watermarks) {
  // The left join keeps a watermark whose composite_id matches nothing, where an inner join would
  // lose the row and with it the net_connection_id.
  const SubQueryEnd end = RunSubQuery(
      logger, connection,
      L"SELECT wtr.net_connection_id, cps.file_path, cps.pos_x, cps.pos_y, cps.width, cps.height, cps.fit,"
      L" cps.opacity FROM t_watermark AS wtr LEFT JOIN t_composite AS cps ON wtr.composite_id = cps.composite_id"
      L" WHERE wtr.watermark_id = ?",
      {{SubQueryKey::Type::Integer, watermarkId}}, [&](void* statement) {
        auto watermark = std::make_shared<_TeskEncodeWatermarkInfo>();
        OdbcRow row(statement);
        watermark->net_connection_id = row.Integer(1, watermark->net_connection_id);
        watermark->kind = 0;  // a picture file
        const bool fits = CopyField(watermark->file_path, row.Text(2, TESK_PRESET_PATH_LENGTH));
        watermark->pos_x = row.Integer(3, watermark->pos_x);
        watermark->pos_y = row.Integer(4, watermark->pos_y);
        watermark->width = row.Integer(5, watermark->width);
        watermark->height = row.Integer(6, watermark->height);
        watermark->fit = row.Byte(7, watermark->fit);
        // Fixed and not read from the database, so several watermarks in one list share the same
        // layer_index.
        watermark->layer_index = 10000;
        watermark->opacity = row.Byte(8, watermark->opacity);
        watermark->in_time_27MHz = 0;
        // The range runs from 0 to the largest INT64, so the length of the output need not be
        // known here.
        watermark->out_time_27MHz = std::numeric_limits<INT64>::max();
        // A record that fails either test is dropped whole, so the list holds no half-filled
        // watermark.
        if (!fits || !row.Whole())
          LogSkippedRow(logger, L"t_watermark", L"watermark_id", watermarkId);
        else
          watermarks.push_back(std::move(watermark));
        return true;
      });
  return end == SubQueryEnd::Done ? S_FALSE : E_FAIL;
}
