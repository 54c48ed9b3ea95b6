// The real program recording with --record and no display at all: the
// simulator on a pseudo-terminal linked into a program folder of its own, the
// program started with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed.
// What it printed, the raw file and the saved data file must agree, and the
// window must open the saved file like any other.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "acquisition/model_finder.h"
#include "acquisition/reading_line.h"
#include "files/data_file.h"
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

  bool Plug(LoggerSimulator& sim, double unplugAfterSeconds = 0, double replugAfterSeconds = 0,
            int model = kLoggerRQM9) {
    LoggerSimulator::Options options;
    options.model = model;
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

QStringList FileLines(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? Lines(file.readAll()) : QStringList();
}

// The recording log of a saved data file, one reading line each.
QStringList SavedLines(const QString& path, qint16* loggerModel = nullptr) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<no file %1>").arg(path)};
  const DataFileRead read = ReadDataFile(file.readAll());
  if (!read.ok()) return {QStringLiteral("<not a data file %1>").arg(path)};
  if (loggerModel) *loggerModel = read.fileLoggerModel;
  // The file's own line end follows the log's last line.
  QStringList lines = Lines(read.log.toLatin1());
  while (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
  return lines;
}

// Polls until `done` holds or the program ends, whichever comes first.
template <typename Condition>
bool WaitWhileRunning(QProcess& program, Condition done, int seconds) {
  QDeadlineTimer deadline(seconds * 1000);
  while (!done() && program.state() != QProcess::NotRunning && !deadline.hasExpired())
    QTest::qWait(50);
  return done();
}
}  // namespace

class TstRecordWithoutWindow : public QObject {
  Q_OBJECT
 private slots:
  void recordsSavesAndTheWindowReplotsIt_data();
  void recordsSavesAndTheWindowReplotsIt();
  void portThatWillNotOpenExitsTwo();
  void survivesItsPipeAndStopSignals_data();
  void survivesItsPipeAndStopSignals();
  void switchesToTheModelOnTheLine_data();
  void switchesToTheModelOnTheLine();
  void saveFileThatCannotBeWritten_data();
  void saveFileThatCannotBeWritten();
  void optionsWithoutTheirCommand_data();
  void optionsWithoutTheirCommand();
};

