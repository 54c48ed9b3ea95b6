// The simulated logger, read the way the program reads a real one: through
// QSerialPort on the pseudo-terminal, bytes gathered as the event loop hands
// them over, frames cut at their delimiters.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "sim/logger_sim.h"

using Mode = LoggerSimulator::Mode;

namespace {

// A port on `path` that collects everything it receives into `received`.
std::unique_ptr<QSerialPort> OpenReader(const QString& path, int model, QByteArray* received) {
  // The port gets the simulator's default speed for the chosen model before it opens; a failed
  // open returns null, so each test's QVERIFY(port) stops there.
  auto port = std::make_unique<QSerialPort>(path);
  port->setBaudRate(LoggerSimulator::DefaultBaud(model));
  if (!port->open(QIODevice::ReadOnly)) return nullptr;
  QSerialPort* raw = port.get();
  // The lambda only appends while a test spins the event loop, as the QTRY macros do. Because the
  // port is the context object, the connection ends when the port is destroyed.
  QObject::connect(raw, &QSerialPort::readyRead, raw,
                   [raw, received] { *received += raw->readAll(); });
  return port;
}

// The complete frames in `data`, without their delimiter; a partial last frame is left out.
QList<QByteArray> Frames(const QByteArray& data, const QByteArray& delimiter) {
  // The split is at the delimiter's last byte. The last piece is whatever follows the final
  // delimiter, so it is dropped. Example with "\r\n": "12.3\r\n14.7\r\n1" splits into "12.3\r",
  // "14.7\r" and "1"; dropping "1" and chopping each CR leaves "12.3" and "14.7".
  QList<QByteArray> frames = data.split(delimiter.back());
  frames.removeLast();
  if (delimiter.size() == 2) {
    for (QByteArray& frame : frames) {
      // The empty result makes the callers' count checks fail, rather than letting half-delimited
      // pieces through.
      if (!frame.endsWith(delimiter.front())) return {};  // a lone LF: not a whole delimiter
      frame.chop(1);
    }
  }
  return frames;
}

}  // namespace

// Each slot starts its own simulator on a fresh pseudo-terminal and reads it through OpenReader.
// Each _data slot supplies the rows for the slot of the same name.
class TestLoggerSim : public QObject {
  Q_OBJECT
 private slots:
  void framesHaveTheFormatOfTheLoggerOnTheLine_data();
  void framesHaveTheFormatOfTheLoggerOnTheLine();
  void warmUpReportsNotReadyBeforeReadings();
  void garbageNeverEndsAFrame();
  void rawWritesArriveExactlyAsScripted();
  void readerSeesTheLineGoAway_data();
  void readerSeesTheLineGoAway();
  void replugComesBackAtTheSameLink();
  void readingsFollowTheDrivingCycle_data();
  void readingsFollowTheDrivingCycle();
};

void TestLoggerSim::framesHaveTheFormatOfTheLoggerOnTheLine_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<Mode>("mode");
  QTest::addColumn<QByteArray>("delimiter");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<double>("low");
  QTest::addColumn<double>("high");
  // A/F for RQ-G7, lambda (A/F over 14.7) for RQ-M9; the same engine behind both.
  const QString afPattern = QStringLiteral("^\\d{2}\\.\\d{1,2}$");
  // Three decimals after one digit, such as 1.000. The range 10/14.7 to 20/14.7 is about 0.680 to
  // 1.361.
  const QString lambdaPattern = QStringLiteral("^\\d\\.\\d{3}$");
  QTest::newRow("RQ-G7") << LoggerSimulator::kRqG7 << Mode::Normal << QByteArray("\r\n")
                         << afPattern << 10.0 << 20.0;
  QTest::newRow("RQ-M9") << LoggerSimulator::kRqM9 << Mode::Normal << QByteArray("\r")
                         << lambdaPattern << 10 / 14.7 << 20 / 14.7;
  // In the OtherModel rows the delimiter, format and range are those of the other logger. The
  // reader's speed still follows the chosen model.
  QTest::newRow("RQ-G7 chosen, RQ-M9 on the line")
      << LoggerSimulator::kRqG7 << Mode::OtherModel << QByteArray("\r") << lambdaPattern
      << 10 / 14.7 << 20 / 14.7;
  QTest::newRow("RQ-M9 chosen, RQ-G7 on the line")
      << LoggerSimulator::kRqM9 << Mode::OtherModel << QByteArray("\r\n") << afPattern << 10.0
      << 20.0;
}

