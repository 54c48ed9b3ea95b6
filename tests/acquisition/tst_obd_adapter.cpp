// The OBD-II adapter's dialogue against the simulated ELM327 on a real
// pseudo-terminal: the speed found, the set-up, the supported PIDs, the
// polling (several PIDs per request where the car takes them, one at a time
// where not), an adapter pulled and plugged back, the ignition off and on, and
// values that are the simulated engine's of the same moment.
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "acquisition/obd_adapter.h"
#include "acquisition/qt_obd_port.h"
#include "base/system_clock.h"
#include "sim/engine_model.h"
#include "sim/obd_sim.h"
#include "sim/pseudo_terminal.h"

using Bus = ObdSimulator::Bus;
using State = ObdAdapter::State;

namespace {

const QByteArrayList kSetUp = {"ATZ", "ATE0", "ATL0", "ATS0", "ATH0", "ATSP0", "0100"};

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Quick answers where the real chip takes its time, so the tests do not wait
// for what they do not test.
ObdSimulator::Options QuickCar() {
  ObdSimulator::Options options;
  options.searchMilliseconds = 200;
  options.resetMilliseconds = 100;
  return options;
}

ObdAdapter::Timing QuickTiming() {
  ObdAdapter::Timing timing;
  timing.probeMilliseconds = 400;
  return timing;
}

// The simulated adapter and the program's side, with every command the
// simulated chip took.
struct Rig {
  Rig() {
    adapter.SetTiming(QuickTiming());
    QObject::connect(&sim, &ObdSimulator::CommandReceived,
                     [this](const QByteArray& command) { commands += command; });
  }
  // The requests for data after the set-up, in order.
  QByteArrayList Polls() const {
    QByteArrayList polls;
    for (const QByteArray& command : commands)
      if (command.startsWith("01") && command != "0100" && command != "0120") polls += command;
    return polls;
  }
  EngineValues Now() { return adapter.ValuesAt(clock.MonotonicSeconds()); }

  ObdSimulator sim;
  QtObdPort port;
  SystemClock clock;
  ObdAdapter adapter{&port, clock};
  QByteArrayList commands;
};

}  // namespace

class TstObdAdapter : public QObject {
  Q_OBJECT
 private slots:
  void portWakesOnlyAtThePrompt_data();
  void portWakesOnlyAtThePrompt();
  void setsUpAndPollsWhatTheCarHas_data();
  void setsUpAndPollsWhatTheCarHas();
  void pollsAsFastAsTheAdapterAnswers_data();
  void pollsAsFastAsTheAdapterAnswers();
  void comesBackAfterAnUnplug();
  void comesBackAfterAHang();
  void waitsOutTheIgnition_data();
  void waitsOutTheIgnition();
  void valuesAreTheEnginesOfTheSameMoment_data();
  void valuesAreTheEnginesOfTheSameMoment();
};

void TstObdAdapter::portWakesOnlyAtThePrompt_data() {
  QTest::addColumn<QByteArrayList>("pieces");  // the last one ends with the prompt
  QTest::newRow("an answer in three pieces") << QByteArrayList{"41 0C", " 1A F8 \r", "\r>"};
  QTest::newRow("bytes a terminal would act on pass as they are")
      << QByteArrayList{QByteArray("4\x7f"
                                   "1\x15 0C\x03\x04",
                                   9),
                        QByteArray("\x11\x13\x17\x16\x12\x0f\x1a\x1c\0\r", 10), ">"};
}

