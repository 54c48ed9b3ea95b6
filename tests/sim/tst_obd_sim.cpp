// The simulated ELM327 adapter, talked to over its pseudo-terminal the way a
// terminal program would, and the one engine behind it and the simulated
// logger: the mixture goes rich where the throttle is wide open.
#include <signal.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "sim/engine_model.h"
#include "sim/logger_sim.h"
#include "sim/obd_sim.h"

using Bus = ObdSimulator::Bus;

namespace {

// A terminal on the adapter's line: a command goes out, the answer is
// everything up to and including the prompt.
class Terminal {
 public:
  bool Open(const QString& device, int baud) {
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadWrite)) return false;
    port_.setBaudRate(baud);
    QObject::connect(&port_, &QSerialPort::readyRead, [this] { received_ += port_.readAll(); });
    return true;
  }
  void SetBaud(int baud) { port_.setBaudRate(baud); }
  void Write(const QByteArray& bytes) { port_.write(bytes); }
  // Waits for the prompt until the deadline; what came, prompt included.
  QByteArray WaitForPrompt(int milliseconds = 5000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!received_.contains('>') && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const qsizetype end = received_.indexOf('>');
    if (end < 0) return {};
    const QByteArray answer = received_.first(end + 1);
    received_.remove(0, end + 1);
    return answer;
  }
  QByteArray Ask(const QByteArray& command) {
    Write(command + '\r');
    return WaitForPrompt();
  }
  QByteArray& Received() { return received_; }
  QSerialPort& Port() { return port_; }

 private:
  QSerialPort port_;
  QByteArray received_;
};

// Echo and line feeds off, as the program sets the adapter up: the answer to
// ATE0 still has its echo and the line feeds of power-up.
bool PlainAnswers(Terminal& terminal) {
  return terminal.Ask("ATE0") == "ATE0\r\nOK\r\n\r\n>" && terminal.Ask("ATL0") == "OK\r\r>" &&
         terminal.Ask("ATS0") == "OK\r\r>";
}

ObdSimulator::Options IdleCar() {
  ObdSimulator::Options options;
  options.startSeconds = 1;
  options.searchMilliseconds = 100;
  options.resetMilliseconds = 50;
  return options;
}

}  // namespace

class TstObdSim : public QObject {
  Q_OBJECT
 private slots:
  void engineAndMixtureShareTheCycle_data();
  void engineAndMixtureShareTheCycle();
  void engineMovesSmoothly();
  void answersTheDialogue();
  void otherBusesAndClones_data();
  void otherBusesAndClones();
  void answersOnlyAtItsOwnSpeed();
  void aByteWhileAnsweringStopsIt();
  void ignitionOffAndUnplug();
  void timedSwitches();
  void afsimRunsBothOnOneEngine_data();
  void afsimRunsBothOnOneEngine();
  void afsimSwitchesOnSignals();
  void afsimWithoutObdKeepsItsSignals();
};

void TstObdSim::engineAndMixtureShareTheCycle_data() {
  QTest::addColumn<double>("from");  // seconds into the cycle
  QTest::addColumn<double>("to");
  QTest::addColumn<double>("rpmLow");
  QTest::addColumn<double>("rpmHigh");
  QTest::addColumn<double>("throttleLow");
  QTest::addColumn<double>("throttleHigh");
  QTest::addColumn<double>("afLow");
  QTest::addColumn<double>("afHigh");
  QTest::newRow("idle: closed throttle, stoichiometric")
      << 0.0 << 8.0 << 850.0 << 850.0 << 0.0 << 2.0 << 14.4 << 15.0;
  QTest::newRow("pull: wide open, rpm climbing, rich")
      << 11.0 << 20.0 << 2100.0 << 6800.0 << 100.0 << 100.0 << 11.2 << 13.0;
  QTest::newRow("overrun: closed throttle, rpm falling, lean")
      << 22.0 << 27.0 << 1500.0 << 6500.0 << 0.0 << 2.0 << 15.7 << 18.3;
  QTest::newRow("idle again") << 30.0 << 36.0 << 850.0 << 850.0 << 0.0 << 2.0 << 14.4 << 15.0;
}

