// The frame's menu bar and commands: the menus rebuilt each time the bar
// opens, the panel toggles with the splitter layout, the Delete key, the
// exporters' items and the manual.
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>

#include "YolFileBrowser/dialogs/CDlgAbout.h"
#include "YolFileBrowser/mainframe/CMainFrame.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

namespace {

// True for the widget itself and for descendants in the same window. A null on either side gives
// false, so a missing focus widget matches nothing.
bool Contains(QWidget* outer, QWidget* inner) {
  return outer && inner && (outer == inner || outer->isAncestorOf(inner));
}

// Draws a black square the size of a check box indicator and fills all but its border with the
// colour. COLORREF keeps red in the lowest byte, so 0x00FF8000 is red 0, green 128, blue 255. The
// border is the scale cut to whole pixels: 1 at 1.5, 2 at 2.0.
QIcon LabelSwatch(COLORREF colour, float scaleX, float scaleY) {
  const QStyle* style = QApplication::style();
  const int width = style->pixelMetric(QStyle::PM_IndicatorWidth);
  const int height = style->pixelMetric(QStyle::PM_IndicatorHeight);
  QPixmap swatch(width, height);
  swatch.fill(Qt::black);
  QPainter painter(&swatch);
  const int insetX = static_cast<int>(scaleX);
  const int insetY = static_cast<int>(scaleY);
  painter.fillRect(QRect(insetX, insetY, width - 2 * insetX, height - 2 * insetY),
                   QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                          static_cast<int>((colour >> 16) & 0xFF)));
  return QIcon(swatch);
}

// Takes the action out of the menu without deleting it, so a later rebuild can show it again. A
// command that was not found is passed as null and ignored.
void RemoveCommand(QMenu& menu, QAction* action) {
  if (action) menu.removeAction(action);
}

}  // namespace

void CMainFrame::CreateMenus() {
  for (const FrameMenuItem& top : LoadFrameMenu()) {
    QMenu* menu = menuBar()->addMenu(QString::fromStdWString(top.text));
    // The position doubles as the menu's identity: RebuildMenus uses the same constants to index
    // both the loaded menu and the menu bar, so the two must keep the same order.
    const int position = static_cast<int>(menuBar()->actions().size()) - 1;
    if (position == kMenuView || position == kMenuClip || position == kMenuTool) {
      connect(menu, &QMenu::aboutToShow, this, [this] { RebuildMenus(); });
    } else {
      CopyPopup(top, *menu);
    }
    // Comes after the aboutToShow connection above; Qt runs the handlers of a signal in the order
    // they were connected.
    commands_.UpdateBeforeShowing(*menu);
  }
  // Fills the three menus once, as they were added empty and would otherwise stay so until opened.
  RebuildMenus();
}

void CMainFrame::RebuildMenus() {
  for (QMenu* popup : popups_) popup->deleteLater();
  popups_.clear();
  // Starts from the complete menu each time, because the rebuild steps remove entries according to
  // current settings and features.
  const std::vector<FrameMenuItem> fresh = LoadFrameMenu();
  RebuildViewMenu(fresh[kMenuView]);
  RebuildClipMenu(fresh[kMenuClip]);
  RebuildToolMenu(fresh[kMenuTool]);
}

// An item with children becomes a submenu by recursion, an id of 0 a separator, anything else a
// command.
void CMainFrame::CopyPopup(const FrameMenuItem& source, QMenu& target) {
  // Deletes only actions the menu itself owns, such as its separators.
  target.clear();
  for (const FrameMenuItem& item : source.items) {
    if (!item.items.empty()) {
      auto* popup = new QMenu(QString::fromStdWString(item.text), this);
      popups_.push_back(popup);
      CopyPopup(item, *popup);
      target.addMenu(popup);
    } else if (item.id == 0) {
      target.addSeparator();
    } else {
      QAction* action = commands_.Add(item.id, QString::fromStdWString(item.text));
      // Sets the text on the action itself, so one changed by an earlier rebuild, such as a label
      // title, starts again from the menu's own text.
      action->setText(QString::fromStdWString(item.text));
      target.addAction(action);
    }
  }
}

void CMainFrame::RebuildViewMenu(const FrameMenuItem& fresh) {
  QMenu* view = menuBar()->actions().value(kMenuView)->menu();
  CopyPopup(fresh, *view);
  if (exporterItems_.empty()) return;
  view->addSeparator();
  // Item i gets the command kCommandFirstExporterItem + i. The limit applied while collecting
  // keeps these ids inside the range that OnCommand reserves.
  for (UINT i = 0; i < exporterItems_.size(); ++i) {
    const QString text = QString::fromStdWString(exporterItems_[i]->text);
    QAction* action = commands_.Add(kCommandFirstExporterItem + i, text);
    action->setText(text);
    view->addAction(action);
  }
}

