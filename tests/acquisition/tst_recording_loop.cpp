// The recording loop on a real main window, reading from the logger simulator
// over a pseudo-terminal. Start runs from the button procedure as F1 would;
// the passes are then driven tick by tick by hand, with the manual clock
// moved on a tenth of a second per tick, so every time stamp is known.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "base/numeric.h"
#include "base/paths.h"
#include "base/reading_line.h"
#include "display/picture_box.h"
#include "sim/logger_sim.h"
#include "tests/support/recording_checks.h"
#include "tests/support/window_fixture.h"
#include "tools/viewer_chain.h"

// Lets QTest data columns and QFETCH carry PromptAnswer, so each row of startWithUnsavedData can
// queue a different answer to Start's save question.
Q_DECLARE_METATYPE(PromptAnswer)

namespace {
// Stop shows this text when the raw-file switch is on, including when no raw file was written. The
// tests compare it character for character, with its bare CR separators, so a change in the
// window's wording has to be made here too.
const QString kReviewQuestion = QStringLiteral(
    "Review this RAW recorded data file also in Notepad?\r\rFrom there you can "
    "decide to modify it or save it.");
// Start asks this when the current recording has not been saved. Both No and Cancel let recording
// go on afterwards, but only No clears the log.
const QString kSaveQuestion = QStringLiteral("Save this recorded data?");
// Start shows this when the logger sends nothing. It is not shown when the port itself cannot be
// opened.
const QString kNotReceiving = QStringLiteral("Not receiving data.");

}  // namespace

// Every test function and every data row gets a fresh fixture and simulator from init. A test sets
// the window up with StartWindow, links a logger with StartLogger, and then drives the passes with
// PressStart and Tick.
class TstRecordingLoop : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void shortRecordingWithEachModel_data();
  void shortRecordingWithEachModel();
  void realTimerRunsThePasses();
  void startWithUnsavedData_data();
  void startWithUnsavedData();
  void silentLoggerAtStart();
  void portThatCannotBeOpenedRecordsNothing();
  void rawFileFolder_data();
  void rawFileFolder();
  void stopOffersTheRawFileInAViewer();
  void f2TwiceAsksTwice();
  void stopWithoutRawFileAsksNothing();
  void stopAsksWheneverTheSwitchIsOn_data();
  void stopAsksWheneverTheSwitchIsOn();
  void ticksDuringAReadStartNoPass();
  void stopDuringAPassKeepsItsLineInTheRawFile();
  void recordingPastMidnightKeepsCounting();
  void timeGoingBackIsStillReported();
  void rawFileMenuCommands_data();
  void rawFileMenuCommands();

 private:
  // The cases that expect Start to fail pass a pollBudget of 10; the others keep the default of 0.
  // The settings are written into the state after the window exists and before Start is pressed.
  MainWindow& StartWindow(int model, qint16 recordToFile, qint32 pollBudget = 0);
  void StartLogger(int model, LoggerSimulator::Mode mode = LoggerSimulator::Mode::Normal);
  // Start as the button does; the ticks are then given by hand.
  void PressStart();
  // Advances the manual clock before the handler runs, so the n-th pass after Start sees the clock
  // moved by n/10 s.
  void Tick();
  QString RawPath() const { return fx->Path(QStringLiteral("TCFiles/TempRAW.txt")); }
  // Splits the raw file on CR LF for both models, because the file uses CR LF even when Text1 uses
  // a lone CR.
  QStringList RawLines() const;

  std::unique_ptr<WindowFixture> fx;
  std::unique_ptr<LoggerSimulator> sim;
  // Points into the window the fixture owns. It is valid only while fx lives, so cleanup clears it
  // before resetting fx.
  MainWindow* w = nullptr;
};

void TstRecordingLoop::init() {
  fx = std::make_unique<WindowFixture>();
  sim = std::make_unique<LoggerSimulator>();
}

void TstRecordingLoop::cleanup() {
  // Every answer queued with prompts.Answer must have been used. A leftover answer means a prompt
  // the test expected never appeared, for example the viewer notice in
  // stopOffersTheRawFileInAViewer. Because the check is in cleanup, every test gets it.
  QCOMPARE(fx->prompts.Pending(), 0);
  // realTimerRunsThePasses leaves the real timer running. It is stopped here so no tick reaches
  // the window while the fixture is being destroyed.
  if (w) w->Timer1->stop();
  w = nullptr;
  fx.reset();
  sim.reset();
}

