#pragma once
// The browser's clip comment and medical mask services as a test scripts
// them: the stored comment, whether masks are used and which columns are
// masked, and the comments stored through it.

#include <set>
#include <string>
#include <vector>

#include "ServerApi.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class FakeClipServices final
    : public platform::ComObject<IServerApi, IServerApiClipComment, IServerApiMedicalInfoMask> {
 public:
  static platform::ComPtr<FakeClipServices> Create() {
    return platform::ComPtr<FakeClipServices>(new FakeClipServices());
  }

  std::wstring comment;
  std::vector<std::wstring> stored;
  BOOL maskUsed = FALSE;
  std::set<INT> maskedColumns;

  HRESULT GetClipComment(std::wstring* out) override {
    *out = comment;
    return S_OK;
  }
  HRESULT SetClipComment(LPCWSTR text) override {
    comment = text ? text : L"";
    stored.push_back(comment);
    return S_OK;
  }
  BOOL IsMedicalInfoMaskUsed() override { return maskUsed; }
  BOOL IsMedicalInfoMasked(INT column) override { return maskedColumns.contains(column) ? TRUE : FALSE; }

  // The rest of the server interface is not used by the information tab.
  HRESULT SetFrameWindow(HWND) override { return E_NOTIMPL; }
  HRESULT Reserved1(void*) override { return E_NOTIMPL; }
  HRESULT Reserved2(IUnknown*, IUnknown*, INT) override { return E_NOTIMPL; }
  HRESULT NotifyStartupOpenDone() override { return E_NOTIMPL; }
  HRESULT SetContentParser(IUnknown*) override { return E_NOTIMPL; }
  HRESULT WritePlayStartLog() override { return E_NOTIMPL; }
  HRESULT WritePlayEndLog() override { return E_NOTIMPL; }
  HRESULT WriteEncodeStartLog(std::int32_t, const std::int32_t*, RECORD_LOG_ID*) override { return E_NOTIMPL; }
  HRESULT WriteEncodeEndLog(RECORD_LOG_ID*, std::int32_t) override { return E_NOTIMPL; }
  HRESULT GetUserRoles(INT*, INT*, INT*) override { return E_NOTIMPL; }
  HRESULT DownloadInout(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT UploadInout(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT DownloadUserMarker(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT UploadUserMarker(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT DownloadMaskPreset(LPCWSTR) override { return E_NOTIMPL; }
  BOOL IsMaskPresetUploadUsed() override { return FALSE; }
  HRESULT UploadMaskPreset(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT DownloadExporterSetting(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  BOOL IsExporterSettingUploadUsed() override { return FALSE; }
  HRESULT UploadExporterSetting(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT GetStillFolderPath(LPCWSTR, std::wstring*) override { return E_NOTIMPL; }
};