void TstObdAdapter::portWakesOnlyAtThePrompt() {
  QFETCH(QByteArrayList, pieces);
  PseudoTerminal line;
  QVERIFY2(line.Open(38400, {}), qPrintable(line.ErrorText()));
  QtObdPort port;
  QVERIFY2(port.Open(line.SlavePath()), qPrintable(port.ErrorText()));
  QVERIFY(port.SetBaud(38400));
  QSignalSpy woken(&port, &ObdPort::ReadyRead);

  // A command reaches the adapter as written, and nothing comes back by itself.
  QVERIFY(port.Write("010C\r"));
  QByteArray command;
  QTRY_VERIFY([&] {
    char buffer[64];
    const ssize_t n = ::read(line.Master(), buffer, sizeof buffer);
    if (n > 0) command.append(buffer, n);
    return command.size() >= 5;
  }());
  QCOMPARE(command, QByteArray("010C\r"));

  // Each piece before the prompt is in the system's buffer by the time a
  // marker sent after it is seen; the port must not have woken for it.
  int fds[2];
  QVERIFY(::pipe(fds) == 0);
  QSocketNotifier marker(fds[0], QSocketNotifier::Read);
  int markers = 0;
  connect(&marker, &QSocketNotifier::activated, this, [&] {
    char byte;
    if (::read(fds[0], &byte, 1) == 1) ++markers;
  });
  QByteArray sent;
  for (const QByteArray& piece : std::as_const(pieces)) {
    QCOMPARE(::write(line.Master(), piece.constData(), size_t(piece.size())),
             ssize_t(piece.size()));
    sent += piece;
    const int seen = markers;
    QCOMPARE(::write(fds[1], "m", 1), ssize_t(1));
    QTRY_COMPARE(markers, seen + 1);
    QCoreApplication::processEvents();
    if (!piece.endsWith('>')) QCOMPARE(woken.size(), 0);
  }
  QTRY_COMPARE(woken.size(), 1);
  QCOMPARE(port.ReadAll(), sent);
  ::close(fds[0]);
  ::close(fds[1]);
}

void TstObdAdapter::setsUpAndPollsWhatTheCarHas_data() {
  QTest::addColumn<int>("baud");
  QTest::addColumn<Bus>("bus");
  QTest::addColumn<bool>("clone");
  QTest::addColumn<QList<quint8>>("pids");
  QTest::addColumn<QByteArray>("identity");
  QTest::addColumn<bool>("secondMap");  // 0120 asked
  QTest::addColumn<QByteArrayList>("polls");

  const QList<quint8> all = ObdSimulator::DefaultPids();
  QList<quint8> withoutMap = all;
  withoutMap.removeAll(0x0B);
  const QList<quint8> firstMapOnly = {0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x11};
  const QByteArray genuine = "ELM327 v1.5";

  // Rounds 0 and 5 add manifold pressure, speed and coolant to rpm, load and throttle.
  QByteArrayList can = {"010C04110B0D05", "010C0411",       "010C0411", "010C0411",
                        "010C0411",       "010C04110B0D05", "010C0411"};
  QTest::newRow("CAN car, adapter at 38400: several PIDs per request")
      << 38400 << Bus::Can << false << all << genuine << true << can;
  QTest::newRow("adapter at 9600, an old clone's speed")
      << 9600 << Bus::Can << false << all << genuine << true << can;
  QTest::newRow("adapter at 500000, the last speed tried")
      << 500000 << Bus::Can << false << all << genuine << true << can;
  QTest::newRow("clone at 115200 that keeps its spaces")
      << 115200 << Bus::Can << true << all << QByteArray("ELM327 v2.1") << true << can;
  QTest::newRow("K-line car: one try of several PIDs, then one at a time")
      << 38400 << Bus::KLine << false << all << genuine << true
      << QByteArrayList{"010C04110B0D05", "010C", "0104", "0111", "010B", "010D",
                        "0105",           "010C", "0104", "0111", "010C"};
  QTest::newRow("car without manifold pressure: never asked for it")
      << 38400 << Bus::Can << false << withoutMap << genuine << true
      << QByteArrayList{"010C04110D05", "010C0411", "010C0411",
                        "010C0411",     "010C0411", "010C04110D05"};
  QTest::newRow("car without PIDs above 0x20: no second map asked")
      << 38400 << Bus::Can << false << firstMapOnly << genuine << false << can;
}

