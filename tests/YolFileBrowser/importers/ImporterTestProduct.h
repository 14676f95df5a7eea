/*
 * Answers two interfaces from one object: the product setting gives fixed values, while the
 * enumeration plan gives back the count and code passed to Create. Both are const members, so the
 * answers stay the same for the object's lifetime and a test needs a new object for each plan.
 */
#pragma once
// A product identity for the importer host's tests that also tells the
// enumerating test plug-in how many importers to offer and how to end.

#include "ImporterPlugins/ScriptedImporterControl.h"
#include "YolProductSetting.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class ImporterTestProduct final : public platform::ComObject<IYolProductBrowserSetting, ITestEnumPlan> {
 public:
  static platform::ComPtr<ImporterTestProduct> Create(ULONG importerCount, HRESULT endCode) {
    return platform::ComPtr<ImporterTestProduct>(new ImporterTestProduct(importerCount, endCode));
  }

  const wchar_t* GetProductName() noexcept override { return L"Test Product"; }
  // The out structure is left untouched, so a caller must check the result before reading it.
  HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO*) noexcept override { return E_NOTIMPL; }
  const wchar_t* GetManualFileName() noexcept override { return L""; }
  const wchar_t* GetExeFileName() noexcept override { return L""; }
  const wchar_t* GetDataFolder() noexcept override { return L""; }
  const wchar_t* GetTempFolder() noexcept override { return L""; }
  const wchar_t* GetSettingsFileName() noexcept override { return L""; }
  const wchar_t* GetBrowserThumbnailFolder() noexcept override { return L""; }
  const wchar_t* GetIdentityString() noexcept override { return L""; }
  const wchar_t* GetEditorExeName() noexcept override { return L""; }
  const wchar_t* GetStandalonePlayerExeName() noexcept override { return L""; }
  // The feature number is ignored, so every feature reads as switched off.
  BOOL IsFeatureEnabled(INT) noexcept override { return FALSE; }

  ULONG ImporterCount() override { return importerCount_; }
  HRESULT EndCode() override { return endCode_; }

 private:
  ImporterTestProduct(ULONG importerCount, HRESULT endCode) : importerCount_(importerCount), endCode_(endCode) {}

  const ULONG importerCount_;
  const HRESULT endCode_;
};