void CMainFrame::RebuildClipMenu(const FrameMenuItem& fresh) {
  QMenu* clip = menuBar()->actions().value(kMenuClip)->menu();
  CopyPopup(fresh, *clip);
  if (!settings_->GetCutToolButtonEnable()) RemoveCommand(*clip, commands_.Find(kCommandOpenInPlayer));
  if (!settings_->GetCopyButtonEnable()) RemoveCommand(*clip, commands_.Find(kCommandCopyClip));
  // Depends on no setting, unlike its neighbours: the entry is taken out at every rebuild.
  RemoveCommand(*clip, commands_.Find(kCommandConvertClip));
  if (!settings_->GetDeleteButtonEnable()) RemoveCommand(*clip, commands_.Find(kCommandDeleteClip));
  if (!product_->IsFeatureEnabled(kFeatureStereoContent)) RemoveCommand(*clip, commands_.Find(kCommandSet3dContent));

  for (QAction* entry : clip->actions()) {
    QMenu* labels = entry->menu();
    // Recognises the label submenu by its first command rather than by its text or position.
    if (!labels || !labels->actions().contains(commands_.Find(kCommandFirstLabel))) continue;
    for (UINT i = 0; i < kCommandLabelCount; ++i) {
      // The result is used unchecked, so the menu must contain all kCommandLabelCount label
      // commands in one unbroken run of ids.
      QAction* label = commands_.Find(kCommandFirstLabel + i);
      const INT index = static_cast<INT>(i);
      const wchar_t* title = settings_->GetLabelTitle(index);
      label->setText(QString::fromWCharArray(title ? title : L""));
      label->setIcon(LabelSwatch(settings_->GetLabelColor(index), scaleX_, scaleY_));
    }
    break;
  }
}

void CMainFrame::RebuildToolMenu(const FrameMenuItem& fresh) {
  QMenu* tool = menuBar()->actions().value(kMenuTool)->menu();
  CopyPopup(fresh, *tool);
  if (!product_->IsFeatureEnabled(kFeatureInformationFileEditor))
    RemoveCommand(*tool, commands_.Find(kCommandInformationFileEditor));
  // This feature works the other way round from the one above: having it removes the entry.
  if (product_->IsFeatureEnabled(kFeatureNoPlayerOptions)) RemoveCommand(*tool, commands_.Find(kCommandPlayerOptions));
}

// Tries the frame's own commands, then the exporter range, then the content window, and returns
// true once one has taken the id. The content window check covers the time before it is created,
// as the menus are built earlier.
bool CMainFrame::OnCommand(UINT id) {
  if (destroyed_) return false;
  switch (id) {
    case kCommandStatusBar:
      TogglePanel(*statusBar_, &CBrowserSetting::GetStatusBarShow, &CBrowserSetting::SetStatusBarShow);
      return true;
    case kCommandPresetsPanel:
      TogglePanel(*catalogPanel_, &CBrowserSetting::GetCatalogPanelShow, &CBrowserSetting::SetCatalogPanelShow);
      // The list bar has buttons for this panel too, which must follow the new state.
      listBar_->UpdatePresetsPanelButtons();
      return true;
    case kCommandOperationPanel:
      TogglePanel(*targetPanel_, &CBrowserSetting::GetTargetPanelShow, &CBrowserSetting::SetTargetPanelShow);
      return true;
    case kCommandClipInformation:
      ToggleClipInformation();
      return true;
    case kCommandDeleteKey:
      RouteDelete();
      return true;
    case kCommandHelp:
      OpenManual();
      return true;
    case kCommandAbout: {
      CDlgAbout about(product_.Get(), this);
      about.DoModal();
      return true;
    }
    case kCommandAppExit:
      close();
      return true;
    default:
      break;
  }
  // Claims the whole reserved range, even ids with no item behind them; InvokeExporterItem ignores
  // those.
  if (id >= kCommandFirstExporterItem && id < kCommandFirstExporterItem + kExporterItemLimit) {
    InvokeExporterItem(id);
    return true;
  }
  return contentWnd_ && contentWnd_->OnCommand(id);
}

bool CMainFrame::OnUpdateCommand(UINT id, platform::ui::CommandState& state) {
  if (destroyed_) return false;
  switch (id) {
    case kCommandStatusBar:
      state.checked = statusBar_->isVisible();
      return true;
    case kCommandPresetsPanel:
      state.checked = catalogPanel_->isVisible();
      return true;
    case kCommandOperationPanel:
      state.checked = targetPanel_->isVisible();
      return true;
    case kCommandClipInformation: {
      // A pane of height 0 counts as closed, and the flag is corrected to match. With the flag at
      // 1 and height 0, the flag becomes 0, so the next toggle opens the pane instead of merely
      // clearing the flag.
      const bool shown = settings_->GetClipPropShow() != 0 && settings_->GetClipPropHeight() != 0;
      settings_->SetClipPropShow(shown ? 1 : 0);
      state.checked = shown;
      return true;
    }
    case kCommandHelp:
      state.enabled = std::filesystem::is_regular_file(ManualPath());
      return true;
    default:
      break;
  }
  if (id >= kCommandFirstExporterItem && id < kCommandFirstExporterItem + kExporterItemLimit) {
    state.enabled = true;
    return true;
  }
  return contentWnd_ && contentWnd_->OnUpdateCommand(id, state);
}

