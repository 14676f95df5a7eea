/*
 * Sorts small lists of names and optional dates with SortPresets and compares the names that
 * result with a written-out sequence. NamesAfter takes its list by value, so sorting in place
 * leaves the caller's list alone and one input can serve several orders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YolFileBrowser/optionpages/CPropCatalogSort.h"

namespace {

SYSTEMTIME Date(WORD year, WORD month, WORD day, WORD hour = 0) {
  SYSTEMTIME date{};
  date.wYear = year;
  date.wMonth = month;
  date.wDay = day;
  date.wHour = hour;
  return date;
}

std::vector<std::wstring> NamesAfter(std::vector<PresetSortEntry> presets, INT order) {
  SortPresets(presets, order);
  std::vector<std::wstring> names;
  for (const PresetSortEntry& preset : presets) names.push_back(preset.name);
  return names;
}

// "none" has no readable date; "zero" a year-0 date, which counts as the
// earliest; "Tie" and "tie2" share a date with "beta".
std::vector<PresetSortEntry> Presets() {
  return {
      {L"beta", Date(2024, 5, 1, 10)}, {L"none", std::nullopt}, {L"Alpha", Date(2023, 1, 1)},
      {L"tie2", Date(2024, 5, 1, 10)}, {L"zero", SYSTEMTIME{}}, {L"gamma", Date(2024, 5, 1, 11)},
      {L"Tie", Date(2024, 5, 1, 10)},
  };
}

// The name orders ignore case: "Tie" comes after "gamma", where a plain comparison of character
// codes would put it before "beta". Each descending list is the exact reverse of its ascending
// one, ties included: newest first gives beta, Tie, tie2 and oldest first gives tie2, Tie, beta.
TEST(PresetSortTest, EachOrderPutsThePresetsInPlace) {
  const struct {
    INT order;
    std::vector<std::wstring> expected;
  } cases[] = {
      {kPresetSortNameAscending, {L"Alpha", L"beta", L"gamma", L"none", L"Tie", L"tie2", L"zero"}},
      {kPresetSortNameDescending, {L"zero", L"tie2", L"Tie", L"none", L"gamma", L"beta", L"Alpha"}},
      {kPresetSortOldestFirst, {L"none", L"zero", L"Alpha", L"tie2", L"Tie", L"beta", L"gamma"}},
      {kPresetSortNewestFirst, {L"gamma", L"beta", L"Tie", L"tie2", L"Alpha", L"zero", L"none"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    EXPECT_EQ(NamesAfter(Presets(), c.order), c.expected);
  }
}

// Only the dated presets are compared. The order of "a" and "c" between themselves is left open,
// so the checks skip the two places they must fill.
TEST(PresetSortTest, PresetsWithoutDatesStayTogetherAtTheirEnd) {
  const std::vector<PresetSortEntry> presets = {
      {L"a", std::nullopt}, {L"b", Date(2020, 1, 1)}, {L"c", std::nullopt}, {L"d", Date(2019, 1, 1)}};

  const std::vector<std::wstring> oldest = NamesAfter(presets, kPresetSortOldestFirst);
  const std::vector<std::wstring> newest = NamesAfter(presets, kPresetSortNewestFirst);

  EXPECT_EQ(std::vector<std::wstring>(oldest.begin() + 2, oldest.end()), (std::vector<std::wstring>{L"d", L"b"}));
  EXPECT_EQ(std::vector<std::wstring>(newest.begin(), newest.begin() + 2), (std::vector<std::wstring>{L"b", L"d"}));
}

// The expected names are in the same sequence as Presets() lists them.
TEST(PresetSortTest, AnUnknownOrderLeavesTheList) {
  EXPECT_EQ(NamesAfter(Presets(), 0),
            (std::vector<std::wstring>{L"beta", L"none", L"Alpha", L"tie2", L"zero", L"gamma", L"Tie"}));
}

}  // namespace
