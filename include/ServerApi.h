#pragma once
// What the in-process player asks of the browser for the one clip it plays:
// in/out points and user markers through exchange files, the still folder,
// the user's roles, the masked medical columns and the clip's comment. The
// browser makes one object per player start. The player calls it on the UI
// thread only; only the reference count is safe from other threads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RecordLogId.h"
#include "platform/com/Unknown.h"
#include "platform/ui/Handle.h"

struct IServerApi : IUnknown {
  virtual HRESULT SetFrameWindow(HWND frame) noexcept = 0;
  [[nodiscard]] virtual HRESULT Reserved1(void* value) noexcept = 0;
  [[nodiscard]] virtual HRESULT Reserved2(IUnknown* first, IUnknown* second, INT mode) noexcept = 0;
  // The frame has opened what its command line named.
  virtual HRESULT NotifyStartupOpenDone() noexcept = 0;
  // The player's document after a content description file was opened.
  virtual HRESULT SetContentParser(IUnknown* parser) noexcept = 0;
  virtual HRESULT WritePlayStartLog() noexcept = 0;
  virtual HRESULT WritePlayEndLog() noexcept = 0;
  // An exporter's encode log, passed on as the exporter gave it
  // (IJovEncodeNotifyCallback): the start fills record, the end names it.
  [[nodiscard]] virtual HRESULT WriteEncodeStartLog(std::int32_t channelCount, const std::int32_t* channelIndexes,
                                                    RECORD_LOG_ID* record) noexcept = 0;
  [[nodiscard]] virtual HRESULT WriteEncodeEndLog(RECORD_LOG_ID* record, std::int32_t result) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetUserRoles(INT* first, INT* second, INT* third) noexcept = 0;
  // Downloads write the browser's data into the file at path; uploads read
  // the player's file back into the clip.
  [[nodiscard]] virtual HRESULT DownloadInout(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT UploadInout(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT DownloadUserMarker(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT UploadUserMarker(LPCWSTR path) noexcept = 0;
  // S_FALSE: nothing was written, the player keeps its local data.
  [[nodiscard]] virtual HRESULT DownloadMaskPreset(LPCWSTR path) noexcept = 0;
  virtual BOOL IsMaskPresetUploadUsed() noexcept = 0;
  [[nodiscard]] virtual HRESULT UploadMaskPreset(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT DownloadExporterSetting(LPCWSTR path, LPCWSTR exporterId) noexcept = 0;
  virtual BOOL IsExporterSettingUploadUsed() noexcept = 0;
  [[nodiscard]] virtual HRESULT UploadExporterSetting(LPCWSTR path, LPCWSTR exporterId) noexcept = 0;
  // folder receives the folder for still images; defaultFolder when the
  // browser has none of its own.
  [[nodiscard]] virtual HRESULT GetStillFolderPath(LPCWSTR defaultFolder, std::wstring* folder) noexcept = 0;

 protected:
  ~IServerApi() = default;
};
PLATFORM_INTERFACE_ID(IServerApi, "88B73BF4-142E-48C8-B0C2-447A867D4F45");

// Column ids are those of the browser's column table.
struct IServerApiMedicalInfoMask : IUnknown {
  virtual BOOL IsMedicalInfoMaskUsed() noexcept = 0;
  virtual BOOL IsMedicalInfoMasked(INT column) noexcept = 0;

 protected:
  ~IServerApiMedicalInfoMask() = default;
};
PLATFORM_INTERFACE_ID(IServerApiMedicalInfoMask, "C98E3992-6AE3-4DA4-9C9A-20C4ADE284B9");

struct IServerApiClipComment : IUnknown {
  [[nodiscard]] virtual HRESULT GetClipComment(std::wstring* comment) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetClipComment(LPCWSTR comment) noexcept = 0;

 protected:
  ~IServerApiClipComment() = default;
};
PLATFORM_INTERFACE_ID(IServerApiClipComment, "9E4A4F6B-8475-41D2-8497-F5EA1F169572");

// Further faces a server of another make may offer; the browser offers none.
// Each fixed destination: preset name, destination, resolved path, user
// name and password (a secret: never logged).
struct FIXED_DEST_FOLDER {
  std::wstring presetName;
  std::wstring destination;
  std::wstring resolvedPath;
  std::wstring userName;
  std::wstring password;
  // Non-zero when the preset may be chosen.
  std::int32_t usable = 1;
};
using FixedDestFolderList = std::vector<std::shared_ptr<FIXED_DEST_FOLDER>>;

// Offered by a server that keeps editing information; its presence alone
// shows the options sheet's editing settings page.
struct IServerApiConnectionInfo : IUnknown {
 protected:
  ~IServerApiConnectionInfo() = default;
};
PLATFORM_INTERFACE_ID(IServerApiConnectionInfo, "93F720E0-00EA-4356-BE0C-8F481B03C27F");

struct IServerApiFixedDestFolder : IUnknown {
  virtual BOOL IsFixedDestFolderUsed() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetFixedDestFolderList(FixedDestFolderList* list) noexcept = 0;
  [[nodiscard]] virtual HRESULT ResolveDestFolder(LPCWSTR destination, std::wstring* resolvedPath) noexcept = 0;

 protected:
  ~IServerApiFixedDestFolder() = default;
};
PLATFORM_INTERFACE_ID(IServerApiFixedDestFolder, "E3584C08-7DAB-4AC7-A2B1-F1B8373B46A4");

struct IServerApiSorvandInfo : IUnknown {
  [[nodiscard]] virtual HRESULT GetSorvandInfo(std::wstring* text1, std::wstring* text2, std::wstring* text3,
                                               std::wstring* text4) noexcept = 0;

 protected:
  ~IServerApiSorvandInfo() = default;
};
PLATFORM_INTERFACE_ID(IServerApiSorvandInfo, "93F720E0-00EA-4356-BE0C-8F481B03C27F");

struct IServerApiExporterOption : IUnknown {
  virtual BOOL IsExporterOptionEnabled() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetExporterOptionText(std::wstring* text) noexcept = 0;

 protected:
  ~IServerApiExporterOption() = default;
};
PLATFORM_INTERFACE_ID(IServerApiExporterOption, "90BA07FE-C12F-4943-93A7-B6DAC15DE7DD");
