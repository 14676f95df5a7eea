/*
 * Answers the questions of IYolProductBrowserSetting from values fixed at construction, with
 * constants or empty strings for the rest, so views can run without a real product.
 */
#pragma once
// The product identity the view benchmarks hand to the browser's views: a
// data folder, a thumbnail folder and the features that are on.

#include <algorithm>
#include <string>
#include <vector>

#include "YolProductSetting.h"
#include "platform/com/ComObject.h"

namespace bench {

class BenchProduct final : public platform::ComObject<IYolProductBrowserSetting> {
 public:
  BenchProduct(std::wstring data, std::wstring thumbnails, std::vector<INT> features)
      : data_(std::move(data)), thumbnails_(std::move(thumbnails)), features_(std::move(features)) {}
  const wchar_t* GetProductName() override { return L"Bench"; }
  HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO*) override { return E_NOTIMPL; }
  const wchar_t* GetManualFileName() override { return L""; }
  const wchar_t* GetExeFileName() override { return L""; }
  // The pointer leads into data_, so it is good only while this object lives; the thumbnail folder
  // works the same way.
  const wchar_t* GetDataFolder() override { return data_.c_str(); }
  const wchar_t* GetTempFolder() override { return L""; }
  const wchar_t* GetSettingsFileName() override { return L"BrowserSettings.xml"; }
  const wchar_t* GetBrowserThumbnailFolder() override { return thumbnails_.c_str(); }
  const wchar_t* GetIdentityString() override { return L""; }
  const wchar_t* GetEditorExeName() override { return L""; }
  const wchar_t* GetStandalonePlayerExeName() override { return L""; }
  BOOL IsFeatureEnabled(INT id) override {
    // A feature is on when its number is in the list; an empty list turns all of them off, and
    // duplicates do no harm.
    return std::find(features_.begin(), features_.end(), id) != features_.end() ? TRUE : FALSE;
  }

 private:
  std::wstring data_;
  std::wstring thumbnails_;
  std::vector<INT> features_;
};

}  // namespace bench
