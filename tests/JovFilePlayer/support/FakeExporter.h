/*
 * Plays an exporter whose optional interfaces are chosen when it is created. The host's interface
 * queries go through FindInterface, which hides the ones not chosen, so the host sees an exporter
 * that lacks them. Calls that hand something over are logged as text in arrival order, and the
 * callbacks are kept so that a test can call the host back through them.
 */
#pragma once
// An in-process exporter for the host's tests: answers the optional faces a
// test switches on and records every call it receives ("Name(arguments)").

#include <string>
#include <vector>

#include "JovExporter.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class FakeExporter final
    : public platform::ComObject<IJovExporter, IJovExporterEncodeNotify, IJovExporterFixedDestFolder,
                                 IJovExporterSorvandInfo, IJovExporterAvailability, IJovExporterHostText,
                                 IJovExporterShareSetting> {
 public:
  // One switch for each optional interface, all off by default. hostValue is the one that stands
  // for IJovExporterAvailability, which carries SetHostValue.
  struct Faces {
    bool encodeNotify = false;
    bool fixedDestFolder = false;
    bool sorvandInfo = false;
    bool hostValue = false;
    bool hostText = false;
    bool shareSetting = false;
  };

  static platform::ComPtr<FakeExporter> Create(const wchar_t* name, GUID id, Faces faces) {
    return platform::ComPtr<FakeExporter>(new FakeExporter(name, id, faces));
  }

  std::vector<std::wstring> calls;
  platform::ComPtr<IJovEncodeNotifyCallback> encodeNotify;
  platform::ComPtr<IJovFixedDestFolderCallback> fixedDestFolder;
  // Returned by both the save and the load of share settings, so a test can make them fail.
  HRESULT shareSettingResult = S_OK;

  // The description points into this object's own strings, so its texts are valid only while the
  // exporter lives. The call is not logged.
  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    *out = {id_, name_.c_str(), localizedName_.c_str(), L"", JOV_EXPORTER_KIND_MOVIE};
    return S_OK;
  }
  // The two SetCallback overloads differ only in their parameter type, so they log different names
  // to stay distinguishable in calls.
  HRESULT SetCallback(IJovEncodeNotifyCallback* callback) noexcept override {
    calls.push_back(L"SetEncodeNotifyCallback()");
    encodeNotify = platform::ComPtr<IJovEncodeNotifyCallback>(callback);
    return S_OK;
  }
  HRESULT SetCallback(IJovFixedDestFolderCallback* callback) noexcept override {
    calls.push_back(L"SetFixedDestFolderCallback()");
    fixedDestFolder = platform::ComPtr<IJovFixedDestFolderCallback>(callback);
    return S_OK;
  }
  HRESULT Set(const wchar_t* text1, const wchar_t* text2, const wchar_t* text3,
              const wchar_t* text4) noexcept override {
    // The texts are joined as they are and must not be null. Texts a, b, c and d give
    // "SetSorvandInfo(a,b,c,d)".
    calls.push_back(std::wstring(L"SetSorvandInfo(") + text1 + L"," + text2 + L"," + text3 + L"," + text4 + L")");
    return S_OK;
  }
  HRESULT SetHostValue(std::int32_t value) noexcept override {
    calls.push_back(L"SetHostValue(" + std::to_wstring(value) + L")");
    return S_OK;
  }
  BOOL IsAvailable() noexcept override { return TRUE; }
  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  HRESULT SetHostText(const wchar_t* text) noexcept override {
    calls.push_back(std::wstring(L"SetHostText(") + text + L")");
    return S_OK;
  }
  // The path is only logged and no file is written. Logging comes before the result, so a call
  // that is made to fail still shows up.
  HRESULT SaveShareSetting(const wchar_t* filePath) noexcept override {
    calls.push_back(std::wstring(L"SaveShareSetting(") + filePath + L")");
    return shareSettingResult;
  }
  HRESULT LoadShareSetting(const wchar_t* filePath) noexcept override {
    calls.push_back(std::wstring(L"LoadShareSetting(") + filePath + L")");
    return shareSettingResult;
  }

 protected:
  // An interface that is switched off gets null here, before the base class can find it.
  // IJovExporter is not in the list, so it stays available whatever the switches say.
  void* FindInterface(REFIID iid) noexcept override {
    if ((iid == platform::IidOf<IJovExporterEncodeNotify>() && !faces_.encodeNotify) ||
        (iid == platform::IidOf<IJovExporterFixedDestFolder>() && !faces_.fixedDestFolder) ||
        (iid == platform::IidOf<IJovExporterSorvandInfo>() && !faces_.sorvandInfo) ||
        (iid == platform::IidOf<IJovExporterAvailability>() && !faces_.hostValue) ||
        (iid == platform::IidOf<IJovExporterHostText>() && !faces_.hostText) ||
        (iid == platform::IidOf<IJovExporterShareSetting>() && !faces_.shareSetting))
      return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  // The localized name always differs from the plain one, for example "Movie" and "Movie
  // (localized)", so a test can tell which of them the host used.
  FakeExporter(const wchar_t* name, GUID id, Faces faces)
      : name_(name), localizedName_(std::wstring(name) + L" (localized)"), id_(id), faces_(faces) {}

  std::wstring name_;
  std::wstring localizedName_;
  GUID id_;
  Faces faces_;
};