void TstRecordWithoutWindow::recordsSavesAndTheWindowReplotsIt_data() {
  QTest::addColumn<QString>("ending");
  QTest::addColumn<int>("exitCode");
  QTest::newRow("--seconds 5 ends it") << "seconds" << 0;
  QTest::newRow("SIGTERM mid-run ends it") << "sigterm" << 0;
  QTest::newRow("fault: logger unplugged, no wait asked: an empty reading row was logged")
      << "unplug" << 3;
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
  // The pass that found the line gone logs nothing, whether the recording
  // waits for the logger or (asked not to wait) ends there.
  const QRegularExpression shape(QStringLiteral("^\\d*\\.\\d   \\d+\\.\\d\\d$"));
  for (qsizetype i = 0; i < printed.size(); ++i) {
    QVERIFY2(shape.match(printed.at(i)).hasMatch(), qPrintable(printed.at(i)));
    if (i == 0) continue;
    QVERIFY2(RowTime(printed.at(i)) > RowTime(printed.at(i - 1)), qPrintable(printed.join(u'|')));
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
  // The device given is what failed, not a port number the user never chose;
  // a missing device is no matter of group membership.
  QVERIFY2(err.constFirst().startsWith(p.Path(QStringLiteral("no-such-device")) +
                                       QStringLiteral(" could not be opened: No such file")),
           qPrintable(err.constFirst()));
  QVERIFY2(!err.constFirst().contains(QStringLiteral("Com Port")), qPrintable(err.constFirst()));
  QVERIFY2(!err.constFirst().contains(QStringLiteral("dialout")), qPrintable(err.constFirst()));
  QVERIFY(!QFile::exists(p.Path(QStringLiteral("never.qmr"))));
}

void TstRecordWithoutWindow::survivesItsPipeAndStopSignals_data() {
  QTest::addColumn<int>("signalNumber");  // 0: --seconds ends the recording
  QTest::addColumn<QString>("reader");    // the program reading standard output
  QTest::newRow("fault: SIGINT to the job, tee ends first: died of SIGPIPE, nothing saved")
      << int(SIGINT) << "tee";
  QTest::newRow("fault: SIGTERM to the job, tee ends first: died of SIGPIPE, nothing saved")
      << int(SIGTERM) << "tee";
  QTest::newRow("fault: SIGHUP of a closed terminal, tee ends first: died, nothing saved")
      << int(SIGHUP) << "tee";
  QTest::newRow("fault: head -n 3 ends the pipe: died of SIGPIPE before --seconds, nothing saved")
      << 0 << "head";
}

void TstRecordWithoutWindow::survivesItsPipeAndStopSignals() {
  QFETCH(int, signalNumber);
  QFETCH(QString, reader);
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  LoggerSimulator sim;
  QVERIFY2(p.Plug(sim), qPrintable(sim.ErrorText()));
  const QString saved = p.Path(QStringLiteral("run.qmr"));
  const QString rawPath = p.Path(QStringLiteral("TCFiles/TempRAW.txt"));
  const QString teeFile = p.Path(QStringLiteral("last.txt"));

  // `AFDataLogger --record --save run.qmr | tee last.txt`, or `| head -n 3`.
  QProcess program;
  QProcess pipeReader;
  program.setStandardOutputProcess(&pipeReader);
  pipeReader.setStandardOutputFile(QProcess::nullDevice());
  QStringList arguments{QStringLiteral("--record"), QStringLiteral("--save"), saved};
  if (signalNumber == 0) arguments << QStringLiteral("--seconds") << QStringLiteral("6");
  p.Run(program, arguments);
  if (reader == QStringLiteral("tee"))
    pipeReader.start(QStringLiteral("tee"), {teeFile});
  else
    pipeReader.start(QStringLiteral("head"), {QStringLiteral("-n"), QStringLiteral("3")});
  QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
  QVERIFY2(pipeReader.waitForStarted(10000), qPrintable(pipeReader.errorString()));

  if (signalNumber != 0) {
    QVERIFY(WaitWhileRunning(
        program, [&] { return FileLines(rawPath).size() >= 5; }, 30));
    // The shell signals the whole job; the reader ends first.
    QCOMPARE(::kill(static_cast<pid_t>(pipeReader.processId()), signalNumber), 0);
    QVERIFY(WaitForEnd(pipeReader, 30));
  } else {
    QVERIFY(WaitForEnd(pipeReader, 30));
  }
  // Lines keep coming after the reader has gone: each is written to a pipe
  // nobody reads any more.
  const qsizetype afterReader = FileLines(rawPath).size();
  QVERIFY2(WaitWhileRunning(
               program, [&] { return FileLines(rawPath).size() >= afterReader + 3; }, 30),
           qPrintable(QStringLiteral("the program ended before it was stopped: %1, code %2")
                          .arg(program.exitStatus() == QProcess::CrashExit
                                   ? QStringLiteral("killed by a signal")
                                   : QStringLiteral("exited"))
                          .arg(program.exitCode())));
  if (signalNumber != 0) QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
  QVERIFY(WaitForEnd(program, 60));
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == 0, qPrintable(err));

  // Everything recorded is saved, well past what the reader took.
  const QStringList raw = FileLines(rawPath);
  QVERIFY2(raw.size() >= afterReader + 3, qPrintable(raw.join(u'|')));
  QCOMPARE(SavedLines(saved), raw);
  if (reader == QStringLiteral("tee")) {
    const QStringList teed = FileLines(teeFile);
    QVERIFY2(teed.size() >= 5 && teed.size() < raw.size(), qPrintable(teed.join(u'|')));
    QCOMPARE(raw.mid(0, teed.size()), teed);
  }
  // At most the one line that says the readings are no longer printed.
  QVERIFY2(err.count(u'\n') <= 1, qPrintable(err));
}

