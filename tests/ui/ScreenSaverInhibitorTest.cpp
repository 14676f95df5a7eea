/*
 * Checks which D-Bus calls a ScreenSaverInhibitor makes, using a fake screen saver on a bus daemon
 * started for the test. The fixture opens two connections to that bus: one offers the fake under
 * the freedesktop name, the other goes to the inhibitor. Both ends live in the test's thread, so
 * the fake answers only while events are processed, which CallsAfter does. Each test has a new
 * fake, so its first cookie is 41.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>

#include "platform/ui/ScreenSaverInhibitor.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ui::ScreenSaverInhibitor;

// A private bus for one test, so the desktop's real screen saver is never
// touched. Its socket lies in the test's own folder, which goes with the test
// however the daemon ends.
class PrivateBus {
 public:
  PrivateBus() {
    // A bus address takes other bytes only percent-encoded. Slashes may stay as they are, but the
    // tilde, which Qt would leave alone, has to be encoded: a~b becomes a%7Eb.
    const QByteArray folder = QByteArray::fromStdString(socketFolder_.Path().string()).toPercentEncoding("/", "~");
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--address=unix:dir=") + QString::fromLatin1(folder)});
    // The printed address also signals that the daemon is up. If none comes within ten seconds,
    // the address stays empty and Running() answers false.
    if (daemon_.waitForReadyRead(10000)) address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    // Connection names are shared by the whole process; unless they are given up here, the next
    // test would get the old connections back.
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    daemon_.kill();
    daemon_.waitForFinished();
  }

  QDBusConnection Connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }
  bool Running() const { return !address_.isEmpty(); }

 private:
  TemporaryFolder socketFolder_;
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

// The desktop's screen saver service: hands out cookies and records calls.
class FakeScreenSaver final : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QStringLiteral("Inhibit")) {
      calls << QStringLiteral("Inhibit %1 %2")
                   .arg(message.arguments().value(0).toString(), message.arguments().value(1).toString());
      // Raised before it is sent, so the first answer carries 41.
      connection.send(message.createReply(QVariant::fromValue(++lastCookie)));
      return true;
    }
    if (message.member() == QStringLiteral("UnInhibit")) {
      calls << QStringLiteral("UnInhibit %1").arg(message.arguments().value(0).toUInt());
      return true;
    }
    return false;
  }
  QString introspect(const QString&) const override { return {}; }

  QStringList calls;
  uint lastCookie = 40;
};

class ScreenSaverInhibitorTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so nothing is tried without a bus.
    if (!bus_.Running()) GTEST_SKIP() << "dbus-daemon did not start";
    service_ = bus_.Connect(QStringLiteral("service"));
    ASSERT_TRUE(service_.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(service_.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver_));
    client_ = bus_.Connect(QStringLiteral("client"));
  }

  // Waits until the service has seen that many calls, then a moment more so
  // that an unwanted extra call would show too.
  QStringList CallsAfter(qsizetype count) {
    // The result can be dropped because the callers compare the calls, and a missing one fails
    // there.
    static_cast<void>(QTest::qWaitFor([&] { return saver_.calls.size() >= count; }, kWaitCapMs));
    QTest::qWait(50);
    return saver_.calls;
  }

  // Declared first and so destroyed last: the connection objects and the fake are gone before the
  // daemon is killed.
  PrivateBus bus_;
  QDBusConnection service_{QString()};
  QDBusConnection client_{QString()};
  FakeScreenSaver saver_;
};

TEST_F(ScreenSaverInhibitorTest, HoldsOnceAndGivesTheSameCookieBack) {
  ScreenSaverInhibitor inhibitor(QStringLiteral("Browser"), QStringLiteral("Window active"), client_);
  inhibitor.Hold(true);
  inhibitor.Hold(true);
  EXPECT_EQ(CallsAfter(1), QStringList{QStringLiteral("Inhibit Browser Window active")});
  inhibitor.Hold(true);
  inhibitor.Hold(false);
  inhibitor.Hold(false);
  EXPECT_EQ(CallsAfter(2),
            (QStringList{QStringLiteral("Inhibit Browser Window active"), QStringLiteral("UnInhibit 41")}));
  inhibitor.Hold(true);
  // value(2) gives an empty string if the third call is missing, so the check fails without an
  // index out of range.
  EXPECT_EQ(CallsAfter(3).value(2), QStringLiteral("Inhibit Browser Window active"));
}

TEST_F(ScreenSaverInhibitorTest, AHoldGivenUpBeforeItsAnswerIsReleasedWhenTheAnswerComes) {
  {
    ScreenSaverInhibitor inhibitor(QStringLiteral("Browser"), QStringLiteral("Window active"), client_);
    inhibitor.Hold(true);
    // No events have been processed yet, so the cookie is still unknown, and the inhibitor is
    // destroyed before it comes. The release has to happen all the same.
    inhibitor.Hold(false);
  }
  EXPECT_EQ(CallsAfter(2),
            (QStringList{QStringLiteral("Inhibit Browser Window active"), QStringLiteral("UnInhibit 41")}));
}

TEST_F(ScreenSaverInhibitorTest, DestroyingTheInhibitorReleasesItsHold) {
  {
    ScreenSaverInhibitor inhibitor(QStringLiteral("Browser"), QStringLiteral("Window active"), client_);
    inhibitor.Hold(true);
    // Gives the cookie time to arrive, so that here the destructor has an answered hold to
    // release.
    CallsAfter(1);
  }
  EXPECT_EQ(CallsAfter(2).value(1), QStringLiteral("UnInhibit 41"));
}

}  // namespace
