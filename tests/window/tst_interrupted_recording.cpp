// A recording whose program died, as the next window finds it: the question
// at start-up and its answers, a Start that finds one never asked about, a
// second window in the same folder, and the comments typed during a recording.
// A real window with scripted prompts; where a recording runs, the logger
// simulator on a real pseudo-terminal.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "acquisition/recording_guard.h"
#include "base/qt_prompts.h"
#include "base/reading_line.h"
#include "display/picture_box.h"
#include "files/comments_dialog.h"
#include "files/data_file.h"
#include "sim/logger_sim.h"
#include "tests/support/recording_checks.h"
#include "tests/support/window_fixture.h"

Q_DECLARE_METATYPE(PromptAnswer)

namespace {
const QByteArray kLines(".1   14.70\r\n.2   14.65\r\n.3   13.10\r\n12.4   \r\n");
const QStringList kRows{".1   14.70", ".2   14.65", ".3   13.10", "12.4   "};
const QByteArray kComments("Car: test\r\nthird gear");
const RecordingMark kMark{QDateTime(QDate(2026, 12, 14), QTime(5, 43, 18)), kLoggerRQM9, 1};
const QString kKeptName = QStringLiteral("TCFiles/Interrupted 2026-12-14 05-43-18.txt");

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What a program killed mid-recording leaves in `folder`.
bool LeaveInterrupted(const QString& folder, const QByteArray& lines, bool comments = true) {
  RecordingGuard dead(folder);
  return Put(dead.RawPath(), lines) && (!comments || Put(dead.CommentsPath(), kComments)) &&
         dead.Mark(kMark);
}

InterruptedRecording Expected(const QString& folder) {
  InterruptedRecording recording;
  recording.mark = kMark;
  recording.rawPath = RecordingGuard(folder).RawPath();
  recording.readingCount = kRows.size();
  recording.seconds = 12.4;
  return recording;
}

// The readings of a data file's log, one line each.
QStringList SavedRows(const QString& path) {
  const DataFileRead read = ReadDataFile(Bytes(path));
  if (!read.ok()) return {QStringLiteral("<no data file %1>").arg(path)};
  QStringList rows = LinesEndedBy(read.log, QStringLiteral("\r\n"));
  while (!rows.isEmpty() && rows.constLast().isEmpty()) rows.removeLast();
  return rows;
}

bool LockIsFree(const QString& folder) {
  RecordingGuard other(folder);
  const bool taken = other.Lock().taken;
  other.Unlock();
  return taken;
}

LoggerSimulator::Options Logger(const WindowFixture& fx) {
  LoggerSimulator::Options options;
  options.model = kLoggerRQG7;
  options.warmupSeconds = 0;
  options.framesPerSecond = 20;
  options.linkPath = fx.Path(QStringLiteral("ports/com1"));
  return options;
}

// A window set to record from port 1 with the raw file kept; the passes are
// given by hand.
MainWindow& RecordingWindow(WindowFixture& fx) {
  MainWindow& w = fx.Start(400);
  AppState& st = w.state();
  st.loggerModel = kLoggerRQG7;
  st.recordToFile = 1;
  st.comPorts[0] = 1;
  st.stripChartSeconds = 15;
  return w;
}

void Tick(WindowFixture& fx, MainWindow& w) {
  fx.clock.Advance(0.1);
  w.Timer1_Timer();
}
}  // namespace

class TstInterruptedRecording : public QObject {
  Q_OBJECT
 private slots:
  void offerAnswered_data();
  void offerAnswered();
  void nothingToOffer_data();
  void nothingToOffer();
  void broughtBackIsUnsavedWithNoFile();
  void startMovesAsideWhatWasNeverOffered();
  void secondWindowsStartTouchesNothing();
  void recordingThatEndedByItselfEndsOnTheDisk();
  void ticksDuringTheBoxesOfStartKeepTheFolder();
  void commentsTypedDuringARecordingAreKept();
  void messageBoxDefaultButton_data();
  void messageBoxDefaultButton();
};

void TstInterruptedRecording::offerAnswered_data() {
  QTest::addColumn<PromptAnswer>("answer");
  QTest::newRow("Yes: replotted, unsaved, with its fuel and comments") << PromptAnswer::Yes;
  QTest::newRow("No: kept in a file of its own, and the box says where") << PromptAnswer::No;
}