void TstRecordWithoutWindow::switchesToTheModelOnTheLine_data() {
  QTest::addColumn<int>("onLine");
  QTest::addColumn<QString>("modelOption");  // empty: the settings file's RQ-M9
  QTest::addColumn<QString>("rowShape");
  const QString g7Row = QStringLiteral("^\\d*\\.\\d   \\d{1,2}\\.\\d{1,2}$");
  const QString m9Row = QStringLiteral("^\\d*\\.\\d   \\d{2}\\.\\d{2}$");
  QTest::newRow("fault: RQ-G7 on the line, --model RQ-M9: wrong values logged, exit 0")
      << int(kLoggerRQG7) << "RQ-M9" << g7Row;
  QTest::newRow("fault: RQ-M9 on the line, --model RQ-G7: exit 3 after 3.7 s")
      << int(kLoggerRQM9) << "RQ-G7" << m9Row;
  QTest::newRow("fault: RQ-G7 on the line, RQ-M9 in the settings: wrong values logged")
      << int(kLoggerRQG7) << "" << g7Row;
}

void TstRecordWithoutWindow::switchesToTheModelOnTheLine() {
  QFETCH(int, onLine);
  QFETCH(QString, modelOption);
  QFETCH(QString, rowShape);
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  LoggerSimulator sim;
  QVERIFY2(p.Plug(sim, 0, 0, onLine), qPrintable(sim.ErrorText()));
  const QString saved = p.Path(QStringLiteral("run.qmr"));
  QStringList arguments{QStringLiteral("--record"), QStringLiteral("--save"), saved,
                        QStringLiteral("--seconds"), QStringLiteral("5")};
  if (!modelOption.isEmpty()) arguments << QStringLiteral("--model") << modelOption;

  QProcess program;
  p.Run(program, arguments);
  QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
  QVERIFY(WaitForEnd(program, 60));
  const QStringList printed = Lines(program.readAllStandardOutput());
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == 0, qPrintable(err));

  // One line says what was found and that the recording goes on with it.
  const QStringList errLines = err.split(u'\n', Qt::SkipEmptyParts);
  QCOMPARE(errLines.size(), 1);
  const QString found = onLine == kLoggerRQG7 ? QStringLiteral("RQ-G7") : QStringLiteral("RQ-M9");
  const QString chosen = onLine == kLoggerRQG7 ? QStringLiteral("RQ-M9") : QStringLiteral("RQ-G7");
  QVERIFY2(errLines[0].contains(QStringLiteral("sends %1 frames").arg(found)), qPrintable(err));
  QVERIFY2(errLines[0].contains(modelOption.isEmpty()
                                    ? QStringLiteral("the %1 of the settings file").arg(chosen)
                                    : QStringLiteral("the %1 given with --model").arg(chosen)),
           qPrintable(err));
  QVERIFY2(errLines[0].contains(QStringLiteral("recording as %1").arg(found)), qPrintable(err));

  // Every line is a reading of the logger on the line, and the file says which it is.
  QVERIFY2(printed.size() >= 5, qPrintable(printed.join(u'|')));
  const QRegularExpression shape(rowShape);
  for (const QString& line : printed) QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
  qint16 model = -1;
  QCOMPARE(SavedLines(saved, &model), printed);
  QCOMPARE(int(model), onLine);
}

void TstRecordWithoutWindow::saveFileThatCannotBeWritten_data() {
  QTest::addColumn<QString>("saveTo");  // relative to the program folder
  QTest::addColumn<bool>("removedDuringRecording");
  QTest::addColumn<QString>("reason");
  QTest::newRow("fault: --save into a folder that is not there recorded first, then failed")
      << "no-such-folder/run.qmr" << false << "No such file or directory";
  QTest::newRow("fault: --save naming a folder recorded first, then failed")
      << "AFFiles" << false << "";
  QTest::newRow("save folder gone by the end (disk removed): saved in AFFiles instead, exit 1")
      << "stick/run.qmr" << true << "";
}

