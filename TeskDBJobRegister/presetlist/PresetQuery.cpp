/*
 * Runs one select and turns its rows into presets through the caller's reader. RunPresetQuery owns
 * the statement and reads the first four columns; the reader takes the rest of the same row and
 * ends an accepted one with AppendPreset. The reader's result steers the loop: S_FALSE drops the
 * row, a failure ends the read, and other results go on to the next row.
 */
#include "TeskDBJobRegister/presetlist/PresetQuery.h"

#include <optional>

#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"

namespace {

constexpr std::size_t kLongestText = 2048;

}  // namespace

HRESULT RunPresetQuery(ITeskLogger* logger, OdbcConnectionHandle connection, INT encoderTable, const wchar_t* table,
                       const wchar_t* countName, const std::wstring& columns, const PresetRowReader& readRow) {
  const OdbcStatement statement = AllocateOdbcStatement(connection);
  if (!statement) return E_FAIL;
  // The table and columns are this library's constants, never outside text.
  const std::wstring select =
      L"SELECT " + columns + L" FROM " + table + L" WHERE enable <> 0 ORDER BY display_priority, encoder_id";
  int count = 0;
  HRESULT result = S_OK;
  // Starting as Failed sends a failed prepare or execute down the same path as a failed fetch.
  // When a failing reader breaks the loop this still holds Row, so the reader's own code is
  // returned instead of E_FAIL.
  OdbcFetch fetch = OdbcFetch::Failed;
  if (PrepareOdbcStatement(statement.get(), select) && ExecuteOdbcStatement(statement.get())) {
    while ((fetch = FetchOdbcRow(statement.get())) == OdbcFetch::Row) {
      // Skipped rows count too, so the logged number can exceed the presets appended.
      ++count;
      std::optional<std::int32_t> id;
      const bool idRead = ReadOdbcInteger(statement.get(), 1, id);
      OdbcRow row(statement.get());
      CDBEncoderSetting::Fields fields;
      fields.table = encoderTable;
      fields.id = id.value_or(-1);
      fields.name = row.Text(2, kLongestText);
      fields.comment = row.Text(3, kLongestText);
      fields.displayPriority = row.Integer(4, -1);
      // The reader runs only with a real id, so the -1 put in above for a missing one never
      // reaches its sub-queries.
      const HRESULT made = idRead && id ? readRow(row, fields) : S_FALSE;
      if (made == S_FALSE) {
        if (logger) {
          if (idRead && id)
            logger->ErrorLog(L"%ls row of encoder_id %d skipped: a column does not fit", table, *id);
          else
            logger->ErrorLog(L"%ls row without encoder_id skipped", table);
        }
        continue;
      }
      if (FAILED(made)) {
        result = made;
        break;
      }
    }
  }
  if (logger) logger->InfoLog(L"%ls() query count : %d", countName, count);
  if (fetch == OdbcFetch::Failed) {
    if (logger) logger->ErrorLog(L"%ls", FirstOdbcDiagnostic(statement.get()).c_str());
    return E_FAIL;
  }
  return result;
}

ITeskDBPostActionSettingEnumerator* PresetPostActions(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                      INT encoderTable, INT encoderId, INT usePostActions,
                                                      const PostActionList& allActions) {
  if (usePostActions == 0) return nullptr;
  // Stays null when the query fails before it makes a list; the preset is then created without
  // post actions.
  ITeskDBPostActionSettingEnumerator* actions = nullptr;
  // A list made before a failure is the preset's; the failure is logged.
  (void)QueryEncoderPostActionSetting(&actions, logger, connection, encoderTable, encoderId, allActions);
  return actions;
}

HRESULT AppendPreset(const CDBEncoderSetting::Fields& fields, ITeskDBPostActionSettingEnumerator* postActions,
                     PresetList& presets) {
  ITeskDBEncoderSetting* preset = nullptr;
  const HRESULT hr = CDBEncoderSetting::Create(fields, postActions, &preset);
  if (FAILED(hr)) return hr;
  presets.push_back(platform::ComPtr<ITeskDBEncoderSetting>::Adopt(preset));
  return S_OK;
}
