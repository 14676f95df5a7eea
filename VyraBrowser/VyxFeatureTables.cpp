#include "VyraBrowser/VyxFeatureTables.h"

#include <algorithm>
#include <array>

namespace {

template <size_t N>
bool Contains(const std::array<unsigned, N>& ids, unsigned id) noexcept {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

constexpr std::array<unsigned, 14> kBrowserFeaturesOn = {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 15, 16, 17, 19};

constexpr std::array<unsigned, 16> kPlayerFeaturesOn = {0, 2, 6, 8, 19, 20, 23, 24, 25, 26, 27, 29, 30, 37, 38, 39};

struct SharedFeature {
  unsigned playerId;
  int browserId;
};
// Pairs of player id and browser id: 21 follows browser id 11, which is on, while 56 follows 18,
// which is off.
constexpr std::array<SharedFeature, 6> kPlayerFeaturesOfBrowser = {
    {{1, 0}, {21, 11}, {45, 15}, {46, 4}, {47, 16}, {56, 18}}};

constexpr std::array<unsigned, 5> kPlayerSubFeaturesOn = {0, 1, 3, 6, 7};

}  // namespace

bool IsVyxBrowserFeatureEnabled(int id) noexcept { return Contains(kBrowserFeaturesOn, static_cast<unsigned>(id)); }

bool IsVyxPlayerFeatureEnabled(int id) noexcept {
  const auto unsignedId = static_cast<unsigned>(id);
  if (Contains(kPlayerFeaturesOn, unsignedId)) return true;
  for (const SharedFeature& shared : kPlayerFeaturesOfBrowser)
    if (shared.playerId == unsignedId) return IsVyxBrowserFeatureEnabled(shared.browserId);
  return false;
}

bool IsVyxPlayerSubFeatureEnabled(int id) noexcept { return Contains(kPlayerSubFeaturesOn, static_cast<unsigned>(id)); }
