#pragma once
// The floating tool palette of the annotation overlay: a frameless,
// translucent window of picture buttons painted from one ARGB picture. It
// holds the current tool and pen settings, which the drawing model reads
// from its worker threads (hence atomics), and posts its commands to the
// overlay. Everything else happens on the UI thread.

#include <QImage>
#include <QWidget>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "JovFilePlayer/preview/annotation/AnnoPaletteTable.h"
#include "JovFilePlayer/preview/annotation/CAnnoButton.h"
#include "JovPlayerSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

class CAnnoToolWnd : public QWidget {
 public:
  ~CAnnoToolWnd() override;

  // Makes the palette: its DPI scale, settings, pictures and bitmap.
  void Create();

  // Presents the palette with its top-left corner at the screen position.
  virtual void ShowAt(int x, int y);
  // Draws the buttons into the bitmap and shows it, moved to point if given.
  virtual void Redraw(std::optional<QPoint> point = std::nullopt);
  virtual void GetScale(float& scaleX, float& scaleY) const;
  virtual int GetStrokeMode() const { return tool_; }
  virtual int GetInkColor() const { return colour_; }
  virtual int GetPenThickness() const { return thickness_; }
  virtual int IsStrokeAutoClear() const { return autoErase_; }
  virtual int IsHighlight() const { return highlight_; }
  virtual int IsStrokeTransparent() const { return semiTransparent_; }

  int LastDrawingTool() const { return lastDrawingTool_; }
  const QImage& Bitmap() const { return bitmap_; }
  // The button of a slot of the table; null for an empty slot.
  const CAnnoButton* Button(int slot) const { return buttons_[static_cast<std::size_t>(slot)].get(); }
  // The resource id of the button under the point (client coordinates), or -1.
  int ToolHitTest(QPoint point) const;
  // The tool tip of a resource id, kept as the last one asked for; empty for
  // an id of no button.
  const std::wstring& TooltipTextOf(int resourceId);

 protected:
  CAnnoToolWnd(IJovPlayerSetting* settings, HWND owner);

  virtual void OnCreate() = 0;
  virtual void DrawButtons(QImage& bitmap) = 0;
  // Runs the click rules; true when a button was hit.
  virtual bool OnClick(QPoint point) = 0;

  // The cell of a button: half its picture's size times the scale.
  QSize CellSize() const;
  // The selection picture and the buttons of the slots wanted.
  void LoadButtons(bool (*wanted)(int slot));
  void MakeBitmap(QSize size);
  // Black at half alpha, then the slots' buttons from the top of column x
  // downwards; empty slots take no cell.
  void FillBackground(QImage& bitmap) const;
  void DrawColumn(QImage& bitmap, int firstSlot, int endSlot, int x);
  bool IsChosen(const AnnoButtonSlot& slot) const;
  // The first button of the group whose cell holds the point.
  const CAnnoButton* HitIn(AnnoButtonGroup group, QPoint point) const;
  void Post(UINT message) const;
  // The eraser gives way to the last drawing tool when a pen setting changes.
  void LeaveEraser();

  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

  platform::ComPtr<IJovPlayerSetting> settings_;
  HWND owner_;
  QImage bitmap_;
  std::shared_ptr<QImage> selectionImage_;
  std::array<std::shared_ptr<CAnnoButton>, kAnnoButtonSlots> buttons_;
  std::atomic<int> lastDrawingTool_{kAnnoToolFree};
  std::atomic<int> tool_{kAnnoToolFree};
  std::atomic<int> colour_{2};
  std::atomic<int> thickness_{1};
  std::atomic<int> autoErase_{0};
  std::atomic<int> highlight_{0};
  std::atomic<int> semiTransparent_{0};
  std::wstring tooltipText_;
  AnnoScale scale_{1.0f, 1.0f};
  bool created_ = false;
};
