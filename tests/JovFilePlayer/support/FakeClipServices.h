/*
 * Answers clip comment and mask queries from public fields that a test fills in before, or changes
 * during, a run. A comment set through the interface replaces the current one, so the next read
 * returns it, and is also appended to a history the test can check. The remaining server calls do
 * nothing and report E_NOTIMPL or FALSE.
 */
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
  // Grows by one for each SetClipComment, repeats included, while a value the test puts directly
  // into comment does not appear here.
  std::vector<std::wstring> stored;
  BOOL maskUsed = FALSE;
  // Looked up apart from maskUsed: a column in this set is reported as masked even while maskUsed
  // is FALSE.
  std::set<INT> maskedColumns;

  HRESULT GetClipComment(std::wstring* out) noexcept override {
    *out = comment;
    return S_OK;
  }
  HRESULT SetClipComment(LPCWSTR text) noexcept override {
    // Null is taken as an empty comment. Storing into comment first lets the history record the
    // same normalised text: setting "a" and then null leaves stored as "a", "" and comment empty.
    comment = text ? text : L"";
    stored.push_back(comment);
    return S_OK;
  }
  BOOL IsMedicalInfoMaskUsed() noexcept override { return maskUsed; }
  BOOL IsMedicalInfoMasked(INT column) noexcept override { return maskedColumns.contains(column) ? TRUE : FALSE; }

  // The rest of the server interface is not used by the information tab.
  HRESULT SetFrameWindow(HWND) noexcept override { return E_NOTIMPL; }
  HRESULT Reserved1(void*) noexcept override { return E_NOTIMPL; }
  HRESULT Reserved2(IUnknown*, IUnknown*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT NotifyStartupOpenDone() noexcept override { return E_NOTIMPL; }
  HRESULT SetContentParser(IUnknown*) noexcept override { return E_NOTIMPL; }
  HRESULT WritePlayStartLog() noexcept override { return E_NOTIMPL; }
  HRESULT WritePlayEndLog() noexcept override { return E_NOTIMPL; }
  HRESULT WriteEncodeStartLog(std::int32_t, const std::int32_t*, RECORD_LOG_ID*) noexcept override { return E_NOTIMPL; }
  HRESULT WriteEncodeEndLog(RECORD_LOG_ID*, std::int32_t) noexcept override { return E_NOTIMPL; }
  HRESULT GetUserRoles(INT*, INT*, INT*) noexcept override { return E_NOTIMPL; }
  HRESULT DownloadInout(LPCWSTR) noexcept override { return E_NOTIMPL; }
  HRESULT UploadInout(LPCWSTR) noexcept override { return E_NOTIMPL; }
  HRESULT DownloadUserMarker(LPCWSTR) noexcept override { return E_NOTIMPL; }
  HRESULT UploadUserMarker(LPCWSTR) noexcept override { return E_NOTIMPL; }
  HRESULT DownloadMaskPreset(LPCWSTR) noexcept override { return E_NOTIMPL; }
  // The BOOL queries answer FALSE because an error code such as E_NOTIMPL is not zero and would
  // read as TRUE.
  BOOL IsMaskPresetUploadUsed() noexcept override { return FALSE; }
  HRESULT UploadMaskPreset(LPCWSTR) noexcept override { return E_NOTIMPL; }
  HRESULT DownloadExporterSetting(LPCWSTR, LPCWSTR) noexcept override { return E_NOTIMPL; }
  BOOL IsExporterSettingUploadUsed() noexcept override { return FALSE; }
  HRESULT UploadExporterSetting(LPCWSTR, LPCWSTR) noexcept override { return E_NOTIMPL; }
  HRESULT GetStillFolderPath(LPCWSTR, std::wstring*) noexcept override { return E_NOTIMPL; }
};
