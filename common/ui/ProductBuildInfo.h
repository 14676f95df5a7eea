#pragma once
// The version and legal lines the browser's splash and About box and the
// player's About box show: fixed when the program is built, so both show
// the same.

inline constexpr wchar_t kProductVersion[] = L"1.0.0.0";
inline constexpr wchar_t kLegalCopyright[] = L"Copyright (C) The Vyra developers";
