// The mixture table beside a real main window: live rows going into their
// cells while the chart wraps and the list lets its oldest rows go, a click
// on a cell marking its readings and choosing the first in the list, the
// table of a replot, and the window's export.
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "base/engine_file.h"
#include "base/file_io.h"
#include "base/reading_line.h"
#include "display/strip_chart.h"
#include "files/engine_beside.h"
#include "files/mixture_table_window.h"
#include "tests/support/recorder_access.h"
#include "tests/support/window_fixture.h"
#include "window/mixture_table_control.h"

namespace {
EngineValues Engine(double rpm, double load) {
  EngineValues engine;
  engine[EngineChannel::Rpm] = rpm;
  engine[EngineChannel::Load] = load;
  return engine;
}

// Idle: 800 rpm at 20 % load, in 500/20; the pull: 3600 rpm at 95 %, in 3500/90.
const EngineValues kIdle = Engine(800, 20);
const EngineValues kPull = Engine(3600, 95);
const MixturePlace kIdleCell{1, 2};
const MixturePlace kPullCell{7, 9};

void ClickCell(MixtureTableWindow& window, const MixturePlace& place) {
  QTableView* view = window.Cells;
  const QRect cell = view->visualRect(view->model()->index(place.row, place.column));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}
}  // namespace

class TstMixtureTableControl : public QObject {
  Q_OBJECT
 private slots:
  void liveReadingsAcrossTheChartsWrap();
  void replotMakesTheRecordingsTable();
  void exportButton_data();
  void exportButton();
};

void TstMixtureTableControl::liveReadingsAcrossTheChartsWrap() {
  WindowFixture fx;
  MainWindow& w = fx.Start();
  AppState& st = w.state();
  st.scaleMin = 11;
  st.scaleMax = 17;
  st.scaleFactor = 1.0 / 6;
  st.stripChartSeconds = 5;
  RecorderTestAccess::State(w.recorder()).recordingActive = 0;
  w.chart().ResetForRecording();
  st.doingStripChart = 1;
  w.List1->Log().Restart();

  // One reading a second as the recording loop logs and plots it: idle on
  // even seconds, the pull on odd ones; an error frame at 4 s and a reading
  // without engine values at 6 s count nowhere.
  const auto log = [&](int t) {
    const QString reading = t == 4 ? QStringLiteral(".000 Error")
                                   : (t % 2 ? QStringLiteral("12.50") : QStringLiteral("14.00"));
    const QString line = ReadingLineText(ElapsedTimeText(t), reading);
    w.List1->Log().LogLine(line, QStringLiteral("\r\n"),
                           t == 6 ? EngineValues() : (t % 2 ? kPull : kIdle));
    w.UpdateScreen(st.doingStripChart, t, line, 0, ReadingValue(reading));
  };
  for (int t = 0; t <= 9; ++t) log(t);
  // The window opened mid-recording shows what came before it.
  w.mnuMixtureTable->trigger();
  MixtureTableWindow* window = w.mixtureTable().Window();
  QVERIFY(window && window->isVisible());
  QCOMPARE(window->Table().Cell(kIdleCell).count, 3);  // 0, 2, 8 s
  QCOMPARE(window->Table().Cell(kPullCell).count, 5);
  w.mnuMixtureTable->trigger();
  QCOMPARE(w.mixtureTable().Window(), window);  // one window

  for (int t = 10; t <= 20; ++t) log(t);
  // At 16 s the chart reused its oldest section: the rows of 0 to 5 s left
  // the list, and the table still counts their readings.
  QCOMPARE(w.List1->item(0)->Time(), 6.0);
  const MixtureCell& idle = window->Table().Cell(kIdleCell);
  QCOMPARE(idle.count, 9);
  QCOMPARE(idle.Mean(), 14.0);
  QCOMPARE(window->Table().Cell(kPullCell).count, 10);
  QCOMPARE(window->Cells->model()->index(kPullCell.row, kPullCell.column).data().toString(),
           QStringLiteral("12.5"));
  // A reading is known by its running number: 0 .. 5 have gone, 6 is row 0.
  QCOMPARE(idle.readings.constFirst(), 0);
  QCOMPARE(w.mixtureTable().RowOfReading(5), -1);
  QCOMPARE(w.mixtureTable().RowOfReading(8), 2);

  ClickCell(*window, kIdleCell);
  QList<ChartMark> marked;
  for (int t = 8; t <= 20; t += 2) marked.append({double(t), 14.0});
  QCOMPARE(w.chart().MarkedReadings(), marked);
  // The first of them still listed is chosen, and the review cursor is on it.
  QCOMPARE(w.List1->currentRow(), 2);
  QCOMPARE(w.Label1[0]->text(), ElapsedTimeText(8));
  QVERIFY(!w.chart().Marker(w.chart().SectionForTime(8))->isHidden());
  QCOMPARE(fx.prompts.Pending(), 0);
}

