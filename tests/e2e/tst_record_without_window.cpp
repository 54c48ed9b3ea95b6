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
#include "acquisition/recording_guard.h"
#include "base/reading_line.h"
#include "files/data_file.h"
#include "sim/logger_sim.h"
#include "tests/support/window_fixture.h"

namespace {

// Sets up a throwaway program folder inside a temporary directory. It holds a copy of the built
// program, a ports folder for the simulator's link and the demo settings file. The constructor
// cannot use QVERIFY, so copied and written record whether each copy worked and every test checks
// them first. The QTemporaryDir member deletes the whole folder when the test ends.
struct ProgramFolder {
  ProgramFolder() {
    // The program runs from this copy, not the build tree, so the TCFiles and AFFiles paths the
    // tests read through Path resolve inside this temporary folder.
    const QString exe = QDir(folder.path()).filePath(QStringLiteral("AFDataLogger"));
    copied = QFile::copy(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"), exe);
    // The ports folder must exist before Plug, because the simulator places its link at ports/com1
    // and the tests give no step that creates the folder.
    QDir(folder.path()).mkpath(QStringLiteral("ports"));
    // RQ-M9 on port 1, raw file on, 15-second chart sections.
    written = QFile::copy(QStringLiteral(AFLOG_SOURCE_DIR "/resources/demo-AFConfig.qmr"),
                          Path(QStringLiteral("AFConfig.qmr")));
  }
  QString Path(const QString& relative) const { return QDir(folder.path()).filePath(relative); }

  // Starts the simulator on ports/com1 and returns Start's result, so callers can show
  // sim.ErrorText() when it fails. The steady tests pass zero for both unplug times.
  // recordsSavesAndTheWindowReplotsIt passes 4 s to unplug and kAwaySeconds to replug.
  bool Plug(LoggerSimulator& sim, double unplugAfterSeconds = 0, double replugAfterSeconds = 0,
            int model = kLoggerRQM9) {
    LoggerSimulator::Options options;
    options.model = model;
    // There is no warm-up, so frames arrive straight away and even the 2-second runs log several
    // lines.
    options.warmupSeconds = 0;
    options.unplugAfterSeconds = unplugAfterSeconds;
    options.replugAfterSeconds = replugAfterSeconds;
    // Every call uses the same link path, so only one simulator can serve a given ProgramFolder.
    options.linkPath = Path(QStringLiteral("ports/com1"));
    return sim.Start(options);
  }

  // Starts the program with no display of any kind.
  void Run(QProcess& program, const QStringList& arguments) {
    // Starts from the test's own environment so PATH and the rest stay intact. It then removes
    // every variable Qt could use to reach a display, so a recording that needed a window fails
    // instead of using whatever display the test itself runs on.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    // The start is asynchronous. Each caller follows it with waitForStarted or waitForFinished
    // before it reads anything.
    program.start(Path(QStringLiteral("AFDataLogger")), arguments);
  }

  QTemporaryDir folder;
  bool copied = false;
  bool written = false;
};

// Turns CRLF into LF, decodes one character per byte and splits on LF. The empty piece after a
// final line end is dropped, but only one. For example, ".1   14.70\r\n.2   14.65\r\n" gives two
// lines, and empty input gives an empty list rather than one empty line.
QStringList Lines(QByteArray bytes) {
  bytes.replace("\r\n", "\n");
  QStringList lines = QString::fromLatin1(bytes).split(u'\n');
  if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
  return lines;
}

// Waits for the program to end while the simulator (on this event loop) keeps sending.
bool WaitForEnd(QProcess& program, int seconds) {
  // Polls with qWait instead of using waitForFinished. waitForFinished would block this thread's
  // event loop, and with it the simulator, so the program would see a silent logger. On timeout it
  // returns false and leaves the program running.
  QDeadlineTimer deadline(seconds * 1000);
  while (program.state() != QProcess::NotRunning && !deadline.hasExpired()) QTest::qWait(50);
  return program.state() == QProcess::NotRunning;
}

// A file that is missing or cannot be opened counts as no lines, so the polling conditions simply
// read zero until the raw file appears.
QStringList FileLines(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? Lines(file.readAll()) : QStringList();
}

// The recording log of a saved data file, one reading line each.
QStringList SavedLines(const QString& path, qint16* loggerModel = nullptr) {
  QFile file(path);
  // Failures return a one-line marker naming the path instead of an empty list. A QCOMPARE against
  // the expected lines then fails with a readable reason and cannot pass by matching an empty
  // expectation.
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<no file %1>").arg(path)};
  const DataFileRead read = ReadDataFile(file.readAll());
  if (!read.ok()) return {QStringLiteral("<not a data file %1>").arg(path)};
  // The model is written only once the file has parsed, so callers should preset it to a value no
  // logger uses, such as -1.
  if (loggerModel) *loggerModel = read.fileLoggerModel;
  // The file's own line end follows the log's last line.
  QStringList lines = Lines(read.log.toLatin1());
  while (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
  return lines;
}

// Polls until `done` holds or the program ends, whichever comes first.
template <typename Condition>
bool WaitWhileRunning(QProcess& program, Condition done, int seconds) {
  // Checks done() once more after the loop, so the result is true only when the condition actually
  // holds. If the program ends first or the deadline passes, the result is false unless the
  // condition happens to be met at that moment.
  QDeadlineTimer deadline(seconds * 1000);
  while (!done() && program.state() != QProcess::NotRunning && !deadline.hasExpired())
    QTest::qWait(50);
  return done();
}
}  // namespace

// Each slot runs the copied program as its own process in a fresh ProgramFolder, usually with a
// LoggerSimulator on the same event loop. Each _data slot supplies the rows for the slot of the
// same name.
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
  void killedRecordingIsKeptAndRecovered();
  void recoverWithNothingOrOverItsInput_data();
  void recoverWithNothingOrOverItsInput();
  void secondRecordInTheFolderExitsTwo();
  void staleLockDoesNotBlock_data();
  void staleLockDoesNotBlock();
};

// ending selects how the recording stops. exitCode is the status the program must return for it: 0
// when it ends as asked or gets its logger back, 3 when the logger is gone and it stops waiting.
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

// Plugs the simulator, runs --record --save and ends the run the way the row asks. It then checks
// the exit code and the exact standard-error lines, matches standard output against the raw file
// line by line, checks each line's shape and its rising time, and finally opens the saved file in
// the window and compares what it lists.
void TstRecordWithoutWindow::recordsSavesAndTheWindowReplotsIt() {
  QFETCH(QString, ending);
  QFETCH(int, exitCode);
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  LoggerSimulator sim;
  const bool unplug = ending == QStringLiteral("unplug");
  const bool replug = ending == QStringLiteral("replug");
  const bool giveUp = ending == QStringLiteral("giveup");
  // This is how long the simulator stays away in the replug row. The gap search below uses it,
  // less half a second, as the threshold for finding the jump in the times.
  constexpr double kAwaySeconds = 3;
  // All three unplug rows lose the logger 4 s into the run. Only replug brings it back, after
  // kAwaySeconds. Every other row keeps it plugged.
  QVERIFY2(p.Plug(sim, unplug || replug || giveUp ? 4.0 : 0, replug ? kAwaySeconds : 0),
           qPrintable(sim.ErrorText()));
  const QString saved = p.Path(QStringLiteral("run.qmr"));

  QProcess program;
  QStringList arguments{QStringLiteral("--record"), QStringLiteral("--save"), saved};
  if (ending == QStringLiteral("seconds"))
    arguments << QStringLiteral("--seconds") << QStringLiteral("5");
  // Zero asks the program not to wait for the logger, so the first pass that finds the line gone
  // ends the recording with exit 3.
  if (unplug) arguments << QStringLiteral("--reconnect-seconds") << QStringLiteral("0");
  // Long enough for readings before the unplug, the gap and readings after it.
  if (replug) arguments << QStringLiteral("--seconds") << QStringLiteral("14");
  // A 2-second wait runs out, because in this row the simulator's replug time is zero.
  if (giveUp) arguments << QStringLiteral("--reconnect-seconds") << QStringLiteral("2");
  p.Run(program, arguments);
  QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
  QByteArray out;
  if (ending == QStringLiteral("sigterm")) {
    // Stopped once it has printed a few lines, as a user's Ctrl+C or a
    // service manager would stop it.
    QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).count('\n') >= 10, 30000);
    // On Unix terminate sends SIGTERM, which the program has to handle itself to reach the
    // NormalExit and exit code 0 checked below.
    program.terminate();
  }
  // Sixty seconds covers the 14-second replug run together with the program's start-up.
  QVERIFY(WaitForEnd(program, 60));
  out += program.readAllStandardOutput();
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  // A program killed by the signal would report CrashExit, so this check is what shows SIGTERM was
  // handled rather than fatal.
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == exitCode, qPrintable(err));
  // Replug expects exit 0 but still writes two lines, so it must be tested before the generic
  // exit-0 branch, which requires standard error to be empty.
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
    // Only the unplug row reaches this branch. Its message must say the logger was lost.
    QVERIFY2(err.contains(QStringLiteral("was lost")), qPrintable(err));
  }

  // Standard output and the raw file hold the same lines.
  const QStringList printed = Lines(out);
  QFile raw(p.Path(QStringLiteral("TCFiles/TempRAW.txt")));
  QVERIFY(raw.open(QIODevice::ReadOnly));
  // The program has ended, so both the raw file and standard output are complete when they are
  // compared.
  QCOMPARE(Lines(raw.readAll()), printed);
  // Times rise by about a tenth of a second per line, so even the sigterm row, which waits for ten
  // lines before stopping the program, meets this floor.
  QVERIFY2(printed.size() >= 10, qPrintable(printed.join(u'|')));
  // Time, three blanks, an RQ-M9 reading; the times rise by about a tenth.
  // The pass that found the line gone logs nothing, whether the recording
  // waits for the logger or (asked not to wait) ends there.
  const QRegularExpression shape(QStringLiteral("^\\d*\\.\\d   \\d+\\.\\d\\d$"));
  for (qsizetype i = 0; i < printed.size(); ++i) {
    QVERIFY2(shape.match(printed.at(i)).hasMatch(), qPrintable(printed.at(i)));
    if (i == 0) continue;
    // The strict rise also shows that no line was written twice.
    QVERIFY2(RowTime(printed.at(i)) > RowTime(printed.at(i - 1)), qPrintable(printed.join(u'|')));
  }
  if (replug) {
    // Nothing logged while the logger was away: the times jump over the gap,
    // and readings come before it and after it.
    qsizetype jump = 0;
    // Normal steps are about 0.1 s, so only the unplug gap reaches 2.5 s. jump ends up at the
    // first line after that gap.
    for (qsizetype i = 1; i < printed.size(); ++i)
      if (RowTime(printed.at(i)) - RowTime(printed.at(i - 1)) >= kAwaySeconds - 0.5) jump = i;
    // At least five readings must come before the gap and five after it. Out of 14 s, about 4 s
    // come before the unplug and about 7 s after the replug.
    QVERIFY2(jump >= 5, qPrintable(printed.join(u'|')));
    QVERIFY2(printed.size() - jump >= 5, qPrintable(printed.join(u'|')));
  }

  // The window opens the saved file and replots the same readings.
  WindowFixture f;
  MainWindow& w = f.Start();
  // Queues the answer to the file dialog that mnuOpen_Click opens. A log of exactly one prompt
  // then shows that no message box followed.
  f.prompts.ChooseFile(saved);
  w.mnuOpen_Click();
  QCOMPARE(f.prompts.Log().size(), 1);  // the file dialog, and no message
  // The window lists exactly one row per printed line, in the same order.
  QCOMPARE(w.List1->count(), printed.size());
  for (int row = 0; row < printed.size(); ++row) {
    const QString shown = w.List1->item(row)->text();
    QCOMPARE(RowTime(shown), RowTime(printed.at(row)));
    // Times must match exactly, while readings may differ by up to 0.05. The 1e-9 allows for
    // floating-point rounding when the difference comes out at exactly 0.05.
    QVERIFY2(qAbs(RowReading(shown) - RowReading(printed.at(row))) <= 0.05 + 1e-9,
             qPrintable(shown + QStringLiteral(" / ") + printed.at(row)));
  }
}

