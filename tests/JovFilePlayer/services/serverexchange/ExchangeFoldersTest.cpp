#include "JovFilePlayer/services/serverexchange/ExchangeFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::time_t LocalNoon(int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_min = 3;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace

TEST(ExchangeFolders, PathsOfAKeyAreDatedByTheLocalClock) {
  const std::time_t when = LocalNoon(2026, 3, 7);
  EXPECT_EQ(ExchangeFolderOfDay(L"/tmp/Müller", L"Plon6_InOut", when), L"/tmp/Müller/Plon6_InOut/20260307");
  EXPECT_EQ(ExchangeFilePath(L"/t", L"Plon6_Exporter/abc", when),
            L"/t/Plon6_Exporter/abc/20260307/20260307-120309.xml");
  EXPECT_EQ(ExchangeSweepLimit(when), 20260228);
  EXPECT_EQ(ExchangeSweepLimit(LocalNoon(2026, 1, 3)), 20251227);
}

TEST(ExchangeFolders, DatedFolderNames) {
  const struct {
    const char* name;
    bool dated;
    long long day;
  } cases[] = {
      {"20991231", true, 20991231}, {"2024abcd", true, 2024},     {"abcdefgh", false, 0},
      {"2024123", false, 0},        {"202412311", false, 0},      {" +20241a", true, 20241},
      {"-0000001", true, -1},       {"99999999", true, 99999999}, {"", false, 0},
  };
  for (const auto& c : cases) {
    long long day = 0;
    EXPECT_EQ(ExchangeFolderDay(c.name, day), c.dated) << c.name;
    if (c.dated) {
      EXPECT_EQ(day, c.day) << c.name;
    }
  }
}
