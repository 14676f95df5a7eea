/*
 * Collects typed values for one statement, then prepares, binds, executes and, where asked, reads
 * back one integer. Each adding method stores its value in the container of its type and notes
 * kind and slot in values_, which alone keeps the column order. Insert builds the statement's text
 * and QueryInteger takes it from the caller; both end in Run. The values are not cleared
 * afterwards, so a BoundRow serves one row.
 */
#include "TeskDBJobRegister/jobregister/BoundRow.h"

namespace {

// Texts up to this length are declared with their length; longer ones
// without a limit.
constexpr std::size_t kLongestSizedText = 3999;

// For t_queue with job_id, job_priority and the id column queue_id, SQL Server gets "INSERT INTO
// t_queue (job_id, job_priority) OUTPUT INSERTED.queue_id VALUES (?, ?)", and PostgreSQL gets the
// same without OUTPUT but with " RETURNING queue_id" at the end. Table and column names go in as
// they are, so they must be fixed names from the code, never job data.
std::wstring InsertText(SqlDialect dialect, const wchar_t* table, std::initializer_list<const wchar_t*> columns,
                        const wchar_t* idColumn) {
  std::wstring names;
  std::wstring markers;
  for (const wchar_t* column : columns) {
    if (!names.empty()) {
      names += L", ";
      markers += L", ";
    }
    names += column;
    markers += L'?';
  }
  std::wstring text = std::wstring(L"INSERT INTO ") + table + L" (" + names + L")";
  if (idColumn && dialect == SqlDialect::SqlServer) text += std::wstring(L" OUTPUT INSERTED.") + idColumn;
  text += L" VALUES (" + markers + L")";
  if (idColumn && dialect == SqlDialect::PostgreSql) text += std::wstring(L" RETURNING ") + idColumn;
  return text;
}

}  // namespace

BoundRow& BoundRow::Text(std::wstring_view value) {
  texts_.emplace_back(value);
  values_.push_back({Kind::Text, texts_.size() - 1});
  return *this;
}

BoundRow& BoundRow::Int(std::int32_t value) {
  ints_.push_back(value);
  values_.push_back({Kind::Int, ints_.size() - 1});
  return *this;
}

BoundRow& BoundRow::BigInt(std::int64_t value) {
  bigInts_.push_back(value);
  values_.push_back({Kind::BigInt, bigInts_.size() - 1});
  return *this;
}

BoundRow& BoundRow::Byte(std::int32_t value) {
  // Wider values wrap instead of failing: 300 is stored as 44 and -1 as 255.
  bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
  values_.push_back({Kind::Byte, bytes_.size() - 1});
  return *this;
}

bool BoundRow::Insert(OdbcConnectionHandle connection, SqlDialect dialect, const wchar_t* table,
                      std::initializer_list<const wchar_t*> columns, const wchar_t* idColumn, std::int32_t* id,
                      DeferredLog& log) {
  // A column list out of step with the values is refused before anything reaches the server.
  if (columns.size() != values_.size()) return false;
  std::optional<std::int32_t> generated;
  if (!Run(connection, InsertText(dialect, table, columns, idColumn), idColumn ? &generated : nullptr, log))
    return false;
  if (!idColumn) return true;
  // Run counts an empty result as success, but an insert that was asked for an id must have one.
  if (!generated) {
    log.Error(std::wstring(L"no id came back from ") + table);
    return false;
  }
  *id = *generated;
  return true;
}

bool BoundRow::QueryInteger(OdbcConnectionHandle connection, std::wstring_view text, std::optional<std::int32_t>& value,
                            DeferredLog& log) {
  return Run(connection, text, &value, log);
}

bool BoundRow::Run(OdbcConnectionHandle connection, std::wstring_view text, std::optional<std::int32_t>* answer,
                   DeferredLog& log) {
  OdbcStatement statement = AllocateOdbcStatement(connection);
  if (!statement) {
    log.Error(L"no statement could be made on the connection");
    return false;
  }
  void* const s = statement.get();
  bool ran = PrepareOdbcStatement(s, text);
  // ODBC numbers parameters from 1. The first failed binding ends the loop, so the diagnostic read
  // below belongs to that failure.
  for (std::size_t i = 0; ran && i < values_.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    const Value& value = values_[i];
    switch (value.kind) {
      case Kind::Text:
        // ODBC reads a bound buffer at execution, so the row's own containers hold the values
        // until then.
        ran = BindOdbcText(s, number, texts_[value.slot], kLongestSizedText);
        break;
      case Kind::Int:
        ran = BindOdbcInteger(s, number, ints_[value.slot]);
        break;
      case Kind::BigInt:
        ran = BindOdbcBigInt(s, number, bigInts_[value.slot]);
        break;
      case Kind::Byte:
        ran = BindOdbcByte(s, number, bytes_[value.slot]);
        break;
    }
  }
  ran = ran && ExecuteOdbcStatement(s);
  if (ran && answer) ran = FetchOdbcIntegers(s, answer, 1) != OdbcFetch::Failed;
  if (!ran) {
    // Must be read while the statement is still allocated, since its diagnostics go with the
    // handle.
    const std::wstring diagnostic = FirstOdbcDiagnostic(s);
    log.Error(diagnostic.empty() ? L"a statement of the registration failed" : diagnostic);
  }
  return ran;
}