// Asks for a device path that does not exist. The program must exit 2 with one error line, print
// no readings and create no data file.
void TstRecordWithoutWindow::portThatWillNotOpenExitsTwo() {
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  QProcess program;
  p.Run(program, {QStringLiteral("--record"), QStringLiteral("--port"),
                  p.Path(QStringLiteral("no-such-device")), QStringLiteral("--save"),
                  p.Path(QStringLiteral("never.qmr"))});
  // waitForFinished is acceptable here because no simulator runs on this event loop.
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
  // The message names the path given with --port and nothing about port numbers or device groups.
  QVERIFY2(!err.constFirst().contains(QStringLiteral("Com Port")), qPrintable(err.constFirst()));
  QVERIFY2(!err.constFirst().contains(QStringLiteral("dialout")), qPrintable(err.constFirst()));
  QVERIFY(!QFile::exists(p.Path(QStringLiteral("never.qmr"))));
}

// signalNumber is 0 when --seconds 6 ends the run. Otherwise that signal goes first to the reader
// and later to the program, the way a shell signals a whole job.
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

// Recreates a shell pipeline. The reader stops first, by signal or, for head, after three lines.
// The program must keep recording through writes to a pipe nobody reads, end only when it is
// signalled or its time runs out, exit 0, and save every line.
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
  // The pipe has to be set before either process starts. The reader's own output goes to the null
  // device so that nothing fills up unread.
  program.setStandardOutputProcess(&pipeReader);
  // With tee this leaves only its file copy, which is checked against the raw file later.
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
    // The reader must have received at least five lines before it is stopped. The tee check relies
    // on this when it requires at least five teed lines.
    QVERIFY(WaitWhileRunning(
        program, [&] { return FileLines(rawPath).size() >= 5; }, 30));
    // The shell signals the whole job; the reader ends first.
    QCOMPARE(::kill(static_cast<pid_t>(pipeReader.processId()), signalNumber), 0);
    QVERIFY(WaitForEnd(pipeReader, 30));
  } else {
    // head exits on its own after printing three lines.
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
  // Only the signal rows stop the program this way. For the head row, --seconds 6 ends it.
  if (signalNumber != 0) QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
  QVERIFY(WaitForEnd(program, 60));
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == 0, qPrintable(err));

  // Everything recorded is saved, well past what the reader took.
  const QStringList raw = FileLines(rawPath);
  QVERIFY2(raw.size() >= afterReader + 3, qPrintable(raw.join(u'|')));
  // The saved data file holds every raw line, including the ones written after the pipe closed.
  QCOMPARE(SavedLines(saved), raw);
  if (reader == QStringLiteral("tee")) {
    const QStringList teed = FileLines(teeFile);
    // tee received at least the first five lines but not the later ones, and what it got is an
    // exact prefix of the raw file.
    QVERIFY2(teed.size() >= 5 && teed.size() < raw.size(), qPrintable(teed.join(u'|')));
    QCOMPARE(raw.mid(0, teed.size()), teed);
  }
  // At most the one line that says the readings are no longer printed.
  QVERIFY2(err.count(u'\n') <= 1, qPrintable(err));
  // A clean end: no mark left for the next start, the folder free.
  RecordingGuard next(p.folder.path());
  QVERIFY(!QFile::exists(next.MarkPath()));
  QVERIFY(!next.FindInterrupted());
  QVERIFY(next.Lock().taken);
}