void TstObdAdapter::setsUpAndPollsWhatTheCarHas() {
  QFETCH(int, baud);
  QFETCH(Bus, bus);
  QFETCH(bool, clone);
  QFETCH(QList<quint8>, pids);
  QFETCH(QByteArray, identity);
  QFETCH(bool, secondMap);
  QFETCH(QByteArrayList, polls);

  Rig rig;
  ObdSimulator::Options car = QuickCar();
  car.baud = baud;
  car.bus = bus;
  car.clone = clone;
  car.pids = pids;
  QVERIFY2(rig.sim.Start(car), qPrintable(rig.sim.ErrorText()));
  QSignalSpy states(&rig.adapter, &ObdAdapter::StateChanged);
  rig.adapter.Start(rig.sim.SlavePath());
  QTRY_VERIFY_WITH_TIMEOUT(rig.Polls().size() >= polls.size(), 20000);

  // Found at its speed, and asked to identify itself there before the reset.
  QCOMPARE(rig.adapter.Baud(), baud);
  QCOMPARE(rig.adapter.Identity(), identity);
  const qsizetype reset = rig.commands.indexOf("ATZ");
  QVERIFY2(reset > 0, rig.commands.join(' ').constData());
  QCOMPARE(rig.commands[reset - 1], QByteArray("ATI"));
  QByteArrayList setUp = kSetUp;
  if (secondMap) setUp += "0120";
  QCOMPARE(rig.commands.mid(reset, setUp.size()), setUp);
  QCOMPARE(rig.Polls().first(polls.size()), polls);
  QCOMPARE(rig.commands.count("ATZ"), 1);

  QCOMPARE(rig.adapter.CurrentState(), State::Polling);
  QCOMPARE(states.first().at(0).value<State>(), State::Connecting);
  QCOMPARE(rig.adapter.UsesMultiPidRequests(), bus == Bus::Can);
  for (const EngineChannel channel : kEngineChannels) {
    const quint8 pid = obd::PidOf(channel);
    QCOMPARE(rig.adapter.IsSupported(pid), pids.contains(pid));
    // Every channel the car has was read within the last second; the others never.
    QCOMPARE(rig.Now()[channel].has_value(), pids.contains(pid));
  }
}

void TstObdAdapter::pollsAsFastAsTheAdapterAnswers_data() {
  QTest::addColumn<Bus>("bus");
  QTest::addColumn<int>("requestsPerRound");  // of the four rounds out of five with 3 channels
  QTest::newRow("CAN: one request a round") << Bus::Can << 1;
  QTest::newRow("K-line: one request per PID") << Bus::KLine << 3;
}

void TstObdAdapter::pollsAsFastAsTheAdapterAnswers() {
  QFETCH(Bus, bus);
  QFETCH(int, requestsPerRound);
  Rig rig;
  ObdSimulator::Options car = QuickCar();
  car.bus = bus;
  QVERIFY2(rig.sim.Start(car), qPrintable(rig.sim.ErrorText()));
  rig.adapter.Start(rig.sim.SlavePath());
  QTRY_VERIFY_WITH_TIMEOUT(rig.adapter.Rounds() >= 2, 20000);

  const qint64 rounds = rig.adapter.Rounds();
  const qint64 answered = rig.sim.RequestsAnswered();
  const double cpu = ProcessCpuSeconds();
  QElapsedTimer watch;
  watch.start();
  QTRY_VERIFY_WITH_TIMEOUT(watch.elapsed() >= 3000, 5000);
  const double seconds = watch.elapsed() / 1000.0;
  const double roundsPerSecond = (rig.adapter.Rounds() - rounds) / seconds;
  const double requestsPerSecond = (rig.sim.RequestsAnswered() - answered) / seconds;
  const double cpuPercent = 100 * (ProcessCpuSeconds() - cpu) / seconds;
  qInfo(
      "%.1f rounds/s, %.1f requests/s with the car answering in %d ms; "
      "%.1f%% of a core for adapter and simulator together",
      roundsPerSecond, requestsPerSecond, car.answerMilliseconds, cpuPercent);

  // The next request goes out as soon as the prompt is in, and the next round
  // as soon as the last one is answered but no sooner than the round's pace:
  // the slower of the adapter's answers and ten rounds a second sets it. A
  // fourth of that pace leaves room for a busy machine; one lost answer after
  // another falls short, and rounds beyond the pace would cost for nothing.
  // Four rounds in five ask for rpm, load and throttle only, the fifth for all six.
  const double requestsPerFiveRounds = bus == Bus::Can ? 5 : 4 * requestsPerRound + 6;
  const double paceRounds = 1000.0 / ObdAdapter::kRoundMilliseconds;
  const double answerRounds = 1000.0 / car.answerMilliseconds * 5 / requestsPerFiveRounds;
  QVERIFY2(roundsPerSecond >= qMin(paceRounds, answerRounds) / 4,
           qPrintable(QString::number(roundsPerSecond)));
  QVERIFY2(roundsPerSecond <= paceRounds * 1.1, qPrintable(QString::number(roundsPerSecond)));
  const double expectedRounds = requestsPerSecond * 5 / requestsPerFiveRounds;
  QVERIFY2(qAbs(roundsPerSecond - expectedRounds) <= 0.2 * expectedRounds + 1,
           qPrintable(QString::number(roundsPerSecond)));
  QVERIFY2(rig.Now()[EngineChannel::Rpm].has_value(), "no fresh rpm while polling");
}

