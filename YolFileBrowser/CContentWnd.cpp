/*
 * Stores the parts it is given; Create then attaches the widget, refusing a null parent.
 */
#include "YolFileBrowser/CContentWnd.h"

CContentWnd::CContentWnd(ContentWndParts parts) : parts_(std::move(parts)) {}

BOOL CContentWnd::Create(QWidget* parent) {
  if (!parent) return FALSE;
  setParent(parent);
  setMinimumHeight(100);
  return TRUE;
}