MainWindow& TstRecordingLoop::StartWindow(int model, qint16 recordToFile, qint32 pollBudget) {
  w = &fx->Start(pollBudget);
  AppState& st = w->state();
  st.loggerModel = static_cast<qint16>(model);
  st.recordToFile = recordToFile;
  // Port number 1, which PortDeviceName turns into ports/com1 under the fixture folder.
  // StartLogger links the simulator at that same path.
  st.comPorts[0] = 1;
  st.stripChartSeconds = 15;
  return *w;
}

void TstRecordingLoop::StartLogger(int model, LoggerSimulator::Mode mode) {
  LoggerSimulator::Options options;
  options.model = model;
  options.mode = mode;
  // With no warm-up, a reading is already there when Start makes its first read;
  // shortRecordingWithEachModel checks that CurrentReading is not empty.
  options.warmupSeconds = 0;
  options.framesPerSecond = 20;
  options.linkPath = fx->Path(QStringLiteral("ports/com1"));
  // A failed QVERIFY2 returns only from this helper. The calling test goes on, but it has already
  // been marked failed.
  QVERIFY2(sim->Start(options), qPrintable(sim->ErrorText()));
}

void TstRecordingLoop::PressStart() {
  // Command1_Click(0) is Start. It starts Timer1, and the timer is stopped at once so only Tick
  // runs passes and each test knows exactly how many ran.
  w->Command1_Click(0);
  w->Timer1->stop();
}

void TstRecordingLoop::Tick() {
  fx->clock.Advance(0.1);
  w->Timer1_Timer();
}

QStringList TstRecordingLoop::RawLines() const {
  QFile file(RawPath());
  // Returns a marker line instead of failing, so a comparison against the list shows a missing
  // file in its diff.
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<no raw file>")};
  return LinesEndedBy(QString::fromLatin1(file.readAll()), QStringLiteral("\r\n"));
}

void TstRecordingLoop::shortRecordingWithEachModel_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("lineEnd");
  // lineEnd is what Text1 puts after each line for that model. The raw file uses CR LF either way.
  QTest::newRow("RQ-G7 log lines end with CR LF") << int(kLoggerRQG7) << "\r\n";
  QTest::newRow("RQ-M9 log lines end with a lone CR") << int(kLoggerRQM9) << "\r";
}

