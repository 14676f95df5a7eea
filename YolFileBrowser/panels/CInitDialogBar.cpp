/*
 * Both Create overloads record their template and share CreateBar, which stores parent, style and
 * id before the virtual OnInitDialogBar, so overrides can rely on them.
 */
#include "YolFileBrowser/panels/CInitDialogBar.h"

BOOL CInitDialogBar::Create(QWidget* parent, UINT templateId, DWORD style, UINT id) {
  templateId_ = templateId;
  return CreateBar(parent, style, id);
}

BOOL CInitDialogBar::Create(QWidget* parent, const wchar_t* templateName, DWORD style, UINT id) {
  // A wstring cannot be assigned from null, so null becomes an empty name.
  templateName_ = templateName ? templateName : L"";
  return CreateBar(parent, style, id);
}

BOOL CInitDialogBar::CreateBar(QWidget* parent, DWORD style, UINT id) {
  if (!parent) return FALSE;
  setParent(parent);
  style_ = style;
  id_ = id;
  setObjectName(QString::number(id));
  return OnInitDialogBar();
}
