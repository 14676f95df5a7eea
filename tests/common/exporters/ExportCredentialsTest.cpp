/*
 * Fills channel and marker records with share credentials, opens a CExportCredentialsWipe guard
 * over them and reads the fields again once its block has closed. User names and passwords must
 * then be zero, while names, paths and marker names stay. The two free wipe functions are also
 * called with null arrays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <memory>

#include "common/exporters/ExportCredentials.h"

namespace {

// Looks at the whole array, not just up to the terminator: clearing only the first character of
// "secret" would leave "ecret" behind it and fail here.
template <std::size_t N>
bool AllZero(const wchar_t (&text)[N]) {
  return std::all_of(std::begin(text), std::end(text), [](wchar_t c) { return c == 0; });
}

TEST(ExportCredentialsTest, TheGuardWipesEveryRecordsCredentialsAndNothingElse) {
  auto channels = std::make_unique<_JOV_EXPORT_CHANNEL_INFO[]>(2);
  auto marks = std::make_unique<_JOV_UI_STATE_MARKER_INFO[]>(3);
  for (int i = 0; i < 2; ++i) {
    std::wcscpy(channels[i].name, L"CH 1");
    std::wcscpy(channels[i].shareUserName, L"山田");
    std::wcscpy(channels[i].sharePassword, L"Geheim-Müller");
  }
  for (int i = 0; i < 3; ++i) {
    std::wcscpy(marks[i].filePath, L"/stills/a.jpg");
    std::wcscpy(marks[i].accessUserName, L"user");
    std::wcscpy(marks[i].accessPassword, L"secret");
    marks[i].markerName = L"custom";
  }
  {
    const CExportCredentialsWipe wipe(channels.get(), 2, marks.get(), 3);
    EXPECT_STREQ(channels[1].sharePassword, L"Geheim-Müller") << "usable during the export";
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(AllZero(channels[i].shareUserName));
    EXPECT_TRUE(AllZero(channels[i].sharePassword));
    EXPECT_STREQ(channels[i].name, L"CH 1");
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(AllZero(marks[i].accessUserName));
    EXPECT_TRUE(AllZero(marks[i].accessPassword));
    EXPECT_STREQ(marks[i].filePath, L"/stills/a.jpg");
    EXPECT_EQ(marks[i].markerName, L"custom");
  }
}

TEST(ExportCredentialsTest, NoRecordsIsNothingToWipe) {
  // A null array must be skipped even though the count says 3.
  WipeChannelCredentials(nullptr, 3);
  WipeMarkerCredentials(nullptr, 3);
  const CExportCredentialsWipe wipe(nullptr, 0, nullptr, 0);
}

}  // namespace