// onLine is the model the simulator sends. modelOption is the model the program is told to expect.
// rowShape is the pattern every printed line must match. The G7 pattern accepts one or two digits
// on each side of the point, while the M9 pattern requires exactly two.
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

// The program is told one model while the simulator sends the other. It must report the mismatch
// in a single line, record as the model found on the line, exit 0, and save that model in the
// file.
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
  // In each row the model the program is given is the one that is not on the line, so chosen is
  // always the other of the two models.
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
  // SavedLines also returns the model stored in the file, so this one call checks both the
  // readings and which logger the file says it holds.
  QCOMPARE(SavedLines(saved, &model), printed);
  QCOMPARE(int(model), onLine);
}

// saveTo is relative to the program folder. removedDuringRecording makes a stick folder and
// deletes it partway through the run. reason must appear in the error line, and an empty reason
// matches any line, because every QString contains the empty string.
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

// In the first two rows the save target is unusable from the start. The program must refuse before
// recording anything and exit 1. In the stick row it records to the end, finds the folder gone,
// keeps the file in AFFiles instead and names both paths in one line.
void TstRecordWithoutWindow::saveFileThatCannotBeWritten() {
  QFETCH(QString, saveTo);
  QFETCH(bool, removedDuringRecording);
  QFETCH(QString, reason);
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  // AFFiles is created in advance as the folder where a file kept instead must appear. In the
  // AFFiles row the --save path names this folder itself.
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
    // Waiting for three raw lines guarantees the stick folder existed when recording began, so
    // only the save at the end meets the missing folder.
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
  // The error line names the path the user asked for.
  QVERIFY2(errLines[0].contains(saved), qPrintable(err));
  QVERIFY2(errLines[0].contains(reason), qPrintable(err));

  const QStringList keptInstead =
      QDir(p.Path(QStringLiteral("AFFiles"))).entryList({QStringLiteral("*.qmr")}, QDir::Files);
  // For targets that are bad from the start there must be no printed line, no raw file and no file
  // in AFFiles.
  if (!removedDuringRecording) {
    // Told before anything is recorded: not a line, not a raw file.
    QCOMPARE(printed, QStringList());
    QVERIFY(!QFile::exists(p.Path(QStringLiteral("TCFiles/TempRAW.txt"))));
    QCOMPARE(keptInstead, QStringList());
    return;
  }
  // Recorded to the end, and kept where the program keeps its data files.
  QCOMPARE(keptInstead.size(), 1);
  // The kept name is "run-" followed by eight digits, a dash and six digits. Only that shape is
  // checked, not the value of the digits.
  QVERIFY2(QRegularExpression(QStringLiteral("^run-\\d{8}-\\d{6}\\.qmr$"))
               .match(keptInstead[0])
               .hasMatch(),
           qPrintable(keptInstead[0]));
  const QString instead = p.Path(QStringLiteral("AFFiles/") + keptInstead[0]);
  // The same single error line also gives the path where the file was kept.
  QVERIFY2(errLines[0].contains(instead), qPrintable(err));
  QVERIFY2(printed.size() >= 10, qPrintable(printed.join(u'|')));
  QCOMPARE(SavedLines(instead), printed);
}

