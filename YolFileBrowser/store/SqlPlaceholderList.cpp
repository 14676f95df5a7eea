/*
 * Builds the question marks for one batch of SQL parameters.
 */
#include "YolFileBrowser/store/SqlPlaceholderList.h"

#include <algorithm>

std::string MakeSqlPlaceholderList(std::size_t start, std::size_t total, std::size_t batch) {
  if (start >= total) return {};
  const std::size_t count = std::min(batch, total - start);
  if (count == 0) return {};
  // Three parameters need 2 * 3 - 1 = 5 characters, "?,?,?".
  std::string list(2 * count - 1, ',');
  for (std::size_t i = 0; i < list.size(); i += 2) list[i] = '?';
  return list;
}