void TstObdSim::engineAndMixtureShareTheCycle() {
  QFETCH(double, from);
  QFETCH(double, to);
  QFETCH(double, rpmLow);
  QFETCH(double, rpmHigh);
  QFETCH(double, throttleLow);
  QFETCH(double, throttleHigh);
  QFETCH(double, afLow);
  QFETCH(double, afHigh);
  // Three cycles and two seeds: the same shape every time round.
  for (const quint64 seed : {quint64(1), quint64(7)}) {
    for (int cycle = 0; cycle < 3; ++cycle) {
      for (double within = from; within < to; within += 0.05) {
        const double t = cycle * engine_model::kCycleSeconds + within;
        const engine_model::EngineState engine = engine_model::EngineAt(t);
        const double af = LoggerSimulator::AirFuelRatio(t, seed);
        const QString at = QStringLiteral("t=%1 rpm=%2 throttle=%3 A/F=%4")
                               .arg(t)
                               .arg(engine.rpm)
                               .arg(engine.throttlePercent)
                               .arg(af);
        QVERIFY2(engine.rpm >= rpmLow - 0.01 && engine.rpm <= rpmHigh + 0.01, qPrintable(at));
        QVERIFY2(engine.throttlePercent >= throttleLow && engine.throttlePercent <= throttleHigh,
                 qPrintable(at));
        QVERIFY2(af >= afLow && af <= afHigh, qPrintable(at));
      }
    }
  }
}

void TstObdSim::engineMovesSmoothly() {
  // 50 ms apart, as a fast poll sees it: nothing jumps (no more than 2000
  // rpm/s, 40 km/h/s), and the revs keep climbing from the tip-in to the lift-off.
  engine_model::EngineState previous = engine_model::EngineAt(0);
  for (double t = 0.05; t < 2 * engine_model::kCycleSeconds; t += 0.05) {
    const engine_model::EngineState now = engine_model::EngineAt(t);
    const QString at = QString::number(t);
    QVERIFY2(qAbs(now.rpm - previous.rpm) < 100, qPrintable(at));
    QVERIFY2(qAbs(now.throttlePercent - previous.throttlePercent) < 25, qPrintable(at));
    QVERIFY2(qAbs(now.loadPercent - previous.loadPercent) < 15, qPrintable(at));
    QVERIFY2(qAbs(now.speedKmh - previous.speedKmh) < 2, qPrintable(at));
    const double within = std::fmod(t, engine_model::kCycleSeconds);
    if (within > engine_model::kTipInSeconds + 0.05 && within < engine_model::kLiftOffSeconds)
      QVERIFY2(now.rpm > previous.rpm, qPrintable(at));
    QVERIFY(now.coolantC >= previous.coolantC && now.coolantC <= 90);
    previous = now;
  }
}