// Each row gives the arguments, the expected exit code and the exact error text without its line
// end. Misplaced options expect exit 2 and the unknown option expects exit 1.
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

// No simulator is plugged and the program must refuse before doing anything. Standard error must
// be exactly the message plus one line end, and standard output must be empty.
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

namespace {
// The whole reading lines of a raw file as it is now (a line the kill cut
// short is none).
QStringList WholeLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  // Cuts everything after the last CRLF. For example, ".1   14.70\r\n.2   14" keeps only ".1
  // 14.70", so a line the kill cut short mid-write is not counted.
  bytes.truncate(bytes.lastIndexOf("\r\n") + 2);
  return Lines(bytes);
}

// Reading drains the process's standard-error buffer, so a second call returns only text written
// since the first.
QStringList ErrLines(QProcess& program) {
  return QString::fromLocal8Bit(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
}

// Runs the program to its end with the simulator on this event loop.
bool RunToEnd(ProgramFolder& p, QProcess& program, const QStringList& arguments) {
  // Fails if the program does not start, is still running after 60 s, or ends by a signal. The
  // exit code is left for the caller to check. WaitForEnd keeps the simulator sending while it
  // waits.
  p.Run(program, arguments);
  return program.waitForStarted(10000) && WaitForEnd(program, 60) &&
         program.exitStatus() == QProcess::NormalExit;
}
}  // namespace

