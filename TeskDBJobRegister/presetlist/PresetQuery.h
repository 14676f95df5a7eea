#pragma once
// The steps every per-format preset query shares: one statement over the
// format's enabled rows by display_priority, the common columns
// (encoder_id, encoder_name, encoder_comment, display_priority) read into
// the preset's fields, the rest of each row handed to the format's reader,
// a count line, and the driver's first message at the error level when the
// statement fails.

#include <functional>
#include <string>
#include <vector>

#include "TeskDBJobRegister/encodersetting/CDBEncoderSetting.h"
#include "TeskDBJobRegister/odbc/Odbc.h"
#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/postaction/CEncoderSettingPostActionEnumerator.h"
#include "TeskLogger.h"

using PresetList = std::vector<platform::ComPtr<ITeskDBEncoderSetting>>;

// Reads the row's own columns (from kFirstPresetColumn) into fields, runs its
// sub-queries and makes the preset: the result of CDBEncoderSetting::Create,
// after which the preset is in presets; S_FALSE for a row left out (a value
// that does not fit, noted by row.Whole()).
using PresetRowReader = std::function<HRESULT(OdbcRow& row, CDBEncoderSetting::Fields& fields)>;

// The common columns of a preset select.
inline constexpr const wchar_t* kPresetCommonColumns = L"encoder_id, encoder_name, encoder_comment, display_priority";
// The column after the common ones; columns count from 1.
inline constexpr int kFirstPresetColumn = 5;

// Runs "SELECT columns FROM table WHERE enable <> 0 ORDER BY
// display_priority, encoder_id" (the id orders equal priorities the same
// on every read); columns start with kPresetCommonColumns. A row with a
// NULL encoder_id or a value that does not fit is skipped with an error
// line naming only the table and id. A failing Create stops the read with
// its result. countName names the count line ("...() query count : %d").
// S_OK after the rows, E_FAIL when the statement failed or cannot be made.
[[nodiscard]] HRESULT RunPresetQuery(ITeskLogger* logger, OdbcConnectionHandle connection, INT encoderTable,
                                     const wchar_t* table, const wchar_t* countName, const std::wstring& columns,
                                     const PresetRowReader& readRow);

// The preset's post actions when the row asks for them, else null; a
// reference the caller hands to CDBEncoderSetting::Create.
ITeskDBPostActionSettingEnumerator* PresetPostActions(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                      INT encoderTable, INT encoderId, INT usePostActions,
                                                      const PostActionList& allActions);

// Appends a new preset of fields with postActions (the reference is taken
// over) to presets; the result of Create.
[[nodiscard]] HRESULT AppendPreset(const CDBEncoderSetting::Fields& fields,
                                   ITeskDBPostActionSettingEnumerator* postActions, PresetList& presets);
