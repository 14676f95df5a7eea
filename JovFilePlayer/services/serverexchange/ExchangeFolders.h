#pragma once
// Where the exchange files of a key lie: "<temporary folder>/<key>/<date>/
// <date>-<time>.xml", one dated folder per day, and the sweep of dated
// folders older than a week.

#include <ctime>
#include <string>

// key names a folder below temporaryFolder ("Plon6_InOut",
// "Plon6_Exporter/<id>"); when is read as local time.
std::wstring ExchangeFolderOfDay(const std::wstring& temporaryFolder, const std::wstring& key, std::time_t when);
std::wstring ExchangeFilePath(const std::wstring& temporaryFolder, const std::wstring& key, std::time_t when);

// The day a dated folder's name stands for (yyyymmdd as a number): exactly
// eight characters that begin with a decimal number, read up to the first
// other character, within 32 bits; nothing for any other name.
[[nodiscard]] bool ExchangeFolderDay(const std::string& name, long long& day);

// yyyymmdd of the local day a week before when.
long long ExchangeSweepLimit(std::time_t when);