// Kills a --record run outright. It then checks that the next --record moves the old raw file
// aside as an "Interrupted" file and reports that in one line, and that --recover turns that file
// into data files, with or without --save.
void TstRecordWithoutWindow::killedRecordingIsKeptAndRecovered() {
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  LoggerSimulator sim;
  QVERIFY2(p.Plug(sim), qPrintable(sim.ErrorText()));
  const QString rawPath = p.Path(QStringLiteral("TCFiles/TempRAW.txt"));

  // Killed outright mid-recording: no end of any kind runs.
  QProcess killed;
  p.Run(killed, {QStringLiteral("--record")});
  QVERIFY2(killed.waitForStarted(10000), qPrintable(killed.errorString()));
  QVERIFY(WaitWhileRunning(
      killed, [&] { return WholeLines(rawPath).size() >= 20; }, 30));
  // kill sends SIGKILL on Unix, so none of the program's ending code runs and the raw file and its
  // mark stay exactly as the kill left them. CrashExit confirms it.
  killed.kill();
  QVERIFY(WaitForEnd(killed, 30));
  QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
  // Taken after the process has died, so this is the final content, minus any line cut short.
  const QStringList before = WholeLines(rawPath);
  QVERIFY(before.size() >= 20);

  // The next --record keeps it, says where in one line, and records afresh.
  QProcess next;
  // The simulator is still plugged, so this second run records its own 2 seconds after moving the
  // old file aside.
  QVERIFY(RunToEnd(p, next,
                   {QStringLiteral("--record"), QStringLiteral("--seconds"), QStringLiteral("2")}));
  const QStringList err = ErrLines(next);
  QCOMPARE(next.exitCode(), 0);
  QCOMPARE(err.size(), 1);
  const QStringList kept = QDir(p.Path(QStringLiteral("TCFiles")))
                               .entryList({QStringLiteral("Interrupted *.txt")}, QDir::Files);
  QCOMPARE(kept.size(), 1);
  const QString keptPath = p.Path(QStringLiteral("TCFiles/") + kept.constFirst());
  QVERIFY2(err.constFirst().startsWith(QStringLiteral("An interrupted recording (begun ")) &&
               err.constFirst().endsWith(QStringLiteral(" was moved aside before this one "
                                                        "began: ") +
                                         keptPath),
           qPrintable(err.constFirst()));
  // The moved file keeps every whole line of the killed run. MarkPathBeside finds the mark file
  // that was moved along with it.
  QCOMPARE(WholeLines(keptPath), before);
  QVERIFY(QFile::exists(MarkPathBeside(keptPath)));
  const QStringList fresh = WholeLines(rawPath);
  // The new raw file starts again below one second instead of continuing the old times, so the new
  // recording started fresh.
  QVERIFY2(!fresh.isEmpty() && RowTime(fresh.constFirst()) < 1.0, qPrintable(fresh.join(u'|')));

  // --recover --save X makes a data file of the killed run's lines.
  const QString saved = p.Path(QStringLiteral("recovered.qmr"));
  QProcess recover;
  QVERIFY(RunToEnd(p, recover, {QStringLiteral("--recover"), QStringLiteral("--save"), saved}));
  QCOMPARE(recover.exitCode(), 0);
  // Standard output is exactly the saved path and one line end, and there is no error text.
  QCOMPARE(QString::fromLocal8Bit(recover.readAllStandardOutput()), saved + u'\n');
  QCOMPARE(recover.readAllStandardError(), QByteArray());
  qint16 model = 0;
  QCOMPARE(SavedLines(saved, &model), before);
  // The data file records the RQ-M9 that the demo settings name.
  QCOMPARE(model, qint16(kLoggerRQM9));

  // Without --save: into the data folder under the interrupted file's name,
  // numbered when that is taken.
  const QString base = QFileInfo(keptPath).completeBaseName();
  // The first pass writes base.qmr. The second finds that name taken and writes "base (2).qmr".
  // This also shows that --recover leaves the interrupted file in place to be read again.
  for (const QString& name : {base + QStringLiteral(".qmr"), base + QStringLiteral(" (2).qmr")}) {
    QProcess again;
    QVERIFY(RunToEnd(p, again, {QStringLiteral("--recover")}));
    QCOMPARE(again.exitCode(), 0);
    const QString written = p.Path(QStringLiteral("AFFiles/") + name);
    QCOMPARE(QString::fromLocal8Bit(again.readAllStandardOutput()), written + u'\n');
    QCOMPARE(SavedLines(written), before);
  }
}

