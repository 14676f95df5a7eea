#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

namespace {

constexpr INT kEnhancementTable = 0;

}  // namespace

HRESULT QueryEncodeImageProcessInfo(ITeskLogger* logger, OdbcConnectionHandle connection, INT imageProcessId,
                                    std::vector<std::shared_ptr<_TeskEncodeImageProcessInfo>>& stages) {
  const SubQueryEnd end =
      RunSubQuery(logger, connection,
                  L"SELECT stage_id, image_processor_table, image_processor_id FROM t_image_process_pipeline"
                  L" WHERE image_process_id = ? ORDER BY stage_id",
                  {{SubQueryKey::Type::Integer, imageProcessId}}, [&](void* statement) {
                    auto stage = std::make_shared<_TeskEncodeImageProcessInfo>();
                    OdbcRow row(statement);
                    stage->image_processor_table = row.Byte(2, stage->image_processor_table);
                    const INT processorId = row.Integer(3, -1);
                    if (!row.Whole() || stage->image_processor_table != kEnhancementTable) {
                      if (logger) logger->ErrorLog(L"Unknown image process type found.\n");
                      return false;
                    }
                    // A stage whose parameters cannot be read keeps them zero.
                    (void)QueryEncodeImageEnhancementInfo(connection, processorId, stage);
                    stages.push_back(std::move(stage));
                    return true;
                  });
  return end == SubQueryEnd::Done ? S_OK : E_FAIL;
}

HRESULT QueryEncodeImageEnhancementInfo(OdbcConnectionHandle connection, INT imageProcessorId,
                                        std::shared_ptr<_TeskEncodeImageProcessInfo> stage) {
  const SubQueryEnd end = RunSubQuery(
      nullptr, connection,
      L"SELECT use_gpu, use_band_pass, global_contrast, local_contrast, detail_signal, bias, saturation_gain,"
      L" alpha_blending, alpha_gain, global_sigma, local_sigma, detail_sigma FROM t_image_processor_enhancement"
      L" WHERE image_processor_id = ?",
      {{SubQueryKey::Type::Integer, imageProcessorId}},
      [&](void* statement) {
        // Read whole first, so that a row that does not fit leaves the
        // block as the rows before gave it.
        _TeskEncodeEnhancementParam read{};
        OdbcRow row(statement);
        // The order must be that of the first nine columns of the select, as the loop pairs them
        // by position alone: use_gpu is column 1, alpha_gain is 9, and the three sigmas follow as
        // 10, 11 and 12.
        INT* const bytes[] = {&read.use_gpu,         &read.use_band_pass,  &read.global_contrast,
                              &read.local_contrast,  &read.detail_signal,  &read.bias,
                              &read.saturation_gain, &read.alpha_blending, &read.alpha_gain};
        int column = 1;
        for (INT* value : bytes) *value = row.Byte(column++, 0);
        read.global_sigma = static_cast<float>(row.Double(column++, 0.0));
        read.local_sigma = static_cast<float>(row.Double(column++, 0.0));
        read.detail_sigma = static_cast<float>(row.Double(column, 0.0));
        if (row.Whole()) stage->param.enhancement = read;
        return true;
      },
      false);
  // The callback gives true for each row, so Stopped cannot occur here; Done and Failed both
  // become S_OK.
  return end == SubQueryEnd::NoStatement ? E_FAIL : S_OK;
}