void TstObdAdapter::comesBackAfterAnUnplug() {
  // The adapter is port 2 of the program's folder, a link the simulator makes
  // and takes away with its device, as the system's by-id link of a USB adapter.
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  Rig rig;
  ObdSimulator::Options car = QuickCar();
  car.linkPath = folder.filePath(QStringLiteral("ports/com2"));
  car.replugAfterSeconds = 2.5;
  QVERIFY2(rig.sim.Start(car), qPrintable(rig.sim.ErrorText()));
  rig.adapter.Start(folder.path(), 2);
  QTRY_VERIFY_WITH_TIMEOUT(rig.adapter.Rounds() >= 2, 20000);
  QCOMPARE(rig.adapter.DeviceName(), car.linkPath);

  rig.sim.Unplug();
  QTRY_COMPARE_WITH_TIMEOUT(rig.adapter.CurrentState(), State::Lost, 5000);
  const qsizetype commandsBefore = rig.commands.size();
  // Away: tried once a second, not in a loop; the values age out.
  const double cpu = ProcessCpuSeconds();
  QTRY_VERIFY_WITH_TIMEOUT(rig.Now().IsEmpty(), 3000);
  QVERIFY2(ProcessCpuSeconds() - cpu < 0.3, qPrintable(QString::number(ProcessCpuSeconds() - cpu)));
  QCOMPARE(rig.adapter.CurrentState(), State::Lost);

  // Back on another device behind the same link: set up afresh, values again.
  QTRY_VERIFY_WITH_TIMEOUT(rig.sim.IsRunning(), 5000);
  QTRY_COMPARE_WITH_TIMEOUT(rig.adapter.CurrentState(), State::Polling, 20000);
  QTRY_VERIFY_WITH_TIMEOUT(rig.Now()[EngineChannel::Rpm].has_value(), 5000);
  const QByteArrayList after = rig.commands.mid(commandsBefore);
  QVERIFY2(after.indexOf("ATZ") >= 0 && after.indexOf("ATZ") < after.indexOf("0100"),
           after.join(' ').constData());
}

void TstObdAdapter::comesBackAfterAHang() {
  // The line stays but the adapter answers nothing, as a Bluetooth adapter
  // out of reach behind its rfcomm device: only the answer's deadline tells.
  Rig rig;
  ObdAdapter::Timing timing = QuickTiming();
  timing.requestMilliseconds = 500;
  rig.adapter.SetTiming(timing);
  QVERIFY2(rig.sim.Start(QuickCar()), qPrintable(rig.sim.ErrorText()));
  rig.adapter.Start(rig.sim.SlavePath());
  QTRY_VERIFY_WITH_TIMEOUT(rig.adapter.Rounds() >= 2, 20000);

  rig.sim.SetHung(true);
  QTRY_COMPARE_WITH_TIMEOUT(rig.adapter.CurrentState(), State::Lost, 5000);
  QCOMPARE(rig.adapter.ErrorText(), QStringLiteral("The adapter stopped answering."));
  // Tried again: every speed, to no avail, the line kept open meanwhile.
  QTRY_COMPARE_WITH_TIMEOUT(rig.adapter.ErrorText(),
                            QStringLiteral("No adapter answered at any speed."), 10000);
  QVERIFY(rig.Now().IsEmpty());

  const qsizetype resets = rig.commands.count("ATZ");
  rig.sim.SetHung(false);
  QTRY_COMPARE_WITH_TIMEOUT(rig.adapter.CurrentState(), State::Polling, 20000);
  QCOMPARE(rig.commands.count("ATZ"), resets + 1);
  QTRY_VERIFY_WITH_TIMEOUT(rig.Now()[EngineChannel::Rpm].has_value(), 5000);
}

