/*
 * Drives the main window through WindowFixture and checks its start-up state, the poll budget, the
 * whole menu tree, control placement in twips, the exit and close paths with their save question,
 * F1 and F2 with focus in the list, and where the hidden picture sits. Each test builds its own
 * fixture and loads the fixture's prompts object with answers before the action that asks, because
 * the question is answered from that queue. The fixture's clock and folder are what the window
 * reads time and files from, so tests can pace the clock and inspect files. Menu lines are
 * gathered depth-first into " > "-joined paths and compared as one list, so an added, moved or
 * renamed item shows in the difference.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "base/paths.h"
#include "display/picture_box.h"
#include "tests/support/recorder_access.h"
#include "tests/support/window_fixture.h"

class TstMainWindow : public QObject {
  Q_OBJECT
 private slots:
  void startUpState();
  void patienceFixedWhateverTheClock_data();
  void patienceFixedWhateverTheClock();
  void menuTree();
  void controlsInPlace();
  void exitAnswers_data();
  void exitAnswers();
  void closeBoxCancelledKeepsWindowOpen();
  void exitWithUnwritableSettingsStillEnds();
  void functionKeysWorkWithFocusInList();
  void hiddenPictureStaysOutOfSight();
};

void TstMainWindow::startUpState() {
  WindowFixture f;
  MainWindow& w = f.Start();
  QCOMPARE(w.windowTitle(), QStringLiteral("A/F Data Logger - Quenmorr Inc.   [ Untitled ]"));
  QCOMPARE(w.state().currentFileName, QStringLiteral("Untitled"));
  QCOMPARE(w.state().currentFilePath, f.Path(QStringLiteral("AFFiles/Untitled")));
  // A stop flag of 1 is the stopped state, the value F2 leaves in functionKeysWorkWithFocusInList.
  QCOMPARE(w.recorder().StopFlag(), qint16(1));
  QCOMPARE(w.state().fuelType, qint16(0));
  QVERIFY(QDir(f.Path(QStringLiteral("AFFiles"))).exists());
  QVERIFY(QDir(f.Path(QStringLiteral("TCFiles"))).exists());
  QCOMPARE(f.prompts.Log().size(), 0);
}

void TstMainWindow::patienceFixedWhateverTheClock_data() {
  QTest::addColumn<double>("secondsPerClockReading");
  // The fault: start-up counted how many 10-ms polls fit in three quarters of
  // a second, which kept the window from showing for that long and made the
  // patience depend on the clock's pace.
  QTest::newRow("clock at 10 ms per reading") << 0.01;
  QTest::newRow("fault: clock jumps a whole second per reading gave a patience of 40 ms") << 1.0;
}

void TstMainWindow::patienceFixedWhateverTheClock() {
  QFETCH(double, secondsPerClockReading);
  WindowFixture f;
  // Each clock reading advances the fixture clock by this many seconds; both rows must give the
  // same budget.
  f.clock.autoAdvance = secondsPerClockReading;
  MainWindow& w = f.Start();
  // 3.5 seconds in 10-ms units.
  QCOMPARE(w.recorder().PollBudget(), 349);
}

namespace {
struct MenuRow {
  const char* path;  // captions from the menu bar down, joined by " > "
  const char* name;
  bool checkable;
};
// Top-level actions stand alone; otherwise "Options" and "Fuel Type" give "Options > Fuel Type".
QString Path(QAction* action, const QString& parent) {
  return parent.isEmpty() ? action->text() : parent + QStringLiteral(" > ") + action->text();
}
// Depth-first, each action's line comes before its submenu's lines, e.g. "Options > Graph Line
// Thickness > Thin [mnuThin, checkable]"; a separator becomes "parent > -" with no name.
void Collect(const QList<QAction*>& actions, const QString& parent, QStringList& out) {
  for (QAction* action : actions) {
    if (action->isSeparator()) {
      out << parent + QStringLiteral(" > -");
      continue;
    }
    out << Path(action, parent) + QStringLiteral(" [") + action->objectName() +
               (action->isCheckable() ? QStringLiteral(", checkable]") : QStringLiteral("]"));
    if (action->menu()) Collect(action->menu()->actions(), Path(action, parent), out);
  }
}
}  // namespace

void TstMainWindow::menuTree() {
  WindowFixture f;
  MainWindow& w = f.Start();
  QStringList tree;
  // Starting from the menu bar with an empty parent keeps top-level lines free of a prefix.
  Collect(w.menuBar()->actions(), QString(), tree);
  const QStringList expected = {
      "File [mnuFile]",
      "File > New [mnuNew]",
      "File > Open [mnuOpen]",
      "File > Save [mnuSave]",
      "File > Save As [mnuSaveAs]",
      "File > -",
      "File > Export Data to Notepad [mnuExport]",
      "File > Export As… [mnuExportAs]",
      "File > Review Report… [mnuReviewReport]",
      "File > -",
      "File > Print [mnuPrint]",
      "File > Windows Printer Setup [mnuPrintSetup]",
      "File > -",
      "File > Exit [mnuExit]",
      "Options [mnuOptions]",
      "Options > Strip Chart Recording Time [mnuStripChartTime]",
      "Options > Graph Line Thickness [mnuThickness]",
      "Options > Graph Line Thickness > Thin [mnuThin, checkable]",
      "Options > Graph Line Thickness > Thick [mnuThick, checkable]",
      "Options > Graph Line Thickness > Thickest [mnuThickest, checkable]",
      "Options > Fuel Type [mnuFuelType]",
      "Options > Fuel Type > Gasoline [mnuGasoline, checkable]",
      "Options > Fuel Type > Methanol [mnuMethanol, checkable]",
      "Options > Fuel Type > Ethanol [mnuEthanol, checkable]",
      "Options > Fuel Type > Propane [mnuPropane, checkable]",
      "Options > Fuel Type > CNG [mnuCNG, checkable]",
      "Options > Fuel Type > Lambda Readout [mnuLambda, checkable]",
      "Options > -",
      "Options > Com Port(s) [mnuComPorts]",
      "Options > Com Port(s) > Com Port for 1st Logger [mnuComPort1]",
      "Options > Com Port(s) > Com Port for Engine Data (OBD-II) [mnuComPortEngine]",
      "Options > A/F Sensor Type [mnuAFSensorType]",
      "Options > A/F Sensor Type > RQ-G7 [mnuRQG7, checkable]",
      "Options > A/F Sensor Type > RQ-M9 [mnuRQM9, checkable]",
      "Options > -",
      "Options > Do Not Record to a File [mnuDoNotRecordToFile, checkable]",
      "Options > Record All Data to File [mnuRecordToFile, checkable]",
      "Options > -",
      "Options > Live View in Browser... [mnuLiveView]",
      "Record Comments [mnuComments]",
      "Mixture Table [mnuMixtureTable]",
      "Help [mnuHelp]",
      "Help > Help [mnuHelpHelp]",
      "Help > About D/A Dide Zidude [mnuAbout]",
      "Help > Quenmorr on the Web [mnuWeb]",
  };
  // One comparison covers order, captions, object names and which items are checkable.
  QCOMPARE(tree, expected);
}

void TstMainWindow::controlsInPlace() {
  WindowFixture f;
  MainWindow& w = f.Start();
  struct Place {
    const char* name;
    int left, top, width, height;
    const char* caption;
  };
  // Each row gives left, top, width and height in twips and the expected caption; each of the four
  // is converted on its own with TwipsToPixels.
  const Place places[] = {
      {"Label1_2", 240, 60, 615, 340, "Time"},
      {"Label1_0", 240, 420, 1095, 375, ""},
      {"Label1_1", 1440, 420, 615, 375, "sec"},
      {"Command1_0", 240, 960, 1815, 615, "Start <F1>"},
      {"Command1_1", 240, 1680, 1815, 615, "Stop <F2>"},
      {"Label3", 6840, 120, 2655, 255, "Time     A/F"},
      {"Command3", 8640, 2400, 1695, 1455, "Export Data To Notepad"},
      {"Command1_2", 9360, 20, 735, 240, "Off"},
      {"Command1_3", 8520, 20, 735, 240, "Cont."},
      {"Command1_4", 7680, 20, 735, 240, "Halt"},
      {"Label15_2", 4920, 0, 2655, 255, "Time Divisions are 5 seconds"},
  };
  for (const Place& place : places) {
    QWidget* widget = w.findChild<QWidget*>(QString::fromLatin1(place.name));
    QVERIFY2(widget, place.name);
    const QRect expected(TwipsToPixels(place.left), TwipsToPixels(place.top),
                         TwipsToPixels(place.width), TwipsToPixels(place.height));
    QCOMPARE(widget->geometry(), expected);
    QString caption;
    // A widget that is neither label nor button keeps an empty caption, which matches only a row
    // whose caption is "".
    if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
    if (auto* button = qobject_cast<QPushButton*>(widget)) caption = button->text();
    QCOMPARE(caption, QString::fromLatin1(place.caption));
  }
  QVERIFY(w.Text1->isHidden());
  QVERIFY(w.Command1[3]->isHidden());
  QVERIFY(w.Command1[4]->isHidden());
  // isVisibleTo checks against the window itself, so this holds even though the window was never
  // shown.
  QVERIFY(!w.Label15[1]->isVisibleTo(&w));
}

void TstMainWindow::exitAnswers_data() {
  QTest::addColumn<int>("dataChanged");
  QTest::addColumn<int>("answer");  // -1: no question expected
  QTest::addColumn<bool>("ends");
  QTest::newRow("nothing unsaved asks nothing") << 0 << -1 << true;
  QTest::newRow("unsaved, No ends") << 1 << int(PromptAnswer::No) << true;
  QTest::newRow("unsaved, Cancel keeps running") << 1 << int(PromptAnswer::Cancel) << false;
  QTest::newRow("unsaved, Yes saves first and ends") << 1 << int(PromptAnswer::Yes) << true;
}

void TstMainWindow::exitAnswers() {
  QFETCH(int, dataChanged);
  QFETCH(int, answer);
  QFETCH(bool, ends);
  WindowFixture f;
  MainWindow& w = f.Start();
  // 42 is a marker: when exit ends the program, the settings file written on the way must begin
  // with " 42 \r\n".
  w.state().dataChanged = qint16(dataChanged);
  w.state().stripChartSeconds = 42;
  if (answer >= 0) f.prompts.Answer(PromptAnswer(answer));
  // Yes saves first, which opens a file dialog; CancelFile answers it with cancel, and the row
  // still expects the program to end.
  if (answer == int(PromptAnswer::Yes)) f.prompts.CancelFile();  // the Save As dialog
  w.mnuExit->trigger();
  QCOMPARE(w.Ended(), ends);
  // Zero pending answers means every queued answer was used, so the question was asked exactly
  // when the row expected.
  QCOMPARE(f.prompts.Pending(), 0);
  if (answer >= 0) {
    const auto& question = f.prompts.Log().first();
    QCOMPARE(question.text, QStringLiteral("Save this recorded data?"));
    QCOMPARE(question.title, QStringLiteral("Save Data?"));
    QCOMPARE(question.buttons, PromptButtons::YesNoCancel);
    QCOMPARE(question.icon, PromptIcon::Question);
  }
  QFile settings(f.Path(QStringLiteral("AFConfig.qmr")));
  // The settings file exists only when exit went through; Cancel leaves it unwritten.
  QCOMPARE(settings.exists(), ends);
  if (ends) {
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().startsWith(" 42 \r\n"));
  }
}

void TstMainWindow::closeBoxCancelledKeepsWindowOpen() {
  WindowFixture f;
  MainWindow& w = f.Start();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  w.state().dataChanged = 1;
  f.prompts.Answer(PromptAnswer::Cancel);
  // close() returns false when the close event is ignored, and quitCancelled records that the quit
  // was cancelled.
  QVERIFY(!w.close());
  QVERIFY(w.isVisible());
  QVERIFY(!w.Ended());
  QCOMPARE(w.state().quitCancelled, qint16(1));

  f.prompts.Answer(PromptAnswer::No);
  // The second close gets No, so it closes without saving and ends.
  QVERIFY(w.close());
  QVERIFY(w.Ended());
  QVERIFY(!w.isVisible());
}

void TstMainWindow::exitWithUnwritableSettingsStillEnds() {
  WindowFixture f;
  MainWindow& w = f.Start();
  // A folder where the settings file should be: the write must fail.
  QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("AFConfig.qmr")));
  // Queued for the error message the failed write shows.
  f.prompts.Answer(PromptAnswer::Ok);
  w.mnuExit->trigger();
  // Exactly one message, the exit error with the default title, and the program still ends.
  QCOMPARE(f.prompts.Log().size(), 1);
  QCOMPARE(f.prompts.Log().first().text, QStringLiteral("Exit Err =  75"));
  QCOMPARE(f.prompts.Log().first().title, kDefaultTitle);
  QVERIFY(w.Ended());
}

void TstMainWindow::functionKeysWorkWithFocusInList() {
  WindowFixture f;
  MainWindow& w = f.Start();
  w.show();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  // Focus in List1 shows that F1 and F2 reach the window even when the list holds focus.
  w.List1->setFocus();
  QVERIFY(w.List1->hasFocus());

  // F2 stops a recording.
  RecorderTestAccess::State(w.recorder()).stopFlag = 0;
  // Sent to the window handle so the key goes through normal delivery to the focused list.
  QTest::keyClick(w.windowHandle(), Qt::Key_F2);
  QCOMPARE(w.recorder().StopFlag(), qint16(1));

  // F1 starts one: with unsaved data it first asks, and Cancel leaves all as it was.
  w.state().dataChanged = 1;
  f.prompts.Answer(PromptAnswer::Cancel);
  QTest::keyClick(w.windowHandle(), Qt::Key_F1);
  QCOMPARE(f.prompts.Log().size(), 1);
  QCOMPARE(f.prompts.Log().first().text, QStringLiteral("Save this recorded data?"));
  // Cancel leaves the recorder stopped and focus in the list.
  QCOMPARE(w.recorder().StopFlag(), qint16(1));
  QVERIFY(w.List1->hasFocus());
}

void TstMainWindow::hiddenPictureStaysOutOfSight() {
  WindowFixture f;
  MainWindow& w = f.Start();
  w.show();
  // After each resize the pending events are processed so the layout is applied before measuring.
  for (const QSize& size : {QSize(400, 300), QSize(1200, 900), QSize(700, 560)}) {
    w.resize(size);
    QCoreApplication::processEvents();
    QWidget* client = w.centralWidget();
    const QRect picture(w.Picture1->mapTo(&w, QPoint(0, 0)), w.Picture1->size());
    QVERIFY(!picture.intersects(w.rect()));
    // Picture1's left edge sits 500 twips past the window's right edge at every size, so it never
    // intersects the window.
    QCOMPARE(w.Picture1->mapTo(&w, QPoint(0, 0)).x(), w.width() + TwipsToPixels(500));
    Q_UNUSED(client);
  }
}

QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
