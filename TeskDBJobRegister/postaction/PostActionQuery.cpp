#include "TeskDBJobRegister/postaction/PostActionQuery.h"

#include <string>

#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/postaction/CDBPostActionSetting.h"

namespace {

constexpr std::size_t kLongestText = 2048;
constexpr INT kKinds = 4;

}  // namespace

const wchar_t* PostActionTableName(INT kind) {
  // Indexed by kind, so the order here decides what a kind number means: 2 gives
  // t_post_action_filecopy.
  static const wchar_t* const tables[kKinds] = {L"t_post_action_generic", L"t_post_action_ftp",
                                                L"t_post_action_filecopy", L"t_post_action_sorvand"};
  return kind >= 0 && kind < kKinds ? tables[kind] : nullptr;
}

HRESULT QueryPostActionSetting(ITeskLogger* logger, OdbcConnectionHandle connection, INT kind,
                               PostActionList& actions) {
  const wchar_t* const table = PostActionTableName(kind);
  if (!table) {
    if (logger) logger->ErrorLog(L"post action table [%d] couldn't be found", kind);
    return E_FAIL;
  }
  const OdbcStatement statement = AllocateOdbcStatement(connection);
  if (!statement) return E_FAIL;

  // The table name is one of the constants above, never outside text.
  const std::wstring select =
      std::wstring(L"SELECT action_id, action_name, action_comment, action_type, display_priority FROM ") + table +
      L" WHERE enable <> 0 ORDER BY display_priority";
  HRESULT result = S_FALSE;
  // Starts as Failed so that a prepare or execute that fails, and so never enters the loop, takes
  // the same error path as a failed fetch.
  OdbcFetch fetch = OdbcFetch::Failed;
  if (PrepareOdbcStatement(statement.get(), select) && ExecuteOdbcStatement(statement.get())) {
    while ((fetch = FetchOdbcRow(statement.get())) == OdbcFetch::Row) {
      OdbcRow row(statement.get());
      // Read past OdbcRow, whose Integer would turn a NULL into an ordinary number; here NULL and
      // a failed read both give nothing.
      const std::optional<std::int32_t> id = [&] {
        std::optional<std::int32_t> value;
        return ReadOdbcInteger(statement.get(), 1, value) ? value : std::nullopt;
      }();
      const std::wstring name = row.Text(2, kLongestText);
      const std::wstring comment = row.Text(3, kLongestText);
      const INT type = row.Byte(4, 255);
      const INT priority = row.Integer(5, -1);
      if (!id || !row.Whole()) {
        if (logger) {
          if (id)
            logger->ErrorLog(L"%ls row of action_id %d skipped: a column does not fit", table, *id);
          else
            logger->ErrorLog(L"%ls row without action_id skipped", table);
        }
        continue;
      }
      ITeskDBPostActionSetting* action = nullptr;
      result = CDBPostActionSetting::Create(kind, *id, type, name, comment, priority, &action);
      // fetch is still Row at this point, so the creation error itself is returned below.
      if (FAILED(result)) break;
      actions.push_back(platform::ComPtr<ITeskDBPostActionSetting>::Adopt(action));
    }
  }
  if (fetch == OdbcFetch::Failed) {
    if (logger) logger->ErrorLog(L"%ls", FirstOdbcDiagnostic(statement.get()).c_str());
    return E_FAIL;
  }
  return result;
}

HRESULT QueryPostActionSettingList(ITeskLogger* logger, OdbcConnectionHandle connection, PostActionList& actions) {
  actions.clear();
  // Each kind's failure is in the log; the other kinds are still read.
  for (INT kind = 0; kind < kKinds; ++kind) (void)QueryPostActionSetting(logger, connection, kind, actions);
  return S_OK;
}