void TstObdSim::answersTheDialogue() {
  ObdSimulator sim;
  QVERIFY2(sim.Start(IdleCar()), qPrintable(sim.ErrorText()));
  Terminal terminal;
  QVERIFY(terminal.Open(sim.SlavePath(), 38400));

  // At idle: 850 rpm (0D48), load 21 % (36), throttle 1.2 % (03), 32 kPa (20),
  // standing (00), coolant 82 C (7A). Supported: 04 05 0B 0C 0D 0F 11 1C, and
  // the next map, with 21 2F 33.
  struct Step {
    const char* command;
    QByteArray answer;
  };
  const Step steps[] = {
      // Echo, spaces and CR LF after power-up.
      {"ATI", "ATI\r\nELM327 v1.5\r\n\r\n>"},
      {"ATE0", "ATE0\r\nOK\r\n\r\n>"},
      {"010C", "SEARCHING...\r\n41 0C 0D 48 \r\n\r\n>"},
      {"ATL0", "OK\r\r>"},
      {"ATS0", "OK\r\r>"},
      {"ATH0", "OK\r\r>"},
      {"ATH1", "?\r\r>"},
      // A new protocol search: SEARCHING... once more, then not again.
      {"ATSP0", "OK\r\r>"},
      {"0100", "SEARCHING...\r4100183A8011\r\r>"},
      {"0100", "4100183A8011\r\r>"},
      {"0120", "412080022000\r\r>"},
      {"0140", "NO DATA\r\r>"},
      {"010C", "410C0D48\r\r>"},
      {"010C0411", "008\r0:410C0D480436\r1:1103AAAAAAAAAA\r\r>"},
      {"010C04110B0D05", "00E\r0:410C0D480436\r1:11030B200D0005\r2:7AAAAAAAAAAAAA\r\r>"},
      {"0110", "NO DATA\r\r>"},
      {"0902", "NO DATA\r\r>"},
      {"01ZZ", "?\r\r>"},
      {"ATRV", "14.2V\r\r>"},
      {"ATS1", "OK\r\r>"},
      {"0111", "41 11 03 \r\r>"},
      {"010C04110B0D05",
       "00E\r0: 41 0C 0D 48 04 36 \r1: 11 03 0B 20 0D 00 05 \r2: 7A AA AA AA AA AA AA \r\r>"},
  };
  for (const Step& step : steps) QCOMPARE(terminal.Ask(step.command), step.answer);
  // A bare CR repeats the last command, as the chip does.
  QCOMPARE(terminal.Ask(""), QByteArray("00E\r0: 41 0C 0D 48 04 36 \r1: 11 03 0B 20 0D 00 05 \r2: "
                                        "7A AA AA AA AA AA AA \r\r>"));
  QCOMPARE(sim.MultiPidAnswers(), 4);
}

void TstObdSim::otherBusesAndClones_data() {
  QTest::addColumn<Bus>("bus");
  QTest::addColumn<bool>("clone");
  QTest::addColumn<QByteArray>("identity");
  QTest::addColumn<QByteArray>("severalPids");  // the answer to 010C0411 after ATS0
  QTest::newRow("K-line car: several PIDs go unanswered")
      << Bus::KLine << false << QByteArray("ELM327 v1.5") << QByteArray("NO DATA\r\r>");
  QTest::newRow("clone: v2.1, spaces kept after ATS0")
      << Bus::Can << true << QByteArray("ELM327 v2.1")
      << QByteArray("008\r0: 41 0C 0D 48 04 36 \r1: 11 03 AA AA AA AA AA \r\r>");
}

void TstObdSim::otherBusesAndClones() {
  QFETCH(Bus, bus);
  QFETCH(bool, clone);
  QFETCH(QByteArray, identity);
  QFETCH(QByteArray, severalPids);
  ObdSimulator::Options car = IdleCar();
  car.bus = bus;
  car.clone = clone;
  ObdSimulator sim;
  QVERIFY2(sim.Start(car), qPrintable(sim.ErrorText()));
  Terminal terminal;
  QVERIFY(terminal.Open(sim.SlavePath(), 38400));
  QCOMPARE(terminal.Ask("ATI"), "ATI\r\n" + identity + "\r\n\r\n>");
  QVERIFY(PlainAnswers(terminal));
  QVERIFY(terminal.Ask("010C").endsWith("\r\r>"));  // after the search
  QCOMPARE(terminal.Ask("010C0411"), severalPids);
}

void TstObdSim::answersOnlyAtItsOwnSpeed() {
  ObdSimulator::Options car = IdleCar();
  car.baud = 115200;
  ObdSimulator sim;
  QVERIFY2(sim.Start(car), qPrintable(sim.ErrorText()));
  QSignalSpy commands(&sim, &ObdSimulator::CommandReceived);
  Terminal terminal;
  QVERIFY(terminal.Open(sim.SlavePath(), 38400));
  // At a wrong speed the echo comes back as noise, and nothing is taken.
  terminal.Write("ATI\r");
  QTRY_COMPARE(terminal.Received().size(), 4);
  for (const char byte : terminal.Received()) QVERIFY(uchar(byte) >= 0x80);
  QCOMPARE(commands.size(), 0);
  // At its own: the noise it heard spoils the first command, the next is answered.
  terminal.Received().clear();
  terminal.SetBaud(115200);
  QCOMPARE(terminal.Ask("ATI"), QByteArray("ATI\r\n?\r\n\r\n>"));
  QCOMPARE(terminal.Ask("ATI"), QByteArray("ATI\r\nELM327 v1.5\r\n\r\n>"));
  QCOMPARE(commands.size(), 2);
}