void TstMixtureTableControl::replotMakesTheRecordingsTable() {
  WindowFixture fx;
  MainWindow& w = fx.Start();
  const QStringList lines = {".1   14.70", ".2   12.40", ".3   .000 Error", ".4   12.60",
                             ".5   13.00"};
  const QList<EngineValues> engine = {kIdle, kPull, kPull, kPull, EngineValues()};
  w.mnuMixtureTable->trigger();
  w.Text1->SetText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  w.AnalyzeData();
  // Open puts the engine values beside the rows once the replay is over.
  ApplyEngineToLog(w.List1->Log(), EngineCompanionBytes(lines, engine));
  const MixtureTable& table = w.mixtureTable().Table();
  QCOMPARE(MixtureTableCsv(table), MixtureTableCsv(MixtureTable::Of(lines, engine)));
  QCOMPARE(table.Cell(kPullCell).readings, (QList<qsizetype>{1, 3}));
  QCOMPARE(w.mixtureTable().Window()->Table().CountedReadings(), 3);
  // A click finds the rows of the replot.
  ClickCell(*w.mixtureTable().Window(), kPullCell);
  QCOMPARE(w.List1->currentRow(), 1);
  QCOMPARE(w.chart().MarkedReadings(), (QList<ChartMark>{{0.2, 12.4}, {0.4, 12.6}}));
}

void TstMixtureTableControl::exportButton_data() {
  QTest::addColumn<bool>("engine");
  QTest::newRow("the table as CSV, to the file chosen") << true;
  QTest::newRow("no engine data: told so, no file asked for or written") << false;
}

void TstMixtureTableControl::exportButton() {
  QFETCH(bool, engine);
  WindowFixture fx;
  MainWindow& w = fx.Start();
  const QStringList lines = {".1   14.70", ".2   12.40"};
  w.Text1->SetText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  w.AnalyzeData();
  if (engine) ApplyEngineToLog(w.List1->Log(), EngineCompanionBytes(lines, {kIdle, kPull}));
  w.mnuMixtureTable->trigger();

  const QString path = fx.Path(QStringLiteral("AFFiles/run.table.csv"));
  if (engine)
    fx.prompts.ChooseFile(path);
  else
    fx.prompts.Answer(PromptAnswer::Ok);
  QTest::mouseClick(w.mixtureTable().Window()->ExportButton, Qt::LeftButton);
  QCOMPARE(fx.prompts.Pending(), 0);
  QCOMPARE(fx.prompts.Log().size(), 1);
  if (engine) {
    QCOMPARE(fx.prompts.Log().constFirst().kind, ScriptedPrompts::Kind::SaveFile);
    QCOMPARE(fx.prompts.Log().constFirst().dialog.fileName, QStringLiteral("Untitled.table.csv"));
    QByteArray written;
    QVERIFY(ReadWholeFile(path, written).ok());
    QCOMPARE(written, MixtureTableCsv(w.mixtureTable().Table()));
  } else {
    QCOMPARE(fx.prompts.Log().constFirst().kind, ScriptedPrompts::Kind::Message);
    QVERIFY(
        fx.prompts.Texts().constFirst().startsWith(QStringLiteral("The mixture table is empty")));
    QVERIFY(!QFile::exists(path));
  }
}

QTEST_MAIN(TstMixtureTableControl)
#include "tst_mixture_table_control.moc"
