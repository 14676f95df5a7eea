#pragma once
// The content file writer for clips: turns one clip record into a content
// description file (".hdx") through the content parser, for the player to
// open. One thread at a time.

#include "YolClipInfo.h"
#include "platform/com/Export.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

struct IYolClipInfoHdxWriter : IUnknown {
  // The movie path's file name without folder and extension, with ".hdx".
  // Copied when the buffer holds it with its terminator; length is set to
  // that capacity (name length + 1) in any case. S_OK.
  [[nodiscard]] virtual HRESULT GetContentFileName(LPCWSTR moviePath, LPWSTR buffer, ULONG* length) noexcept = 0;
  // Builds the clip's document and saves it at the path; with version set,
  // the document is written as version 1. The save's own result.
  [[nodiscard]] virtual HRESULT WriteContentFile(LPCWSTR path, BOOL version) noexcept = 0;
  // Two texts kept for the caller (null means empty); nothing reads them.
  [[nodiscard]] virtual HRESULT SetTexts(LPCWSTR first, LPCWSTR second) noexcept = 0;
  virtual HRESULT SetClipInfo(IYolClipInfo* clip) noexcept = 0;
  // Non-zero writes movie and still paths as the clip gives them, 0 their
  // file names alone.
  virtual HRESULT SetFullPath(BOOL fullPath) noexcept = 0;
  // The share credentials written into every channel when the user name is
  // not empty.
  [[nodiscard]] virtual HRESULT SetUserNamePassword(LPCWSTR userName, LPCWSTR password) noexcept = 0;

 protected:
  ~IYolClipInfoHdxWriter() = default;
};
PLATFORM_INTERFACE_ID(IYolClipInfoHdxWriter, "65E20CD7-D596-4CD4-B98A-0A14E074DB96");

// E_FAIL when "PaxContentParser.dll" cannot be loaded or gives no class factory.
HRESULT CreateClipInfoHdxWriter(IYolClipInfoHdxWriter** writer);
