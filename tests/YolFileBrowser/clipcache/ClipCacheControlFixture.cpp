/*
 * Opens a clip cache on the data folder for each test and gives the tests short ways to make a
 * preset, save clips under it and load them back. The presets made here share one search folder.
 */
#include "ClipCacheControlFixture.h"

#include <algorithm>

#include "YolFileBrowser/clipcache/CClipDatabase.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "platform/text/Utf.h"

using platform::ComPtr;

// A failed assertion here keeps the test body from running with a null cache_.
void ClipCacheControlFixture::SetUp() {
  std::filesystem::create_directories(searchFolder_);
  ASSERT_EQ(CreateClipDatabase(cache_.ReleaseAndGetAddressOf(), platform::Utf8ToWide(dataFolder_.string()).c_str(),
                               log_.Get()),
            S_OK);
}

// Drops this reference while the fixture's other members, such as the log, still exist.
void ClipCacheControlFixture::TearDown() { cache_.Reset(); }

ComPtr<IYolCatalogInfo> ClipCacheControlFixture::MakePreset(const wchar_t* name) {
  ComPtr<IYolCatalogInfo> preset;
  EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name, kCatalogTypeUser, nullptr, nullptr), S_OK);
  ComPtr<IYolWatchFolderSetting> folder;
  EXPECT_EQ(CreateWatchFolderSetting(folder.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(folder->SetFolderPath(platform::Utf8ToWide(searchFolder_.string()).c_str()), S_OK);
  EXPECT_EQ(preset->SetWatchFolderSetting(folder.Get()), S_OK);
  return preset;
}

// The preset's id is registered before the save; the save's own result is left to the caller to
// judge.
HRESULT ClipCacheControlFixture::SaveAs(IYolCatalogInfo* preset, const YolClipInfoList& clips) {
  EXPECT_EQ(cache_->RegisterCatalogId(*preset->GetCatalogGuid()), S_OK);
  return cache_->SaveCatalogClipInfoList(preset, clips);
}

// Sorted so that tests needn't depend on load order; duplicates stay visible.
std::vector<LONG> ClipCacheControlFixture::LoadedCheckSums(IYolCatalogInfo* preset, HRESULT answer) {
  YolClipInfoList clips;
  EXPECT_EQ(cache_->LoadCatalogClipInfoList(preset, clips), answer);
  std::vector<LONG> checkSums;
  for (const auto& clip : clips) checkSums.push_back(clip->GetCheckSum());
  std::sort(checkSums.begin(), checkSums.end());
  return checkSums;
}

// The factors are MakeFullClip's rows per clip: chapter 4 is one record, one user and two scene
// chapters. Two clips give "chapter 8".
std::string FullClipCounts(int catalogs, int links, int clips) {
  const auto n = [&](int perClip) { return std::to_string(perClip * clips); };
  return "catalog " + std::to_string(catalogs) + " links " + std::to_string(links) + " clip " + n(1) + " copy " + n(2) +
         " movie " + n(3) + " chapter " + n(4) + " inout " + n(6) + " tag " + n(1) + " medical " + n(1) + " dicom " +
         n(1) + " steps " + n(2);
}
