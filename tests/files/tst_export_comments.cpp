// Export of the reading list and the comments window.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "acquisition/recorder.h"
#include "base/qt_prompts.h"
#include "files/comments_dialog.h"
#include "tests/acquisition/line_fixture.h"
#include "tests/support/recorder_access.h"
#include "tests/support/window_fixture.h"
#include "window/main_window.h"

class TstExportComments : public QObject {
  Q_OBJECT
 private slots:
  void exportWritesEveryRowAndShowsTheFile_data();
  void exportWritesEveryRowAndShowsTheFile();
  void secondExportHoldsOnlyItsOwnRows();
  void exportThatCannotWriteSaysWhereAndWhy();
  void exportDuringRecordingStopsItFirst_data();
  void exportDuringRecordingStopsItFirst();
  void exportWhileAPassWaitsForItsFrame();
  void commentsWindowAsDesigned();
  void commentsOkTakesTheTextExactly_data();
  void commentsOkTakesTheTextExactly();
  void commentsDroppedWithoutOk_data();
  void commentsDroppedWithoutOk();
  void commentsStayOpenWhileABoxComesAndGoes_data();
  void commentsStayOpenWhileABoxComesAndGoes();
  void recordCommentsChosenAnyWayStaysOpen_data();
  void recordCommentsChosenAnyWayStaysOpen();
};

namespace {
const QString kExportNotice =
    "When you are finished viewing the Export.txt document, click on the [X] box in the upper "
    "right corner to return to the D/A Dide Zidude.";

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void FillList(MainWindow& window, const QStringList& rows) {
  window.List1->clear();
  window.List1->addItems(rows);
}

// The main window shown and active, as when the user works with it; its
// first activation has run.
void ShowActive(QWidget& window) {
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
}
}  // namespace

void TstExportComments::exportWritesEveryRowAndShowsTheFile_data() {
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("fromMenu");
  QTest::addColumn<qint16>("dataChanged");
  QTest::newRow("empty list gives an empty file, still shown")
      << QStringList{} << QByteArray() << false << qint16(0);
  QTest::newRow("recorded readings, unsaved, from the button")
      << QStringList{".1   14.70", "      1.2   14.72", "     12.0   "}
      << QByteArray(".1   14.70\r\n      1.2   14.72\r\n     12.0   \r\n") << false << qint16(1);
  QTest::newRow("error reading and replotted rows, from the menu")
      << QStringList{"      3.4   13.2", "      3.5   14.700 T Error"}
      << QByteArray("      3.4   13.2\r\n      3.5   14.700 T Error\r\n") << true << qint16(0);
}

void TstExportComments::exportWritesEveryRowAndShowsTheFile() {
  QFETCH(QStringList, rows);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, fromMenu);
  QFETCH(qint16, dataChanged);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  fixture.launcher.available = {"xdg-open"};
  FillList(window, rows);
  window.state().dataChanged = dataChanged;
  fixture.prompts.Answer(PromptAnswer::Ok);

  if (fromMenu)
    window.mnuExport->trigger();
  else
    window.Command3->click();

  const QString path = fixture.Path("Export.txt");
  QCOMPARE(ReadBytes(path), bytes);
  QCOMPARE(fixture.prompts.Texts(), QStringList{kExportNotice});
  QCOMPARE(fixture.launcher.calls.size(), 1);
  QCOMPARE(fixture.launcher.calls[0].arguments, QStringList{path});
  // An export is not a save, and does not count as a change either.
  QCOMPARE(window.state().dataChanged, dataChanged);
  QCOMPARE(window.List1->count(), rows.size());
}

void TstExportComments::secondExportHoldsOnlyItsOwnRows() {
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  fixture.launcher.available = {"xdg-open"};
  FillList(window, {"      1.0   14.1", "      1.1   14.2", "      1.2   14.3"});
  fixture.prompts.Answer(PromptAnswer::Ok);
  window.Command3_Click();
  FillList(window, {"      7.0   12.5"});
  fixture.prompts.Answer(PromptAnswer::Ok);
  window.Command3_Click();

  QCOMPARE(ReadBytes(fixture.Path("Export.txt")), QByteArray("      7.0   12.5\r\n"));
  QCOMPARE(fixture.launcher.calls.size(), 2);
}

