// The recorder on its own, with no window anywhere: the logger simulator on a
// real pseudo-terminal, scripted prompts, and either a manual clock (for the
// stamps) or the real one (for the patience of a read, which is time).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "acquisition/model_finder.h"
#include "acquisition/qt_serial_port.h"
#include "acquisition/reconnect.h"
#include "acquisition/recorder.h"
#include "acquisition/recording_guard.h"
#include "base/system_clock.h"
#include "sim/logger_sim.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_prompts.h"

using Mode = LoggerSimulator::Mode;
// Registering PromptAnswer as a metatype lets it serve as a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(PromptAnswer)

namespace {
// These prompt texts are compared word for word with what ScriptedPrompts recorded.
const QString kNotReceiving = QStringLiteral("Not receiving data.");
const QString kFormatWarning = QStringLiteral(
    "Data is being received, but not in format expected.  Click on 'Stop' button to stop this "
    "data collection.  Then click on Options, then 'A/F Sensor Type' and be sure you've selected "
    "the proper logger type.");

// Members are built in declaration order, so `folder` exists before `port` is built from its path.
// Members are destroyed in reverse order, so the simulator goes first and the temporary folder
// last.
struct Bench {
  Bench() : port(folder.path()) {
    // COM port 1 pairs with the "ports/com1" link that Plug gives the simulator.
    settings.comPorts[0] = 1;
    settings.fuelFactors[0] = 1.0;
  }
  bool Plug(LoggerSimulator::Options options) {
    // The simulator's pseudo-terminal link is placed inside the bench's temporary folder, so each
    // test has its own.
    options.linkPath = QDir(folder.path()).filePath(QStringLiteral("ports/com1"));
    return sim.Start(options);
  }
  QTemporaryDir folder;
  AppState settings;
  QtSerialPort port;
  ScriptedPrompts prompts;
  LoggerSimulator sim;
};
}  // namespace

class TstRecorder : public QObject {
  Q_OBJECT
 private slots:
  void passesStampLogAndKeepEveryLine();
  void patienceAtLineSpeed_data();
  void patienceAtLineSpeed();
  void stopDuringPassWaitsForItsLine();
  void otherModelsFrameIsNoReading_data();
  void otherModelsFrameIsNoReading();
  void lostLineLogsNoEmptyReading_data();
  void lostLineLogsNoEmptyReading();
  void everyEndClearsTheMarkAndTheLock_data();
  void everyEndClearsTheMarkAndTheLock();
  void secondRecorderInTheFolderTouchesNothing();
  void startMovesAnInterruptedRecordingAside();
  void commentsAreKeptOnlyWhileMarked();
};

