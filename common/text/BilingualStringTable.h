#pragma once
// A deliverable's string table in English and Japanese. The process locale
// chooses the language unless a test forced one.
//
//   constexpr BilingualString kStrings[] = {{kIdError, L"Error", L"エラー"}, ...};
//   BilingualStringTable table{kStrings};
//   std::wstring LoadMyString(UINT id) { return table.Load(id); }

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "platform/win/Types.h"

struct BilingualString {
  UINT id;
  const wchar_t* english;
  const wchar_t* japanese;
};

class BilingualStringTable {
 public:
  template <std::size_t N>
  constexpr explicit BilingualStringTable(const BilingualString (&entries)[N]) noexcept : entries_(entries) {}

  // Empty for an id without a string.
  std::wstring Load(UINT id) const;
  // The one of two texts in the table's language: a dialog's own control.
  std::wstring Text(const wchar_t* english, const wchar_t* japanese) const;
  // true Japanese, false English; the locale decides again after
  // ResetLanguage.
  void ForceLanguage(bool japanese) { forcedJapanese_ = japanese; }
  void ResetLanguage() { forcedJapanese_.reset(); }

 private:
  bool Japanese() const;

  std::span<const BilingualString> entries_;
  std::optional<bool> forcedJapanese_;
};