// Goes by the setting rather than isVisible, which is false for every child while the frame itself
// is hidden.
void CMainFrame::TogglePanel(QWidget& panel, INT (CBrowserSetting::*get)(), void (CBrowserSetting::*set)(INT)) {
  const bool wasShown = ((*settings_).*get)() != 0;
  panel.setVisible(!wasShown);
  ((*settings_).*set)(wasShown ? 0 : 1);
  LayOutSplitter();
}

void CMainFrame::ToggleClipInformation() {
  // A closed pane with no height would open invisibly, so it gets 200; a height set earlier is
  // kept.
  if (!settings_->GetClipPropShow() && settings_->GetClipPropHeight() == 0) settings_->SetClipPropHeight(200);
  settings_->SetClipPropShow(settings_->GetClipPropShow() ? 0 : 1);
  LayOutSplitter();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Resizes can arrive while the frame is being built or after it was destroyed; the flag covers
  // the latter, the null checks in LayOutSplitter the former.
  if (!destroyed_) LayOutSplitter();
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) screenSaver_.Hold(isActiveWindow());
}

void CMainFrame::LayOutSplitter() {
  if (!listBar_ || !splitter_) return;
  // Applies pending layout changes now, since a panel just shown or hidden would otherwise leave
  // the splitter with its old height.
  if (layoutHost_ && layoutHost_->layout()) layoutHost_->layout()->activate();
  // The splitter's own height is the client area less the bars around it.
  const int rows = splitter_->height() - splitter_->handleWidth();
  const int information = settings_->GetClipPropShow() ? settings_->GetClipPropHeight() : 0;
  // The content window keeps at least 100. With 600 rows and an information height of 200 the
  // split is 400 and 200; with 250 rows it is 100 and 150; with 80 rows the pane gets 0.
  const int content = std::max(100, rows - information);
  splitter_->setSizes({content, std::max(0, rows - content)});
}

void CMainFrame::OnSplitterMoved() {
  if (!splitter_) return;
  // Dragging the bar counts as opening the pane, even if it was switched off.
  if (!settings_->GetClipPropShow()) settings_->SetClipPropShow(1);
  QList<int> sizes = splitter_->sizes();
  if (sizes.size() < 2) return;
  // Enforces the same minimum as LayOutSplitter: 60 and 540 become 100 and 500. The sizes are read
  // back because the splitter may adjust what it is given.
  if (sizes[0] < 100) {
    const int rows = sizes[0] + sizes[1];
    sizes = {100, std::max(0, rows - 100)};
    splitter_->setSizes(sizes);
    sizes = splitter_->sizes();
  }
  // May store 0 when the pane is dragged shut; OnUpdateCommand then clears the show flag.
  settings_->SetClipPropHeight(sizes[1]);
}

// Decides by keyboard focus what Delete means. Clips and presets are both deleted through commands
// posted to the content window.
void CMainFrame::RouteDelete() {
  QWidget* focus = QApplication::focusWidget();
  const HWND content = platform::ui::HandleOf(contentWnd_.get());
  if (Contains(contentWnd_.get(), focus)) {
    platform::ui::PostMessage(content, WM_COMMAND, kCommandDeleteClip, 0);
  } else if (Contains(catalogPanel_.get(), focus)) {
    platform::ui::PostMessage(content, WM_COMMAND, kCommandDeletePreset, 0);
  } else if (focus) {
    // For any other focus, such as a text field, the key press is handed straight to the widget,
    // which then edits as usual.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
  }
}

void CMainFrame::InvokeExporterItem(UINT command) {
  const std::size_t item = command - kCommandFirstExporterItem;
  // Ids in the reserved range can exceed the number of items collected.
  if (item >= exporterItems_.size()) return;
  if (auto menu = platform::QueryAs<IYolExporterMenu>(exporterItems_[item]->exporter.Get());
      menu && FAILED(menu->InvokeMenuItem(exporterItems_[item]->index)))
    log_.Warn(L"exporter menu item failed : %s", exporterItems_[item]->text.c_str());
}

std::filesystem::path CMainFrame::ManualPath() const {
  const wchar_t* name = product_->GetManualFileName();
  // An empty path stands for "no manual"; it disables the help command and makes OpenManual
  // return.
  if (!name || !*name) return {};
  return environment_.programFolder / platform::WideToUtf8(name);
}

void CMainFrame::OpenManual() {
  const std::filesystem::path manual = ManualPath();
  // Checked again here, as the file may have gone since the menu item was last updated.
  if (manual.empty() || !std::filesystem::is_regular_file(manual)) return;
  const std::wstring path = platform::Utf8ToWide(manual.string());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool opened = platform::ui::CurrentServices().documents->Open(path);
  // Qt stacks override cursors, so each one set needs exactly one restore before any return.
  QApplication::restoreOverrideCursor();
  if (!opened) log_.Error(L"manual not opened : %s", path.c_str());
}
