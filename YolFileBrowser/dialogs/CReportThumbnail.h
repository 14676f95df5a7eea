#pragma once
// The popup that shows a clip's thumbnail beside the pointer while it rests
// on a report row. It fades in, stays while the pointer stays on the row for
// at most five seconds, then fades out. The fades step on a timer, so the
// UI thread never waits for them.

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Where the image goes inside area: as large as fits with its aspect ratio
// kept, centred, the rest left as bars.
QRect FitThumbnail(QSize image, const QRect& area);

// The pointer and the clock the popup asks; tests hand in their own.
struct ReportThumbnailEnvironment {
  std::function<QPoint()> cursor;
  std::function<qint64()> nowMs;

  ReportThumbnailEnvironment();
};

class CReportThumbnail final : public QWidget {
 public:
  explicit CReportThumbnail(ReportThumbnailEnvironment environment = {}, QWidget* parent = nullptr);

  // Shows or refreshes the popup 18 pixels below the pointer; hotRect is the
  // row, in screen coordinates, that keeps it shown.
  void ShowThumbnail(std::shared_ptr<QImage> image, const QRect& hotRect, int width, int height);

  // 0 (hidden) to 255 (opaque).
  int Opacity() const { return opacity_; }
  // True from a show until the fade-out has begun.
  bool IsResting() const { return restTimer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void StartFade(int direction);
  void StepFade();
  void CheckRest();

  ReportThumbnailEnvironment environment_;
  std::shared_ptr<QImage> image_;
  QRect hotRect_;
  int opacity_ = 0;
  int fadeDirection_ = 0;
  qint64 shownAtMs_ = 0;
  QTimer fadeTimer_;
  QTimer restTimer_;
};
