// The mixture table while the real main window records, in a real X server:
// the logger simulator and the ELM327 simulator of the same engine on two
// pseudo-terminals, the recorder reading both in real time. F4 opens the
// table; the idle cell and the pull's cells fill as the engine idles and
// pulls, coloured as the gauge colours them; a click on a cell marks its
// readings on the chart and chooses the first of them in the list.
//
// AFLOG_TABLE_SCREENSHOT=FILE.png also saves the table window as the X server
// shows it, once the lift-off after the pull has filled its cells too.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "acquisition/qt_serial_port.h"
#include "acquisition/recorder.h"
#include "base/palette.h"
#include "base/reading_line.h"
#include "base/services.h"
#include "base/system_clock.h"
#include "display/strip_chart.h"
#include "files/mixture_table_window.h"
#include "sim/engine_model.h"
#include "sim/logger_sim.h"
#include "sim/obd_sim.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/scripted_prompts.h"
#include "window/main_window.h"
#include "window/mixture_table_control.h"

namespace {
constexpr int kFillMilliseconds = 90000;

// The cell the engine's load axis puts the engine in at `seconds` of its cycle.
MixturePlace CellAt(double seconds) {
  const engine_model::EngineState state = engine_model::EngineAt(seconds);
  return {*MixtureRowOf(state.rpm), *MixtureColumnOf(MixtureAxis::Load, state.loadPercent)};
}

// The pull's cells: 3000 rpm and up at 70 % load and more.
QList<MixturePlace> FilledPullCells(const MixtureTable& table) {
  QList<MixturePlace> cells;
  for (int row = 3000 / kMixtureRpmStep; row < table.RowCount(); ++row)
    for (int column = 7; column < table.ColumnCount(); ++column)
      if (!table.Cell(row, column).IsEmpty()) cells.append({row, column});
  return cells;
}

// The colour the X server shows inside a cell, off its centred text.
QColor ShownColour(QTableView* view, const MixturePlace& place) {
  const QRect cell = view->visualRect(view->model()->index(place.row, place.column));
  const QImage shown = view->viewport()->grab().toImage();
  return shown.pixelColor(cell.topLeft() + QPoint(3, 3));
}
}  // namespace

class TstMixtureTableRecording : public QObject {
  Q_OBJECT
 private slots:
  void idleAndPullCellsFillAndAClickMarksTheirReadings();
};

void TstMixtureTableRecording::idleAndPullCellsFillAndAClickMarksTheirReadings() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb"))
    QSKIP("needs a real X server (the test runs under xvfb-run)");
  QTemporaryDir folder;
  QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("ports")));
  LoggerSimulator logger;
  LoggerSimulator::Options loggerOptions;
  loggerOptions.model = kLoggerRQG7;
  loggerOptions.warmupSeconds = 0;
  loggerOptions.framesPerSecond = 12;
  loggerOptions.linkPath = QDir(folder.path()).filePath(QStringLiteral("ports/com1"));
  QVERIFY2(logger.Start(loggerOptions), qPrintable(logger.ErrorText()));
  ObdSimulator adapter;
  ObdSimulator::Options adapterOptions;
  adapterOptions.engineSeconds = [&logger] { return logger.EngineSeconds(); };
  QVERIFY2(adapter.Start(adapterOptions), qPrintable(adapter.ErrorText()));

  ScriptedPrompts prompts;
  SystemClock clock;
  FakeLauncher launcher;
  QtSerialPort port(folder.path());
  MainWindow w(Services{&prompts, &clock, &launcher, &port, folder.path()});
  w.StartUp();
  AppState& st = w.state();
  st.loggerModel = kLoggerRQG7;
  st.comPorts[0] = 1;
  st.recordToFile = 0;
  w.UpdateForm();
  w.recorder().SetEngineSource(EngineSource{adapter.SlavePath(), 0});
  w.show();
  // No window manager hands out the focus here: the window takes it.
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));

  QTest::keyClick(&w, Qt::Key_F4);
  MixtureTableWindow* table = w.mixtureTable().Window();
  QVERIFY(table);
  QVERIFY(QTest::qWaitForWindowExposed(table));
  QTableView* view = table->Cells;

  w.Command1_Click(0);
  // The idle first: the engine idles for the cycle's first 8 s.
  const MixturePlace idle = CellAt(4);
  QTRY_VERIFY_WITH_TIMEOUT(table->Table().Cell(idle).count >= 10, kFillMilliseconds);
  const QString idleText = view->model()->index(idle.row, idle.column).data().toString();
  QVERIFY2(!idleText.isEmpty(), "the idle cell shows no mean");
  // Then the pull through the rev range at full throttle.
  QTRY_VERIFY_WITH_TIMEOUT(FilledPullCells(table->Table()).size() >= 4, kFillMilliseconds);
  const MixtureCell& idleCell = table->Table().Cell(idle);
  for (const MixturePlace& pull : FilledPullCells(table->Table())) {
    const MixtureCell& cell = table->Table().Cell(pull);
    // The mixture runs rich in the pull, richer than at idle.
    QVERIFY2(cell.Mean() < idleCell.Mean() - 1,
             qPrintable(QStringLiteral("%1 rpm %2 %%: %3, idle %4")
                            .arg(table->Table().RowRpm(pull.row))
                            .arg(table->Table().ColumnValue(pull.column))
                            .arg(cell.Mean())
                            .arg(idleCell.Mean())));
    QCOMPARE(ShownColour(view, pull), PaletteColor(MixtureCellColorNumber(cell, st.fuelType)));
  }
  QCOMPARE(ShownColour(view, idle), PaletteColor(MixtureCellColorNumber(idleCell, st.fuelType)));

  if (const QString shot = qEnvironmentVariable("AFLOG_TABLE_SCREENSHOT"); !shot.isEmpty()) {
    // The lift-off's lean cells too, then the window as the screen has it.
    QTRY_VERIFY_WITH_TIMEOUT(logger.EngineSeconds() > engine_model::kIdleAgainSeconds + 1,
                             kFillMilliseconds);
    table->raise();
    QTest::qWait(300);
    QVERIFY(table->screen()->grabWindow(table->winId()).save(shot));
  }

  // A click on a pull cell during the recording: its readings still on the
  // chart are marked, and the first of them still in the list is chosen.
  const MixturePlace pull = FilledPullCells(table->Table()).constFirst();
  const QRect cell = view->visualRect(view->model()->index(pull.row, pull.column));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  QList<ChartMark> expected;
  int first = -1;
  for (const qsizetype reading : table->Table().Cell(pull).readings) {
    const qsizetype row = w.mixtureTable().RowOfReading(reading);
    if (row < 0) continue;
    const ReadingListItem* item = w.List1->item(static_cast<int>(row));
    if (w.chart().Shows(item->Time())) expected.append({item->Time(), item->Reading()});
    if (first < 0) first = static_cast<int>(row);
  }
  QVERIFY(!expected.isEmpty());
  QCOMPARE(w.chart().MarkedReadings(), expected);
  QCOMPARE(w.List1->currentRow(), first);
  QCOMPARE(w.Label1[0]->text(), ElapsedTimeText(w.List1->item(first)->Time()));

  w.Command1_Click(1);
  QTRY_COMPARE(w.recorder().StopFlag(), qint16(1));
  QCOMPARE(prompts.Pending(), 0);
  w.hide();
}

QTEST_MAIN(TstMixtureTableRecording)
#include "tst_mixture_table_recording.moc"