void TstRecordingLoop::shortRecordingWithEachModel() {
  QFETCH(int, model);
  QFETCH(QString, lineEnd);
  StartWindow(model, 1);
  StartLogger(model);
  // Shown first so the test can see that Start hides it.
  w->Label2[1]->show();
  PressStart();
  const AppState& st = w->state();
  const Recorder& rs = w->recorder();
  QCOMPARE(rs.StopFlag(), qint16(0));
  // Start alone marks the data as changed, before any row is logged.
  QCOMPARE(st.dataChanged, qint16(1));
  // 100 ms matches the 0.1 s that Tick moves the clock.
  QCOMPARE(w->Timer1->interval(), 100);
  QVERIFY2(w->Label2[1]->isHidden(), "Start hides the review markers");
  QVERIFY2(!rs.CurrentReading().isEmpty(), "Start took a first reading");

  // The first pass after Start plots but logs nothing, so the list stays empty.
  Tick();
  QCOMPARE(w->List1->count(), 0);
  QCOMPARE(rs.RecordingActive(), qint16(1));
  // Collects every pure red pixel of Picture3[0]. Exactly one, in column 0, means the first pass
  // put a single point at the left edge of the chart.
  const QList<QPoint> dot = [&] {
    QList<QPoint> red;
    const QImage& image = w->Picture3[0]->Image();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == qRgb(255, 0, 0)) red << QPoint(x, y);
    return red;
  }();
  QCOMPARE(dot.size(), 1);
  QCOMPARE(dot.first().x(), 0);

  // Twelve more ticks log twelve rows. Elapsed time counts from the plotting pass: the first
  // logged row comes two ticks (0.2 s) after Start and reads .1, and the twelfth reads 1.2.
  const int readings = 12;
  for (int i = 0; i < readings; ++i) Tick();
  QCOMPARE(rs.StopFlag(), qint16(0));
  // Answers are queued before the click that prompts, and prompts take them in order.
  fx->prompts.Answer(PromptAnswer::No);
  // Command1_Click(1) is Stop.
  w->Command1_Click(1);
  QCOMPARE(rs.StopFlag(), qint16(1));
  const ScriptedPrompts::Record& question = fx->prompts.Log().last();
  QCOMPARE(question.text, kReviewQuestion);
  QCOMPARE(question.title, QStringLiteral("Save Data?"));
  QCOMPARE(question.buttons, PromptButtons::YesNoCancel);
  QCOMPARE(question.icon, PromptIcon::Question);
  QCOMPARE(fx->prompts.Log().size(), 1);

  const QStringList rows = Rows(w->List1);
  QCOMPARE(rows.size(), readings);
  // Text1 holds the same lines as the list, each ended by the model's line end. For RQ-M9 there is
  // no LF anywhere.
  QCOMPARE(LinesEndedBy(w->Text1->Text(), lineEnd), rows);
  if (model == kLoggerRQM9) QVERIFY(!w->Text1->Text().contains(u'\n'));
  QCOMPARE(RawLines(), rows);
  // One decimal place with an optional whole part, exactly three spaces, then the reading as text.
  const QRegularExpression shape(QStringLiteral("^(\\d*\\.\\d)   (\\S.*)$"));
  for (int i = 0; i < rows.size(); ++i) {
    const QRegularExpressionMatch match = shape.match(rows[i]);
    QVERIFY2(match.hasMatch(), qPrintable(rows[i]));
    // A tenth of a second per tick; below one second without a leading zero.
    QCOMPARE(match.captured(1), ElapsedTimeText((i + 1) / 10.0));
    const double afr = NumericValue(match.captured(2));
    // The reading after the time must be a number strictly between 9 and 21.
    QVERIFY2(afr > 9 && afr < 21, qPrintable(rows[i]));
  }
  // Times below one second have no leading zero: .1, not 0.1.
  QCOMPARE(rows.first().left(5), QStringLiteral(".1   "));
  QCOMPARE(w->List1->currentRow(), readings - 1);
  // Label1[0] shows the last logged time, 1.2 after twelve rows.
  QCOMPARE(w->Label1[0]->text(), QStringLiteral("1.2"));
  // Idle again: a tick shows how to start.
  w->Timer1_Timer();
  QCOMPARE(w->List1->count(), readings);
  QCOMPARE(w->Label1[3]->text(), st.startHint);
}

void TstRecordingLoop::realTimerRunsThePasses() {
  StartWindow(kLoggerRQG7, 0);
  StartLogger(kLoggerRQG7);
  // The clock moves on by itself, so the real 100 ms timer drives the passes instead of Tick.
  fx->clock.autoAdvance = 0.05;
  w->Command1_Click(0);
  QVERIFY(w->Timer1->isActive());
  // Waits up to 10 s for five rows while the stop hint is shown.
  QTRY_VERIFY_WITH_TIMEOUT(w->List1->count() >= 5, 10000);
  QCOMPARE(w->Label1[3]->text(), w->state().stopHint);
  w->Command1_Click(1);
  const int rows = w->List1->count();
  // Four timer intervals after Stop add no row.
  QTest::qWait(400);
  QCOMPARE(w->List1->count(), rows);
  QCOMPARE(w->Label1[3]->text(), w->state().startHint);
}

void TstRecordingLoop::startWithUnsavedData_data() {
  QTest::addColumn<PromptAnswer>("answer");
  QTest::addColumn<bool>("dropped");  // the log and the list start afresh
  QTest::addColumn<bool>("goesOn");   // the next tick logs a reading
  // With Yes the recording stops even though the save's file dialog is cancelled.
  QTest::newRow("Yes saves and stops, even when the save is cancelled")
      << PromptAnswer::Yes << false << false;
  QTest::newRow("No drops the running recording and starts afresh")
      << PromptAnswer::No << true << true;
  QTest::newRow("Cancel leaves the running recording alone")
      << PromptAnswer::Cancel << false << true;
}

