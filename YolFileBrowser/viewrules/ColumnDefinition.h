#pragma once
// The built-in column definitions in their canonical order, in which the
// column file is written and the defaults are built.

#include <array>

#include "YolFileBrowser/viewrules/YolColumnTable.h"

struct ColumnDefinition {
  INT id;
  const char* key;
  const wchar_t* caption;
  bool shownByDefault;
};

inline constexpr std::size_t kColumnCount = 73;

extern const std::array<ColumnDefinition, kColumnCount> kColumnDefinitions;