void TstRecorder::passesStampLogAndKeepEveryLine() {
  Bench b;
  LoggerSimulator::Options options;
  options.model = kLoggerRQM9;
  options.warmupSeconds = 0;
  QVERIFY2(b.Plug(options), qPrintable(b.sim.ErrorText()));
  b.settings.loggerModel = kLoggerRQM9;
  b.settings.recordToFile = 1;
  ManualClock clock;
  Recorder recorder(b.settings, &b.port, b.prompts, clock, b.folder.path());
  // PollBudget bounds the polls of one read; patienceAtLineSpeed expects a read that gives up to
  // have made PollBudget() + 1 polls. Here the budget is 400.
  recorder.SetPollBudget(400);
  QSignalSpy logged(&recorder, &Recorder::LineLogged);

  const QString rawPath = QDir(b.folder.path()).filePath(QStringLiteral("TCFiles/TempRAW.txt"));
  // The raw file lives at TCFiles/TempRAW.txt under the folder the recorder was given.
  QCOMPARE(recorder.RawPath(), rawPath);
  // The first frame starts the clock and is not logged.
  QVERIFY(recorder.Start() == Recorder::StartResult::Started);
  QVERIFY(!recorder.CurrentReading().isEmpty());
  // Stamps count from the live clock at the first frame, so the first logged line after a 0.1 s
  // advance reads ".1".
  recorder.SetTimeZero(recorder.LiveClock());
  QCOMPARE(logged.count(), 0);

  QStringList lines;
  for (int pass = 1; pass <= 4; ++pass) {
    // Each pass moves the manual clock 0.1 s before reading, giving the stamps .1, .2, .3 and .4.
    clock.Advance(0.1);
    QVERIFY(recorder.ReadAndLogReading());
    lines << recorder.LastLine();
  }
  QVERIFY(recorder.Stop());
  QVERIFY(!recorder.RawFileOpen());

  QCOMPARE(logged.count(), 4);
  // The time as the readout shows it, three blanks, the reading.
  QVERIFY2(lines.at(0).startsWith(QStringLiteral(".1   ")), qPrintable(lines.at(0)));
  QVERIFY2(lines.at(3).startsWith(QStringLiteral(".4   ")), qPrintable(lines.at(3)));
  for (int i = 0; i < 4; ++i) {
    const QList<QVariant> args = logged.at(i);
    QCOMPARE(args.at(0).toString(), lines.at(i));
    // Each line is the stamp without a leading zero, three blanks, then a reading with two digits
    // on each side of the point.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\.\\d   \\d\\d\\.\\d\\d$"))
                 .match(lines.at(i))
                 .hasMatch(),
             qPrintable(lines.at(i)));
    // The third argument of LineLogged is the reading alone: the line from index 5 on, past ".1"
    // and its three blanks.
    QCOMPARE(args.at(2).toString(), lines.at(i).mid(5));
  }
  QFile raw(rawPath);
  QVERIFY(raw.open(QIODevice::ReadOnly));
  // Every line, the last included, ends in CR LF in the raw file, written as Latin-1.
  QCOMPARE(raw.readAll(), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
  // A clean run of four passes shows no prompt at all.
  QCOMPARE(b.prompts.Log().size(), 0);
}

void TstRecorder::patienceAtLineSpeed_data() {
  // Each row gives the simulator's model and mode, the model chosen in the settings, and the
  // prompts expected in order, each one answered No.
  QTest::addColumn<int>("simModel");
  QTest::addColumn<Mode>("simMode");
  QTest::addColumn<int>("chosenModel");
  QTest::addColumn<QStringList>("messages");
  QTest::newRow("silent line gives up after the patience")
      << int(kLoggerRQM9) << Mode::Silence << int(kLoggerRQM9) << QStringList{kNotReceiving};
  // The fault: every wake-up by arriving bytes counted as a poll, so a busy
  // line spent the patience in 0.7 s and the warning never came.
  QTest::newRow("fault: noise at 19200 baud spent the patience before 5000 characters came")
      << int(kLoggerRQM9) << Mode::Garbage << int(kLoggerRQM9)
      << QStringList{kFormatWarning, kNotReceiving};
  // The give-up now also says which logger the frames are from.
  QTest::newRow("fault: RQ-M9 frames with RQ-G7 chosen gave up in 1.7 s")
      << int(kLoggerRQG7) << Mode::OtherModel << int(kLoggerRQG7)
      << QStringList{ModelSwitchQuestion(kNotReceiving, ModelGuess{kLoggerRQM9, 19200})};
}