// marked puts a marked TempRAW.txt in place, as a killed recording would leave it. movedAside puts
// an earlier Interrupted file in TCFiles. save is relative to the program folder, and error is
// text the single error line must contain.
void TstRecordWithoutWindow::recoverWithNothingOrOverItsInput_data() {
  QTest::addColumn<bool>("marked");      // a killed program's marked raw file
  QTest::addColumn<bool>("movedAside");  // an "Interrupted …" file from before
  QTest::addColumn<QString>("save");     // relative to the program folder
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("error");
  const QString refused =
      QStringLiteral(": is the interrupted recording being read; name another file with --save");
  QTest::newRow("nothing interrupted: exit 2")
      << false << false << QString() << 2 << "Nothing to recover: no interrupted recording in";
  QTest::newRow("--save naming the interrupted file it reads: refused, exit 1")
      << false << true << "TCFiles/Interrupted 2026-12-14 05-43-18.txt" << 1 << refused;
  QTest::newRow("--save naming the raw file of a marked recording: refused, exit 1")
      << true << false << "TCFiles/TempRAW.txt" << 1 << refused;
  QTest::newRow("--save where no file can be made: exit 1, the recording kept aside")
      << true << false << "no-such-folder/x.qmr" << 1 << "no-such-folder/x.qmr: ";
}