void TstInterruptedRecording::offerAnswered() {
  QFETCH(PromptAnswer, answer);
  WindowFixture fx;
  QVERIFY(LeaveInterrupted(fx.folder.path(), kLines));
  MainWindow& w = fx.Start();
  const bool yes = answer == PromptAnswer::Yes;
  fx.prompts.Answer(answer);
  fx.prompts.Answer(PromptAnswer::Ok);  // the fuel's message, or where it was kept

  w.OfferInterruptedRecording();

  const QString kept = fx.Path(kKeptName);
  const QList<ScriptedPrompts::Record>& log = fx.prompts.Log();
  QCOMPARE(log.size(), 2);
  QVERIFY(log[0].text.startsWith(QStringLiteral("The last recording was interrupted")));
  QCOMPARE(log[0].text, InterruptedQuestion(Expected(fx.folder.path())));
  QCOMPARE(log[0].title, kDefaultTitle);
  QCOMPARE(log[0].buttons, PromptButtons::YesNo);
  QCOMPARE(log[0].icon, PromptIcon::Question);
  QCOMPARE(log[0].defaultButton, std::optional<PromptAnswer>(PromptAnswer::Yes));
  // Moved aside either way, with its mark and its comments.
  QCOMPARE(Bytes(kept), kLines);
  QCOMPARE(Bytes(CommentsPathBeside(kept)), kComments);
  QVERIFY(ParseRecordingMark(Bytes(MarkPathBeside(kept))));
  RecordingGuard guard(fx.folder.path());
  QVERIFY(!QFile::exists(guard.RawPath()));
  QVERIFY(!QFile::exists(guard.MarkPath()));
  QVERIFY(!QFile::exists(guard.CommentsPath()));

  const AppState& st = w.state();
  if (yes) {
    QCOMPARE(log[1].text,
             FuelChangeMessage(QStringLiteral("Fuel: Methanol"), QStringLiteral("Fuel: Gasoline")));
    QCOMPARE(st.fuelType, qint16(1));
    QCOMPARE(Rows(w.List1), kRows);
    QCOMPARE(w.Text1->Text(), QString::fromLatin1(kLines));
    QCOMPARE(st.comments, QString::fromLatin1(kComments));
    // Exactly as Open of a data file of the same readings and fuel shows it:
    // the chart, the readout, the needle's reading.
    WindowFixture opened;
    const QString file = opened.Path(QStringLiteral("AFFiles/same.qmr"));
    DataFileContent content;
    content.fuelType = kMark.fuelType;
    content.log = QString::fromLatin1(kLines);
    QVERIFY(Put(file, DataFileBytes(content)));
    MainWindow& o = opened.Start();
    opened.prompts.Answer(PromptAnswer::Ok);  // the fuel's message
    o.OpenDataFile(file);
    QCOMPARE(Rows(o.List1), Rows(w.List1));
    for (int i = 0; i < kSectionCount; ++i)
      QVERIFY2(o.Picture3[i]->Image() == w.Picture3[i]->Image(), "the chart as Open draws it");
    QCOMPARE(w.Label1[0]->text(), o.Label1[0]->text());
    QCOMPARE(w.Label11[0]->text(), o.Label11[0]->text());
    QCOMPARE(w.Label7->text(), o.Label7->text());
    QCOMPARE(w.List1->currentRow(), o.List1->currentRow());
    QCOMPARE(st.dataChanged, qint16(1));
    QCOMPARE(st.currentFileName, QStringLiteral("Untitled"));
    QVERIFY2(w.windowTitle().endsWith(QStringLiteral("[ Untitled ]")), qPrintable(w.windowTitle()));
  } else {
    QCOMPARE(log[1].text, QStringLiteral("The interrupted recording is kept in:\r\r") + kept);
    QCOMPARE(log[1].icon, PromptIcon::Information);
    QCOMPARE(w.List1->count(), 0);
    QCOMPARE(st.dataChanged, qint16(0));
    QCOMPARE(st.fuelType, qint16(0));
  }

  // Asked once: the next start finds nothing to offer.
  w.OfferInterruptedRecording();
  QCOMPARE(fx.prompts.Log().size(), 2);
}