void TstObdSim::aByteWhileAnsweringStopsIt() {
  ObdSimulator sim;
  QVERIFY2(sim.Start(IdleCar()), qPrintable(sim.ErrorText()));
  Terminal terminal;
  QVERIFY(terminal.Open(sim.SlavePath(), 38400));
  QVERIFY(PlainAnswers(terminal));
  QVERIFY(terminal.Ask("0100").startsWith("SEARCHING..."));
  // Another byte comes before the car answered: the chip stops and drops it.
  terminal.Write("010C\r\r");
  QCOMPARE(terminal.WaitForPrompt(), QByteArray("STOPPED\r\r>"));
  QCOMPARE(terminal.Ask("0111"), QByteArray("411103\r\r>"));
}

void TstObdSim::ignitionOffAndUnplug() {
  QTemporaryDir folder;
  ObdSimulator::Options car = IdleCar();
  car.linkPath = folder.filePath(QStringLiteral("ports/com2"));
  car.replugAfterSeconds = 0.3;
  ObdSimulator sim;
  QVERIFY2(sim.Start(car), qPrintable(sim.ErrorText()));
  QSignalSpy replugged(&sim, &ObdSimulator::Replugged);
  {
    Terminal terminal;
    QVERIFY(terminal.Open(car.linkPath, 38400));
    QVERIFY(PlainAnswers(terminal));
    QCOMPARE(terminal.Ask("0111"), QByteArray("SEARCHING...\r411103\r\r>"));

    // Ignition off: the car is silent; a new search finds nothing.
    sim.SetIgnition(false);
    QCOMPARE(terminal.Ask("0111"), QByteArray("NO DATA\r\r>"));
    QCOMPARE(terminal.Ask("ATRV"), QByteArray("12.5V\r\r>"));
    QCOMPARE(terminal.Ask("ATSP0"), QByteArray("OK\r\r>"));
    QCOMPARE(terminal.Ask("0100"), QByteArray("SEARCHING...\rUNABLE TO CONNECT\r\r>"));
    sim.SetIgnition(true);
    QCOMPARE(terminal.Ask("0100"), QByteArray("SEARCHING...\r4100183A8011\r\r>"));

    // Pulled: the line goes away under the open port, and the link with it.
    QSignalSpy errors(&terminal.Port(), &QSerialPort::errorOccurred);
    sim.Unplug();
    QVERIFY(!QFileInfo(car.linkPath).isSymLink());
    QTRY_VERIFY(std::any_of(errors.begin(), errors.end(), [](const QList<QVariant>& error) {
      const auto code = error.at(0).value<QSerialPort::SerialPortError>();
      return code == QSerialPort::ReadError || code == QSerialPort::ResourceError;
    }));
  }
  // Back at the same link, powered up afresh: echo on again.
  QTRY_COMPARE(replugged.size(), 1);
  QCOMPARE(QFileInfo(car.linkPath).symLinkTarget(), sim.SlavePath());
  Terminal terminal;
  QVERIFY(terminal.Open(car.linkPath, 38400));
  QCOMPARE(terminal.Ask("ATI"), QByteArray("ATI\r\nELM327 v1.5\r\n\r\n>"));
}

