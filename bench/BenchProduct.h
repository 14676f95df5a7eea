/*
 * Answers the browser's settings interface from three values given at construction: two folder
 * paths and a list of feature numbers. The remaining getters return fixed text, much of it empty,
 * and the display info reports E_NOTIMPL. Nothing changes after construction, so the queries can
 * come in any order.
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
  const wchar_t* GetProductName() noexcept override { return L"Bench"; }
  HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO*) noexcept override { return E_NOTIMPL; }
  const wchar_t* GetManualFileName() noexcept override { return L""; }
  const wchar_t* GetExeFileName() noexcept override { return L""; }
  // The pointer belongs to the stored string, so it is good only as long as this object lives.
  const wchar_t* GetDataFolder() noexcept override { return data_.c_str(); }
  const wchar_t* GetTempFolder() noexcept override { return L""; }
  const wchar_t* GetSettingsFileName() noexcept override { return L"BrowserSettings.xml"; }
  const wchar_t* GetBrowserThumbnailFolder() noexcept override { return thumbnails_.c_str(); }
  const wchar_t* GetIdentityString() noexcept override { return L""; }
  const wchar_t* GetEditorExeName() noexcept override { return L""; }
  const wchar_t* GetStandalonePlayerExeName() noexcept override { return L""; }
  // A feature is on exactly when its number is in the list; an empty list turns everything off,
  // and duplicates make no difference.
  BOOL IsFeatureEnabled(INT id) noexcept override {
    return std::find(features_.begin(), features_.end(), id) != features_.end() ? TRUE : FALSE;
  }

 private:
  std::wstring data_;
  std::wstring thumbnails_;
  std::vector<INT> features_;
};

}  // namespace bench