void TstInterruptedRecording::nothingToOffer_data() {
  QTest::addColumn<bool>("marked");
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<bool>("stillRecording");
  QTest::newRow("a clean end leaves no mark") << false << kLines << false;
  QTest::newRow("marked, but killed before a whole reading line")
      << true << QByteArray(".1   14") << false;
  QTest::newRow("marked by a program that still records") << true << kLines << true;
}

void TstInterruptedRecording::nothingToOffer() {
  QFETCH(bool, marked);
  QFETCH(QByteArray, raw);
  QFETCH(bool, stillRecording);
  WindowFixture fx;
  RecordingGuard other(fx.folder.path());
  QVERIFY(Put(other.RawPath(), raw));
  if (marked) QVERIFY(other.Mark(kMark));
  if (stillRecording) QVERIFY(other.Lock().taken);
  MainWindow& w = fx.Start();

  w.OfferInterruptedRecording();

  QCOMPARE(fx.prompts.Log().size(), 0);
  QCOMPARE(Bytes(other.RawPath()), raw);
  QCOMPARE(w.List1->count(), 0);
  QCOMPARE(w.state().dataChanged, qint16(0));
  QVERIFY(!QFile::exists(fx.Path(kKeptName)));
}

void TstInterruptedRecording::broughtBackIsUnsavedWithNoFile() {
  WindowFixture fx;
  QVERIFY(LeaveInterrupted(fx.folder.path(), kLines));
  MainWindow& w = fx.Start();
  fx.prompts.Answer(PromptAnswer::Yes);
  fx.prompts.Answer(PromptAnswer::Ok);  // the fuel's message
  w.OfferInterruptedRecording();
  fx.prompts.Clear();

  // Exit asks to save it; Cancel keeps the program running.
  fx.prompts.Answer(PromptAnswer::Cancel);
  w.mnuExit_Click();
  QVERIFY(!w.Ended());
  QCOMPARE(fx.prompts.Texts(), QStringList{QStringLiteral("Save this recorded data?")});

  // Save asks for a name, in the data folder, proposing "Untitled".
  const QString saved = fx.Path(QStringLiteral("AFFiles/pull 3.qmr"));
  fx.prompts.ChooseFile(saved);
  w.mnuSave_Click();
  const ScriptedPrompts::Record& dialog = fx.prompts.Log().constLast();
  QCOMPARE(dialog.kind, ScriptedPrompts::Kind::SaveFile);
  QCOMPARE(dialog.dialog.fileName, QStringLiteral("Untitled"));
  QCOMPARE(SavedRows(saved), kRows);
  const DataFileRead read = ReadDataFile(Bytes(saved));
  QCOMPARE(read.fileFuelType, qint16(1));
  QCOMPARE(read.comments, QString::fromLatin1(kComments) + QStringLiteral("\r\n"));
  QCOMPARE(w.state().dataChanged, qint16(0));
  QCOMPARE(fx.prompts.Pending(), 0);
}

void TstInterruptedRecording::startMovesAsideWhatWasNeverOffered() {
  // The question was never answered (the program died again while it was
  // shown); a Start must not make the raw file afresh over it.
  WindowFixture fx;
  LoggerSimulator sim;
  QVERIFY2(sim.Start(Logger(fx)), qPrintable(sim.ErrorText()));
  QVERIFY(LeaveInterrupted(fx.folder.path(), kLines));
  MainWindow& w = RecordingWindow(fx);
  fx.prompts.Answer(PromptAnswer::Ok);

  w.Command1_Click(0);
  w.Timer1->stop();

  const QString kept = fx.Path(kKeptName);
  QCOMPARE(fx.prompts.Texts(),
           QStringList{MovedAsideBeforeStartText(Expected(fx.folder.path()), kept)});
  QCOMPARE(fx.prompts.Log().constFirst().icon, PromptIcon::Information);
  QCOMPARE(Bytes(kept), kLines);
  QCOMPARE(Bytes(CommentsPathBeside(kept)), kComments);
  QCOMPARE(w.recorder().StopFlag(), qint16(0));
  for (int i = 0; i < 4; ++i) Tick(fx, w);
  const QStringList raw =
      LinesEndedBy(QString::fromLatin1(Bytes(w.recorder().RawPath())), QStringLiteral("\r\n"));
  QCOMPARE(raw, Rows(w.List1));
  QCOMPARE(raw.size(), 3);
  QVERIFY(w.recorder().Marked());
}

