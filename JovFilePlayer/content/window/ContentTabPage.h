#pragma once
// The page that holds one tab of the content window. A tab posts its
// messages to its parent, which inside a tab widget is the widget's own
// page stack, so the page is that parent and hands them to the window.

#include <QWidget>

#include "platform/ui/Message.h"

class ContentTabPage final : public QWidget, public platform::ui::MessageTarget {
 public:
  ContentTabPage(QWidget* tab, platform::ui::MessageTarget& window);

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  platform::ui::MessageTarget& window_;
};
