// The wait for a lost logger: one open a second on the same port, until it
// opens, the recording is no longer wanted, or the patience runs out on the
// program's clock.
#include <QSignalSpy>
#include <QtTest>

#include "acquisition/reconnect.h"
#include "acquisition/serial_port.h"
#include "tests/support/manual_clock.h"

namespace {
// A port that opens from the given try on (0: never). Each try moves the
// program's clock on by `stepSeconds`, as the time between tries would.
class ComingBackPort : public SerialPort {
 public:
  // The clock is held by reference, so it must outlive the port; every try moves that same clock,
  // which the Reconnect under test also reads.
  explicit ComingBackPort(ManualClock& clock) : clock_(clock) {}
  void Close() override { open = false; }
  // Each call counts as one try and keeps the last port number and settings for the test to check.
  // With opensAtTry 2, the first try fails and the second opens. The clock moves on after every
  // try, open or not.
  bool Open(int portNumber, const QString& settingsText) override {
    ++tries;
    lastNumber = portNumber;
    lastSettings = settingsText;
    open = opensAtTry > 0 && tries >= opensAtTry;
    clock_.Advance(stepSeconds);
    return open;
  }
  bool IsOpen() const override { return open; }
  QByteArray ReadAvailable() override { return {}; }
  bool LineLost() const override { return false; }
  QString DeviceName() const override { return QStringLiteral("/dev/ttyUSB0"); }
  QString ErrorText() const override { return QStringLiteral("No such file or directory"); }
  bool AccessDenied() const override { return false; }

  // These fields are public so that a test row can set them before Begin and read them after the
  // wait ends.
  int opensAtTry = 0;
  double stepSeconds = 0;
  int tries = 0;
  int lastNumber = 0;
  QString lastSettings;
  bool open = false;

 private:
  ManualClock& clock_;
};
}  // namespace

class TstReconnect : public QObject {
  Q_OBJECT
 private slots:
  void waitEnds_data();
  void waitEnds();
  void noPatienceMeansNoWait();
};

void TstReconnect::waitEnds_data() {
  QTest::addColumn<int>("opensAtTry");
  QTest::addColumn<double>("clockStepSeconds");  // the program's clock between tries
  QTest::addColumn<bool>("wanted");
  QTest::addColumn<QString>("outcome");  // "back", "gave up" or "cancelled"
  QTest::addColumn<int>("tries");
  // Traced on the port's clock for the three rows that are wanted. With 29.5 s steps, the clock
  // reads 59 s after two tries, still under a minute, so the third try runs and opens. With 20 s
  // steps and a port that never opens, the clock reaches 60 s at the third try and the wait gives
  // up.
  QTest::newRow("device back at the second try") << 2 << 1.0 << true << "back" << 2;
  QTest::newRow("59 s away is not yet a minute") << 3 << 29.5 << true << "back" << 3;
  QTest::newRow("gone for a minute gives up") << 0 << 20.0 << true << "gave up" << 3;
  // An unwanted recording ends the wait before any Open, even with a port that would open at its
  // first try.
  QTest::newRow("recording stopped meanwhile: no open tried")
      << 1 << 1.0 << false << "cancelled" << 0;
}

void TstReconnect::waitEnds() {
  QFETCH(int, opensAtTry);
  QFETCH(double, clockStepSeconds);
  QFETCH(bool, wanted);
  QFETCH(QString, outcome);
  QFETCH(int, tries);
  ManualClock clock;
  ComingBackPort port(clock);
  port.opensAtTry = opensAtTry;
  port.stepSeconds = clockStepSeconds;
  Reconnect reconnect(&port, clock);
  QSignalSpy back(&reconnect, &Reconnect::Back);
  QSignalSpy gaveUp(&reconnect, &Reconnect::GaveUp);
  QSignalSpy status(&reconnect, &Reconnect::StatusText);
  // The lambda captures `wanted` by reference and is asked whether the recording is still wanted.
  QVERIFY(reconnect.Begin(3, QStringLiteral("9600,N,8,1"), [&] { return wanted; }));
  QVERIFY(reconnect.Waiting());
  QCOMPARE(status.count(), 1);
  QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Logger lost at %1, waiting for it")
                                              .arg(Reconnect::TimeOfDayText(clock.wholeSeconds)));

  // QTRY processes events while it polls, for up to 30 s of real time, so the tries must be driven
  // from the event loop for the wait to end.
  QTRY_VERIFY_WITH_TIMEOUT(!reconnect.Waiting(), 30000);

  // A cancelled wait emits neither Back nor GaveUp.
  QCOMPARE(back.count(), outcome == QStringLiteral("back") ? 1 : 0);
  QCOMPARE(gaveUp.count(), outcome == QStringLiteral("gave up") ? 1 : 0);
  QCOMPARE(port.tries, tries);
  if (tries > 0) {
    QCOMPARE(port.lastNumber, 3);
    QCOMPARE(port.lastSettings, QStringLiteral("9600,N,8,1"));
  }
  // On a return, the last status names the time of day on the clock after the opening try.
  // Otherwise the last status is an empty string.
  const QString last = status.constLast().at(0).toString();
  if (outcome == QStringLiteral("back"))
    QCOMPARE(last,
             QStringLiteral("Logger back at %1").arg(Reconnect::TimeOfDayText(clock.wholeSeconds)));
  else
    QCOMPARE(last, QString());
}

void TstReconnect::noPatienceMeansNoWait() {
  ManualClock clock;
  ComingBackPort port(clock);
  Reconnect reconnect(&port, clock);
  // With no patience, Begin refuses at once, starts no wait and sends no status.
  reconnect.SetPatienceSeconds(0);
  QSignalSpy status(&reconnect, &Reconnect::StatusText);
  QVERIFY(!reconnect.Begin(1, QStringLiteral("9600,N,8,1"), [] { return true; }));
  QVERIFY(!reconnect.Waiting());
  QCOMPARE(status.count(), 0);
}

QTEST_GUILESS_MAIN(TstReconnect)
#include "tst_reconnect.moc"
