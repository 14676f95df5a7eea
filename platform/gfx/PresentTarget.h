#pragma once
// The window a Direct3D device presents into: a widget that shows the last
// image presented to its window handle, stretched over its area, or the
// last picture, drawn when the widget paints. Devices on any thread reach
// it by handle; a handle whose widget is gone takes nothing, and nothing is
// painted into a gone widget.

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/gfx/HostPictureOps.h"
#include "platform/gfx/ScreenPicture.h"
#include "platform/ui/Handle.h"
#include "platform/win/Records.h"

namespace platform::gfx {

struct PresentSlot;

class PresentTarget : public QWidget {
 public:
  explicit PresentTarget(QWidget* parent = nullptr);
  ~PresentTarget() override;
  PresentTarget(const PresentTarget&) = delete;
  PresentTarget& operator=(const PresentTarget&) = delete;

  HWND Handle() const { return handle_; }

  // The last image presented, at the size it was presented, or the last
  // picture drawn at its size; null before.
  QImage LastPresented() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void NotePlace();
  void NoteScreen();
  // Draws picture straight into the window's pixels when the widget is
  // painted whole at the picture's size into a raster image of the
  // screen's format; false, with nothing drawn, otherwise.
  bool DrawIntoWindow(const ScreenPicture& picture, const QRegion& painted);
  // picture drawn into an image of its size, once for as long as it is the
  // one drawn so.
  QImage ImageOf(const std::shared_ptr<const ScreenPicture>& picture);

  std::shared_ptr<PresentSlot> slot_;
  HWND handle_;
  ConverterCache paintConverters_;
  // The picture drawn into an image last, and that image: a paint of part
  // of the widget draws from it.
  std::weak_ptr<const ScreenPicture> imagePicture_;
  QImage pictureImage_;
  // The window's pixels as this target's last draw straight into them
  // left them: their cache key, the target's place in them and the
  // picture's.
  struct DrawnInto {
    qint64 key;
    QRect placed;
    ScreenPlace place;
  };
  std::optional<DrawnInto> drawnInto_;
};

// Hands image to the present target of window and asks it to repaint. With
// waitForRefresh it first waits for the next refresh tick of the target's
// screen. S_PRESENT_OCCLUDED when window names no live present target.
[[nodiscard]] HRESULT PresentToWindow(HWND window, QImage image, bool waitForRefresh);
// The same with a picture drawn only when the target paints it.
[[nodiscard]] HRESULT PresentToWindow(HWND window, std::shared_ptr<const ScreenPicture> picture, bool waitForRefresh);

// The desktop rectangle of a present target at its last known place and
// size (noted when it is shown, moved or resized; a move of an ancestor
// alone goes unnoticed), readable from any thread; FALSE, with an empty
// rectangle, for any other handle.
BOOL GetWindowRect(HWND window, RECT* rect);

}  // namespace platform::gfx
