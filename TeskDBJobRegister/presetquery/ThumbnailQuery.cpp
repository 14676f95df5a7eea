/*
 * Turns the t_thumbnail rows of one id into records appended to the caller's list. RunSubQuery
 * drives the reading and calls the lambda once per row; a record is filled field by field and
 * joins the list only when the check at the end finds that its values fitted.
 */
#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

HRESULT QueryEncodeThumbnailInfo(ITeskLogger* logger, OdbcConnectionHandle connection, INT thumbnailId,
                                 std::vector<std::shared_ptr<_TeskEncodeThumbnailInfo>>& thumbnails) {
  const SubQueryEnd end =
      RunSubQuery(logger, connection,
                  L"SELECT file_dest_type, dest_folder_path, dest_net_connection_id, width, height, dar_conversion,"
                  L" pos_time_27MHz, span_time_27MHz, registration_date FROM t_thumbnail WHERE thumbnail_id = ?",
                  {{SubQueryKey::Type::Integer, thumbnailId}}, [&](void* statement) {
                    auto thumbnail = std::make_shared<_TeskEncodeThumbnailInfo>();
                    OdbcRow row(statement);
                    // The fresh record's own value is passed as the fallback, so the defaults stay
                    // defined in the record type and not here.
                    thumbnail->file_dest_type = row.Byte(1, thumbnail->file_dest_type);
                    // Kept apart from Whole(), since CopyField judges the size of the field: with
                    // N units it takes at most N - 1 characters, the last unit being for the
                    // terminator.
                    const bool fits = CopyField(thumbnail->dest_folder_path, row.Text(2, TESK_PRESET_PATH_LENGTH));
                    thumbnail->dest_net_connection_id = row.Integer(3, thumbnail->dest_net_connection_id);
                    thumbnail->width = row.Integer(4, thumbnail->width);
                    thumbnail->height = row.Integer(5, thumbnail->height);
                    thumbnail->dar_conversion = row.Byte(6, thumbnail->dar_conversion);
                    thumbnail->pos_time_27MHz = row.BigInt(7, thumbnail->pos_time_27MHz);
                    thumbnail->span_time_27MHz = row.BigInt(8, thumbnail->span_time_27MHz);
                    // Whole() is asked after the last read so that its answer covers all the
                    // columns read above.
                    if (!fits || !row.Whole())
                      LogSkippedRow(logger, L"t_thumbnail", L"thumbnail_id", thumbnailId);
                    else
                      thumbnails.push_back(std::move(thumbnail));
                    // True also after a skipped row, so the remaining rows are still read and the
                    // result can still be S_FALSE.
                    return true;
                  });
  return end == SubQueryEnd::Done ? S_FALSE : E_FAIL;
}
