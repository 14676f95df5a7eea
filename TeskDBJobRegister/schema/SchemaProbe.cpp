#include "TeskDBJobRegister/schema/SchemaProbe.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "TeskDBJobRegister/odbc/SqlDialect.h"
#include "platform/com/Boundary.h"

namespace {

// Both texts take the table name first and the column name second, the order in which
// IsColumnExist passes them. The number they answer is whether the column allows NULL.
const wchar_t* ColumnProbe(SqlDialect dialect) {
  // The attnum test leaves out system columns, and attisdropped leaves out dropped columns that
  // still have a catalog row.
  if (dialect == SqlDialect::PostgreSql)
    return L"SELECT CASE WHEN attnotnull THEN 0 ELSE 1 END FROM pg_catalog.pg_attribute"
           L" WHERE attrelid = (SELECT oid FROM pg_catalog.pg_class WHERE relname = lower(?)"
           L" AND relnamespace = (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = pg_catalog.current_schema()))"
           L" AND attname = lower(?) AND attnum > 0 AND NOT attisdropped";
  // COLUMNPROPERTY gives NULL for an unknown table or column, which arrives as an empty value.
  return L"SELECT COLUMNPROPERTY(OBJECT_ID(?), ?, 'AllowsNull')";
}

const wchar_t* TableProbe(SqlDialect dialect) {
  // The kinds r, p and v are ordinary tables, partitioned tables and views, so a view counts as a
  // table too.
  if (dialect == SqlDialect::PostgreSql)
    return L"SELECT COUNT(*) FROM pg_catalog.pg_class WHERE relname = lower(?)"
           L" AND relnamespace = (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = pg_catalog.current_schema()) "
           L"AND relkind IN ('r', 'p', 'v')";
  // For an unknown name OBJECT_ID is NULL, the comparison matches no row and the count is 0.
  return L"SELECT COUNT(*) FROM sys.objects WHERE object_id = OBJECT_ID(?)";
}

// Names of the program, bound as data all the same.
constexpr std::size_t kLongestName = 128;

// The one integer the probe answers, or nothing for no row, a NULL or a
// failure; a failure's message goes to logger. S_OK when the server
// answered, S_FALSE when the probe failed, E_FAIL when no statement could
// be made.
[[nodiscard]] HRESULT RunProbe(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* text,
                               std::initializer_list<const wchar_t*> names, std::optional<std::int32_t>& value) {
  value.reset();
  OdbcStatement statement = AllocateOdbcStatement(connection);
  if (!statement) return E_FAIL;
  void* const s = statement.get();
  std::vector<std::unique_ptr<OdbcText>> bound;
  bool ran = PrepareOdbcStatement(s, text);
  for (const wchar_t* name : names) {
    if (!ran) break;
    bound.push_back(std::make_unique<OdbcText>(name ? name : L""));
    ran = BindOdbcText(s, static_cast<int>(bound.size()), *bound.back(), kLongestName);
  }
  const OdbcFetch fetched = ran && ExecuteOdbcStatement(s) ? FetchOdbcIntegers(s, &value, 1) : OdbcFetch::Failed;
  if (fetched == OdbcFetch::Failed && logger) {
    const std::wstring diagnostic = FirstOdbcDiagnostic(s);
    if (!diagnostic.empty()) logger->ErrorLog(L"%s", diagnostic.c_str());
  }
  return fetched == OdbcFetch::Failed ? S_FALSE : S_OK;
}

}  // namespace

HRESULT IsColumnExist(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* table, const wchar_t* column,
                      INT* exists) {
  if (!exists) return E_INVALIDARG;
  *exists = 0;
  return platform::GuardResult([&] {
    std::optional<std::int32_t> allowsNull;
    const HRESULT hr = RunProbe(logger, connection, ColumnProbe(SqlDialectOf(connection)), {table, column}, allowsNull);
    *exists = allowsNull ? 1 : 0;
    return hr == E_FAIL ? E_FAIL : S_OK;
  });
}

HRESULT IsTableExist(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* table, INT* exists) {
  if (!exists) return E_INVALIDARG;
  *exists = 0;
  return platform::GuardResult([&] {
    std::optional<std::int32_t> count;
    const HRESULT hr = RunProbe(logger, connection, TableProbe(SqlDialectOf(connection)), {table}, count);
    *exists = count && *count != 0 ? 1 : 0;
    return hr == E_FAIL ? E_FAIL : S_OK;
  });
}

std::optional<bool> ProbeColumn(OdbcConnectionHandle connection, const wchar_t* table, const wchar_t* column) {
  std::optional<std::int32_t> allowsNull;
  if (RunProbe(nullptr, connection, ColumnProbe(SqlDialectOf(connection)), {table, column}, allowsNull) != S_OK)
    return std::nullopt;
  return allowsNull.has_value();
}
