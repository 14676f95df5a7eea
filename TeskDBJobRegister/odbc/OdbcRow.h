#pragma once
// The columns of one fetched row, read in order with a value for NULL.
// Every read asks the driver afresh, so nothing of an earlier row remains;
// a value the driver cannot give or that does not fit (a one-byte column
// outside 0 to 255, a text over its length) marks the row as not whole, and
// its readers skip it.

#include <cstdint>
#include <optional>
#include <string>

#include "TeskDBJobRegister/odbc/Odbc.h"

class OdbcRow {
 public:
  explicit OdbcRow(void* statement) : statement_(statement) {}

  std::int32_t Integer(int column, std::int32_t whenNull);
  // 0 to 255.
  std::int32_t Byte(int column, std::int32_t whenNull);
  std::int64_t BigInt(int column, std::int64_t whenNull);
  double Double(int column, double whenNull);
  // Up to longest UTF-16 units; empty for NULL.
  std::wstring Text(int column, std::size_t longest);
  // The same with NULL as nothing, for texts whose NULL keeps a default.
  std::optional<std::wstring> OptionalText(int column, std::size_t longest);

  bool Whole() const { return whole_; }

 private:
  void* statement_;
  bool whole_ = true;
};
