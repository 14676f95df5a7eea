/*
 * Builds the dated folder and file paths, reads the day back from a folder's name and works out
 * the day before which folders are swept. Writer and sweep both use local time and the same
 * yyyymmdd form, so days compare as plain numbers.
 */
#include "JovFilePlayer/services/serverexchange/ExchangeFolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  return local;
}

std::wstring DayText(const std::tm& local) {
  wchar_t text[32];
  // tm counts years from 1900 and months from 0: tm_year 124, tm_mon 2, tm_mday 5 gives
  // "20240305".
  std::swprintf(text, 32, L"%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

}  // namespace

std::wstring ExchangeFolderOfDay(const std::wstring& temporaryFolder, const std::wstring& key, std::time_t when) {
  return temporaryFolder + L"/" + key + L"/" + DayText(LocalTime(when));
}

std::wstring ExchangeFilePath(const std::wstring& temporaryFolder, const std::wstring& key, std::time_t when) {
  const std::tm local = LocalTime(when);
  wchar_t time[32];
  std::swprintf(time, 32, L"-%02d%02d%02d.xml", local.tm_hour, local.tm_min, local.tm_sec);
  return ExchangeFolderOfDay(temporaryFolder, key, when) + L"/" + DayText(local) + time;
}

bool ExchangeFolderDay(const std::string& name, long long& day) {
  if (name.size() != 8) return false;
  // strtoll sets errno only on error, so an old ERANGE would otherwise reject a good name.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(name.c_str(), &end, 10);
  if (end == name.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  day = value;
  return true;
}

long long ExchangeSweepLimit(std::time_t when) {
  const std::tm local = LocalTime(when - 604800);
  return (local.tm_year + 1900) * 10000LL + (local.tm_mon + 1) * 100LL + local.tm_mday;
}
