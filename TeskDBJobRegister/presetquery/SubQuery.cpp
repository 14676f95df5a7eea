/*
 * Runs one select for a sub-query: it makes a statement, prepares it, binds the keys in order,
 * executes it and hands the fetched rows to the callback until they run out, the callback gives
 * false or the driver fails. The flag ready carries success from step to step, so the first
 * failure skips the rest and ends at the shared logging line.
 */
#include "TeskDBJobRegister/presetquery/SubQuery.h"

SubQueryEnd RunSubQuery(ITeskLogger* logger, OdbcConnectionHandle connection, std::wstring_view select,
                        const std::vector<SubQueryKey>& keys, const std::function<bool(void* statement)>& onRow,
                        bool logFailure) {
  const OdbcStatement statement = AllocateOdbcStatement(connection);
  if (!statement) return SubQueryEnd::NoStatement;
  // The bound values must stay in place until the statement has run.
  std::vector<std::int32_t> integers(keys.size());
  std::vector<std::uint8_t> tinies(keys.size());
  bool ready = PrepareOdbcStatement(statement.get(), select);
  for (std::size_t i = 0; ready && i < keys.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    if (keys[i].type == SubQueryKey::Type::Integer) {
      integers[i] = keys[i].value;
      ready = BindOdbcInteger(statement.get(), number, integers[i]);
    } else {
      // Keeps the low eight bits, so a Tiny key must lie in 0 to 255; 300 would be bound as 44.
      tinies[i] = static_cast<std::uint8_t>(keys[i].value);
      ready = BindOdbcByte(statement.get(), number, tinies[i]);
    }
  }
  // Starts as Failed so that a failed prepare, bind or execute, which leaves no fetch result, is
  // reported like a failed fetch.
  OdbcFetch fetch = OdbcFetch::Failed;
  if (ready && ExecuteOdbcStatement(statement.get())) {
    while ((fetch = FetchOdbcRow(statement.get())) == OdbcFetch::Row)
      if (!onRow(statement.get())) return SubQueryEnd::Stopped;
  }
  if (fetch == OdbcFetch::NoData) return SubQueryEnd::Done;
  // The driver's text is an argument and not the format, so percent signs in it are printed as
  // they are.
  if (logger && logFailure) logger->ErrorLog(L"%ls", FirstOdbcDiagnostic(statement.get()).c_str());
  return SubQueryEnd::Failed;
}

void LogSkippedRow(ITeskLogger* logger, const wchar_t* table, const wchar_t* key, std::int32_t id) {
  if (logger) logger->ErrorLog(L"%ls row of %ls %d skipped: a column does not fit", table, key, id);
}