void TestLoggerSim::framesHaveTheFormatOfTheLoggerOnTheLine() {
  QFETCH(int, model);
  QFETCH(Mode, mode);
  QFETCH(QByteArray, delimiter);
  QFETCH(QString, pattern);
  QFETCH(double, low);
  QFETCH(double, high);

  // The program finds the logger through a link in its ports folder; one left
  // behind by an earlier run must not stand in the way.
  QTemporaryDir programFolder;
  QVERIFY(programFolder.isValid());
  const QString link = programFolder.filePath(QStringLiteral("ports/com1"));
  QVERIFY(QDir(programFolder.path()).mkpath(QStringLiteral("ports")));
  // The link is made dangling, pointing at a path that never exists, so Start has to replace a
  // stale link rather than fail. The comparison after Start shows it now leads to the slave
  // device.
  QVERIFY(QFile::link(programFolder.filePath(QStringLiteral("gone")), link));

  LoggerSimulator sim;
  LoggerSimulator::Options options;
  options.model = model;
  options.mode = mode;
  // With no warm-up, every frame is a reading, so no not-ready text meets the pattern.
  options.warmupSeconds = 0;
  options.linkPath = link;
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  QCOMPARE(QFileInfo(link).symLinkTarget(), sim.SlavePath());

  // Frames already on the line when the port opens must keep their CRs.
  QTRY_VERIFY(sim.FramesSent() >= 2);
  QByteArray received;
  const auto port = OpenReader(link, model, &received);
  QVERIFY(port);
  constexpr int kFrames = 6;
  QTRY_VERIFY_WITH_TIMEOUT(received.count(delimiter) >= kFrames, 5000);

  // A CR-delimited logger must deliver no LF at all. Without this check, an LF would only surface
  // as a pattern failure on some later frame.
  if (delimiter == "\r") QVERIFY2(!received.contains('\n'), received.constData());
  const QList<QByteArray> frames = Frames(received, delimiter);
  QVERIFY2(frames.size() >= kFrames, received.constData());
  const QRegularExpression format(pattern);
  for (const QByteArray& frame : frames) {
    QVERIFY2(format.match(QString::fromLatin1(frame)).hasMatch(), frame.constData());
    const double value = frame.toDouble();
    QVERIFY2(value >= low && value <= high, frame.constData());
  }

  // Stop has to take the link away, so the ports folder is left as the test found it.
  sim.Stop();
  QVERIFY(!QFileInfo(link).isSymLink());
}

void TestLoggerSim::warmUpReportsNotReadyBeforeReadings() {
  LoggerSimulator sim;
  LoggerSimulator::Options options;
  options.model = LoggerSimulator::kRqM9;
  options.warmupSeconds = 1;
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  QByteArray received;
  const auto port = OpenReader(sim.SlavePath(), options.model, &received);
  QVERIFY(port);

  const QRegularExpression lambda(QStringLiteral("^\\d\\.\\d{3}$"));
  auto readings = [&] {
    int count = 0;
    for (const QByteArray& frame : Frames(received, "\r"))
      count += lambda.match(QString::fromLatin1(frame)).hasMatch();
    return count;
  };
  // No event loop runs between this wait and the split below, so the frames list holds at least
  // three readings and the search loop always ends inside it.
  QTRY_VERIFY_WITH_TIMEOUT(readings() >= 3, 5000);

  const QList<QByteArray> frames = Frames(received, "\r");
  qsizetype firstReading = 0;
  while (!lambda.match(QString::fromLatin1(frames[firstReading])).hasMatch()) ++firstReading;
  const QList<QByteArray> notReady = frames.first(firstReading);
  QVERIFY2(notReady.size() >= 3, received.constData());
  // Tab and Temp need only appear in some not-ready frame, not in each one.
  bool tab = false, temp = false;
  for (const QByteArray& frame : notReady) {
    QVERIFY2(frame.contains("Not-R"), frame.constData());
    tab = tab || frame.contains('\t');
    temp = temp || frame.contains("Temp");
  }
  QVERIFY(tab);
  QVERIFY(temp);
  // Once warm, the logger does not go back to not-ready.
  for (const QByteArray& frame : frames.sliced(firstReading))
    QVERIFY2(lambda.match(QString::fromLatin1(frame)).hasMatch(), frame.constData());
}

