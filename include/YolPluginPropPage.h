#pragma once
// The pages the browser plug-in adds to the browser's options sheet, asked
// of the plug-in object with QueryInterface. They are used exactly as an
// importer's pages (YolImporterPropPage.h): pages are widgets built inside
// the plug-in with the same Qt, owned by it until DestroyPage.
//
// The page's window title is its place in the sheet's tree ("Branch::Page");
// OK reaches it as YOL_PROP_PAGE_APPLY_EVENT.
//
// Threads: the UI thread only.

#include "YolPropPageApply.h"
#include "platform/com/Unknown.h"

class QIcon;
class QWidget;

struct IYolPluginPropPage : IUnknown {
  virtual INT GetPageCount() noexcept = 0;
  // S_OK with the page; E_INVALIDARG for an index not below the count.
  [[nodiscard]] virtual HRESULT CreatePage(INT index, QWidget** page) noexcept = 0;
  // 0 when the page was the plug-in's and is now gone, 1 otherwise.
  virtual INT DestroyPage(QWidget* page) noexcept = 0;
  // size 0 asks for the small icon. S_OK with the icon written into *icon,
  // or a failure code for no icon (*icon untouched).
  [[nodiscard]] virtual HRESULT GetIcon(INT index, INT size, QIcon* icon) noexcept = 0;
  // Drops an icon the plug-in handed out; answers 0.
  virtual INT ReleaseIcon(QIcon* icon) noexcept = 0;

 protected:
  ~IYolPluginPropPage() = default;
};
PLATFORM_INTERFACE_ID(IYolPluginPropPage, "16D03EA9-9694-4C65-9CE5-B7B424290C76");