void TstRecorder::patienceAtLineSpeed() {
  QFETCH(int, simModel);
  QFETCH(Mode, simMode);
  QFETCH(int, chosenModel);
  QFETCH(QStringList, messages);
  Bench b;
  b.settings.loggerModel = static_cast<qint16>(chosenModel);
  // The real clock is used here, because the patience of a read is measured in time and not in
  // stamps.
  SystemClock clock;
  Recorder recorder(b.settings, &b.port, b.prompts, clock, b.folder.path());
  LoggerSimulator::Options options;
  options.model = simModel;
  options.mode = simMode;
  // In OtherModel mode the simulator sends at the RQ-M9's default baud while the RQ-G7 is the
  // chosen model.
  if (simMode == Mode::OtherModel) options.baud = LoggerSimulator::DefaultBaud(kLoggerRQM9);
  QVERIFY2(b.Plug(options), qPrintable(b.sim.ErrorText()));
  // StartComm only opens the line. One No is queued for each expected message, so every prompt
  // returns without a user.
  QVERIFY(recorder.StartComm());
  for (int i = 0; i < messages.size(); ++i) b.prompts.Answer(PromptAnswer::No);
  QSignalSpy gaveUp(&recorder, &Recorder::GaveUp);

  QElapsedTimer took;
  took.start();
  // A single ReadComm runs until it gives up, and the elapsed timer measures it in real seconds.
  recorder.ReadComm();
  const double seconds = took.elapsed() / 1000.0;

  QCOMPARE(b.prompts.Texts(), messages);
  QCOMPARE(gaveUp.count(), 1);
  QCOMPARE(recorder.StopFlag(), qint16(1));
  // The give-up comes on the poll that goes one past the budget.
  QCOMPARE(recorder.LastReadPolls(), recorder.PollBudget() + 1);
  // About three seconds whatever arrives; the old fault gave up well before two.
  QVERIFY2(seconds > 2.0 && seconds < 8.0, qPrintable(QString::number(seconds)));
  // In the noisy modes the simulator must really have sent bytes, so the give-up came despite data
  // arriving on the line.
  if (simMode != Mode::Silence) QVERIFY(b.sim.BytesSent() > 0);
}

void TstRecorder::stopDuringPassWaitsForItsLine() {
  Bench b;
  LoggerSimulator::Options options;
  options.model = kLoggerRQG7;
  QVERIFY2(b.Plug(options), qPrintable(b.sim.ErrorText()));
  ManualClock clock;
  Recorder recorder(b.settings, &b.port, b.prompts, clock, b.folder.path());
  recorder.SetPollBudget(400);
  QVERIFY(recorder.Start() == Recorder::StartResult::Started);
  recorder.SetTimeZero(recorder.LiveClock());

  bool stoppedAtOnce = true;
  QSignalSpy logged(&recorder, &Recorder::LineLogged);
  {
    // While the PassMark lives, a pass is in progress and a Stop is held back until the mark is
    // gone.
    const Recorder::PassMark mark(recorder);
    // A stop asked for while the pass's read waits for its frame.
    QTimer::singleShot(20, [&] { stoppedAtOnce = recorder.Stop(); });
    QVERIFY(recorder.ReadAndLogReading());
    QVERIFY(!recorder.TakePendingStop());  // still inside the pass
  }
  // Stop returned false because it came mid-pass, yet it set StopFlag to 1. The pass still logged
  // its one line.
  QVERIFY(!stoppedAtOnce);
  QCOMPARE(logged.count(), 1);
  QCOMPARE(recorder.StopFlag(), qint16(1));
  // The held-back stop is handed out exactly once; the second TakePendingStop finds nothing.
  QVERIFY(recorder.TakePendingStop());
  QVERIFY(!recorder.TakePendingStop());
}

void TstRecorder::otherModelsFrameIsNoReading_data() {
  QTest::addColumn<PromptAnswer>("answer");
  // The RQ-M9's lone CR cuts a frame out of every RQ-G7 line, and the frame
  // that showed the LFs around it went on to be logged as lambda: an A/F of
  // 14.69 became "215.94".
  QTest::newRow("fault: RQ-G7 frame that revealed the model was logged as RQ-M9 lambda, No")
      << PromptAnswer::No;
  QTest::newRow("fault: RQ-G7 frame that revealed the model was logged as RQ-M9 lambda, Yes")
      << PromptAnswer::Yes;
}

