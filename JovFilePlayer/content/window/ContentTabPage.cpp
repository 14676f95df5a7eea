/*
 * Wraps one tab in a layout without margins and passes each message it gets unchanged to the
 * window, returning the window's result.
 */
#include "JovFilePlayer/content/window/ContentTabPage.h"

#include <QVBoxLayout>

ContentTabPage::ContentTabPage(QWidget* tab, platform::ui::MessageTarget& window) : window_(window) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tab);
}

LRESULT ContentTabPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return window_.OnMessage(message, wParam, lParam);
}