void TstObdSim::timedSwitches() {
  ObdSimulator::Options car = IdleCar();
  car.ignitionOffAfterSeconds = 0.2;
  car.ignitionOffForSeconds = 0.3;
  car.unplugAfterSeconds = 0.8;
  car.replugAfterSeconds = 0.3;
  ObdSimulator sim;
  QStringList events;
  connect(&sim, &ObdSimulator::IgnitionChanged, this,
          [&](bool on) { events += on ? QStringLiteral("on") : QStringLiteral("off"); });
  connect(&sim, &ObdSimulator::Unplugged, this, [&] { events += QStringLiteral("unplugged"); });
  connect(&sim, &ObdSimulator::Replugged, this, [&] { events += QStringLiteral("replugged"); });
  QElapsedTimer clock;
  clock.start();
  QVERIFY2(sim.Start(car), qPrintable(sim.ErrorText()));
  QTRY_COMPARE_WITH_TIMEOUT(events.size(), 4, 10000);
  QCOMPARE(events, (QStringList{"off", "on", "unplugged", "replugged"}));
  QVERIFY(clock.elapsed() >= 1100);
  QVERIFY(sim.IsRunning());
  QVERIFY(sim.IgnitionOn());
}

void TstObdSim::afsimRunsBothOnOneEngine_data() {
  QTest::addColumn<double>("startAt");
  QTest::addColumn<double>("rpmLow");
  QTest::addColumn<double>("rpmHigh");
  QTest::addColumn<int>("throttleByte");  // 0x11's byte: 03 closed, FF wide open
  QTest::addColumn<double>("afLow");
  QTest::addColumn<double>("afHigh");
  QTest::newRow("idle: 850 rpm, closed, stoichiometric")
      << 2.0 << 850.0 << 850.0 << 0x03 << 14.4 << 15.0;
  QTest::newRow("pull: rpm up, wide open, rich")
      << 13.0 << 2800.0 << 6000.0 << 0xFF << 11.2 << 13.0;
}