void TstRecorder::otherModelsFrameIsNoReading() {
  // An RQ-G7 simulator runs while the settings choose the RQ-M9, so the frames are the other
  // model's.
  QFETCH(PromptAnswer, answer);
  Bench b;
  LoggerSimulator::Options options;
  options.model = kLoggerRQG7;
  QVERIFY2(b.Plug(options), qPrintable(b.sim.ErrorText()));
  b.settings.loggerModel = kLoggerRQM9;
  b.settings.recordToFile = 1;
  ManualClock clock;
  Recorder recorder(b.settings, &b.port, b.prompts, clock, b.folder.path());
  recorder.SetPollBudget(400);
  QSignalSpy logged(&recorder, &Recorder::LineLogged);
  QSignalSpy switchAsked(&recorder, &Recorder::ModelSwitchAsked);
  const QString rawPath = recorder.RawPath();
  QVERIFY(recorder.Start() == Recorder::StartResult::Started);
  recorder.SetTimeZero(recorder.LiveClock());
  // The answer is queued before the first pass, since the model question may come at any pass.
  b.prompts.Answer(answer);

  // Passes until the one that asks; a few lines of text tell the model.
  int passes = 0;
  // Passes stop at the first prompt, or after 20 passes; each pass moves the clock 0.1 s.
  for (; passes < 20 && b.prompts.Log().isEmpty(); ++passes) {
    clock.Advance(0.1);
    recorder.ReadAndLogReading();
  }
  // The question carries the format warning together with the guessed model, RQ-G7 at 9600 baud.
  QCOMPARE(b.prompts.Texts(),
           QStringList{ModelSwitchQuestion(QStringLiteral("Data is being received, but not in "
                                                          "format expected."),
                                           ModelGuess{kLoggerRQG7, 9600})});
  // ModelSwitchAsked is emitted only when the answer is Yes.
  QCOMPARE(switchAsked.count(), answer == PromptAnswer::Yes ? 1 : 0);
  // Nothing the RQ-G7 sent was logged as an RQ-M9 reading up to the question.
  QCOMPARE(logged.count(), 0);
  QFile raw(rawPath);
  QVERIFY(raw.open(QIODevice::ReadOnly));
  // The raw file already exists after Start, but it holds not one byte of RQ-G7 data.
  QCOMPARE(raw.readAll(), QByteArray());
  QVERIFY2(passes <= 2, qPrintable(QString::number(passes)));

  // Told to keep the RQ-M9, the recording goes on with the user's choice.
  if (answer == PromptAnswer::No) {
    clock.Advance(0.1);
    QVERIFY(recorder.ReadAndLogReading());
    QCOMPARE(logged.count(), 1);
  }
}

void TstRecorder::lostLineLogsNoEmptyReading_data() {
  // Zero seconds ends the recording at the loss; Reconnect::kPatienceSeconds makes the recorder
  // wait for the logger instead.
  QTest::addColumn<double>("waitSeconds");
  QTest::newRow("fault: with no wait the pass that met the lost line logged an empty reading")
      << 0.0;
  QTest::newRow("a minute's wait: the pass that met the lost line logs nothing")
      << Reconnect::kPatienceSeconds;
}

void TstRecorder::lostLineLogsNoEmptyReading() {
  QFETCH(double, waitSeconds);
  Bench b;
  LoggerSimulator::Options options;
  options.model = kLoggerRQM9;
  options.warmupSeconds = 0;
  options.unplugAfterSeconds = 1.0;
  QVERIFY2(b.Plug(options), qPrintable(b.sim.ErrorText()));
  b.settings.loggerModel = kLoggerRQM9;
  b.settings.recordToFile = 1;
  ManualClock clock;
  Recorder recorder(b.settings, &b.port, b.prompts, clock, b.folder.path());
  // The patience is set on the recorder's own Reconnect.
  recorder.reconnect().SetPatienceSeconds(waitSeconds);
  recorder.SetPollBudget(400);
  QSignalSpy logged(&recorder, &Recorder::LineLogged);
  QSignalSpy lost(&recorder, &Recorder::LineLost);
  const QString rawPath = recorder.RawPath();
  QVERIFY(recorder.Start() == Recorder::StartResult::Started);
  recorder.SetTimeZero(recorder.LiveClock());
  // Only the no-wait case shows a prompt for the loss; a wait shows none, and Pending must then
  // stay at zero.
  if (waitSeconds == 0) b.prompts.Answer(PromptAnswer::Ok);  // the loss ends the recording

  // Passes until the line is gone: ended at once, or waited for.
  for (int pass = 0; pass < 100 && recorder.StopFlag() == 0 && !recorder.WaitingForLogger();
       ++pass) {
    clock.Advance(0.1);
    recorder.ReadAndLogReading();
  }
  QCOMPARE(recorder.WaitingForLogger(), waitSeconds > 0);
  // LineLost is emitted only when the loss ends the recording; a wait emits none.
  QCOMPARE(lost.count(), waitSeconds > 0 ? 0 : 1);
  QCOMPARE(b.prompts.Pending(), 0);
  // End finishes the recording, and any wait for the logger, before the files are read.
  recorder.End();

  // Every line logged holds a reading, in the log and in the raw file alike.
  QVERIFY2(logged.count() >= 3, qPrintable(QString::number(logged.count())));
  // Unlike the first test, the stamp may have digits before the point, as a run past a second
  // gives (for example "1.2").
  const QRegularExpression shape(QStringLiteral("^\\d*\\.\\d   \\d{2}\\.\\d{2}$"));
  for (const QList<QVariant>& args : logged)
    QVERIFY2(shape.match(args.at(0).toString()).hasMatch(), qPrintable(args.at(0).toString()));
  QFile raw(rawPath);
  QVERIFY(raw.open(QIODevice::ReadOnly));
  // Splitting on LF leaves an empty last piece after the final CR LF, hence size() - 1; each
  // remaining piece still ends in CR.
  const QList<QByteArray> lines = raw.readAll().split('\n');
  QCOMPARE(lines.size() - 1, logged.count());
  for (qsizetype i = 0; i + 1 < lines.size(); ++i)
    QCOMPARE(lines.at(i), logged.at(i).at(0).toString().toLatin1() + '\r');
}

