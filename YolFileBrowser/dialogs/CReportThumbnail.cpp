/*
 * Drives the popup with two timers. ShowThumbnail stores the picture and the row, starts the
 * fade-in and arms the rest timer; CheckRest polls the pointer and the clock and turns to the
 * fade-out when the rest ends; StepFade moves the opacity and hides the window at zero. opacity_
 * carries over between fades, so a show in the middle of a fade-out brightens from the value
 * reached.
 */
#include "YolFileBrowser/dialogs/CReportThumbnail.h"

#include <QCursor>
#include <QPainter>
#include <algorithm>
#include <chrono>

#include "platform/ui/Dpi.h"
#include "platform/ui/Handle.h"

namespace {

// From 0 the opacity takes eight steps to 255 (32, 64 and so on to 224, then 255), about 200 ms at
// 25 ms a step.
constexpr int kOpacityStep = 32;
constexpr int kFadeStepMs = 25;
constexpr int kRestCheckMs = 200;
constexpr qint64 kLongestRestMs = 5000;
constexpr int kBelowPointer = 18;

}  // namespace

QRect FitThumbnail(QSize image, const QRect& area) {
  // Guards the divisions below, since an empty image has a width or height of zero or less.
  if (image.isEmpty() || area.isEmpty()) return area;
  const qint64 imageWidth = image.width();
  const qint64 imageHeight = image.height();
  QRect fitted = area;
  // Cross-multiplied in 64 bits to compare the aspect ratios without rounding: 1920x1080 in
  // 200x200 gives 216000 < 384000, so the width is filled, the height becomes 112 and each bar 44.
  if (imageHeight * area.width() < imageWidth * area.height()) {
    const int height = static_cast<int>(imageHeight * area.width() / imageWidth);
    const int bar = (area.height() - height) / 2;
    // setTop moves the edge and changes the height with it, so setHeight has to come after.
    fitted.setTop(area.top() + bar);
    fitted.setHeight(height);
  } else {
    const int width = static_cast<int>(imageWidth * area.height() / imageHeight);
    const int bar = (area.width() - width) / 2;
    fitted.setLeft(area.left() + bar);
    fitted.setWidth(width);
  }
  return fitted;
}

ReportThumbnailEnvironment::ReportThumbnailEnvironment()
    : cursor([] { return QCursor::pos(); }), nowMs([] {
        return static_cast<qint64>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
      }) {}

CReportThumbnail::CReportThumbnail(ReportThumbnailEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      environment_(std::move(environment)) {
  setObjectName(QStringLiteral("ReportThumbnail"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setCursor(Qt::ArrowCursor);
  setAutoFillBackground(false);
  fadeTimer_.setInterval(kFadeStepMs);
  restTimer_.setInterval(kRestCheckMs);
  connect(&fadeTimer_, &QTimer::timeout, this, [this] { StepFade(); });
  connect(&restTimer_, &QTimer::timeout, this, [this] { CheckRest(); });
}

void CReportThumbnail::ShowThumbnail(std::shared_ptr<QImage> image, const QRect& hotRect, int width, int height) {
  image_ = std::move(image);
  hotRect_ = hotRect;
  const QPoint pointer = environment_.cursor();
  setGeometry(pointer.x(), pointer.y() + kBelowPointer, width, height);
  if (!isVisible()) {
    // Set before show, so that a new popup does not flash up opaque.
    setWindowOpacity(opacity_ / 255.0);
    show();
  }
  repaint();
  if (opacity_ < 255) StartFade(+1);
  restTimer_.start();
  shownAtMs_ = environment_.nowMs();
}

void CReportThumbnail::StartFade(int direction) {
  fadeDirection_ = direction;
  fadeTimer_.start();
}

void CReportThumbnail::StepFade() {
  // Kept within range so that the next fade starts from a true end point.
  opacity_ = std::clamp(opacity_ + fadeDirection_ * kOpacityStep, 0, 255);
  setWindowOpacity(opacity_ / 255.0);
  const bool done = fadeDirection_ > 0 ? opacity_ == 255 : opacity_ == 0;
  if (!done) return;
  fadeTimer_.stop();
  if (fadeDirection_ < 0) hide();
  fadeDirection_ = 0;
}

void CReportThumbnail::CheckRest() {
  const bool onRow = hotRect_.contains(environment_.cursor());
  // The rest ends when the pointer leaves the row or more than 5000 ms have passed since the last
  // ShowThumbnail, which restarts the count.
  if (onRow && environment_.nowMs() - shownAtMs_ <= kLongestRestMs) return;
  restTimer_.stop();
  hotRect_ = QRect();
  StartFade(-1);
}

void CReportThumbnail::paintEvent(QPaintEvent*) {
  if (!image_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The black remains visible as a thin frame and as the bars beside the picture.
  painter.fillRect(rect(), Qt::black);
  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  const int marginX = static_cast<int>(scale.x);
  const int marginY = static_cast<int>(scale.y);
  const QRect area = rect().adjusted(marginX, marginY, -marginX, -marginY);
  painter.drawImage(FitThumbnail(image_->size(), area), *image_);
}
