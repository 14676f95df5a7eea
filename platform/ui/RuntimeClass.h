#pragma once
// The record through which a library's window class is made by a caller
// that knows only the record: its name and its creation function.

class QWidget;

struct CRuntimeClass {
  const char* m_lpszClassName;
  QWidget* (*m_pfnCreateObject)();

  // A new object of the class, or null when the class cannot be made that way.
  QWidget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};
