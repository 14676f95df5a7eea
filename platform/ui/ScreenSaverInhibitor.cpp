/*
 * Hold records in wanted what the caller asks for and sends Inhibit or UnInhibit without waiting
 * for an answer. The cookie that a successful Inhibit returns stands for the hold, and UnInhibit
 * hands it back. A release during a pending request finds no cookie yet, so the answer's handler
 * checks wanted and releases then.
 */
#include "platform/ui/ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <optional>

namespace platform::ui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage ScreenSaverCall(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

}  // namespace

// Shared with the answer to a pending request, which may come after the
// inhibitor is gone and must then give the hold straight back.
struct ScreenSaverInhibitor::State {
  QDBusConnection bus;
  QString applicationName;
  QString reason;
  bool wanted = false;
  bool requesting = false;
  std::optional<uint> cookie;

  void Request(const std::shared_ptr<State>& self) {
    QDBusMessage call = ScreenSaverCall(QStringLiteral("Inhibit"));
    call << applicationName << reason;
    requesting = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The captured self keeps the state alive until the answer has been handled.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [self](QDBusPendingCallWatcher* done) {
      done->deleteLater();
      self->requesting = false;
      const QDBusPendingReply<uint> reply = *done;
      // With no cookie and requesting cleared, a later Hold(true) can ask again.
      if (reply.isError()) return;
      self->cookie = reply.value();
      if (!self->wanted) self->Release();
    });
  }

  void Release() {
    if (!cookie) return;
    QDBusMessage call = ScreenSaverCall(QStringLiteral("UnInhibit"));
    call << *cookie;
    // Forgetting the cookie here makes a second Release do nothing.
    cookie.reset();
    bus.send(call);
  }
};

ScreenSaverInhibitor::ScreenSaverInhibitor(QString applicationName, QString reason, QDBusConnection bus)
    : state_(std::make_shared<State>(
          State{std::move(bus), std::move(applicationName), std::move(reason), false, false, std::nullopt})) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() { Hold(false); }

void ScreenSaverInhibitor::Hold(bool held) {
  state_->wanted = held;
  if (!held) {
    state_->Release();
    return;
  }
  // Hold(true), Hold(false), Hold(true) before the first answer sends one request, whose cookie is
  // then kept.
  if (state_->cookie || state_->requesting || !state_->bus.isConnected()) return;
  state_->Request(state_);
}

}  // namespace platform::ui