void TstExportComments::exportThatCannotWriteSaysWhereAndWhy() {
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  fixture.launcher.available = {"xdg-open"};
  FillList(window, {"      1.0   14.1"});
  // Root writes into read-only folders; a folder in the file's place fails for real.
  const QString path = fixture.Path("Export.txt");
  QVERIFY(QDir().mkpath(path));
  fixture.prompts.Answer(PromptAnswer::Ok);

  window.Command3_Click();

  QCOMPARE(fixture.prompts.Log().size(), 1);
  const QString text = fixture.prompts.Log()[0].text;
  QVERIFY2(text.contains(path), qPrintable(text));
  QVERIFY2(text.contains("directory", Qt::CaseInsensitive), qPrintable(text));
  QVERIFY(fixture.launcher.calls.isEmpty());
  QVERIFY(!window.Ended());

  // The program runs on: once the obstacle is gone, the next export works.
  QVERIFY(QDir(path).removeRecursively());
  fixture.prompts.Answer(PromptAnswer::Ok);
  window.Command3_Click();
  QCOMPARE(ReadBytes(path), QByteArray("      1.0   14.1\r\n"));
}

void TstExportComments::exportDuringRecordingStopsItFirst_data() {
  QTest::addColumn<PromptAnswer>("answer");
  QTest::addColumn<int>("notices");  // viewer notices after the Stop's question
  QTest::newRow("review answered No") << PromptAnswer::No << 1;
  QTest::newRow("review answered Cancel: export goes on") << PromptAnswer::Cancel << 1;
  QTest::newRow("review answered Yes: raw file shown, then the export") << PromptAnswer::Yes << 2;
}

void TstExportComments::exportDuringRecordingStopsItFirst() {
  QFETCH(PromptAnswer, answer);
  QFETCH(int, notices);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  fixture.launcher.available = {"xdg-open"};
  AppState& st = window.state();
  RecordingState& rs = RecorderTestAccess::State(window.recorder());
  // A recording that writes its raw file and has unsaved readings so far.
  rs.stopFlag = 0;
  st.recordToFile = 1;
  st.dataChanged = 1;
  rs.rawFile = std::make_unique<QFile>(fixture.Path("TCFiles/TempRAW.txt"));
  QVERIFY(rs.rawFile->open(QIODevice::WriteOnly | QIODevice::Truncate));
  const QStringList recorded{"      0.1   14.70", "      0.2   14.68"};
  FillList(window, recorded);
  fixture.prompts.Answer(answer);
  for (int i = 0; i < notices; ++i) fixture.prompts.Answer(PromptAnswer::Ok);

  window.Command3_Click();

  QCOMPARE(window.recorder().StopFlag(), qint16(1));
  QVERIFY(!window.recorder().RawFileOpen());
  const auto& log = fixture.prompts.Log();
  QCOMPARE(log.size(), 1 + notices);
  QVERIFY2(log[0].text.startsWith("Review this RAW recorded data file also in Notepad?"),
           qPrintable(log[0].text));
  QCOMPARE(log[0].title, QString("Save Data?"));
  QCOMPARE(log.last().text, kExportNotice);
  QCOMPARE(ReadBytes(fixture.Path("Export.txt")),
           QByteArray("      0.1   14.70\r\n      0.2   14.68\r\n"));
  QCOMPARE(fixture.launcher.calls.size(), notices);
  QCOMPARE(fixture.launcher.calls.last().arguments, QStringList{fixture.Path("Export.txt")});
  if (notices == 2)
    QCOMPARE(fixture.launcher.calls[0].arguments, QStringList{fixture.Path("TCFiles/TempRAW.txt")});
  QCOMPARE(st.dataChanged, qint16(1));
}