void TstObdAdapter::waitsOutTheIgnition_data() {
  QTest::addColumn<bool>("offFromTheStart");
  QTest::newRow("ignition off while polling") << false;
  QTest::newRow("ignition off before the adapter starts: UNABLE TO CONNECT") << true;
}

void TstObdAdapter::waitsOutTheIgnition() {
  QFETCH(bool, offFromTheStart);
  Rig rig;
  QVERIFY2(rig.sim.Start(QuickCar()), qPrintable(rig.sim.ErrorText()));
  if (offFromTheStart) {
    rig.sim.SetIgnition(false);
  } else {
    rig.adapter.Start(rig.sim.SlavePath());
    QTRY_VERIFY_WITH_TIMEOUT(rig.adapter.Rounds() >= 2, 20000);
    rig.sim.SetIgnition(false);
  }
  if (offFromTheStart) rig.adapter.Start(rig.sim.SlavePath());
  QTRY_COMPARE_WITH_TIMEOUT(rig.adapter.CurrentState(), State::NoVehicle, 10000);
  QTRY_VERIFY_WITH_TIMEOUT(rig.Now().IsEmpty(), 3000);

  // The adapter stays; the car is asked again about once a second.
  const qsizetype asked = rig.commands.count("0100");
  QElapsedTimer off;
  off.start();
  QTRY_VERIFY_WITH_TIMEOUT(rig.commands.count("0100") >= asked + 2, 5000);
  QVERIFY2(off.elapsed() >= 1000, qPrintable(QString::number(off.elapsed())));
  QCOMPARE(rig.adapter.CurrentState(), State::NoVehicle);
  QCOMPARE(rig.commands.count("ATZ"), 1);

  rig.sim.SetIgnition(true);
  QTRY_COMPARE_WITH_TIMEOUT(rig.adapter.CurrentState(), State::Polling, 5000);
  QTRY_VERIFY_WITH_TIMEOUT(rig.Now()[EngineChannel::Throttle].has_value(), 5000);
  QCOMPARE(rig.commands.count("ATZ"), 1);
}

void TstObdAdapter::valuesAreTheEnginesOfTheSameMoment_data() {
  QTest::addColumn<double>("startSeconds");  // where in the driving cycle the engine starts
  QTest::addColumn<double>("rpmLow");
  QTest::addColumn<double>("rpmHigh");
  QTest::addColumn<double>("throttleLow");
  QTest::addColumn<double>("throttleHigh");
  QTest::newRow("idle: idle rpm, closed throttle") << 1.0 << 800.0 << 900.0 << 0.0 << 3.0;
  QTest::newRow("pull: rpm climbing, throttle wide open")
      << 12.0 << 2500.0 << 6800.0 << 99.0 << 100.0;
  QTest::newRow("overrun: throttle closed, rpm falling")
      << engine_model::kLiftOffSeconds + 3 << 2500.0 << 5500.0 << 0.0 << 3.0;
}