void TstRecordingLoop::startWithUnsavedData() {
  QFETCH(PromptAnswer, answer);
  QFETCH(bool, dropped);
  QFETCH(bool, goesOn);
  StartWindow(kLoggerRQG7, 0);
  StartLogger(kLoggerRQG7);
  PressStart();
  // Four ticks give three rows, because the first only plots.
  for (int i = 0; i < 4; ++i) Tick();
  QCOMPARE(w->List1->count(), 3);
  const QStringList before = Rows(w->List1);

  fx->prompts.Answer(answer);
  // Cancels the file dialog that follows Yes, so nothing is saved.
  if (answer == PromptAnswer::Yes) fx->prompts.CancelFile();
  PressStart();
  const ScriptedPrompts::Record& question = fx->prompts.Log().first();
  QCOMPARE(question.text, kSaveQuestion);
  QCOMPARE(question.title, QStringLiteral("Save Data?"));
  QCOMPARE(question.buttons, PromptButtons::YesNoCancel);
  QCOMPARE(question.icon, PromptIcon::Question);

  const Recorder& rs = w->recorder();
  if (dropped) {
    QCOMPARE(w->List1->count(), 0);
    QVERIFY(w->Text1->Text().isEmpty());
    QCOMPARE(rs.RecordingActive(), qint16(0));
    Tick();  // the new recording's first pass plots, logs nothing
    QCOMPARE(w->List1->count(), 0);
  } else {
    QCOMPARE(Rows(w->List1), before);
  }
  Tick();
  // For example, No gives 0 + 1 = 1 row, Cancel gives 3 + 1 = 4, and Yes gives 3 + 0 = 3 because
  // it stopped.
  QCOMPARE(w->List1->count(), (dropped ? 0 : before.size()) + (goesOn ? 1 : 0));
  QCOMPARE(rs.StopFlag(), qint16(goesOn ? 0 : 1));
  // A dropped recording starts its times again at .1.
  if (dropped) QVERIFY(w->List1->item(0)->text().startsWith(QStringLiteral(".1   ")));
}

void TstRecordingLoop::silentLoggerAtStart() {
  StartWindow(kLoggerRQG7, 0, 10);
  StartLogger(kLoggerRQG7, LoggerSimulator::Mode::Silence);
  fx->prompts.Answer(PromptAnswer::Ok);
  PressStart();
  // The silent logger yields one "Not receiving data." prompt, answered by the queued Ok, and
  // Start leaves StopFlag at 1.
  QCOMPARE(fx->prompts.Texts(), QStringList{kNotReceiving});
  const AppState& st = w->state();
  const Recorder& rs = w->recorder();
  QCOMPARE(rs.StopFlag(), qint16(1));
  // Later ticks neither prompt again nor log anything.
  for (int i = 0; i < 3; ++i) Tick();
  QCOMPARE(fx->prompts.Log().size(), 1);
  QCOMPARE(w->List1->count(), 0);
  QVERIFY(w->Text1->Text().isEmpty());
  QCOMPARE(rs.RecordingActive(), qint16(0));
  QCOMPARE(w->Label1[3]->text(), st.startHint);
}

void TstRecordingLoop::portThatCannotBeOpenedRecordsNothing() {
  // No logger linked at ports/com1: the port cannot be opened, and the user
  // is told so once, by the port's own message.
  StartWindow(kLoggerRQG7, 1, 10);
  fx->prompts.Answer(PromptAnswer::Ok);
  PressStart();
  QCOMPARE(fx->prompts.Log().size(), 1);
  QVERIFY(!fx->prompts.Texts().contains(kNotReceiving));
  const Recorder& rs = w->recorder();
  QCOMPARE(rs.StopFlag(), qint16(1));
  Tick();
  QCOMPARE(rs.RecordingActive(), qint16(0));
  QCOMPARE(w->List1->count(), 0);
  // The switch is on and the Start counts as unsaved data, so Stop asks; the
  // raw file this Start made holds nothing and is not shown.
  fx->launcher.available.insert(TextViewerChain().first());
  fx->prompts.Answer(PromptAnswer::Yes);
  w->Command1_Click(1);
  QCOMPARE(fx->prompts.Log().size(), 2);
  QCOMPARE(fx->prompts.Log().last().text, kReviewQuestion);
  QVERIFY(fx->launcher.calls.isEmpty());
}

void TstRecordingLoop::rawFileFolder_data() {
  QTest::addColumn<bool>("fileInTheWay");
  QTest::newRow("a missing TCFiles folder is made") << false;
  QTest::newRow("a file where TCFiles should be: told once, recording goes on") << true;
}

