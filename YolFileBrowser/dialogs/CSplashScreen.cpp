/*
 * Keeps one splash window in g_splash and closes it when two events have both come, in either
 * order: the request from CloseSplashScreen and the end of the minimum time. Each sets its flag
 * and calls CloseWhenBothHold. Closing leads to the window's deletion, which clears the QPointer.
 */
#include "YolFileBrowser/dialogs/CSplashScreen.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "common/ui/ScaledUiFont.h"
#include "platform/ui/Handle.h"

namespace {

constexpr int kMinimumShowMs = 2000;
constexpr int kFontPoints = 9;

// The UI thread alone shows, closes and destroys the splash.
QPointer<CSplashScreen> g_splash;

}  // namespace

CSplashScreen::CSplashScreen(IYolProductBrowserSetting* product)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), content_(LoadSplashContent(product)) {
  setObjectName(QStringLiteral("SplashScreen"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Qt does not erase the background first, so PaintSplash has to cover the whole window.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  GetDpiScale(platform::ui::HandleOf(this), scaleX, scaleY);
  CreateScaledUIFont(platform::ui::HandleOf(this), font_, static_cast<int>(kFontPoints * scaleX), 400);
  layout_ = LayOutSplash(content_, font_, scaleX, scaleY);
  setFixedSize(layout_.client);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
  }
}

void CSplashScreen::RequestClose() {
  closeRequested_ = true;
  CloseWhenBothHold();
}

void CSplashScreen::OnMinimumTimeElapsed() {
  minimumElapsed_ = true;
  CloseWhenBothHold();
}

void CSplashScreen::CloseWhenBothHold() {
  // A request after 500 ms waits for the 2000 ms mark; one after 3000 ms closes at once.
  if (closeRequested_ && minimumElapsed_) close();
}

void CSplashScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintSplash(painter, content_, layout_, font_, size());
}

void ShowSplashScreen(IYolProductBrowserSetting* product, SplashMinimumTimer timer) {
  if (g_splash) return;
  g_splash = new CSplashScreen(product);
  g_splash->show();
  // Paints now, without waiting for the event loop to deliver a paint event.
  g_splash->repaint();
  // The callback may outlive the window, so it holds a QPointer that turns null when the window is
  // destroyed.
  QPointer<CSplashScreen> splash = g_splash;
  auto elapsed = [splash] {
    if (splash) splash->OnMinimumTimeElapsed();
  };
  if (timer) {
    timer(elapsed);
  } else {
    QTimer::singleShot(kMinimumShowMs, splash, elapsed);
  }
}

void CloseSplashScreen() {
  if (g_splash) g_splash->RequestClose();
}

QWidget* CurrentSplashScreen() { return g_splash; }