namespace {
// A missing file and an empty one both give an empty array here.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True when a recorder of another folder's program could take the lock now.
bool LockIsFree(const QString& folder) {
  RecordingGuard other(folder);
  const bool taken = other.Lock().taken;
  other.Unlock();
  return taken;
}
}  // namespace

void TstRecorder::everyEndClearsTheMarkAndTheLock_data() {
  // Every way a recording can end must remove the mark and free the lock.
  QTest::addColumn<QString>("ending");
  QTest::newRow("Stop") << "stop";
  QTest::newRow("the program ends") << "end";
  QTest::newRow("the recorder is destroyed") << "destroyed";
  // Ended by itself: the mark goes at the next tick (ReleaseIfEnded).
  QTest::newRow("Not receiving data.") << "silent";
  QTest::newRow("the logger lost, no wait") << "lost";
}

void TstRecorder::everyEndClearsTheMarkAndTheLock() {
  QFETCH(QString, ending);
  Bench b;
  LoggerSimulator::Options options;
  options.model = kLoggerRQM9;
  options.warmupSeconds = 0;
  // Only the "lost" ending has the simulator unplug, after 1 s.
  if (ending == "lost") options.unplugAfterSeconds = 1.0;
  QVERIFY2(b.Plug(options), qPrintable(b.sim.ErrorText()));
  b.settings.loggerModel = kLoggerRQM9;
  b.settings.recordToFile = 1;
  b.settings.fuelType = 2;
  ManualClock clock;
  // A fixed whole-second start time lets the mark's `began` be compared exactly.
  clock.wholeSeconds = QDateTime(QDate(2026, 12, 14), QTime(5, 43, 18)).toSecsSinceEpoch();
  auto recorder =
      std::make_unique<Recorder>(b.settings, &b.port, b.prompts, clock, b.folder.path());
  // The "silent" ending uses a budget of 50 polls, so its give-up comes after fewer polls than
  // 400.
  recorder->SetPollBudget(ending == "silent" ? 50 : 400);
  // No patience, so a lost logger ends the recording at once instead of waiting.
  recorder->reconnect().SetPatienceSeconds(0);
  // This guard is never locked itself. It serves for the paths and for FindInterrupted.
  RecordingGuard guard(b.folder.path());

  QVERIFY(recorder->Start() == Recorder::StartResult::Started);
  // Marked before the first line, with when it began, the logger and the fuel.
  QVERIFY(recorder->Marked());
  QCOMPARE(Bytes(recorder->RawPath()), QByteArray());
  const std::optional<RecordingMark> mark = ParseRecordingMark(Bytes(guard.MarkPath()));
  QVERIFY(mark);
  QCOMPARE(mark->began, QDateTime(QDate(2026, 12, 14), QTime(5, 43, 18)));
  QCOMPARE(mark->loggerModel, kLoggerRQM9);
  QCOMPARE(mark->fuelType, qint16(2));
  QVERIFY2(!LockIsFree(b.folder.path()), "the recording holds the folder's lock");
  recorder->SetTimeZero(recorder->LiveClock());
  QVERIFY(recorder->ReadAndLogReading());

  if (ending == "stop") {
    QVERIFY(recorder->Stop());
  } else if (ending == "end") {
    recorder->End();
  } else if (ending == "destroyed") {
    // Destroying the recorder must clear the mark and the lock just as Stop does.
    recorder.reset();
  } else {
    if (ending == "silent") b.sim.Stop();
    // The single Ok answers whichever prompt the ending brings.
    b.prompts.Answer(PromptAnswer::Ok);  // "Not receiving data." or the loss
    for (int pass = 0; pass < 100 && recorder->StopFlag() == 0; ++pass)
      recorder->ReadAndLogReading();
    QCOMPARE(recorder->StopFlag(), qint16(1));
    // Still marked until the recording has ended for good.
    QVERIFY(QFile::exists(guard.MarkPath()));
    recorder->ReleaseIfEnded();
  }
  QVERIFY2(!QFile::exists(guard.MarkPath()), qPrintable(ending));
  QVERIFY2(LockIsFree(b.folder.path()), qPrintable(ending));
  // After a clean end, the next start finds no interrupted recording.
  QVERIFY(!guard.FindInterrupted());
  // The raw file itself stays, whole.
  QVERIFY(Bytes(guard.RawPath()).endsWith("\r\n"));
}