void TstRecordingLoop::rawFileFolder() {
  QFETCH(bool, fileInTheWay);
  StartWindow(kLoggerRQG7, 1);
  const QString folder = fx->Path(QStringLiteral("TCFiles"));
  // TCFiles is removed first, so the raw file's folder must be made by Start.
  QVERIFY(QDir(folder).removeRecursively());
  if (fileInTheWay) {
    // An empty file named TCFiles makes opening TCFiles/TempRAW.txt fail.
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    fx->prompts.Answer(PromptAnswer::Ok);
  }
  StartLogger(kLoggerRQG7);
  PressStart();
  for (int i = 0; i < 4; ++i) Tick();
  // The failed raw file does not stop logging: four ticks still give three rows.
  QCOMPARE(w->List1->count(), 3);
  if (fileInTheWay) {
    QCOMPARE(fx->prompts.Log().size(), 1);
    const QString message = fx->prompts.Log().first().text;
    // The message names the raw file path in the window's backslash form. Either system reason is
    // accepted for the failed open.
    QVERIFY2(
        message.contains(JoinPath(fx->folder.path(), QStringLiteral("\\TCFiles\\TempRAW.txt"))),
        qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Not a directory"), Qt::CaseInsensitive) ||
                 message.contains(QStringLiteral("No such file"), Qt::CaseInsensitive),
             qPrintable(message));
    // Stop still asks; with no raw file of this recording, Yes shows nothing.
    fx->launcher.available.insert(TextViewerChain().first());
    fx->prompts.Answer(PromptAnswer::Yes);
    w->Command1_Click(1);
    QCOMPARE(fx->prompts.Texts().last(), kReviewQuestion);
    QVERIFY(fx->launcher.calls.isEmpty());
  } else {
    fx->prompts.Answer(PromptAnswer::No);
    w->Command1_Click(1);
    // With the folder made, the raw file holds exactly the listed rows.
    QCOMPARE(RawLines(), Rows(w->List1));
  }
}

void TstRecordingLoop::stopOffersTheRawFileInAViewer() {
  StartWindow(kLoggerRQG7, 1);
  StartLogger(kLoggerRQG7);
  fx->launcher.available.insert(TextViewerChain().first());
  PressStart();
  for (int i = 0; i < 3; ++i) Tick();
  // Shown before Stop so the test can see it is still shown after Yes.
  w->Label2[0]->show();
  fx->prompts.Answer(PromptAnswer::Yes);
  fx->prompts.Answer(PromptAnswer::Ok);  // the viewer's notice
  w->Command1_Click(2);                  // "Off" stops too
  QCOMPARE(fx->prompts.Log().first().text, kReviewQuestion);
  QCOMPARE(fx->prompts.Log().last().text, ViewerNotice(QStringLiteral("TempRAW.txt")));
  QCOMPARE(fx->launcher.calls.size(), 1);
  // The viewer gets the raw file's path as its only argument, and exactly one launch happens.
  QCOMPARE(fx->launcher.calls.first().arguments,
           QStringList{JoinPath(fx->folder.path(), QStringLiteral("\\TCFiles\\TempRAW.txt"))});
  QCOMPARE(RawLines(), Rows(w->List1));
  QVERIFY2(!w->Label2[0]->isHidden(), "Yes ends the click before the markers are hidden");
}

void TstRecordingLoop::f2TwiceAsksTwice() {
  StartWindow(kLoggerRQG7, 1);
  StartLogger(kLoggerRQG7);
  PressStart();
  Tick();
  Tick();
  fx->prompts.Answer(PromptAnswer::No);
  fx->prompts.Answer(PromptAnswer::No);
  // Each F2 stops and asks, including the second one on a recording already stopped. That is why
  // two No answers are queued.
  QTest::keyClick(w->windowHandle(), Qt::Key_F2);
  QTest::keyClick(w->windowHandle(), Qt::Key_F2);
  QCOMPARE(fx->prompts.Texts(), (QStringList{kReviewQuestion, kReviewQuestion}));
  QCOMPARE(w->recorder().StopFlag(), qint16(1));
}

