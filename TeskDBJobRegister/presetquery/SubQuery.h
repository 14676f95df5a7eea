#pragma once
// The steps every sub-query of a preset shares: a statement of its own on
// the connection (a sub-query runs while its preset query's statement is
// still open), its key parameters bound, each row handed to the caller, and
// the driver's first message logged at the error level when the statement
// fails.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TeskDBJobRegister/odbc/Odbc.h"
#include "TeskLogger.h"

struct SubQueryKey {
  enum class Type { Integer, Tiny } type;
  std::int32_t value;
};

enum class SubQueryEnd {
  Done,         // every row read
  Stopped,      // the row reader asked to stop
  Failed,       // the driver failed; logged when logging is on
  NoStatement,  // no statement could be made; nothing logged
};

// onRow reads the fetched row through the statement; false stops.
SubQueryEnd RunSubQuery(ITeskLogger* logger, OdbcConnectionHandle connection, std::wstring_view select,
                        const std::vector<SubQueryKey>& keys, const std::function<bool(void* statement)>& onRow,
                        bool logFailure = true);

// Copies text with its terminator into a field of N units; false when it
// does not fit.
template <std::size_t N>
[[nodiscard]] bool CopyField(wchar_t (&field)[N], const std::wstring& text) {
  if (text.size() >= N) return false;
  text.copy(field, text.size());
  field[text.size()] = L'\0';
  return true;
}

// The error line of a row skipped for a value that does not fit: its table
// and id only, never the values.
void LogSkippedRow(ITeskLogger* logger, const wchar_t* table, const wchar_t* key, std::int32_t id);
