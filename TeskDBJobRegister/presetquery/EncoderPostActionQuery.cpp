#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"

namespace {

platform::ComPtr<ITeskDBPostActionSetting> Find(const PostActionList& actions, INT kind, INT id) {
  for (const auto& action : actions) {
    INT actionKind = -1;
    INT actionId = -1;
    if (action && action->GetPostActionTable(&actionKind, &actionId) == S_OK && actionKind == kind && actionId == id)
      return action;
  }
  return {};
}

}  // namespace

HRESULT QueryEncoderPostActionSetting(ITeskDBPostActionSettingEnumerator** out, ITeskLogger* logger,
                                      OdbcConnectionHandle connection, INT encoderTable, INT encoderId,
                                      const PostActionList& allActions) {
  if (!out) return E_POINTER;
  PostActionList collected;
  bool executed = false;
  const SubQueryEnd end = RunSubQuery(
      logger, connection,
      L"SELECT post_action_table, post_action_id FROM t_encoder_post_action_application"
      L" WHERE encoder_table = ? AND encoder_id = ? ORDER BY action_index",
      {{SubQueryKey::Type::Tiny, encoderTable}, {SubQueryKey::Type::Integer, encoderId}}, [&](void* statement) {
        executed = true;
        OdbcRow row(statement);
        const INT kind = row.Byte(1, -1);
        const INT id = row.Integer(2, -1);
        // A row that names no enabled post action (a NULL, a value out of
        // range) matches none and is left out.
        if (row.Whole())
          if (auto action = Find(allActions, kind, id)) collected.push_back(std::move(action));
        return true;
      });
  if (end == SubQueryEnd::NoStatement) return E_FAIL;
  // Made whenever rows came, so a failure on the way keeps those collected.
  const HRESULT made =
      end == SubQueryEnd::Done || executed ? CEncoderSettingPostActionEnumerator::Create(out, collected) : E_FAIL;
  return end == SubQueryEnd::Failed ? E_FAIL : made;
}