void TstRecordWithoutWindow::saveFileThatCannotBeWritten() {
  QFETCH(QString, saveTo);
  QFETCH(bool, removedDuringRecording);
  QFETCH(QString, reason);
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  QVERIFY(QDir().mkpath(p.Path(QStringLiteral("AFFiles"))));
  if (removedDuringRecording) QVERIFY(QDir().mkpath(p.Path(QStringLiteral("stick"))));
  LoggerSimulator sim;
  QVERIFY2(p.Plug(sim), qPrintable(sim.ErrorText()));
  const QString saved = p.Path(saveTo);

  QProcess program;
  p.Run(program, {QStringLiteral("--record"), QStringLiteral("--save"), saved,
                  QStringLiteral("--seconds"), QStringLiteral("5")});
  QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
  if (removedDuringRecording) {
    QVERIFY(WaitWhileRunning(
        program,
        [&] { return FileLines(p.Path(QStringLiteral("TCFiles/TempRAW.txt"))).size() >= 3; }, 30));
    QVERIFY(QDir(p.Path(QStringLiteral("stick"))).removeRecursively());
  }
  QVERIFY(WaitForEnd(program, 60));
  const QStringList printed = Lines(program.readAllStandardOutput());
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == 1, qPrintable(err));
  const QStringList errLines = err.split(u'\n', Qt::SkipEmptyParts);
  QCOMPARE(errLines.size(), 1);
  QVERIFY2(errLines[0].contains(saved), qPrintable(err));
  QVERIFY2(errLines[0].contains(reason), qPrintable(err));

  const QStringList keptInstead =
      QDir(p.Path(QStringLiteral("AFFiles"))).entryList({QStringLiteral("*.qmr")}, QDir::Files);
  if (!removedDuringRecording) {
    // Told before anything is recorded: not a line, not a raw file.
    QCOMPARE(printed, QStringList());
    QVERIFY(!QFile::exists(p.Path(QStringLiteral("TCFiles/TempRAW.txt"))));
    QCOMPARE(keptInstead, QStringList());
    return;
  }
  // Recorded to the end, and kept where the program keeps its data files.
  QCOMPARE(keptInstead.size(), 1);
  QVERIFY2(QRegularExpression(QStringLiteral("^run-\\d{8}-\\d{6}\\.qmr$"))
               .match(keptInstead[0])
               .hasMatch(),
           qPrintable(keptInstead[0]));
  const QString instead = p.Path(QStringLiteral("AFFiles/") + keptInstead[0]);
  QVERIFY2(errLines[0].contains(instead), qPrintable(err));
  QVERIFY2(printed.size() >= 10, qPrintable(printed.join(u'|')));
  QCOMPARE(SavedLines(instead), printed);
}

void TstRecordWithoutWindow::optionsWithoutTheirCommand_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("error");
  QTest::newRow("fault: --port and --seconds without --record aborted in Qt (status 134)")
      << QStringList{"--port", "/dev/ttyUSB0", "--seconds", "60"} << 2
      << "--port goes with --record.";
  QTest::newRow("fault: --save without --record aborted in Qt")
      << QStringList{"--save", "run.qmr"} << 2 << "--save goes with --record or --recover.";
  QTest::newRow("fault: --output without --export or --report aborted in Qt")
      << QStringList{"--output", "a.csv", "a.qmr"} << 2
      << "--output goes with --export or --report.";
  QTest::newRow("fault: an unknown option aborted in Qt")
      << QStringList{"--recrod"} << 1 << "Unknown option 'recrod'.";
}

void TstRecordWithoutWindow::optionsWithoutTheirCommand() {
  QFETCH(QStringList, arguments);
  QFETCH(int, exitCode);
  QFETCH(QString, error);
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  QProcess program;
  p.Run(program, arguments);
  QVERIFY(program.waitForFinished(30000));
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == exitCode, qPrintable(err));
  QCOMPARE(err, error + u'\n');
  QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

QTEST_MAIN(TstRecordWithoutWindow)
#include "tst_record_without_window.moc"