void TstInterruptedRecording::secondWindowsStartTouchesNothing() {
  WindowFixture fx;
  LoggerSimulator sim;
  QVERIFY2(sim.Start(Logger(fx)), qPrintable(sim.ErrorText()));
  MainWindow& first = RecordingWindow(fx);
  first.Command1_Click(0);
  first.Timer1->stop();
  for (int i = 0; i < 4; ++i) Tick(fx, first);
  const QByteArray before = Bytes(first.recorder().RawPath());
  QVERIFY(!before.isEmpty());

  // A second window of the same program folder, with unsaved data of its own.
  ScriptedPrompts prompts;
  ManualClock clock;
  FakeLauncher launcher;
  QtSerialPort port(fx.folder.path());
  MainWindow second(Services{&prompts, &clock, &launcher, &port, fx.folder.path()});
  second.StartUp();
  second.state().recordToFile = 1;
  second.state().dataChanged = 1;
  second.Text1->SetText(QStringLiteral(".1   12.00\r\n"));
  second.List1->addItem(QStringLiteral(".1   12.00"));
  prompts.Answer(PromptAnswer::Ok);

  second.Command1_Click(0);

  QCOMPARE(prompts.Log().size(), 1);
  QCOMPARE(prompts.Log().constFirst().text,
           QStringLiteral("Another A/F Data Logger is recording in this program folder (process "
                          "%1).  Only one program at a time can record in a program folder; this "
                          "window can still open, review, export and print files.")
               .arg(QCoreApplication::applicationPid()));
  QVERIFY(!port.IsOpen());
  QCOMPARE(second.recorder().StopFlag(), qint16(1));
  QCOMPARE(Rows(second.List1), QStringList{".1   12.00"});
  QCOMPARE(second.state().dataChanged, qint16(1));
  QCOMPARE(Bytes(first.recorder().RawPath()), before);
  QVERIFY(!second.Timer1->isActive());

  // The first recording goes on whole: one clean run of rising times.
  for (int i = 0; i < 6; ++i) Tick(fx, first);
  const QStringList raw =
      LinesEndedBy(QString::fromLatin1(Bytes(first.recorder().RawPath())), QStringLiteral("\r\n"));
  QCOMPARE(raw, Rows(first.List1));
  QCOMPARE(raw.size(), 9);
  for (qsizetype i = 1; i < raw.size(); ++i) QVERIFY(RowTime(raw[i]) > RowTime(raw[i - 1]));
  QCOMPARE(fx.prompts.Log().size(), 0);
}

void TstInterruptedRecording::recordingThatEndedByItselfEndsOnTheDisk() {
  // "Not receiving data." at Start: no recording runs, so none may hold the
  // folder or leave a mark for the next start to offer.
  WindowFixture fx;
  LoggerSimulator sim;
  LoggerSimulator::Options options = Logger(fx);
  options.mode = LoggerSimulator::Mode::Silence;
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  MainWindow& w = RecordingWindow(fx);
  w.recorder().SetPollBudget(10);
  fx.prompts.Answer(PromptAnswer::Ok);
  w.Command1_Click(0);
  w.Timer1->stop();
  QCOMPARE(fx.prompts.Texts(), QStringList{QStringLiteral("Not receiving data.")});
  Tick(fx, w);
  QVERIFY(LockIsFree(fx.folder.path()));
  QVERIFY(!QFile::exists(RecordingGuard(fx.folder.path()).MarkPath()));
  QVERIFY(!w.recorder().Marked());
}