void TstObdAdapter::valuesAreTheEnginesOfTheSameMoment() {
  QFETCH(double, startSeconds);
  QFETCH(double, rpmLow);
  QFETCH(double, rpmHigh);
  QFETCH(double, throttleLow);
  QFETCH(double, throttleHigh);

  // The simulated engine runs on the program's own clock, so a value's
  // arrival time says which moment of the engine it should show.
  Rig rig;
  const double origin = rig.clock.MonotonicSeconds();
  ObdSimulator::Options car = QuickCar();
  // No search on the first request, so the engine has not moved on meanwhile.
  car.searchMilliseconds = 0;
  car.engineSeconds = [&rig, origin, startSeconds] {
    return startSeconds + rig.clock.MonotonicSeconds() - origin;
  };
  auto engineAt = [origin, startSeconds](double monotonic) {
    return startSeconds + monotonic - origin;
  };
  QVERIFY2(rig.sim.Start(car), qPrintable(rig.sim.ErrorText()));

  // An answer is sampled by the car a little before it arrives: up to the
  // time the line and a busy machine take to hand it over.
  constexpr double kHandOverSeconds = 0.25;
  // Rounds that do not ask for the slow channels leave the last value of each,
  // up to a second old.
  constexpr double kSlowSeconds = EngineHistory::kFreshSeconds + kHandOverSeconds;
  struct Check {
    EngineChannel channel;
    double lookBack;
    double step;  // one count of the PID's scale
  };
  const Check checks[] = {
      {EngineChannel::Rpm, kHandOverSeconds, 0.25},
      {EngineChannel::Load, kHandOverSeconds, 100.0 / 255},
      {EngineChannel::Throttle, kHandOverSeconds, 100.0 / 255},
      {EngineChannel::ManifoldPressure, kSlowSeconds, 1},
      {EngineChannel::Speed, kSlowSeconds, 1},
      {EngineChannel::Coolant, kSlowSeconds, 1},
  };
  auto state = [](const engine_model::EngineState& engine, EngineChannel channel) {
    switch (channel) {
      case EngineChannel::Rpm:
        return engine.rpm;
      case EngineChannel::Load:
        return engine.loadPercent;
      case EngineChannel::Throttle:
        return engine.throttlePercent;
      case EngineChannel::ManifoldPressure:
        return engine.manifoldKpa;
      case EngineChannel::Speed:
        return engine.speedKmh;
      case EngineChannel::Coolant:
        return engine.coolantC;
    }
    return 0.0;
  };

  QStringList mismatches;
  int arrivals = 0;
  double lowestRpm = 1e9, highestRpm = 0, lowestThrottle = 1e9, highestThrottle = -1;
  connect(&rig.adapter, &ObdAdapter::ValuesArrived, this, [&](double arrivedAt) {
    ++arrivals;
    const EngineValues values = rig.adapter.ValuesAt(arrivedAt);
    const double now = engineAt(arrivedAt);
    for (const Check& check : checks) {
      const std::optional<double> value = values[check.channel];
      if (!value) {
        mismatches += QStringLiteral("channel %1 missing at %2").arg(int(check.channel)).arg(now);
        continue;
      }
      // The engine's range over the moments the value can be from, one
      // count of the PID's scale either side.
      double low = 1e9, high = -1e9;
      for (double t = now - check.lookBack; t <= now + 0.005; t += 0.001) {
        const double expected = state(engine_model::EngineAt(t), check.channel);
        low = qMin(low, expected);
        high = qMax(high, expected);
      }
      if (*value < low - check.step || *value > high + check.step)
        mismatches += QStringLiteral("channel %1 = %2 at %3, engine %4..%5")
                          .arg(int(check.channel))
                          .arg(*value)
                          .arg(now)
                          .arg(low)
                          .arg(high);
    }
    const double rpm = values[EngineChannel::Rpm].value_or(-1);
    const double throttle = values[EngineChannel::Throttle].value_or(-1);
    lowestRpm = qMin(lowestRpm, rpm);
    highestRpm = qMax(highestRpm, rpm);
    lowestThrottle = qMin(lowestThrottle, throttle);
    highestThrottle = qMax(highestThrottle, throttle);
  });

  rig.adapter.Start(rig.sim.SlavePath());
  QTRY_VERIFY_WITH_TIMEOUT(arrivals >= 20, 20000);
  QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.mid(0, 5).join(QStringLiteral("; "))));
  QVERIFY2(lowestRpm >= rpmLow && highestRpm <= rpmHigh,
           qPrintable(QStringLiteral("rpm %1..%2").arg(lowestRpm).arg(highestRpm)));
  QVERIFY2(lowestThrottle >= throttleLow && highestThrottle <= throttleHigh,
           qPrintable(QStringLiteral("throttle %1..%2").arg(lowestThrottle).arg(highestThrottle)));
}

QTEST_GUILESS_MAIN(TstObdAdapter)
#include "tst_obd_adapter.moc"
