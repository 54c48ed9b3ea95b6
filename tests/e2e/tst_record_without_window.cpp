// The real program recording with --record and no display at all: the
// simulator on a pseudo-terminal linked into a program folder of its own, the
// program started with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed.
// What it printed, the raw file and the saved data file must agree, and the
// window must open the saved file like any other.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "acquisition/reading_line.h"
#include "sim/logger_sim.h"
#include "tests/support/window_fixture.h"

namespace {

struct ProgramFolder {
  ProgramFolder() {
    const QString exe = QDir(folder.path()).filePath(QStringLiteral("AFDataLogger"));
    copied = QFile::copy(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"), exe);
    QDir(folder.path()).mkpath(QStringLiteral("ports"));
    // RQ-M9 on port 1, raw file on, 15-second chart sections.
    written = QFile::copy(QStringLiteral(AFLOG_SOURCE_DIR "/resources/demo-AFConfig.qmr"),
                          Path(QStringLiteral("AFConfig.qmr")));
  }
  QString Path(const QString& relative) const { return QDir(folder.path()).filePath(relative); }

  bool Plug(LoggerSimulator& sim, double unplugAfterSeconds = 0, double replugAfterSeconds = 0) {
    LoggerSimulator::Options options;
    options.model = kLoggerRQM9;
    options.warmupSeconds = 0;
    options.unplugAfterSeconds = unplugAfterSeconds;
    options.replugAfterSeconds = replugAfterSeconds;
    options.linkPath = Path(QStringLiteral("ports/com1"));
    return sim.Start(options);
  }

  // Starts the program with no display of any kind.
  void Run(QProcess& program, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(Path(QStringLiteral("AFDataLogger")), arguments);
  }

  QTemporaryDir folder;
  bool copied = false;
  bool written = false;
};

QStringList Lines(QByteArray bytes) {
  bytes.replace("\r\n", "\n");
  QStringList lines = QString::fromLatin1(bytes).split(u'\n');
  if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
  return lines;
}

// Waits for the program to end while the simulator (on this event loop) keeps sending.
bool WaitForEnd(QProcess& program, int seconds) {
  QDeadlineTimer deadline(seconds * 1000);
  while (program.state() != QProcess::NotRunning && !deadline.hasExpired()) QTest::qWait(50);
  return program.state() == QProcess::NotRunning;
}
}  // namespace

class TstRecordWithoutWindow : public QObject {
  Q_OBJECT
 private slots:
  void recordsSavesAndTheWindowReplotsIt_data();
  void recordsSavesAndTheWindowReplotsIt();
  void portThatWillNotOpenExitsTwo();
};

void TstRecordWithoutWindow::recordsSavesAndTheWindowReplotsIt_data() {
  QTest::addColumn<QString>("ending");
  QTest::addColumn<int>("exitCode");
  QTest::newRow("--seconds 5 ends it") << "seconds" << 0;
  QTest::newRow("SIGTERM mid-run ends it") << "sigterm" << 0;
  QTest::newRow("logger unplugged, no wait asked: message, saved, exit 3") << "unplug" << 3;
  QTest::newRow("logger unplugged and back: gap in the times, saved, exit 0") << "replug" << 0;
  QTest::newRow("logger unplugged, not back within the wait: message, saved, exit 3")
      << "giveup" << 3;
}

void TstRecordWithoutWindow::recordsSavesAndTheWindowReplotsIt() {
  QFETCH(QString, ending);
  QFETCH(int, exitCode);
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  LoggerSimulator sim;
  const bool unplug = ending == QStringLiteral("unplug");
  const bool replug = ending == QStringLiteral("replug");
  const bool giveUp = ending == QStringLiteral("giveup");
  constexpr double kAwaySeconds = 3;
  QVERIFY2(p.Plug(sim, unplug || replug || giveUp ? 4.0 : 0, replug ? kAwaySeconds : 0),
           qPrintable(sim.ErrorText()));
  const QString saved = p.Path(QStringLiteral("run.qmr"));

  QProcess program;
  QStringList arguments{QStringLiteral("--record"), QStringLiteral("--save"), saved};
  if (ending == QStringLiteral("seconds"))
    arguments << QStringLiteral("--seconds") << QStringLiteral("5");
  if (unplug) arguments << QStringLiteral("--reconnect-seconds") << QStringLiteral("0");
  // Long enough for readings before the unplug, the gap and readings after it.
  if (replug) arguments << QStringLiteral("--seconds") << QStringLiteral("14");
  if (giveUp) arguments << QStringLiteral("--reconnect-seconds") << QStringLiteral("2");
  p.Run(program, arguments);
  QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
  QByteArray out;
  if (ending == QStringLiteral("sigterm")) {
    // Stopped once it has printed a few lines, as a user's Ctrl+C or a
    // service manager would stop it.
    QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).count('\n') >= 10, 30000);
    program.terminate();
  }
  QVERIFY(WaitForEnd(program, 60));
  out += program.readAllStandardOutput();
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == exitCode, qPrintable(err));
  if (replug) {
    // One line when the logger is lost and one when it is back.
    const QStringList errLines = err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(errLines.size(), 2);
    QVERIFY2(errLines[0].startsWith(QStringLiteral("Logger lost at ")), qPrintable(err));
    QVERIFY2(errLines[1].startsWith(QStringLiteral("Logger back at ")), qPrintable(err));
  } else if (exitCode == 0) {
    QVERIFY2(err.isEmpty(), qPrintable(err));
  } else if (giveUp) {
    // The loss, then the message of the wait that ran out.
    const QStringList errLines = err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(errLines.size(), 2);
    QVERIFY2(errLines[0].startsWith(QStringLiteral("Logger lost at ")), qPrintable(err));
    QVERIFY2(errLines[1].contains(QStringLiteral("was lost")), qPrintable(err));
  } else {
    QVERIFY2(err.contains(QStringLiteral("was lost")), qPrintable(err));
  }

  // Standard output and the raw file hold the same lines.
  const QStringList printed = Lines(out);
  QFile raw(p.Path(QStringLiteral("TCFiles/TempRAW.txt")));
  QVERIFY(raw.open(QIODevice::ReadOnly));
  QCOMPARE(Lines(raw.readAll()), printed);
  QVERIFY2(printed.size() >= 10, qPrintable(printed.join(u'|')));
  // Time, three blanks, an RQ-M9 reading; the times rise by about a tenth.
  // Asked not to wait for the logger, the pass that found the line gone logs
  // its time with no reading and ends the recording.
  const QRegularExpression shape(QStringLiteral("^\\d*\\.\\d   \\d+\\.\\d\\d$"));
  const QRegularExpression noReading(QStringLiteral("^\\d*\\.\\d   $"));
  for (qsizetype i = 0; i < printed.size(); ++i) {
    // A wait that ran out logged nothing for the time it waited.
    const bool lastOfLostLine = unplug && i + 1 == printed.size();
    QVERIFY2((lastOfLostLine ? noReading : shape).match(printed.at(i)).hasMatch(),
             qPrintable(printed.at(i)));
    if (i == 0) continue;
    // The loss can be found within the tenth of the last reading: that row's
    // time may equal the one before it, but never go back.
    const double rise = RowTime(printed.at(i)) - RowTime(printed.at(i - 1));
    QVERIFY2(lastOfLostLine ? rise >= 0 : rise > 0, qPrintable(printed.join(u'|')));
  }
  if (replug) {
    // Nothing logged while the logger was away: the times jump over the gap,
    // and readings come before it and after it.
    qsizetype jump = 0;
    for (qsizetype i = 1; i < printed.size(); ++i)
      if (RowTime(printed.at(i)) - RowTime(printed.at(i - 1)) >= kAwaySeconds - 0.5) jump = i;
    QVERIFY2(jump >= 5, qPrintable(printed.join(u'|')));
    QVERIFY2(printed.size() - jump >= 5, qPrintable(printed.join(u'|')));
  }

  // The window opens the saved file and replots the same readings.
  WindowFixture f;
  MainWindow& w = f.Start();
  f.prompts.ChooseFile(saved);
  w.mnuOpen_Click();
  QCOMPARE(f.prompts.Log().size(), 1);  // the file dialog, and no message
  QCOMPARE(w.List1->count(), printed.size());
  for (int row = 0; row < printed.size(); ++row) {
    const QString shown = w.List1->item(row)->text();
    QCOMPARE(RowTime(shown), RowTime(printed.at(row)));
    QVERIFY2(qAbs(RowReading(shown) - RowReading(printed.at(row))) <= 0.05 + 1e-9,
             qPrintable(shown + QStringLiteral(" / ") + printed.at(row)));
  }
}

void TstRecordWithoutWindow::portThatWillNotOpenExitsTwo() {
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  QProcess program;
  p.Run(program, {QStringLiteral("--record"), QStringLiteral("--port"),
                  p.Path(QStringLiteral("no-such-device")), QStringLiteral("--save"),
                  p.Path(QStringLiteral("never.qmr"))});
  QVERIFY(program.waitForFinished(30000));
  QCOMPARE(program.exitCode(), 2);
  QCOMPARE(program.readAllStandardOutput(), QByteArray());
  const QStringList err =
      QString::fromLocal8Bit(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
  QCOMPARE(err.size(), 1);
  QVERIFY2(err.constFirst().contains(QStringLiteral("Com Port 1 (") +
                                     p.Path(QStringLiteral("no-such-device")) +
                                     QStringLiteral(") could not be opened")),
           qPrintable(err.constFirst()));
  QVERIFY2(err.constFirst().contains(QStringLiteral("dialout")), qPrintable(err.constFirst()));
  QVERIFY(!QFile::exists(p.Path(QStringLiteral("never.qmr"))));
}

QTEST_MAIN(TstRecordWithoutWindow)
#include "tst_record_without_window.moc"