void TstRecordingLoop::stopWithoutRawFileAsksNothing() {
  StartWindow(kLoggerRQG7, 0);
  StartLogger(kLoggerRQG7);
  // Removed first, so its absence after Stop shows this recording wrote none.
  QFile::remove(RawPath());
  PressStart();
  Tick();
  Tick();
  w->Label2[2]->show();
  w->Command1_Click(1);
  QVERIFY(fx->prompts.Log().isEmpty());
  // With no question asked, the click goes on to hide the markers. Compare
  // stopOffersTheRawFileInAViewer, where Yes leaves them shown.
  QVERIFY(w->Label2[2]->isHidden());
  QVERIFY2(!QFile::exists(RawPath()), "no raw file without the switch");
}

void TstRecordingLoop::stopAsksWheneverTheSwitchIsOn_data() {
  QTest::addColumn<bool>("earlierRawFile");
  // The fault: Stop asked only when a raw file object was left from an
  // earlier recording, and then offered that recording's file as this one's.
  QTest::newRow("switched on during the first recording: asked, nothing to show") << false;
  QTest::newRow("switched on after a recording with a raw file: asked, the earlier file not shown")
      << true;
}

void TstRecordingLoop::stopAsksWheneverTheSwitchIsOn() {
  QFETCH(bool, earlierRawFile);
  StartWindow(kLoggerRQG7, earlierRawFile ? 1 : 0);
  StartLogger(kLoggerRQG7);
  fx->launcher.available.insert(TextViewerChain().first());
  // A first recording with the switch on leaves a raw file. The switch is then turned off
  // directly, and the second Start asks the save question, answered No.
  if (earlierRawFile) {
    PressStart();
    Tick();
    Tick();
    fx->prompts.Answer(PromptAnswer::No);
    w->Command1_Click(1);
    w->state().recordToFile = 0;
    fx->prompts.Answer(PromptAnswer::No);  // Start's "Save this recorded data?"
  }
  PressStart();
  Tick();
  Tick();
  fx->prompts.Answer(PromptAnswer::Ok);
  // Turns the switch on in the middle of the recording; its notice takes the queued Ok.
  w->mnuRecordToFile_Click();
  Tick();
  fx->prompts.Answer(PromptAnswer::Yes);
  w->Command1_Click(1);

  QCOMPARE(fx->prompts.Texts().last(), kReviewQuestion);
  // Yes is answered, yet nothing is launched, so the earlier recording's raw file is not offered
  // as this one's.
  QVERIFY(fx->launcher.calls.isEmpty());
  QCOMPARE(w->recorder().StopFlag(), qint16(1));
  // The ticks give plot, row, row: two rows.
  QCOMPARE(w->List1->count(), 2);
}

void TstRecordingLoop::ticksDuringAReadStartNoPass() {
  StartWindow(kLoggerRQG7, 0);
  StartLogger(kLoggerRQG7);
  // A tick inside Start's first read: a pass there would lay out the chart.
  qint16 activeAfterNestedTick = -1;
  // The zero-delay lambda runs only when the event loop runs, which is inside Start's first read.
  // If Start's first read did not run the event loop, the lambda would not run before the check
  // and the value would stay -1.
  QTimer::singleShot(0, w, [&] {
    w->Timer1_Timer();
    activeAfterNestedTick = w->recorder().RecordingActive();
  });
  PressStart();
  QCOMPARE(activeAfterNestedTick, qint16(0));
  QCOMPARE(w->recorder().RecordingActive(), qint16(0));
  Tick();
  // The first tick plots and the second logs, so there is one row.
  Tick();
  QCOMPARE(w->List1->count(), 1);

  // A tick inside a pass's read: a pass there would log a second line.
  int rowsAfterNestedTick = -1;
  QTimer::singleShot(0, w, [&] {
    w->Timer1_Timer();
    rowsAfterNestedTick = w->List1->count();
  });
  Tick();
  // The nested tick saw the count still at 1, so it ran no pass; the outer pass then added the
  // second row.
  QCOMPARE(rowsAfterNestedTick, 1);
  QCOMPARE(w->List1->count(), 2);
}