void TestLoggerSim::garbageNeverEndsAFrame() {
  LoggerSimulator sim;
  LoggerSimulator::Options options;
  options.model = LoggerSimulator::kRqM9;
  options.mode = Mode::Garbage;
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  QByteArray received;
  const auto port = OpenReader(sim.SlavePath(), options.model, &received);
  QVERIFY(port);
  // Garbage mode must still produce output: 2000 bytes within ten seconds.
  QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 2000, 10000);
  // char may be signed, so a byte of 0x80 or above reads as negative and fails the lower bound
  // too. CR and LF fall outside the range, so no delimiter ever arrives.
  for (const char byte : received)
    QVERIFY2(byte >= 0x20 && byte <= 0x7e, QByteArray::number(uchar(byte)).constData());
  QCOMPARE(sim.FramesSent(), 0);
}

void TestLoggerSim::rawWritesArriveExactlyAsScripted() {
  // A silent logger, so only the scripted bytes reach the reader: a frame cut
  // in two, two frames in one piece, a lone delimiter.
  LoggerSimulator sim;
  LoggerSimulator::Options options;
  options.model = LoggerSimulator::kRqG7;
  options.mode = Mode::Silence;
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  QByteArray received;
  const auto port = OpenReader(sim.SlavePath(), options.model, &received);
  QVERIFY(port);

  // "12." is half a frame; the next piece completes it and adds a whole one. Then CR and LF come
  // in separate writes, forming one delimiter across two writes.
  const QList<QByteArray> pieces = {"12.", "85\r\n14.7\r\n", "\r", "\n"};
  QByteArray sent;
  for (const QByteArray& piece : pieces) {
    QVERIFY(sim.WriteRaw(piece));
    sent += piece;
    // Waiting after each piece shows every write arrives whole and unchanged before the next, with
    // nothing slipped in between.
    QTRY_COMPARE(received, sent);
  }
  // Bytes are counted raw: 3 + 10 + 1 + 1 = 15. Raw writes never count as frames, even when they
  // hold delimiter-ended text.
  QCOMPARE(sim.BytesSent(), sent.size());
  QCOMPARE(sim.FramesSent(), 0);
}

void TestLoggerSim::readerSeesTheLineGoAway_data() {
  QTest::addColumn<double>("unplugAfterSeconds");
  // Zero means no timed unplug, so the test calls Stop itself.
  QTest::newRow("Stop()") << 0.0;
  QTest::newRow("unplug after a while") << 0.3;
}

void TestLoggerSim::readerSeesTheLineGoAway() {
  QFETCH(double, unplugAfterSeconds);
  LoggerSimulator sim;
  QSignalSpy unplugged(&sim, &LoggerSimulator::Unplugged);
  LoggerSimulator::Options options;
  options.unplugAfterSeconds = unplugAfterSeconds;
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  QByteArray received;
  const auto port = OpenReader(sim.SlavePath(), options.model, &received);
  QVERIFY(port);
  QSignalSpy errors(port.get(), &QSerialPort::errorOccurred);
  QSignalSpy finished(port.get(), &QIODevice::readChannelFinished);
  // Either error code, or the read channel finishing, counts as the line having gone.
  auto lineGone = [&] {
    for (const QList<QVariant>& error : errors) {
      const auto code = error.at(0).value<QSerialPort::SerialPortError>();
      if (code == QSerialPort::ReadError || code == QSerialPort::ResourceError) return true;
    }
    return !finished.isEmpty();
  };
  QTRY_VERIFY(!received.isEmpty());
  QVERIFY(!lineGone());

  // A timed unplug emits Unplugged exactly once, while Stop emits none; either way the simulator
  // is no longer running.
  if (unplugAfterSeconds > 0) {
    QTRY_COMPARE(unplugged.size(), 1);
  } else {
    sim.Stop();
    QCOMPARE(unplugged.size(), 0);
  }
  QVERIFY(!sim.IsRunning());
  QTRY_VERIFY(lineGone());
}

