#pragma once
// The statements that make and upgrade the clip cache's schema, in the
// order they run. A CREATE that fails is logged with its text and ends its
// group and every later one; an ALTER adds a column newer files have and
// fails harmlessly once the column exists, so it carries no text. The
// legacy migrations run at their marks between the groups.

#include <cstddef>
#include <span>

struct ClipCacheSchemaStep {
  enum class Kind { Create, Alter, MigrateMovie, MigrateMedical };
  Kind kind;
  int group;  // 0 A, 1 B, 2 C; the migrations' own mark for them
  const char* sql;
  const wchar_t* what;  // the bracket of the error line of a CREATE
};

std::span<const ClipCacheSchemaStep> ClipCacheSchemaSteps();

// The page size the store leaves its file with.
inline constexpr int kClipCachePageSize = 8192;