void TstRecordingLoop::stopDuringAPassKeepsItsLineInTheRawFile() {
  StartWindow(kLoggerRQG7, 1);
  StartLogger(kLoggerRQG7);
  PressStart();
  Tick();
  Tick();
  int promptsDuringPass = -1;
  // Stop is clicked from inside the pass's read. The prompt count seen there is 0, so the question
  // waits until the pass has ended.
  QTimer::singleShot(0, w, [&] {
    w->Command1_Click(1);
    promptsDuringPass = int(fx->prompts.Log().size());
  });
  fx->prompts.Answer(PromptAnswer::No);
  Tick();
  QCOMPARE(promptsDuringPass, 0);
  QCOMPARE(fx->prompts.Texts(), QStringList{kReviewQuestion});
  // The pass that was under way when Stop was clicked still logged its row (plot, row, row), and
  // the raw file has it too.
  QCOMPARE(w->List1->count(), 2);
  QCOMPARE(RawLines(), Rows(w->List1));
  QCOMPARE(w->recorder().StopFlag(), qint16(1));
  // After that, a tick logs nothing more.
  Tick();
  QCOMPARE(w->List1->count(), 2);
}

void TstRecordingLoop::recordingPastMidnightKeepsCounting() {
  StartWindow(kLoggerRQG7, 0);
  StartLogger(kLoggerRQG7);
  // Three tenths of a second before the time of day wraps round.
  fx->clock.secondsSinceMidnight = 86399.7f;
  PressStart();
  for (int i = 0; i < 4; ++i) Tick();
  // The time of day starts again from 0; the monotonic clock runs on.
  fx->clock.secondsSinceMidnight = 0.05f;
  for (int i = 0; i < 4; ++i) Tick();
  QVERIFY(fx->prompts.Log().isEmpty());
  QStringList times;
  for (const QString& row : Rows(w->List1)) times << row.section(QStringLiteral("   "), 0, 0);
  // Eight ticks, the first only plotting, give seven rows counted on without a break and with no
  // prompt.
  QCOMPARE(times, (QStringList{".1", ".2", ".3", ".4", ".5", ".6", ".7"}));
}

void TstRecordingLoop::timeGoingBackIsStillReported() {
  StartWindow(kLoggerRQG7, 0);
  StartLogger(kLoggerRQG7);
  PressStart();
  Tick();
  Tick();
  // Worked example: the third tick reads 0.3 - 2.0 = -1.7 s after Start. Counted from the plotting
  // pass at 0.1 s, that gives -1.8, the time the second row shows.
  fx->clock.monotonic -= 2.0;
  fx->prompts.Answer(PromptAnswer::Ok);
  Tick();
  QCOMPARE(fx->prompts.Texts(), QStringList{QStringLiteral("Fix. Negative time.")});
  // The pass goes on with the negative time.
  QCOMPARE(w->List1->count(), 2);
  QVERIFY(w->List1->item(1)->text().startsWith(QStringLiteral("-1.8   ")));
}

void TstRecordingLoop::rawFileMenuCommands_data() {
  QTest::addColumn<bool>("recordAll");
  QTest::addColumn<QString>("message");
  QTest::newRow("Record All Data to File")
      << true
      << QStringLiteral(
             "Program will now record ALL data to a file temporary file called:\r\r   "
             "TempRaw.txt\r\rAfter a recording session, the program will ask if you want to view "
             "the RAW data in Notepad.  From Notepad you can decide to save this data to any name "
             "of your chosing, in any location on the computer.");
  QTest::newRow("Do Not Record to a File")
      << false << QStringLiteral("Program will no longer record ALL data to a file.");
}

void TstRecordingLoop::rawFileMenuCommands() {
  QFETCH(bool, recordAll);
  QFETCH(QString, message);
  // The switch starts in the opposite state, so each command really changes it.
  StartWindow(kLoggerRQG7, recordAll ? 0 : 1);
  fx->prompts.Answer(PromptAnswer::Ok);
  (recordAll ? w->mnuRecordToFile : w->mnuDoNotRecordToFile)->trigger();
  QCOMPARE(w->state().recordToFile, qint16(recordAll ? 1 : 0));
  QCOMPARE(fx->prompts.Log().size(), 1);
  QCOMPARE(fx->prompts.Log().first().text, message);
  QCOMPARE(fx->prompts.Log().first().title, kDefaultTitle);
  QCOMPARE(fx->prompts.Log().first().buttons, PromptButtons::Ok);
  // The menu's ticks follow at once.
  QCOMPARE(w->mnuRecordToFile->isChecked(), recordAll);
  QCOMPARE(w->mnuDoNotRecordToFile->isChecked(), !recordAll);
}

QTEST_MAIN(TstRecordingLoop)
#include "tst_recording_loop.moc"
