#pragma once

#include <string>
#include <vector>

#include "platform/com/Result.h"

// An ordered list of texts (names of surgeons, say). A text pointer handed
// out stays valid until the list next changes.
class CHdpTextList {
 public:
  LONG Count() const noexcept;
  [[nodiscard]] HRESULT Get(LONG position, LPCWSTR* text) const noexcept;
  // A null text removes the entry.
  [[nodiscard]] HRESULT Set(LONG position, LPCWSTR text) noexcept;
  // A null entry would crash the writer later, so it is refused.
  [[nodiscard]] HRESULT Add(LPCWSTR text) noexcept;

 private:
  bool IsPosition(LONG position) const noexcept;

  std::vector<std::wstring> texts_;
};
