/*
 * Reads typed columns of the current row and folds three outcomes into one return value: a stored
 * value is returned as it is, a NULL gives the caller's default, and a failed read gives a
 * fallback while clearing a flag shared by all columns. No read sets that flag again, so a caller
 * can read the whole row first and test Whole() once before using anything.
 */
#include "TeskDBJobRegister/odbc/OdbcRow.h"

#include <optional>

namespace {

template <typename Value, typename Read>
Value ReadOr(bool& whole, Value whenNull, Read&& read) {
  std::optional<Value> value;
  if (!read(value)) {
    whole = false;
    return whenNull;
  }
  return value.value_or(whenNull);
}

}  // namespace

std::int32_t OdbcRow::Integer(int column, std::int32_t whenNull) {
  return ReadOr(whole_, whenNull, [&](auto& value) { return ReadOdbcInteger(statement_, column, value); });
}

// whenNull is wider than the column, so a caller can pass -1 and still tell NULL from a stored 0
// to 255.
std::int32_t OdbcRow::Byte(int column, std::int32_t whenNull) {
  std::optional<std::uint8_t> value;
  if (!ReadOdbcByte(statement_, column, value)) {
    whole_ = false;
    return whenNull;
  }
  return value ? static_cast<std::int32_t>(*value) : whenNull;
}

std::int64_t OdbcRow::BigInt(int column, std::int64_t whenNull) {
  return ReadOr(whole_, whenNull, [&](auto& value) { return ReadOdbcBigInt(statement_, column, value); });
}

double OdbcRow::Double(int column, double whenNull) {
  return ReadOr(whole_, whenNull, [&](auto& value) { return ReadOdbcDouble(statement_, column, value); });
}

std::wstring OdbcRow::Text(int column, std::size_t longest) {
  return ReadOr(whole_, std::wstring(), [&](auto& value) { return ReadOdbcText(statement_, column, longest, value); });
}

std::optional<std::wstring> OdbcRow::OptionalText(int column, std::size_t longest) {
  std::optional<std::wstring> value;
  if (!ReadOdbcText(statement_, column, longest, value)) {
    whole_ = false;
    return std::nullopt;
  }
  return value;
}