void TstRecorder::secondRecorderInTheFolderTouchesNothing() {
  Bench b;
  LoggerSimulator::Options options;
  options.model = kLoggerRQG7;
  QVERIFY2(b.Plug(options), qPrintable(b.sim.ErrorText()));
  b.settings.recordToFile = 1;
  ManualClock clock;
  Recorder first(b.settings, &b.port, b.prompts, clock, b.folder.path());
  first.SetPollBudget(400);
  QVERIFY(first.Start() == Recorder::StartResult::Started);
  first.SetTimeZero(first.LiveClock());
  QVERIFY(first.ReadAndLogReading());
  const QByteArray before = Bytes(first.RawPath());

  QtSerialPort secondPort(b.folder.path());
  Recorder second(b.settings, &secondPort, b.prompts, clock, b.folder.path());
  // The first recorder holds the lock in this same process, so the pid reported is this process's
  // own.
  QCOMPARE(second.RecordingElsewhere(), std::optional<qint64>(QCoreApplication::applicationPid()));
  bool prepared = false;
  // A refused Start runs no preparation, opens no port, makes no raw file and leaves the first
  // recorder's file as it was.
  QVERIFY(second.Start([&] { prepared = true; }) == Recorder::StartResult::Refused);
  QCOMPARE(second.RefusedBy(), QCoreApplication::applicationPid());
  QVERIFY(!prepared);
  QVERIFY(!secondPort.IsOpen());
  QVERIFY(!second.MadeRawFile());
  QCOMPARE(Bytes(first.RawPath()), before);
  QCOMPARE(b.prompts.Log().size(), 0);
  QCOMPARE(AnotherRecorderText(4242),
           QStringLiteral("Another A/F Data Logger is recording in this program folder (process "
                          "4242)."));

  // The first recording goes on; once its program has ended the second may record.
  QVERIFY(first.ReadAndLogReading());
  QVERIFY(Bytes(first.RawPath()).startsWith(before));
  first.End();
  b.port.Close();
  // Once the first recorder has ended and the bench port is closed, the second recorder starts and
  // is marked.
  QVERIFY(second.Start() == Recorder::StartResult::Started);
  QVERIFY(second.Marked());
}

