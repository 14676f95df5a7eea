#pragma once
// The exporter manager as the browser reaches it: the browser-side exporter
// plug-ins it found when it was made, by index, and new exporter objects by
// name. An exporter may offer menu items of its own through
// IYolExporterMenu. The browser calls these by slot, so their order is fixed.
//
// Threads: the browser's UI thread only.

#include <cstddef>

#include "platform/com/Unknown.h"

// An exporter's descriptor, 64 bytes. Filled by GetInfo, where the texts
// point into the manager's storage and stay valid while the manager lives;
// plug-ins fill the same record for the manager (YolExporterPlugin.h).
struct _YOL_EXPORTER_INFO {
  // Set by the caller; not read.
  UINT size;
  const wchar_t* name;
  GUID id;
  UINT flags;
  // The plug-in library's full path; plug-ins leave it null.
  const wchar_t* libraryPath;
  // Empty when the exporter gives none.
  const wchar_t* displayText;
  const void* reserved;
};
static_assert(sizeof(_YOL_EXPORTER_INFO) == 64);
static_assert(offsetof(_YOL_EXPORTER_INFO, name) == 8 && offsetof(_YOL_EXPORTER_INFO, id) == 16);
static_assert(offsetof(_YOL_EXPORTER_INFO, flags) == 32 && offsetof(_YOL_EXPORTER_INFO, libraryPath) == 40);
static_assert(offsetof(_YOL_EXPORTER_INFO, displayText) == 48 && offsetof(_YOL_EXPORTER_INFO, reserved) == 56);

struct IYolExporterManager : IUnknown {
  virtual INT GetCount() noexcept = 0;
  // E_FAIL for a null record or an index not below the count.
  [[nodiscard]] virtual HRESULT GetInfo(UINT index, _YOL_EXPORTER_INFO* info) noexcept = 0;
  // A new exporter of that exact name with one reference for the caller;
  // E_INVALIDARG for a null argument, E_FAIL when there is none.
  [[nodiscard]] virtual HRESULT CreateExporter(const wchar_t* name, IUnknown** exporter) noexcept = 0;

 protected:
  ~IYolExporterManager() = default;
};
PLATFORM_INTERFACE_ID(IYolExporterManager, "2D4C4DE5-D629-4356-B5F0-CCCB7FD2C04A");

struct IYolExporterMenu : IUnknown {
  virtual INT GetMenuItemCount() noexcept = 0;
  // The text stays the exporter's.
  [[nodiscard]] virtual HRESULT GetMenuItemText(INT index, const wchar_t** text) noexcept = 0;
  [[nodiscard]] virtual HRESULT InvokeMenuItem(INT index) noexcept = 0;

 protected:
  ~IYolExporterMenu() = default;
};
PLATFORM_INTERFACE_ID(IYolExporterMenu, "219D9FCC-A0E1-4431-8BA3-F357FF8F59BE");

// The slots of the DVD-video exporter the browser calls, found by its
// descriptor GUID rather than by an interface id: operation 6 takes the clips,
// operation 8 runs the export. The other slots belong to the exporter.
struct IYolDvdVideoExporter : IUnknown {
  [[nodiscard]] virtual HRESULT ExporterOperation3() noexcept = 0;
  [[nodiscard]] virtual HRESULT ExporterOperation4() noexcept = 0;
  [[nodiscard]] virtual HRESULT ExporterOperation5() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetClips(INT count, struct IYolClipInfo** clips) noexcept = 0;
  [[nodiscard]] virtual HRESULT ExporterOperation7() noexcept = 0;
  [[nodiscard]] virtual HRESULT Run(INT argument) noexcept = 0;

 protected:
  ~IYolDvdVideoExporter() = default;
};
