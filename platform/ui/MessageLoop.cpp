#include "platform/ui/MessageLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <climits>
#include <optional>

#include "platform/ui/InputMessage.h"

namespace platform::ui {
namespace {

QEvent::Type IdleProbeType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// A key goes first to the focus widget (or the window when nothing has the
// focus) and is then passed up to its parents; the filter sees only the
// first delivery.
bool IsFirstKeyReceiver(const QWidget& receiver) {
  const QWidget* focus = QApplication::focusWidget();
  return focus ? &receiver == focus : receiver.isWindow();
}

bool IsKeyEvent(QEvent::Type type) { return type == QEvent::KeyPress || type == QEvent::KeyRelease; }

bool IsMouseEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

}  // namespace

// One application event filter does both jobs: it hands input to the message
// filter, and every event it sees tells the idle detection that the queue
// was not empty.
//
// Idle detection: Qt has no public "queue is empty" signal (the glib
// dispatcher's aboutToBlock also fires while posted events wait). So after any
// event a probe is posted at the lowest priority, behind everything queued.
// When the probe arrives and no other event was delivered since it was posted,
// the queue held nothing else: that is an idle period. Otherwise the probe is
// posted again.
class MessageLoop::Hooks final : public QObject {
 public:
  Hooks(MessageFilter filter, IdleFunction idle) : filter_(std::move(filter)), idle_(std::move(idle)) {
    // The loop starts with an idle pass once whatever is queued has run.
    NoteActivity();
  }

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() == IdleProbeType()) return false;
    NoteActivity();
    if (!receiver->isWidgetType()) return false;
    auto& widget = static_cast<QWidget&>(*receiver);

    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) return FilterShortcutOverride(widget, static_cast<QKeyEvent&>(*event));
    if (IsKeyEvent(type)) return event->spontaneous() && IsFirstKeyReceiver(widget) && FilterKey(widget, *event);
    // Qt passes an ignored mouse event up to the parents as a copy that is no
    // longer spontaneous, so only the first delivery is filtered.
    if (IsMouseEvent(type)) return event->spontaneous() && Filter(widget, *event);
    return false;
  }

  bool event(QEvent* event) override {
    if (event->type() != IdleProbeType()) return QObject::event(event);
    probePosted_ = false;
    if (activity_) {
      activity_ = false;
      PostProbe();
      return true;
    }
    inIdle_ = true;
    if (idle_) idle_();
    inIdle_ = false;
    return true;
  }

 private:
  // The key press that a shortcut override announced, with the filter's verdict.
  struct AnnouncedPress {
    int key;
    bool consumed;
  };

  // Shortcuts are looked up before a key press is delivered, announced to the
  // focus widget as a shortcut override. The filter decides there, so that a
  // consumed key starts no shortcut either; the press that follows keeps
  // that verdict instead of being filtered again.
  bool FilterShortcutOverride(QWidget& widget, QKeyEvent& key) {
    if (!IsFirstKeyReceiver(widget)) return false;
    const bool consumed = Filter(widget, key);
    announced_ = AnnouncedPress{key.key(), consumed};
    if (consumed) key.accept();
    return consumed;
  }

  bool FilterKey(QWidget& widget, QEvent& event) {
    const auto& key = static_cast<const QKeyEvent&>(event);
    const std::optional<AnnouncedPress> announced = std::exchange(announced_, std::nullopt);
    if (event.type() == QEvent::KeyPress && announced && announced->key == key.key()) return announced->consumed;
    return Filter(widget, event);
  }

  bool Filter(QWidget& widget, const QEvent& event) {
    if (!filter_) return false;
    std::optional<MSG> message = InputMessageOf(widget, event);
    return message && filter_(&*message) != FALSE;
  }

  void NoteActivity() {
    if (inIdle_) return;
    activity_ = true;
    if (!probePosted_) PostProbe();
  }

  void PostProbe() {
    probePosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(IdleProbeType()), INT_MIN);
  }

  MessageFilter filter_;
  IdleFunction idle_;
  std::optional<AnnouncedPress> announced_;
  bool activity_ = false;
  bool probePosted_ = false;
  bool inIdle_ = false;
};

MessageLoop::MessageLoop(MessageFilter filter, IdleFunction idle)
    : hooks_(std::make_unique<Hooks>(std::move(filter), std::move(idle))) {
  QCoreApplication::instance()->installEventFilter(hooks_.get());
}

MessageLoop::~MessageLoop() { QCoreApplication::instance()->removeEventFilter(hooks_.get()); }

int MessageLoop::Run() { return QApplication::exec(); }

}  // namespace platform::ui
