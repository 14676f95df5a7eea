#pragma once
// What the in-process player asks of the browser for the one clip it plays:
// in/out points and user markers through exchange files, the still folder,
// the user's roles, the masked medical columns and the clip's comment. The
// browser makes one object per player start. The player calls it on the UI
// thread only; only the reference count is safe from other threads.

#include <string>

#include "platform/com/Unknown.h"
#include "platform/ui/Handle.h"

struct IServerApi : IUnknown {
  virtual HRESULT SetFrameWindow(HWND frame) = 0;
  virtual HRESULT Reserved1(void* value) = 0;
  virtual HRESULT Reserved2(IUnknown* first, IUnknown* second, INT mode) = 0;
  virtual HRESULT Reserved3() = 0;
  // The player's document after a content description file was opened.
  virtual HRESULT SetContentParser(IUnknown* parser) = 0;
  virtual HRESULT WritePlayStartLog() = 0;
  virtual HRESULT WritePlayEndLog() = 0;
  virtual HRESULT WriteEncodeStartLog(LPCWSTR exporterId, LPCWSTR outputPath) = 0;
  virtual HRESULT WriteEncodeEndLog(LPCWSTR exporterId, LPCWSTR outputPath) = 0;
  virtual HRESULT GetUserRoles(INT* first, INT* second, INT* third) = 0;
  // Downloads write the browser's data into the file at path; uploads read
  // the player's file back into the clip.
  virtual HRESULT DownloadInout(LPCWSTR path) = 0;
  virtual HRESULT UploadInout(LPCWSTR path) = 0;
  virtual HRESULT DownloadUserMarker(LPCWSTR path) = 0;
  virtual HRESULT UploadUserMarker(LPCWSTR path) = 0;
  // S_FALSE: nothing was written, the player keeps its local data.
  virtual HRESULT DownloadMaskPreset(LPCWSTR path) = 0;
  virtual BOOL IsMaskPresetUploadUsed() = 0;
  virtual HRESULT UploadMaskPreset(LPCWSTR path) = 0;
  virtual HRESULT DownloadExporterSetting(LPCWSTR path, LPCWSTR exporterId) = 0;
  virtual BOOL IsExporterSettingUploadUsed() = 0;
  virtual HRESULT UploadExporterSetting(LPCWSTR path, LPCWSTR exporterId) = 0;
  // folder receives the folder for still images; defaultFolder when the
  // browser has none of its own.
  virtual HRESULT GetStillFolderPath(LPCWSTR defaultFolder, std::wstring* folder) = 0;

 protected:
  ~IServerApi() = default;
};
PLATFORM_INTERFACE_ID(IServerApi, "88B73BF4-142E-48C8-B0C2-447A867D4F45");

// Column ids are those of the browser's column table.
struct IServerApiMedicalInfoMask : IUnknown {
  virtual BOOL IsMedicalInfoMaskUsed() = 0;
  virtual BOOL IsMedicalInfoMasked(INT column) = 0;

 protected:
  ~IServerApiMedicalInfoMask() = default;
};
PLATFORM_INTERFACE_ID(IServerApiMedicalInfoMask, "C98E3992-6AE3-4DA4-9C9A-20C4ADE284B9");

struct IServerApiClipComment : IUnknown {
  virtual HRESULT GetClipComment(std::wstring* comment) = 0;
  virtual HRESULT SetClipComment(LPCWSTR comment) = 0;

 protected:
  ~IServerApiClipComment() = default;
};
PLATFORM_INTERFACE_ID(IServerApiClipComment, "9E4A4F6B-8475-41D2-8497-F5EA1F169572");
