#pragma once
// The options page a browser-side exporter adds to the browser's options
// sheet. The sheet asks an exporter whose descriptor has
// YOL_EXPORTER_FLAG_PROP_PAGE for IYolExporterPropPage, has it fill a page
// record, shows the page and hands the record back unchanged through
// IYolExporterPropPageRelease when the sheet has closed; an exporter without
// that face leaves the page to the sheet, which deletes the widget.
//
// The page's window title is its place in the sheet's tree ("Branch::Page");
// OK reaches it as YOL_PROP_PAGE_APPLY_EVENT.
//
// Threads: the UI thread only.

#include "YolPropPageApply.h"
#include "platform/com/Unknown.h"

class QIcon;
class QWidget;

// The exporter offers an options page.
inline constexpr UINT YOL_EXPORTER_FLAG_PROP_PAGE = 0x20;

struct YOL_EXPORTER_PROP_PAGE {
  // The page widget, built inside the exporter with the same Qt.
  QWidget* page;
  // The exporter's own; the sheet passes it back unchanged.
  void* context;
};

struct IYolExporterPropPage : IUnknown {
  // Fills *record; kind is 1 for the browser's options sheet.
  [[nodiscard]] virtual HRESULT CreatePropPage(YOL_EXPORTER_PROP_PAGE* record, INT kind) noexcept = 0;

 protected:
  ~IYolExporterPropPage() = default;
};
PLATFORM_INTERFACE_ID(IYolExporterPropPage, "B7E3F0C2-5A1D-4E8B-9C64-2F0D81A9E357");

struct IYolExporterPropPageIcon : IUnknown {
  // size 0 asks for the small icon; S_OK with the icon written into *icon.
  [[nodiscard]] virtual HRESULT GetPropPageIcon(INT size, QIcon* icon) noexcept = 0;

 protected:
  ~IYolExporterPropPageIcon() = default;
};
PLATFORM_INTERFACE_ID(IYolExporterPropPageIcon, "472551CB-50EA-4008-8546-4A9FBC0E7543");

struct IYolExporterPropPageRelease : IUnknown {
  // Takes back the page of a record CreatePropPage filled.
  [[nodiscard]] virtual HRESULT ReleasePropPage(YOL_EXPORTER_PROP_PAGE* record) noexcept = 0;

 protected:
  ~IYolExporterPropPageRelease() = default;
};
PLATFORM_INTERFACE_ID(IYolExporterPropPageRelease, "81B15167-4E75-4A28-8DFC-9298026A3755");