void TstObdSim::afsimRunsBothOnOneEngine() {
  QFETCH(double, startAt);
  QFETCH(double, rpmLow);
  QFETCH(double, rpmHigh);
  QFETCH(int, throttleByte);
  QFETCH(double, afLow);
  QFETCH(double, afHigh);
  QProcess afsim;
  afsim.start(
      QStringLiteral(AFLOG_BINARY_DIR "/sim/afsim"),
      {"--obd", "--warmup", "0", "--duration", "30", "--start-at", QString::number(startAt)});
  QVERIFY(afsim.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(afsim.canReadLine() && afsim.peek(4096).count('\n') >= 2, 10000);
  const QString loggerDevice = QString::fromLocal8Bit(afsim.readLine().trimmed());
  const QString adapterDevice = QString::fromLocal8Bit(afsim.readLine().trimmed());
  QVERIFY(loggerDevice != adapterDevice);

  Terminal logger;
  QVERIFY(logger.Open(loggerDevice, LoggerSimulator::DefaultBaud(LoggerSimulator::kRqG7)));
  Terminal adapter;
  QVERIFY(adapter.Open(adapterDevice, 38400));
  QVERIFY(PlainAnswers(adapter));
  const QByteArray answer = adapter.Ask("010C0411");
  // The logger's frames of the same moment.
  logger.Received().clear();
  QTRY_VERIFY(logger.Received().count("\r\n") >= 3);

  QVERIFY2(answer.startsWith("SEARCHING...\r008\r0:410C"), answer.constData());
  const QByteArray bytes = QByteArray::fromHex(answer.mid(answer.indexOf("0:") + 2, 12) +
                                               answer.mid(answer.indexOf("1:") + 2, 4));
  const double rpm = (quint8(bytes[2]) * 256 + quint8(bytes[3])) / 4.0;
  QVERIFY2(rpm >= rpmLow && rpm <= rpmHigh, qPrintable(QString::number(rpm)));
  QCOMPARE(int(quint8(bytes[7])), throttleByte);
  const QList<QByteArray> frames = logger.Received().split('\n');
  for (qsizetype i = 1; i + 1 < frames.size(); ++i) {  // the first may be cut off
    const double af = frames[i].trimmed().toDouble();
    QVERIFY2(af >= afLow && af <= afHigh, frames[i].constData());
  }
  afsim.terminate();
  QVERIFY(afsim.waitForFinished());
}

void TstObdSim::afsimSwitchesOnSignals() {
  QTemporaryDir folder;
  const QString link = folder.filePath(QStringLiteral("ports/com2"));
  QProcess afsim;
  afsim.start(QStringLiteral(AFLOG_BINARY_DIR "/sim/afsim"),
              {"--obd", "--obd-link", link, "--duration", "60"});
  QVERIFY(afsim.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(afsim.peek(4096).count('\n') >= 2, 10000);
  afsim.readLine();
  QCOMPARE(QFileInfo(link).symLinkTarget(), QString::fromLocal8Bit(afsim.readLine().trimmed()));
  auto answerBecomes = [](Terminal& terminal, const QByteArray& answer) {
    // The signal is handled on afsim's event loop, a moment after it is sent.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired())
      if (terminal.Ask("0111") == answer) return true;
    return false;
  };
  {
    Terminal terminal;
    QVERIFY(terminal.Open(link, 38400));
    QVERIFY(PlainAnswers(terminal));
    QCOMPARE(terminal.Ask("0111"), QByteArray("SEARCHING...\r411103\r\r>"));
    // SIGUSR1: ignition off, and on again.
    ::kill(pid_t(afsim.processId()), SIGUSR1);
    QVERIFY(answerBecomes(terminal, "NO DATA\r\r>"));
    ::kill(pid_t(afsim.processId()), SIGUSR1);
    QVERIFY(answerBecomes(terminal, "411103\r\r>"));
    // SIGUSR2: the adapter pulled, its link with it.
    QSignalSpy errors(&terminal.Port(), &QSerialPort::errorOccurred);
    ::kill(pid_t(afsim.processId()), SIGUSR2);
    QTRY_VERIFY(!QFileInfo(link).isSymLink());
    QTRY_VERIFY(!errors.isEmpty());
  }
  // SIGUSR2 again: back on a device printed and linked, powered up afresh.
  ::kill(pid_t(afsim.processId()), SIGUSR2);
  QTRY_VERIFY_WITH_TIMEOUT(afsim.canReadLine(), 5000);
  QCOMPARE(QFileInfo(link).symLinkTarget(), QString::fromLocal8Bit(afsim.readLine().trimmed()));
  Terminal terminal;
  QVERIFY(terminal.Open(link, 38400));
  QCOMPARE(terminal.Ask("ATI"), QByteArray("ATI\r\nELM327 v1.5\r\n\r\n>"));
  QCOMPARE(afsim.state(), QProcess::Running);
  afsim.terminate();
  QVERIFY(afsim.waitForFinished());
  QCOMPARE(afsim.exitStatus(), QProcess::NormalExit);
  QVERIFY(!QFileInfo(link).isSymLink());
}

void TstObdSim::afsimWithoutObdKeepsItsSignals() {
  // Without the adapter, SIGUSR1 ends afsim as it always did; one line, the logger's.
  QProcess afsim;
  afsim.start(QStringLiteral(AFLOG_BINARY_DIR "/sim/afsim"), {"--duration", "60"});
  QVERIFY(afsim.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(afsim.canReadLine(), 10000);
  ::kill(pid_t(afsim.processId()), SIGUSR1);
  QVERIFY(afsim.waitForFinished());
  QCOMPARE(afsim.exitStatus(), QProcess::CrashExit);
  QCOMPARE(afsim.readAll().count('\n'), 1);
  // The adapter's options need the adapter.
  QProcess refused;
  refused.start(QStringLiteral(AFLOG_BINARY_DIR "/sim/afsim"), {"--obd-baud", "9600"});
  QVERIFY(refused.waitForFinished());
  QCOMPARE(refused.exitCode(), 2);
  QVERIFY(refused.readAllStandardError().contains("--obd-baud needs --obd"));
}

QTEST_GUILESS_MAIN(TstObdSim)
#include "tst_obd_sim.moc"