void TstRecorder::startMovesAnInterruptedRecordingAside() {
  Bench b;
  LoggerSimulator::Options options;
  options.model = kLoggerRQG7;
  QVERIFY2(b.Plug(options), qPrintable(b.sim.ErrorText()));
  b.settings.recordToFile = 1;
  // What a killed program leaves: its raw file, its mark, its comments.
  RecordingGuard dead(b.folder.path());
  const QByteArray lines(".1   14.70\r\n.2   14.65\r\n");
  {
    QDir().mkpath(QFileInfo(dead.RawPath()).absolutePath());
    QFile raw(dead.RawPath());
    QVERIFY(raw.open(QIODevice::WriteOnly));
    raw.write(lines);
    QFile comments(dead.CommentsPath());
    QVERIFY(comments.open(QIODevice::WriteOnly));
    comments.write("typed");
  }
  const RecordingMark mark{QDateTime(QDate(2026, 12, 14), QTime(5, 43, 18)), 0, 1};
  QVERIFY(dead.Mark(mark));
  ManualClock clock;
  Recorder recorder(b.settings, &b.port, b.prompts, clock, b.folder.path());
  recorder.SetPollBudget(400);
  // The Ok answers the information prompt that reports the move.
  b.prompts.Answer(PromptAnswer::Ok);

  QVERIFY(recorder.Start() == Recorder::StartResult::Started);

  // The kept file's name comes from the mark's `began` time, with dashes in the time of day.
  const QString kept =
      QDir(b.folder.path()).filePath(QStringLiteral("TCFiles/Interrupted 2026-12-14 05-43-18.txt"));
  // The two CR LF lines of the raw file count as 2 readings.
  QCOMPARE(b.prompts.Texts(),
           QStringList{QStringLiteral("An interrupted recording (begun 2026-12-14 05:43:18, 2 "
                                      "readings) was moved aside before this one began: ") +
                       kept});
  QCOMPARE(b.prompts.Log().constFirst().icon, PromptIcon::Information);
  QCOMPARE(Bytes(kept), lines);
  // The comments and the mark travel beside the kept file.
  QCOMPARE(Bytes(CommentsPathBeside(kept)), QByteArray("typed"));
  QCOMPARE(ParseRecordingMark(Bytes(MarkPathBeside(kept)))->fuelType, qint16(1));
  // The new recording's raw file is its own, and marked as its own.
  QCOMPARE(Bytes(recorder.RawPath()), QByteArray());
  QVERIFY(recorder.Marked());
  QVERIFY(!QFile::exists(dead.CommentsPath()));
}

void TstRecorder::commentsAreKeptOnlyWhileMarked() {
  Bench b;
  LoggerSimulator::Options options;
  options.model = kLoggerRQG7;
  QVERIFY2(b.Plug(options), qPrintable(b.sim.ErrorText()));
  ManualClock clock;
  Recorder recorder(b.settings, &b.port, b.prompts, clock, b.folder.path());
  RecordingGuard guard(b.folder.path());
  recorder.SetPollBudget(400);
  // The raw file off: nothing of the recording is on the disk, comments neither.
  b.settings.recordToFile = 0;
  QVERIFY(recorder.Start() == Recorder::StartResult::Started);
  QVERIFY(!recorder.Marked());
  recorder.KeepComments(QStringLiteral("not kept"));
  QVERIFY(!QFile::exists(guard.CommentsPath()));
  QVERIFY(recorder.Stop());

  b.settings.recordToFile = 1;
  QVERIFY(recorder.Start() == Recorder::StartResult::Started);
  // Empty comments create no file while none exists yet.
  recorder.KeepComments(QString());
  QVERIFY2(!QFile::exists(guard.CommentsPath()), "no file for no comments");
  recorder.KeepComments(QStringLiteral("Car: test\r\nsecond gear"));
  QCOMPARE(Bytes(guard.CommentsPath()), QByteArray("Car: test\r\nsecond gear"));
  // Emptying the comments once a file exists leaves that file in place, but empty.
  recorder.KeepComments(QString());
  QCOMPARE(Bytes(guard.CommentsPath()), QByteArray());
  QVERIFY(recorder.Stop());
  // Stop removes the comments file, and comments kept after the end write nothing.
  QVERIFY(!QFile::exists(guard.CommentsPath()));
  recorder.KeepComments(QStringLiteral("after the end"));
  QVERIFY(!QFile::exists(guard.CommentsPath()));
}

QTEST_GUILESS_MAIN(TstRecorder)
#include "tst_recorder.moc"