void TstExportComments::exportWhileAPassWaitsForItsFrame() {
  // A real recording from the simulated logger; the export is clicked while a
  // pass waits for its frame, as happens most of the time during a recording.
  LineFixture f;
  LoggerSimulator::Options options;
  options.model = kLoggerRQG7;
  options.framesPerSecond = 20;
  options.warmupSeconds = 0;
  QVERIFY2(f.Plug(f.sim, options), qPrintable(f.sim.ErrorText()));
  MainWindow& window = f.Start(kLoggerRQG7, 400);
  f.launcher.available = {"xdg-open"};
  AppState& st = window.state();
  const Recorder& recorder = window.recorder();
  st.recordToFile = 1;
  window.Command1_Click(0);
  QCOMPARE(recorder.StopFlag(), qint16(0));
  QTRY_VERIFY_WITH_TIMEOUT(window.List1->count() >= 3, 10000);

  QStringList rowsAtClick;
  bool clicked = false;
  f.port.atRead = [&](int) {
    if (clicked) return;
    clicked = true;
    for (int i = 0; i < window.List1->count(); ++i) rowsAtClick << window.List1->item(i)->text();
    window.Command3_Click();
  };
  // The export's notice (OK only) and the Stop's review question, answered No.
  f.prompts.Answer(PromptAnswer::No);
  f.prompts.Answer(PromptAnswer::No);
  QTRY_VERIFY_WITH_TIMEOUT(clicked && f.prompts.Pending() == 0, 10000);
  QTRY_VERIFY(!recorder.RawFileOpen());
  QCOMPARE(recorder.StopFlag(), qint16(1));

  QByteArray expected;
  for (const QString& row : rowsAtClick) expected += row.toLatin1() + "\r\n";
  QCOMPARE(ReadBytes(f.Path("Export.txt")), expected);
  const QStringList texts = f.prompts.Texts();
  QCOMPARE(texts.size(), 2);
  QVERIFY(texts.contains(kExportNotice));
  QCOMPARE(texts.filter("Review this RAW recorded data file also in Notepad?").size(), 1);
  // The pass that was waiting completes and logs its reading after the export;
  // the raw file holds every reading, that one too.
  QCOMPARE(window.List1->count(), rowsAtClick.size() + 1);
  const QByteArray raw = ReadBytes(f.Path("TCFiles/TempRAW.txt"));
  QVERIFY2(raw.startsWith(expected), raw.constData());
  QCOMPARE(raw.count("\r\n"), qsizetype(window.List1->count()));
  QCOMPARE(f.launcher.calls.size(), 1);
  QCOMPARE(f.launcher.calls[0].arguments, QStringList{f.Path("Export.txt")});
}

void TstExportComments::commentsWindowAsDesigned() {
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  ShowActive(window);
  window.state().comments = "Dyno run 3\r\nnew plugs";

  window.mnuComments->trigger();

  QPointer<CommentsDialog> dialog = window.frmComments;
  QVERIFY(dialog);
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->windowTitle(), QString("Comments"));
  // Shown without blocking: no modal window, the main window still takes input.
  QVERIFY(!dialog->isModal());
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QVERIFY(window.isEnabled());
  QCOMPARE(dialog->size(), QSize(428, 185));
  QCOMPARE(dialog->Text1->geometry(), QRect(6, 6, 415, 127));
  QCOMPARE(dialog->Command1[0]->geometry(), QRect(240, 144, 85, 25));
  QCOMPARE(dialog->Command1[1]->geometry(), QRect(336, 144, 85, 25));
  QCOMPARE(dialog->Label1->geometry(), QRect(6, 138, 223, 49));
  QCOMPARE(dialog->Command1[0]->text(), QString("OK"));
  QCOMPARE(dialog->Command1[1]->text(), QString("Cancel"));
  QCOMPARE(dialog->Label1->text(),
           QString("Tip:  Enter comments to describe the specs in this file.  These will be "
                   "printed with reports and saved when you save this file."));
  QCOMPARE(dialog->Text1->toPlainText(), QString("Dyno run 3\nnew plugs"));
  QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  dialog->Command1_Click(1);
}

