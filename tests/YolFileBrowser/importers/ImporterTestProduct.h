/*
 * Stands in for a product whose answers are fixed: the name is a constant, the other texts are
 * empty, display information is not implemented and each feature is off. The importer count and
 * end code are set once in Create and read back through ITestEnumPlan, so one object serves both
 * the host, as its product, and the plug-in, as its script.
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
  // The constructor is private, so outside code can get an instance only through here, already
  // held in a ComPtr.
  static platform::ComPtr<ImporterTestProduct> Create(ULONG importerCount, HRESULT endCode) {
    return platform::ComPtr<ImporterTestProduct>(new ImporterTestProduct(importerCount, endCode));
  }

  const wchar_t* GetProductName() override { return L"Test Product"; }
  // Leaves the caller's structure untouched, so nothing may be read from it after the call.
  HRESULT GetDisplayInfo(PRODUCT_DISPLAY_INFO*) override { return E_NOTIMPL; }
  const wchar_t* GetManualFileName() override { return L""; }
  const wchar_t* GetExeFileName() override { return L""; }
  const wchar_t* GetDataFolder() override { return L""; }
  const wchar_t* GetTempFolder() override { return L""; }
  const wchar_t* GetSettingsFileName() override { return L""; }
  const wchar_t* GetBrowserThumbnailFolder() override { return L""; }
  const wchar_t* GetIdentityString() override { return L""; }
  const wchar_t* GetEditorExeName() override { return L""; }
  const wchar_t* GetStandalonePlayerExeName() override { return L""; }
  BOOL IsFeatureEnabled(INT) override { return FALSE; }

  ULONG ImporterCount() override { return importerCount_; }
  HRESULT EndCode() override { return endCode_; }

 private:
  ImporterTestProduct(ULONG importerCount, HRESULT endCode) : importerCount_(importerCount), endCode_(endCode) {}

  const ULONG importerCount_;
  const HRESULT endCode_;
};
