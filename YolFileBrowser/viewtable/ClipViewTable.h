#pragma once
// The clip views the content window makes, by window name: each is created
// hidden with its window name and control id and initialised over the
// shared clip document. UI thread only.

#include <QWidget>
#include <memory>
#include <span>
#include <string_view>

#include "YolFileBrowser/views/CClipBaseView.h"

struct ClipViewKind {
  std::string_view windowName;
  int controlId;
  // The "clipViewType" value that shows the view.
  INT viewType;
  CClipBaseView* (*create)(QWidget* parent);
  // What the view does once it holds the shared objects, if anything.
  void (*initialized)(CClipBaseView* view) = nullptr;
};

// The known views in their creation order.
std::span<const ClipViewKind> ClipViewKinds();

// The view for the window name as a hidden child of parent (owned by it),
// with its thumbnail creator and worker threads; null for a name no view has.
CClipBaseView* CreateClipView(std::string_view windowName, QWidget* parent, IYolProductBrowserSetting* product,
                              std::shared_ptr<CClipDoc> doc, std::shared_ptr<CBrowserSetting> settings,
                              IYolColumnTable* columnTable, IJovLogWriter* log, HWND mainFrame);
