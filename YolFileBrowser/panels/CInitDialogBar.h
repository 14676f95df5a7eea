#pragma once
// The base of the browser's docking panels (presets, list bar, operations).
// Create makes the bar a child of its parent under its control id and then
// runs the virtual OnInitDialogBar; a subclass sets up its controls there.
// UI thread only.

#include <QWidget>
#include <string>

#include "platform/win/Types.h"

// Bar styles: the frame's edge a panel docks at and its border.
inline constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
inline constexpr DWORD CBRS_BORDER_TOP = 0x0200;
inline constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;

class CInitDialogBar : public QWidget {
 public:
  CInitDialogBar() = default;

  // TRUE when the bar was made and OnInitDialogBar succeeded.
  [[nodiscard]] virtual BOOL Create(QWidget* parent, UINT templateId, DWORD style, UINT id);
  [[nodiscard]] virtual BOOL Create(QWidget* parent, const wchar_t* templateName, DWORD style, UINT id);

  UINT TemplateId() const { return templateId_; }
  DWORD BarStyle() const { return style_; }
  UINT ControlId() const { return id_; }

 protected:
  [[nodiscard]] virtual BOOL OnInitDialogBar() { return TRUE; }

 private:
  [[nodiscard]] BOOL CreateBar(QWidget* parent, DWORD style, UINT id);

  UINT templateId_ = 0;
  std::wstring templateName_;
  DWORD style_ = 0;
  UINT id_ = 0;
};
