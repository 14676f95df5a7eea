/*
 * Builds a settings path in which the folders "data" and "data/" give the same result.
 */
#include "YolFileBrowser/settings/SettingsPath.h"

std::wstring JoinSettingsPath(const wchar_t* folder, const wchar_t* name) {
  if (!folder || !*folder || !name || !*name) return std::wstring();
  std::wstring path(folder);
  if (path.back() != L'/') path += L'/';
  return path + name;
}
