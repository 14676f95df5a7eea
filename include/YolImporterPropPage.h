#pragma once
// The pages an importer adds to the browser's options sheet, asked for with
// QueryInterface. Pages are widgets built inside the plug-in; everything here
// runs on the UI thread.
//
// The browser calls GetPageCount, then CreatePage for each index, adds the
// page to its sheet and asks GetIcon for that index with size 0. When the
// sheet closes it drops the icons and calls DestroyPage for each page.

#include "platform/com/Unknown.h"

class QIcon;
class QWidget;

struct IYolImporterPropPage : IUnknown {
  virtual INT GetPageCount() noexcept = 0;
  // S_OK with the page (owned by the importer until DestroyPage);
  // E_INVALIDARG for an index not below the count.
  [[nodiscard]] virtual HRESULT CreatePage(INT index, QWidget** page) noexcept = 0;
  // 0 when the page was the importer's and is now gone, 1 otherwise.
  virtual INT DestroyPage(QWidget* page) noexcept = 0;
  // size 0 asks for the small icon. S_OK with the icon written into *icon, or
  // a failure code for no icon (*icon untouched).
  [[nodiscard]] virtual HRESULT GetIcon(INT index, INT size, QIcon* icon) noexcept = 0;
  // Drops an icon the importer handed out; answers 0.
  virtual INT ReleaseIcon(QIcon* icon) noexcept = 0;

 protected:
  ~IYolImporterPropPage() = default;
};
PLATFORM_INTERFACE_ID(IYolImporterPropPage, "2208E45C-0291-4A4E-B832-AF9BC91F665E");
