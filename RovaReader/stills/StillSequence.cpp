/*
 * Splits a path into what stands before and after its trailing number, then builds the names of
 * later files from those parts. FromPath is the way in, as the constructor is private. Count
 * touches no disk itself: it hands one built name after another to its callback.
 */
#include "RovaReader/stills/StillSequence.h"

#include <cstdint>
#include <limits>

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

std::optional<StillSequence> StillSequence::FromPath(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'/');
  const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  std::size_t dot = path.find_last_of(L'.');
  // A dot in a folder name is no extension: "a.b/shot7" gets an empty one.
  if (dot == std::wstring::npos || dot < nameStart) dot = path.size();
  const std::wstring_view name(path.data() + nameStart, dot - nameStart);

  std::size_t digits = 0;
  while (digits < name.size() && IsDigit(name[name.size() - 1 - digits])) ++digits;
  // A name of digits only, or one not ending in a digit, is no run.
  if (digits == 0 || digits == name.size()) return std::nullopt;

  std::int64_t number = 0;
  for (const wchar_t c : name.substr(name.size() - digits)) {
    number = number * 10 + (c - L'0');
    // Checked at each digit, so the 64-bit value cannot overflow however many digits follow.
    if (number > std::numeric_limits<INT>::max()) return std::nullopt;
  }
  return StillSequence(path.substr(0, nameStart + name.size() - digits), digits, static_cast<INT>(number),
                       path.substr(dot));
}

std::wstring StillSequence::FileName(INT index) const {
  std::wstring number = std::to_wstring(std::int64_t{start_} + index);
  if (number.size() < width_) number.insert(0, width_ - number.size(), L'0');
  return prefix_ + number + extension_;
}

INT StillSequence::Count(const std::function<bool(const std::wstring&)>& exists) const {
  // Frame numbers are 32-bit, and so are the numbers the names carry.
  const std::int64_t limit = std::min<std::int64_t>(std::numeric_limits<INT>::max(),
                                                    std::int64_t{std::numeric_limits<INT>::max()} - start_ + 1);
  // The opened file counts without being asked for.
  INT count = 1;
  while (count < limit && exists(FileName(count))) ++count;
  return count;
}