void TstInterruptedRecording::ticksDuringTheBoxesOfStartKeepTheFolder() {
  // The fault: a tick while Start's box about the raw file was open found
  // the program idle and let the folder's lock go under the recording
  // being begun.
  WindowFixture fx;
  LoggerSimulator sim;
  QVERIFY2(sim.Start(Logger(fx)), qPrintable(sim.ErrorText()));
  MainWindow& w = RecordingWindow(fx);
  // A folder where the raw file should be: it cannot be made.
  QVERIFY(QDir().mkpath(RecordingGuard(fx.folder.path()).RawPath()));
  bool freeDuringTheBox = true;
  fx.prompts.Answer(PromptAnswer::Ok);
  fx.prompts.During([&] {
    Tick(fx, w);
    Tick(fx, w);
    freeDuringTheBox = LockIsFree(fx.folder.path());
  });

  w.Command1_Click(0);
  w.Timer1->stop();

  QVERIFY(fx.prompts.Texts().constFirst().startsWith(
      QStringLiteral("The raw recording file could not be created:")));
  QVERIFY(!freeDuringTheBox);
  QCOMPARE(w.recorder().StopFlag(), qint16(0));
  QVERIFY2(!LockIsFree(fx.folder.path()), "the recording holds the folder");
  Tick(fx, w);
  Tick(fx, w);
  QCOMPARE(w.List1->count(), 1);
  QVERIFY(!LockIsFree(fx.folder.path()));
}

void TstInterruptedRecording::commentsTypedDuringARecordingAreKept() {
  WindowFixture fx;
  LoggerSimulator sim;
  QVERIFY2(sim.Start(Logger(fx)), qPrintable(sim.ErrorText()));
  MainWindow& w = RecordingWindow(fx);
  w.state().comments = QStringLiteral("before");
  const QString kept = RecordingGuard(fx.folder.path()).CommentsPath();
  w.Command1_Click(0);
  w.Timer1->stop();
  // The comments taken so far are this recording's until they change.
  QCOMPARE(Bytes(kept), QByteArray("before"));

  w.show();
  w.mnuComments_Click();
  QVERIFY(w.frmComments);
  QPlainTextEdit* editor = w.frmComments->Text1;
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, QStringLiteral(" and typed"));
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, QStringLiteral("second line"));
  // On the disk once the typing pauses, as the data file would hold it.
  QTRY_COMPARE(Bytes(kept), QByteArray("before and typed\r\nsecond line"));

  // Cancel drops what was typed; the comments taken are kept again.
  w.frmComments->Command1_Click(1);
  QTRY_COMPARE(Bytes(kept), QByteArray("before"));
  QTRY_VERIFY(!w.frmComments);

  // OK takes what is typed.
  w.mnuComments_Click();
  QVERIFY(w.frmComments);
  w.frmComments->Text1->setPlainText(QStringLiteral("taken"));
  w.frmComments->Command1_Click(0);
  QTRY_COMPARE(Bytes(kept), QByteArray("taken"));
  QCOMPARE(w.state().comments, QStringLiteral("taken"));

  // A clean Stop leaves nothing to bring back.
  fx.prompts.Answer(PromptAnswer::No);  // the raw file's review question
  w.Command1_Click(1);
  QVERIFY(!QFile::exists(kept));
  QVERIFY(!QFile::exists(RecordingGuard(fx.folder.path()).MarkPath()));
  w.hide();
}

void TstInterruptedRecording::messageBoxDefaultButton_data() {
  QTest::addColumn<PromptAnswer>("defaultButton");
  QTest::addColumn<int>("standardButton");
  QTest::newRow("Yes") << PromptAnswer::Yes << int(QMessageBox::Yes);
  QTest::newRow("No") << PromptAnswer::No << int(QMessageBox::No);
}

void TstInterruptedRecording::messageBoxDefaultButton() {
  // The real box: Return presses the button it was told to make the default.
  QFETCH(PromptAnswer, defaultButton);
  QFETCH(int, standardButton);
  QtPrompts prompts;
  bool checked = false;
  bool isDefault = false;
  QTimer look;
  look.setInterval(20);
  connect(&look, &QTimer::timeout, this, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    look.stop();
    checked = true;
    isDefault = box->defaultButton() ==
                box->button(static_cast<QMessageBox::StandardButton>(standardButton));
    QTest::keyClick(box, Qt::Key_Return);
  });
  look.start();
  const PromptAnswer answer =
      prompts.Message(QStringLiteral("The last recording was interrupted."), PromptButtons::YesNo,
                      PromptIcon::Question, QString(), defaultButton);
  QVERIFY(checked);
  QVERIFY(isDefault);
  QCOMPARE(answer, defaultButton);
}

QTEST_MAIN(TstInterruptedRecording)
#include "tst_interrupted_recording.moc"
