/*
 * Builds preset groups from one joined query that gives a row per group and application, so a
 * group with three presets arrives as three rows. The rows are gathered in a map by group id, each
 * adding at most one member found in allPresets. The group objects are made only afterwards,
 * because their fields cannot change once created. The map supplies the ascending id order, as the
 * statement has no ORDER BY.
 */
#include "TeskDBJobRegister/presetcatalogue/EncoderGroupQuery.h"

#include <map>
#include <optional>

#include "TeskDBJobRegister/presetcatalogue/CDBEncoderGroupSetting.h"

namespace {

constexpr std::size_t kLongestText = 2048;

// The first preset of the list with this table number and id, or null.
ITeskDBEncoderSetting* FindPreset(const PresetList& presets, INT table, INT id) {
  for (const auto& preset : presets) {
    INT presetTable = -1, presetId = -1;
    if (SUCCEEDED(preset->GetEncoderTable(&presetTable, &presetId)) && presetTable == table && presetId == id)
      return preset.Get();
  }
  return nullptr;
}

}  // namespace

HRESULT QueryEncoderGroupSetting(ITeskLogger* logger, OdbcConnectionHandle connection, EncoderGroupList& groups,
                                 const PresetList& allPresets) {
  const OdbcStatement statement = AllocateOdbcStatement(connection);
  if (!statement) return E_FAIL;
  // The LEFT JOIN keeps groups without application rows; their encoder_table and encoder_id come
  // back as NULL.
  const wchar_t* const select =
      L"SELECT gr.encoder_group_id, gr.encoder_group_name, gr.encoder_group_comment, gr.display_priority,"
      L" app.encoder_table, app.encoder_id FROM t_encoder_group AS gr LEFT JOIN t_encoder_group_application AS app"
      L" ON gr.encoder_group_id = app.encoder_group_id WHERE gr.enable <> 0";
  std::map<INT, CDBEncoderGroupSetting::Fields> read;
  OdbcFetch fetch = OdbcFetch::Failed;
  if (PrepareOdbcStatement(statement.get(), select) && ExecuteOdbcStatement(statement.get())) {
    while ((fetch = FetchOdbcRow(statement.get())) == OdbcFetch::Row) {
      std::optional<std::int32_t> id;
      if (!ReadOdbcInteger(statement.get(), 1, id) || !id) {
        if (logger) logger->ErrorLog(L"t_encoder_group row without encoder_group_id skipped");
        continue;
      }
      OdbcRow row(statement.get());
      CDBEncoderGroupSetting::Fields fields;
      fields.id = *id;
      fields.name = row.Text(2, kLongestText);
      fields.comment = row.Text(3, kLongestText);
      fields.displayPriority = row.Integer(4, 0);
      // A byte column cannot hold -1, so it marks a row without an application.
      const INT table = row.Byte(5, -1);
      const INT presetId = row.Integer(6, -1);
      if (!row.Whole()) {
        if (logger) logger->ErrorLog(L"t_encoder_group row of encoder_group_id %d skipped: a column does not fit", *id);
        continue;
      }
      // Only the first fitting row of an id sets the name, comment and priority. For later rows
      // try_emplace changes nothing and group is the entry already there.
      auto [group, added] = read.try_emplace(*id, std::move(fields));
      // The group is in the map by now, so one without presets is still listed.
      if (table < 0) continue;
      if (ITeskDBEncoderSetting* member = FindPreset(allPresets, table, presetId))
        group->second.members.push_back(platform::ComPtr<ITeskDBEncoderSetting>(member));
    }
  }
  // The groups read before a driver failure are kept.
  HRESULT result = S_FALSE;
  for (const auto& [id, fields] : read) {
    ITeskDBEncoderGroupSetting* group = nullptr;
    result = CDBEncoderGroupSetting::Create(fields, &group);
    if (FAILED(result)) break;
    groups.push_back(platform::ComPtr<ITeskDBEncoderGroupSetting>::Adopt(group));
  }
  if (logger) logger->InfoLog(L"QueryEncoderGroupSetting() query count : %d", static_cast<int>(groups.size()));
  if (fetch == OdbcFetch::Failed) {
    if (logger) logger->ErrorLog(L"%ls", FirstOdbcDiagnostic(statement.get()).c_str());
    return E_FAIL;
  }
  return result;
}
