/*
 * Maps window names to view classes through one constant table and builds views from it.
 * CreateClipView looks up the row, creates the widget hidden, initialises it with the shared
 * objects and then runs the row's optional extra step.
 */
#include "YolFileBrowser/viewtable/ClipViewTable.h"

#include <algorithm>

#include "YolFileBrowser/views/CClipIconView.h"
#include "YolFileBrowser/views/CClipThumbListView.h"
#include "YolFileBrowser/views/calendar/CClipCalendarDateView.h"
#include "YolFileBrowser/views/calendar/CClipCalendarMonthView.h"
#include "YolFileBrowser/views/calendar/CClipCalendarReportView.h"
#include "YolFileBrowser/views/report/CClipReportView.h"

namespace {

template <typename View>
CClipBaseView* Make(QWidget* parent) {
  return new View(parent);
}

// The cast is unchecked: only rows whose view is a CClipReportView may name this function.
void InitReportColumns(CClipBaseView* view) { static_cast<CClipReportView*>(view)->InitColumns(); }

// The name is the lookup key, and the first match wins. Rows without a fifth entry have no extra
// step.
constexpr ClipViewKind kKinds[] = {
    {"ClipListView", 346, 1, &Make<CClipThumbListView>},
    {"ClipIconView", 347, 0, &Make<CClipIconView>},
    {"ClipCalendarMonthView", 354, 4, &Make<CClipCalendarMonthView>},
    {"ClipCalendarDateView", 353, 5, &Make<CClipCalendarDateView>},
    {"ClipReportView", 348, 3, &Make<CClipReportView>, &InitReportColumns},
    {"ClipCalendarReportView", 361, 6, &Make<CClipCalendarReportView>, &InitReportColumns},
};

}  // namespace

std::span<const ClipViewKind> ClipViewKinds() { return kKinds; }

CClipBaseView* CreateClipView(std::string_view windowName, QWidget* parent, IYolProductBrowserSetting* product,
                              std::shared_ptr<CClipDoc> doc, std::shared_ptr<CBrowserSetting> settings,
                              IYolColumnTable* columnTable, IJovLogWriter* log, HWND mainFrame) {
  const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [windowName](const ClipViewKind& k) { return k.windowName == windowName; });
  if (kind == std::end(kKinds)) return nullptr;
  CClipBaseView* view = kind->create(parent);
  QWidget* window = view->GetView();
  // Hidden before any setup, so a half-initialised view is not shown.
  window->hide();
  window->setObjectName(QString::fromUtf8(windowName.data(), static_cast<qsizetype>(windowName.size())));
  window->setProperty("controlId", kind->controlId);
  view->Initialize(product, std::move(doc), std::move(settings), columnTable, log, mainFrame);
  view->CreateThumbnailCreator(view->GetWnd());
  // Runs last because the columns are set up from objects that Initialize hands over.
  if (kind->initialized) kind->initialized(view);
  return view;
}
