/*
 * Hosts the scrolled items and the button bar, and turns the search and clear messages into calls
 * on the base view. SetContext and SetClock take effect only if called before CreateFinder, which
 * copies their values into the context given to the items. SetMessageWindows may come before or
 * after it, since both hand the window handles to the bar.
 */
#include "YolFileBrowser/finder/CFinderFrameView.h"

#include "YolFileBrowser/finder/FinderMessages.h"
#include "platform/ui/MessageBridge.h"

CFinderFrameView::CFinderFrameView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FinderView"));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(67, 67, 67));
  setPalette(colours);
  setAutoFillBackground(true);
}

void CFinderFrameView::SetContext(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                                  IYolColumnTable* columns, IJovLogWriter* log) {
  product_ = platform::ComPtr<IYolProductBrowserSetting>(product);
  settings_ = std::move(settings);
  columns_ = platform::ComPtr<IYolColumnTable>(columns);
  log_ = CJovLog(log);
}

void CFinderFrameView::SetMessageWindows(HWND mainWindow, HWND contentWindow) {
  mainWindow_ = mainWindow;
  contentWindow_ = contentWindow;
  if (buttons_) buttons_->SetWindows(mainWindow_, platform::ui::HandleOf(this), contentWindow_);
}

void CFinderFrameView::CreateFinder() {
  baseView_ = new CFinderBaseView(this);
  baseView_->SetContext(product_.Get(), settings_, columns_.Get(), FinderItemContext{settings_, clock_, log_});
  baseView_->CreateItems();
  buttons_ = new CFinderButton(this);
  buttons_->SetWindows(mainWindow_, platform::ui::HandleOf(this), contentWindow_);
}

LRESULT CFinderFrameView::OnMessage(UINT message, WPARAM, LPARAM) {
  // Until CreateFinder has run there is nothing to apply or clear, so no refresh is requested
  // either.
  if ((message != kFinderSearchMessage && message != kFinderClearMessage) || !baseView_) return 0;
  if (message == kFinderSearchMessage)
    baseView_->ApplyControls();
  else
    baseView_->ClearConditions();
  // Requested only after the items have changed, so that the content window filters by the new
  // conditions.
  platform::ui::PostMessage(contentWindow_, WM_CLIP_LIST_REFRESH, 0, 0);
  return 0;
}

void CFinderFrameView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!buttons_ || buttons_->isHidden() || !baseView_) return;
  // The bar spans the finder's width, so that its buttons show their texts whole.
  const int barHeight = buttons_->FitToWidth(width());
  buttons_->setGeometry(0, height() - barHeight, width(), barHeight);
  buttons_->show();
  // The items get what the bar leaves: with a height of 400 and a bar of 60, the bar starts at 340
  // and the base view covers 0 to 340.
  baseView_->setGeometry(0, 0, width(), height() - barHeight);
}