void TstExportComments::commentsOkTakesTheTextExactly_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("typed");  // appended at the end of the text; empty: left as is
  QTest::addColumn<QString>("after");
  QTest::newRow("several lines typed into empty comments")
      << QString() << "Base map\nWOT pulls 3rd gear\n\nlean at 6000"
      << "Base map\r\nWOT pulls 3rd gear\r\n\r\nlean at 6000";
  QTest::newRow("comments from a file, untouched, keep their breaks")
      << "Dyno day\r\nplugs gapped 0.7\r\n"
      << QString() << "Dyno day\r\nplugs gapped 0.7\r\n";
  QTest::newRow("untouched comments with a lone LF and a lone CR stay as they are")
      << "a\nb\rc\r\n"
      << QString() << "a\nb\rc\r\n";
  QTest::newRow("a line added below file comments") << "Dyno day\r\n"
                                                    << "second run"
                                                    << "Dyno day\r\nsecond run";
  // The fault: the editor handed a no-break space (byte A0) back as a blank,
  // so untouched comments came back changed.
  QTest::newRow("untouched no-break space comes back unchanged")
      << QString("jet\u00A012\r\n") << QString() << QString("jet\u00A012\r\n");
  QTest::newRow("no-break space kept when a line is added")
      << QString("jet\u00A012\r\n") << "lean" << QString("jet\u00A012\r\nlean");
}

void TstExportComments::commentsOkTakesTheTextExactly() {
  QFETCH(QString, before);
  QFETCH(QString, typed);
  QFETCH(QString, after);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  ShowActive(window);
  window.state().comments = before;
  window.state().dataChanged = 0;

  window.mnuComments_Click();
  QPointer<CommentsDialog> dialog = window.frmComments;
  QVERIFY(dialog);
  QVERIFY(QTest::qWaitForWindowActive(dialog));
  dialog->Text1->moveCursor(QTextCursor::End);
  // Typed as the user types it: Return between the lines.
  const QStringList lines = typed.isEmpty() ? QStringList{} : typed.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QTest::keyClicks(dialog->Text1, lines[i]);
  }
  QTest::mouseClick(dialog->Command1[0], Qt::LeftButton);

  QCOMPARE(window.state().comments, after);
  QTRY_VERIFY(!dialog);
  QCOMPARE(window.state().dataChanged, qint16(0));
}

void TstExportComments::commentsDroppedWithoutOk_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Cancel button") << "cancel";
  QTest::newRow("Escape key") << "escape";
  QTest::newRow("click on the main window") << "deactivate";
}

void TstExportComments::commentsDroppedWithoutOk() {
  QFETCH(QString, how);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  ShowActive(window);
  AppState& st = window.state();
  st.comments = "kept\r\n";
  st.dataChanged = 1;

  window.mnuComments_Click();
  QPointer<CommentsDialog> dialog = window.frmComments;
  QVERIFY(dialog);
  QVERIFY(QTest::qWaitForWindowActive(dialog));
  QTest::keyClicks(dialog->Text1, "typed but not taken");
  // Activate() on the main window runs when the comments window closes; it
  // puts the program's names back in place.
  st.programKindName.clear();

  if (how == "cancel") {
    QTest::mouseClick(dialog->Command1[1], Qt::LeftButton);
  } else if (how == "escape") {
    QTest::keyClick(dialog->Text1, Qt::Key_Escape);
  } else {
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }

  QTRY_VERIFY(!dialog);
  QVERIFY(!window.frmComments);
  QCOMPARE(st.comments, QString("kept\r\n"));
  QCOMPARE(st.dataChanged, qint16(1));
  QCOMPARE(st.programKindName, QString("D/A Dide Zidude"));
  QVERIFY(!window.Ended());
}

void TstExportComments::commentsStayOpenWhileABoxComesAndGoes_data() {
  QTest::addColumn<bool>("inputBox");
  // The fault: any window of the program becoming active closed the comments
  // window, so "Not receiving data." during a recording threw the text away.
  QTest::newRow("a message box over the comments keeps the typed text") << false;
  QTest::newRow("an input box over the comments keeps the typed text") << true;
}

