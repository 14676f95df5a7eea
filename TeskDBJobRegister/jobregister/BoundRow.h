#pragma once
// One row written by a statement of its own: the values are bound as
// parameters in column order, never placed in the statement's text.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TeskDBJobRegister/jobregister/DeferredLog.h"
#include "TeskDBJobRegister/odbc/SqlDialect.h"

class BoundRow {
 public:
  // The values, each for the next column.
  BoundRow& Text(std::wstring_view value);
  BoundRow& Int(std::int32_t value);
  BoundRow& BigInt(std::int64_t value);
  // The low byte of value, as the job server's one-byte columns take it.
  BoundRow& Byte(std::int32_t value);

  // Inserts the row into table's columns (one per value, in order). With
  // idColumn, the generated id of the new row comes back in id. False after
  // any failing step, with the driver's message in log.
  [[nodiscard]] bool Insert(OdbcConnectionHandle connection, SqlDialect dialect, const wchar_t* table,
                            std::initializer_list<const wchar_t*> columns, const wchar_t* idColumn, std::int32_t* id,
                            DeferredLog& log);
  // Runs a query of these values that answers one integer; nothing for no
  // row. False after a failure, with the driver's message in log.
  [[nodiscard]] bool QueryInteger(OdbcConnectionHandle connection, std::wstring_view text,
                                  std::optional<std::int32_t>& value, DeferredLog& log);

 private:
  enum class Kind { Text, Int, BigInt, Byte };
  struct Value {
    Kind kind;
    std::size_t slot;
  };
  [[nodiscard]] bool Run(OdbcConnectionHandle connection, std::wstring_view text, std::optional<std::int32_t>* answer,
                         DeferredLog& log);

  std::vector<Value> values_;
  std::deque<OdbcText> texts_;
  std::deque<std::int32_t> ints_;
  std::deque<std::int64_t> bigInts_;
  std::deque<std::uint8_t> bytes_;
};