// Builds the inputs directly through RecordingGuard instead of killing a program. It then runs
// --recover and checks the exit code, exactly one error line and no output. Last, it checks that
// each input is still present with all its lines, exactly once.
void TstRecordWithoutWindow::recoverWithNothingOrOverItsInput() {
  QFETCH(bool, marked);
  QFETCH(bool, movedAside);
  QFETCH(QString, save);
  QFETCH(int, exitCode);
  QFETCH(QString, error);
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  RecordingGuard guard(p.folder.path());
  // Two whole lines in the raw file's own format, including CRLF line ends.
  const QByteArray lines(".1   14.70\r\n.2   14.65\r\n");
  QDir().mkpath(p.Path(QStringLiteral("TCFiles")));
  // Returns false if the file cannot be opened or the write comes up short.
  const auto put = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  };
  if (movedAside)
    QVERIFY(put(p.Path(QStringLiteral("TCFiles/Interrupted 2026-12-14 05-43-18.txt")), lines));
  if (marked) {
    QVERIFY(put(guard.RawPath(), lines));
    // Marking the raw file makes it count as a killed recording for --recover, as the data row
    // describes.
    QVERIFY(guard.Mark({QDateTime(QDate(2026, 12, 14), QTime(5, 43, 18)), 0, 0}));
  }
  const QString output = save.isEmpty() ? QString() : p.Path(save);
  QProcess recover;
  QStringList arguments{QStringLiteral("--recover")};
  if (!output.isEmpty()) arguments << QStringLiteral("--save") << output;
  QVERIFY(RunToEnd(p, recover, arguments));
  const QString err = QString::fromLocal8Bit(recover.readAllStandardError());
  QCOMPARE(recover.exitCode(), exitCode);
  // Exactly one line end means exactly one message line.
  QVERIFY2(err.contains(error) && err.count(u'\n') == 1, qPrintable(err));
  QCOMPARE(recover.readAllStandardOutput(), QByteArray());
  // What it would have read is still there, whole, once.
  qsizetype whole = 0;
  for (const QString& file :
       QDir(p.Path(QStringLiteral("TCFiles"))).entryList({QStringLiteral("*.txt")}, QDir::Files))
    if (WholeLines(p.Path(QStringLiteral("TCFiles/") + file)) == Lines(lines)) ++whole;
  QCOMPARE(whole, qsizetype(marked) + qsizetype(movedAside));
}