void TstExportComments::commentsStayOpenWhileABoxComesAndGoes() {
  QFETCH(bool, inputBox);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  ShowActive(window);
  window.state().comments = "kept\r\n";
  window.mnuComments_Click();
  QPointer<CommentsDialog> dialog = window.frmComments;
  QVERIFY(dialog);
  QVERIFY(QTest::qWaitForWindowActive(dialog));
  dialog->Text1->moveCursor(QTextCursor::End);
  QTest::keyClicks(dialog->Text1, "typed before the box");

  // The real boxes, over the main window as the program shows them; the box
  // is answered once it has become the active window.
  QtPrompts prompts;
  prompts.SetParent(&window);
  bool openUnderTheBox = false;
  QTimer answer;
  answer.setInterval(20);
  connect(&answer, &QTimer::timeout, this, [&] {
    QDialog* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box || QGuiApplication::focusWindow() != box->windowHandle()) return;
    openUnderTheBox = dialog && dialog->isVisible();
    answer.stop();
    box->accept();
  });
  answer.start();
  if (inputBox)
    prompts.InputBox("How many seconds?", QString(), "15");
  else
    prompts.Message("Not receiving data.", PromptButtons::Ok, PromptIcon::None, QString());

  QVERIFY(openUnderTheBox);
  QVERIFY(dialog);
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->Text1->toPlainText(), QString("kept\ntyped before the box"));
  // The box gone, the comments window is the active one again.
  QTRY_VERIFY(dialog && dialog->isActiveWindow());
  QTest::qWait(100);
  QVERIFY(dialog);

  // A click on the main window still closes it without taking the text.
  window.activateWindow();
  QTRY_VERIFY(!dialog);
  QCOMPARE(window.state().comments, QString("kept\r\n"));
}

void TstExportComments::recordCommentsChosenAnyWayStaysOpen_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("clicked in the menu bar") << "click";
  QTest::newRow("Alt, arrow keys to it, Return") << "alt";
  // The fault: with the menu opened by the mouse and the arrow keys moved on
  // to "Record Comments", Return did not give a comments window that stayed.
  QTest::newRow("menu opened with the mouse, arrow keys to it, Return") << "mouse";
}

void TstExportComments::recordCommentsChosenAnyWayStaysOpen() {
  QFETCH(QString, how);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  ShowActive(window);
  QMenuBar* bar = window.menuBar();
  auto centerOf = [bar](QAction* action) { return bar->actionGeometry(action).center(); };
  // Keys reach the program through its windows, as typed keys do: a popup
  // menu while one is open, otherwise the main window.
  auto press = [&](Qt::Key key) {
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup->windowHandle() : window.windowHandle(), key);
  };

  if (how == "click") {
    QTest::mouseClick(bar, Qt::LeftButton, {}, centerOf(window.mnuComments));
  } else if (how == "alt") {
    QTest::keyClick(window.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QTRY_VERIFY(bar->hasFocus());
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(bar->activeAction(), window.mnuComments);
    press(Qt::Key_Return);
  } else {
    QTest::mouseClick(bar, Qt::LeftButton, {}, centerOf(window.mnuFile->menuAction()));
    QTRY_VERIFY(QApplication::activePopupWidget());
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(bar->activeAction(), window.mnuComments);
    press(Qt::Key_Return);
  }

  QPointer<CommentsDialog> dialog = window.frmComments;
  QVERIFY(dialog);
  QVERIFY(QTest::qWaitForWindowActive(dialog));
  QTest::qWait(200);
  QVERIFY(dialog);
  QVERIFY(dialog->isActiveWindow());
  QCOMPARE(QApplication::activePopupWidget(), nullptr);
  // Chosen from the keyboard, the menu bar lets go of the command it highlighted.
  if (how != "click") QCOMPARE(bar->activeAction(), nullptr);
  QTest::keyClicks(dialog->Text1, "typed");
  QTest::mouseClick(dialog->Command1[0], Qt::LeftButton);
  QCOMPARE(window.state().comments, QString("typed"));
}

QTEST_MAIN(TstExportComments)
#include "tst_export_comments.moc"
