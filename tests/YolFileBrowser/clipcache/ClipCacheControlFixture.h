#pragma once
// The clip cache object on a real file in the test's own folder, with
// presets whose search folder exists, and a look at the file through the
// sqlite3 tool after each step.

#include <filesystem>
#include <string>
#include <vector>

#include "ClipCacheFixture.h"
#include "YolClipCacheControl.h"

// The counts RowCounts gives for catalogs presets, links links and clips
// clips made by MakeFullClip.
std::string FullClipCounts(int catalogs, int links, int clips);

class ClipCacheControlFixture : public ClipCacheFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A user preset searching searchFolder_.
  platform::ComPtr<IYolCatalogInfo> MakePreset(const wchar_t* name);
  // Registers the preset and saves clips as its list; the result of the save.
  HRESULT SaveAs(IYolCatalogInfo* preset, const YolClipInfoList& clips);
  // The check sums of the preset's cached clips, in ascending order; the
  // load must answer answer (E_FAIL for a preset that is not registered).
  std::vector<LONG> LoadedCheckSums(IYolCatalogInfo* preset, HRESULT answer = S_OK);
  std::filesystem::path searchFolder_ = root_.Path() / "Search";
  platform::ComPtr<IYolClipCacheControl> cache_;
};
