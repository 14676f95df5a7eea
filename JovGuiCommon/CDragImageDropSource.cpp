#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

#include "JovGuiCommon.h"
#include "platform/ui/Services.h"

CDragImageDropSource::CDragImageDropSource(std::shared_ptr<QPixmap> dragImage) noexcept
    : dragImage_(std::move(dragImage)) {}

CDragImageDropSource::~CDragImageDropSource() = default;

Qt::DropAction CDragImageDropSource::DoDragDrop(QWidget* source, std::unique_ptr<QMimeData> data, QPoint hotSpot,
                                                Qt::DropActions supported, Qt::DropAction preferred) noexcept {
  if (!source || !data) return Qt::IgnoreAction;
  try {
    // The platform's drag moves the pixmap with the cursor, over windows of
    // other programs too, for the whole drag.
    QDrag drag(source);
    drag.setMimeData(data.release());
    if (dragImage_) {
      drag.setPixmap(*dragImage_);
      drag.setHotSpot(hotSpot);
    }
    return platform::ui::CurrentServices().drags->Run(drag, supported, preferred);
  } catch (...) {
    return Qt::IgnoreAction;
  }
}