void TestLoggerSim::replugComesBackAtTheSameLink() {
  QTemporaryDir folder;
  // Nothing here creates the by-id folder, yet the link must appear there after the replug.
  const QString link = folder.filePath(QStringLiteral("by-id/usb-Maker_Logger_0042-if00-port0"));
  LoggerSimulator sim;
  QSignalSpy unplugged(&sim, &LoggerSimulator::Unplugged);
  QSignalSpy replugged(&sim, &LoggerSimulator::Replugged);
  LoggerSimulator::Options options;
  options.unplugAfterSeconds = 0.3;
  options.replugAfterSeconds = 0.5;
  options.linkPath = link;
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  const QString first = sim.SlavePath();

  QTRY_COMPARE(unplugged.size(), 1);
  // Away: the link is gone with the device, as a pulled adapter's by-id link is.
  QVERIFY(!sim.IsRunning());
  QVERIFY(!QFileInfo(link).isSymLink());

  QTRY_COMPARE(replugged.size(), 1);
  QVERIFY(sim.IsRunning());
  QCOMPARE(QFileInfo(link).symLinkTarget(), sim.SlavePath());
  // The two device paths are only logged; the test does not require them to match or to differ.
  qInfo("first device %s, then %s", qPrintable(first), qPrintable(sim.SlavePath()));
  // The frames go on through the same link.
  QByteArray received;
  const auto port = OpenReader(link, options.model, &received);
  QVERIFY(port);
  QTRY_VERIFY(received.count("\r\n") >= 2);
  // Reading through the replugged link must not have set off a second unplug.
  QCOMPARE(unplugged.size(), 1);

  sim.Stop();
  QVERIFY(!QFileInfo(link).isSymLink());
}

void TestLoggerSim::readingsFollowTheDrivingCycle_data() {
  QTest::addColumn<quint64>("seed");
  QTest::newRow("seed 1") << quint64(1);
  QTest::newRow("seed 2024") << quint64(2024);
}

void TestLoggerSim::readingsFollowTheDrivingCycle() {
  QFETCH(quint64, seed);
  // Two minutes of readings at the default rate, as a tuner would log them.
  constexpr double kStep = 1.0 / 12;
  // The starting extremes of 100 and 0 are beaten by the first sample, so both bounds come from
  // real values.
  double lowest = 100, highest = 0, biggestStep = 0, previous = 0;
  bool differsFromNextSeed = false;
  for (int i = 0; i < 120 * 12; ++i) {
    const double t = i * kStep;
    const double af = LoggerSimulator::AirFuelRatio(t, seed);
    // The same time and seed must give the same ratio, so the cycle is a pure function of them.
    QCOMPARE(LoggerSimulator::AirFuelRatio(t, seed), af);
    if (t < 5) QVERIFY2(qAbs(af - 14.7) < 0.3, qPrintable(QString::number(af)));  // idle at start
    if (i > 0) biggestStep = qMax(biggestStep, qAbs(af - previous));
    lowest = qMin(lowest, af);
    highest = qMax(highest, af);
    previous = af;
    // Over the two minutes, the RQ-G7 text for seed and for seed + 1 must differ at least once, so
    // the seed really varies the readings.
    differsFromNextSeed = differsFromNextSeed ||
                          LoggerSimulator::FrameText(LoggerSimulator::kRqG7, t, seed, 0) !=
                              LoggerSimulator::FrameText(LoggerSimulator::kRqG7, t, seed + 1, 0);
  }
  // Rich pulls and lean overruns, reached smoothly rather than in jumps.
  QVERIFY2(lowest >= 11.2 && lowest <= 12.9, qPrintable(QString::number(lowest)));
  QVERIFY2(highest >= 15.8 && highest <= 18.3, qPrintable(QString::number(highest)));
  // Neighbouring samples 1/12 s apart may differ by less than 1.0 A/F, which keeps the pulls
  // smooth.
  QVERIFY2(biggestStep < 1.0, qPrintable(QString::number(biggestStep)));
  QVERIFY(differsFromNextSeed);
}

// A core application without widgets provides the event loop that QSerialPort, QSignalSpy and the
// QTRY waits rely on.
QTEST_GUILESS_MAIN(TestLoggerSim)
#include "tst_logger_sim.moc"