// While the first --record is running and holds the folder, a second one must exit 2 with the
// exact message naming the first's process id and record nothing. The first must then carry on
// undisturbed.
void TstRecordWithoutWindow::secondRecordInTheFolderExitsTwo() {
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  LoggerSimulator sim;
  QVERIFY2(p.Plug(sim), qPrintable(sim.ErrorText()));
  const QString rawPath = p.Path(QStringLiteral("TCFiles/TempRAW.txt"));
  QProcess first;
  p.Run(first, {QStringLiteral("--record")});
  QVERIFY2(first.waitForStarted(10000), qPrintable(first.errorString()));
  QVERIFY(WaitWhileRunning(
      first, [&] { return WholeLines(rawPath).size() >= 5; }, 30));

  QProcess second;
  QVERIFY(RunToEnd(p, second,
                   {QStringLiteral("--record"), QStringLiteral("--seconds"), QStringLiteral("2")}));
  QCOMPARE(second.exitCode(), 2);
  QCOMPARE(QString::fromLocal8Bit(second.readAllStandardError()),
           QStringLiteral("Another A/F Data Logger is recording in this program folder (process "
                          "%1).  Nothing was recorded.\n")
               .arg(first.processId()));
  QCOMPARE(second.readAllStandardOutput(), QByteArray());

  // The first goes on whole: one clean run of rising times, then a clean end.
  const qsizetype atSecond = WholeLines(rawPath).size();
  QVERIFY(WaitWhileRunning(
      first, [&] { return WholeLines(rawPath).size() >= atSecond + 10; }, 30));
  first.terminate();
  QVERIFY(WaitForEnd(first, 30));
  QCOMPARE(first.exitCode(), 0);
  const QStringList raw = FileLines(rawPath);
  // The first run's standard output matches its raw file, so the refused second run wrote nothing
  // into it.
  QCOMPARE(Lines(first.readAllStandardOutput()), raw);
  const QRegularExpression shape(QStringLiteral("^\\d*\\.\\d   \\d+\\.\\d\\d$"));
  for (qsizetype i = 0; i < raw.size(); ++i) {
    QVERIFY2(shape.match(raw.at(i)).hasMatch(), qPrintable(raw.at(i)));
    // A single run of strictly rising times shows no second recording was mixed into the file.
    if (i > 0) QVERIFY2(RowTime(raw.at(i)) > RowTime(raw.at(i - 1)), qPrintable(raw.join(u'|')));
  }
}

// Each row is the content of a leftover lock file that must not block recording. The first uses
// the process id of a sleep that has already ended. The second uses the test's own live process id
// with another host, so only the host makes it stale. The third is empty.
void TstRecordWithoutWindow::staleLockDoesNotBlock_data() {
  QTest::addColumn<QByteArray>("lockFile");
  QProcess ended;
  ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
  QVERIFY(ended.waitForStarted());
  const qint64 endedPid = ended.processId();
  QVERIFY(endedPid > 0);
  // Waiting for the sleep to finish ensures the id no longer belongs to a running process when the
  // row's content is written.
  QVERIFY(ended.waitForFinished());
  // As QLockFile writes it: process id, program, host.
  QTest::newRow("left by a process that no longer runs")
      << QByteArray::number(endedPid) + "\nAFDataLogger\n" + QSysInfo::machineHostName().toUtf8() +
             '\n';
  QTest::newRow("written on another host (a program folder on a stick)")
      << QByteArray::number(QCoreApplication::applicationPid()) +
             "\nAFDataLogger\nanother-laptop.example\n";
  QTest::newRow("fault: empty, cut short by a power cut: refused every recording") << QByteArray();
}

// Writes the row's content where the lock lives, then runs a 2-second --record. The run must be
// silent on standard error, exit 0, log at least five whole lines and remove the lock at its end.
void TstRecordWithoutWindow::staleLockDoesNotBlock() {
  QFETCH(QByteArray, lockFile);
  ProgramFolder p;
  QVERIFY(p.copied && p.written);
  LoggerSimulator sim;
  QVERIFY2(p.Plug(sim), qPrintable(sim.ErrorText()));
  QDir().mkpath(p.Path(QStringLiteral("TCFiles")));
  // The guard is only used here to get the lock's path. The folder is made first because
  // QFile::open does not create missing folders.
  QFile lock(RecordingGuard(p.folder.path()).LockPath());
  QVERIFY(lock.open(QIODevice::WriteOnly));
  lock.write(lockFile);
  lock.close();

  QProcess program;
  QVERIFY(RunToEnd(p, program,
                   {QStringLiteral("--record"), QStringLiteral("--seconds"), QStringLiteral("2")}));
  QCOMPARE(program.readAllStandardError(), QByteArray());
  QCOMPARE(program.exitCode(), 0);
  QVERIFY(WholeLines(p.Path(QStringLiteral("TCFiles/TempRAW.txt"))).size() >= 5);
  // A clean end removes the lock file, whatever it held before.
  QVERIFY(!QFile::exists(lock.fileName()));
}

QTEST_MAIN(TstRecordWithoutWindow)
#include "tst_record_without_window.moc"
